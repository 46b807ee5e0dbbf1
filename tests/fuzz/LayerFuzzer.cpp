// The layer renderer under hostile geometry: a tree of layers whose sizes,
// positions, transforms (perspective included), contents rectangles, border
// widths, corner and shadow radii and offsets may be huge, infinite or not a
// number, drawn into a small target through a clip. Whatever the tree, the
// pixels outside the clip are left as they were.
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSLog.h"
#include "FuzzSupport.h"
#include "QuartzCore/CAGradientLayer.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CARenderer.h"
#include "QuartzCore/CAReplicatorLayer.h"
#include "QuartzCore/CATransaction.h"

namespace {

// kUntouched is the value every target pixel starts with. Every pixel outside the clip must still
// hold it after rendering.
constexpr size_t kWidth = 48, kHeight = 32;
constexpr uint32_t kUntouched = 0xff123456u;

// A 6×4 image, made once and set as the contents of each layer whose flags have bit 0 set.
Ref<CGImage> g_picture;

// A layer drawing a stroke and a fill of its own, with the input's width
// and points.
class DrawingLayer : public CALayer {
    // Always reports content of its own. It fills and then strokes one path built from its three
    // points: a move to the first point, a line to the second, and a curve back to the second with
    // the third and first as controls.
    NS_OBJECT(DrawingLayer, CALayer)
protected:
    DrawingLayer() = default;

public:
    // The width defaults to 1. layerOf overwrites it and all three points with input numbers,
    // which may be negative, infinite or not a number.
    CGFloat width = 1;
    CGPoint points[3];
    bool drawsContent() const override { return true; }
    void drawInContext(CGContext* context) const override
    {
        CGPathElements path;
        path.moveTo(points[0]);
        path.lineTo(points[1]);
        path.curveTo(points[2], points[0], points[1]);
        context->setFillColor({0, 1, 0, 0.5});
        context->fillPath(path, CGPathFillRule::NonZero);
        context->setLineWidth(width);
        context->setStrokeColor({1, 0, 1, 1});
        context->strokePath(path);
    }
};
NS_CLASS_DEFINE(DrawingLayer)

CGPoint pointOf(Fuzz::Bytes& in)
{
    const double x = in.number();
    return {x, in.number()};
}

// Each set bit of the mask replaces one of eight entries, reached by offset from m11 as if the
// fields were a contiguous array of doubles. For example, mask 0x41 sets m11 and m41 and reads two
// numbers.
CATransform3D transformOf(Fuzz::Bytes& in)
{
    CATransform3D t;
    // Mostly few entries set: whole random matrices hide everything.
    const uint8_t mask = in.byte();
    double* e = &t.m11;
    static const int entries[] = {0, 1, 3, 4, 5, 7, 12, 13};  // m11 m12 m14 m21 m22 m24 m41 m42
    for (int i = 0; i < 8; ++i)
        if (mask & (1u << i)) e[entries[i]] = in.number();
    return t;
}

// A first byte below 32 gives no colour at all. Otherwise red comes from that byte, green from the
// next, blue is fixed at 0.5 and alpha comes from a third byte. For example, 32 gives red 32/255.
Ref<CGColor> colourOf(Fuzz::Bytes& in)
{
    const uint8_t b = in.byte();
    if (b < 32) return nullptr;
    return CGColor::createGenericRGB(b / 255.0, in.byte() / 255.0, 0.5, in.byte() / 255.0);
}

// byte % 5 picks the kind, and both 0 and 1 give a plain layer, so plain layers are twice as
// likely as each other kind. Common geometry follows, then a flags byte whose bits each turn on a
// property.
Ref<CALayer> layerOf(Fuzz::Bytes& in)
{
    Ref<CALayer> layer;
    switch (in.byte() % 5) {
    case 0:
    case 1: layer = CALayer::layer(); break;
    case 2: {
        auto replicator = CAReplicatorLayer::layer();
        // Zero to four instances, each offset by an input transform.
        replicator->setInstanceCount(in.byte() % 5);
        replicator->setInstanceTransform(transformOf(in));
        replicator->setInstanceRedOffset(float(in.number()));
        layer = replicator;
        break;
    }
    case 3: {
        auto gradient = CAGradientLayer::layer();
        gradient->setColors({CGColor::createGenericRGB(1, 1, 1, 1), CGColor::createGenericRGB(0, 0, 0, 1)});
        // The colours are fixed; only the two locations and the start and end points come from the
        // input.
        gradient->setLocations({in.number(), in.number()});
        gradient->setStartPoint(pointOf(in));
        gradient->setEndPoint(pointOf(in));
        layer = gradient;
        break;
    }
    case 4: {
        auto drawing = NSObject::make<DrawingLayer>();
        drawing->width = in.number();
        for (auto& p : drawing->points) p = pointOf(in);
        layer = drawing;
        break;
    }
    }
    // Origin and size are read into locals first, so the bounds take the origin's numbers before
    // the size's.
    const CGPoint origin = pointOf(in), size = pointOf(in);
    layer->setBounds({origin, {size.x, size.y}});
    layer->setPosition(pointOf(in));
    if (in.byte() & 1) layer->setAnchorPoint(pointOf(in));
    if (in.byte() & 1) layer->setTransform(transformOf(in));
    if (in.byte() & 1) layer->setSublayerTransform(transformOf(in));
    // Bits from 1 to 128 turn on, in turn: contents, background, border, corner radius, masking,
    // shadow, single-sidedness and z position. For example, flags 0x12 gives a background colour
    // and masking to bounds.
    const uint8_t flags = in.byte();
    if (flags & 1) layer->setContents(g_picture);
    if (flags & 2) layer->setBackgroundColor(colourOf(in));
    if (flags & 4) {
        layer->setBorderColor(colourOf(in));
        layer->setBorderWidth(in.number());
    }
    if (flags & 8) layer->setCornerRadius(in.number());
    // Always set, either way: masking is on exactly when bit 16 is set.
    layer->setMasksToBounds(flags & 16);
    if (flags & 32) {
        layer->setShadowOpacity(float(in.byte()) / 255);
        layer->setShadowRadius(in.number());
        const CGPoint offset = pointOf(in);
        layer->setShadowOffset({offset.x, offset.y});
    }
    layer->setDoubleSided(!(flags & 64));
    if (flags & 128) layer->setZPosition(in.number());
    // Read last, as byte / 255, so the opacity lies between 0 and 1.
    layer->setOpacity(float(in.byte()) / 255);
    return layer;
}

}

// Builds the 6×4 image by writing pixels directly: the left three columns get one value and the
// right three another. markDirty is called once all the writes are done.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogSink([](const std::string&) {});
    g_picture = CGImage::create(6, 4);
    for (size_t y = 0; y < 4; ++y)
        for (size_t x = 0; x < 6; ++x)
            reinterpret_cast<uint32_t*>(g_picture->data() + y * g_picture->bytesPerRow())[x] =
                x < 3 ? 0xffc02040u : 0x80004080u;
    g_picture->markDirty();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        Fuzz::Bytes in(data, size);
        // Actions are disabled for the whole build, so the property changes take effect without
        // implicit animations before the tree is rendered.
        CATransaction::begin();
        CATransaction::setDisableActions(true);
        // Up to eight layers, each under one made before it.
        std::vector<Ref<CALayer>> layers{CALayer::layer()};
        // The root always covers the whole target, whatever the input holds.
        layers[0]->setFrame(CGRectMake(0, 0, kWidth, kHeight));
        // Zero to eight layers are added under the root.
        const int count = in.byte() % 9;
        for (int i = 0; i < count; ++i) {
            auto layer = layerOf(in);
            // The parent is chosen among the layers made so far, and the new layer joins the
            // vector only afterwards, so it can't become its own parent. For example, with the
            // root and two layers, byte 5 gives 5 % 3 = 2, the second layer made.
            layers[in.byte() % layers.size()]->addSublayer(layer);
            layers.push_back(layer);
        }
        CATransaction::commit();
        // The scale flips y and m42 then shifts by kHeight, so y maps to kHeight - y. An input
        // transform can optionally be concatenated after that.
        CATransform3D base = CATransform3DMakeScale(1, -1, 1);
        base.m42 = kHeight;
        if (in.byte() & 1) base = CATransform3DConcat(base, transformOf(in));
        // A clip of whole pixels within the target.
        const size_t x0 = in.byte() % kWidth, y0 = in.byte() % kHeight;
        // x1 runs from x0 + 1 to kWidth. For example, x0 = 40 and byte 10 give 10 % 8 = 2, so x1 =
        // 43 and the clip is 3 pixels wide, never empty and never past the edge.
        const size_t x1 = x0 + 1 + in.byte() % (kWidth - x0), y1 = y0 + 1 + in.byte() % (kHeight - y0);
        auto target = CGImage::create(kWidth, kHeight);
        // Every target pixel is set to kUntouched and markDirty is called before rendering, so any
        // change outside the clip shows up as a different value.
        for (size_t y = 0; y < kHeight; ++y)
            for (size_t x = 0; x < kWidth; ++x)
                reinterpret_cast<uint32_t*>(target->data() + y * target->bytesPerRow())[x] = kUntouched;
        target->markDirty();
        CARenderer::render(layers[0], target, base, 0, CGRectMake(x0, y0, x1 - x0, y1 - y0));
        // Checks only the pixels outside the half-open clip [x0, x1) × [y0, y1). Pixels inside may
        // hold anything.
        for (size_t y = 0; y < kHeight; ++y)
            for (size_t x = 0; x < kWidth; ++x)
                if (x < x0 || x >= x1 || y < y0 || y >= y1)
                    Fuzz::check(target->pixel(x, y) == kUntouched, "a pixel outside the clip changed");
    }
    // Drained after the scope, once the tree, the target and the run's layers are out of scope.
    NSAutoreleasePool::drain();
    return 0;
}
