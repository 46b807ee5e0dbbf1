#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "Foundation/NSClass.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CAGradientLayer.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CARenderer.h"
#include "QuartzCore/CAReplicatorLayer.h"

namespace {

Ref<CGImage> imageOf(size_t w, size_t h, const std::function<uint32_t(size_t, size_t)>& argb)
{
    auto image = CGImage::create(w, h);
    auto* data = reinterpret_cast<uint32_t*>(image->data());
    const size_t stride = image->bytesPerRow() / 4;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) data[y * stride + x] = argb(x, y);
    image->markDirty();
    return image;
}

Ref<CGImage> blank(size_t w, size_t h)
{
    return imageOf(w, h, [](size_t, size_t) { return 0u; });
}

CATransform3D flipY(double height)
{
    CATransform3D t = CATransform3DMakeScale(1, -1, 1);
    t.m42 = height;
    return t;
}

CATransform3D perspective(double distance)
{
    CATransform3D p;
    p.m34 = -1.0 / distance;
    return p;
}

int channel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xff); }

// A layer drawing its own picture, counting how often it is asked to.
class CountingLayer : public CALayer {
    NS_OBJECT(CountingLayer, CALayer)
protected:
    CountingLayer() = default;

public:
    static Ref<CountingLayer> layer() { return make<CountingLayer>(); }
    mutable int draws = 0;
    bool drawsContent() const override { return true; }
    void drawInContext(CGContext* context) const override
    {
        ++draws;
        context->setFillColor({1, 0.5, 0, 1});
        context->fillRect(CGRectInset(bounds(), 2, 2));
    }
};
NS_CLASS_DEFINE(CountingLayer)

// Marks 10 points wide every 1,000 points across 100,000 points.
class RulerLayer : public CALayer {
    NS_OBJECT(RulerLayer, CALayer)
protected:
    RulerLayer() = default;

public:
    static Ref<RulerLayer> layer() { return make<RulerLayer>(); }
    bool drawsContent() const override { return true; }
    void drawInContext(CGContext* context) const override
    {
        context->setFillColor({1, 0, 0, 1});
        for (int x = 0; x < 100000; x += 1000) context->fillRect(CGRectMake(x, 0, 10, 40));
    }
};
NS_CLASS_DEFINE(RulerLayer)

}

TEST(Renderer, AReflectionIsMirroredBelowAndDarkenedByItsOffsets)
{
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 200, 300));
    auto replicator = CAReplicatorLayer::layer();
    replicator->setFrame(CGRectMake(50, 150, 100, 100));
    replicator->setInstanceCount(2);
    replicator->setInstanceRedOffset(-0.4f);
    replicator->setInstanceGreenOffset(-0.4f);
    replicator->setInstanceBlueOffset(-0.4f);
    replicator->setPreservesDepth(true);
    replicator->setInstanceTransform(
        CATransform3DConcat(CATransform3DMakeScale(1, -1, 1), CATransform3DMakeTranslation(0, -100, 0)));
    auto item = CALayer::layer();
    item->setFrame(CGRectMake(0, 0, 100, 100));
    // White, with a red top row to tell which way up it is.
    item->setContents(imageOf(100, 100, [](size_t, size_t y) { return y < 10 ? 0xffff0000u : 0xffffffffu; }));
    replicator->addSublayer(item);
    root->addSublayer(replicator);
    auto target = blank(200, 300);
    CARenderer::render(root, target, flipY(300), 0, CGRectMake(0, 0, 200, 300));
    // The item spans rows 50 to 149, its reflection rows 150 to 249.
    EXPECT_EQ(target->pixel(100, 100), 0xffffffffu);
    EXPECT_EQ(target->pixel(100, 55), 0xffff0000u);
    const uint32_t reflected = target->pixel(100, 200);
    for (const int shift : {0, 8, 16}) EXPECT_NEAR(channel(reflected, shift), 153, 2);
    EXPECT_EQ(channel(target->pixel(100, 245), 16), 153);  // the red row at the bottom
    EXPECT_NEAR(channel(target->pixel(100, 245), 8), 0, 1);
    // One instance: no reflection.
    replicator->setInstanceCount(1);
    target = blank(200, 300);
    CARenderer::render(root, target, flipY(300), 0, CGRectMake(0, 0, 200, 300));
    EXPECT_EQ(target->pixel(100, 200), 0u);
}

TEST(Renderer, ALayerPartlyBehindTheEyeIsCutNotDropped)
{
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 400, 200));
    root->setSublayerTransform(perspective(150));
    auto layer = CALayer::layer();
    layer->setFrame(CGRectMake(0, 0, 400, 200));
    layer->setContents(imageOf(40, 20, [](size_t, size_t) { return 0xff00ff00u; }));
    // Its left edge swings 173 towards a viewer 150 away.
    layer->setTransform(CATransform3DMakeRotation(M_PI / 3, 0, 1, 0));
    root->addSublayer(layer);
    CAProjectedPoint quad[4];
    ASSERT_FALSE(CARenderer::projectedContentQuad(
        layer, CATransform3DConcat(layer->transformToSuperlayerSpace(), flipY(200)), quad));
    auto target = blank(400, 200);
    CARenderer::render(root, target, flipY(200), 0, CGRectMake(0, 0, 400, 200));
    // The far half shrinks into the 46 pixels right of the centre; the near
    // half, cut just before the eye, grows over the whole left side.
    const struct {
        size_t x, y;
        bool drawn;
    } cases[] = {{220, 100, true}, {245, 100, true}, {250, 100, false}, {300, 100, false},
                 {100, 100, true}, {10, 100, true},  {10, 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(target->pixel(c.x, c.y), c.drawn ? 0xff00ff00u : 0u);
    }
}

// Every pixel inside a turned picture matches the picture sampled bilinearly
// at the pixel centre's inverse image.
TEST(Renderer, WarpsMatchAnInverseMappingReference)
{
    const size_t iw = 120, ih = 80;
    auto picture = imageOf(iw, ih, [](size_t x, size_t y) {
        return 0xff000000u | uint32_t(x * 2) << 16 | uint32_t(y * 3) << 8 | uint32_t((x + y) % 256);
    });
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 300, 200));
    auto layer = CALayer::layer();
    layer->setFrame(CGRectMake(60, 40, 180, 120));
    layer->setContents(picture);
    layer->setTransform(CATransform3DConcat(CATransform3DMakeRotation(0.6, 0, 1, 0), perspective(500)));
    root->addSublayer(layer);
    auto target = blank(300, 200);
    const CATransform3D base = flipY(200);
    CARenderer::render(root, target, base, 0, CGRectMake(0, 0, 300, 200));

    const CATransform3D m = CATransform3DConcat(layer->transformToSuperlayerSpace(), base);
    // Device -> layer plane: the inverse of the plane's homography.
    const double h[3][3] = {{m.m11, m.m12, m.m14}, {m.m21, m.m22, m.m24}, {m.m41, m.m42, m.m44}};
    double inv[3][3];
    const double det = h[0][0] * (h[1][1] * h[2][2] - h[1][2] * h[2][1]) -
                       h[0][1] * (h[1][0] * h[2][2] - h[1][2] * h[2][0]) +
                       h[0][2] * (h[1][0] * h[2][1] - h[1][1] * h[2][0]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            inv[i][j] = (h[r0][c0] * h[r1][c1] - h[r0][c1] * h[r1][c0]) / det;
        }
    const CGRect b = layer->bounds();
    int compared = 0, worst = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const double X = x + 0.5, Y = y + 0.5;
            const double lx = X * inv[0][0] + Y * inv[1][0] + inv[2][0];
            const double ly = X * inv[0][1] + Y * inv[1][1] + inv[2][1];
            const double lw = X * inv[0][2] + Y * inv[1][2] + inv[2][2];
            const double u = (lx / lw - b.origin.x) * iw / b.size.width - 0.5;
            const double v = (b.size.height - (ly / lw - b.origin.y)) * ih / b.size.height - 0.5;
            if (u < 1 || v < 1 || u > iw - 2 || v > ih - 2) continue;
            const int u0 = int(std::floor(u)), v0 = int(std::floor(v));
            const double fu = u - u0, fv = v - v0;
            for (const int shift : {0, 8, 16}) {
                const auto at = [&](int px, int py) { return double(channel(picture->pixel(px, py), shift)); };
                const double expected = (at(u0, v0) * (1 - fu) + at(u0 + 1, v0) * fu) * (1 - fv) +
                                        (at(u0, v0 + 1) * (1 - fu) + at(u0 + 1, v0 + 1) * fu) * fv;
                worst = std::max(worst, int(std::lround(std::fabs(channel(target->pixel(x, y), shift) - expected))));
            }
            ++compared;
        }
    EXPECT_GT(compared, 10000);
    EXPECT_LE(worst, 2);
}

TEST(Renderer, BackgroundsBordersCornersOpacityAndMasks)
{
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 200, 200));
    auto box = CALayer::layer();
    box->setFrame(CGRectMake(50, 50, 100, 100));
    box->setBackgroundColor(CGColor::createGenericRGB(0, 0, 1, 1));
    box->setBorderColor(CGColor::createGenericRGB(1, 0, 0, 1));
    box->setBorderWidth(4);
    box->setCornerRadius(20);
    box->setMasksToBounds(true);
    auto child = CALayer::layer();
    child->setFrame(CGRectMake(-50, 40, 300, 20));  // wider than the box
    child->setBackgroundColor(CGColor::createGenericRGB(0, 1, 0, 1));
    child->setOpacity(0.5f);
    box->addSublayer(child);
    root->addSublayer(box);
    auto target = blank(200, 200);
    CARenderer::render(root, target, flipY(200), 0, CGRectMake(0, 0, 200, 200));
    EXPECT_EQ(target->pixel(100, 70), 0xff0000ffu);  // background
    EXPECT_EQ(target->pixel(100, 51), 0xffff0000u);  // border
    EXPECT_EQ(target->pixel(52, 52), 0u);            // outside the rounded corner
    const uint32_t mixed = target->pixel(100, 100);  // half green over blue
    EXPECT_NEAR(channel(mixed, 8), 128, 2);
    EXPECT_NEAR(channel(mixed, 0), 127, 2);
    EXPECT_EQ(target->pixel(20, 100), 0u);  // masked beyond the box

    // A gradient runs from its start point (the bottom) to its end point.
    auto gradient = CAGradientLayer::layer();
    gradient->setFrame(CGRectMake(0, 0, 200, 200));
    gradient->setColors({CGColor::createGenericRGB(1, 1, 1, 1), CGColor::createGenericRGB(0, 0, 0, 1)});
    target = blank(200, 200);
    CARenderer::render(gradient, target, flipY(200), 0, CGRectMake(0, 0, 200, 200));
    EXPECT_GT(channel(target->pixel(100, 195), 0), 240);
    EXPECT_LT(channel(target->pixel(100, 5), 0), 15);
    EXPECT_NEAR(channel(target->pixel(100, 100), 0), 128, 3);
}

TEST(Renderer, SubtreesOffScreenAreSkippedWithoutChangingAPixel)
{
    // A holder with its own background, a child with contents and a
    // grandchild drawing for itself; the grandchild reaches outside the
    // child's bounds. The reference is the same tree with an animation on
    // every layer that changes nothing shown, which keeps every subtree
    // walked.
    struct Case {
        const char* name;
        CGRect holder, child, grandchild;
        CATransform3D transform, sublayerTransform;
        CGRect clip;
        bool skipped;
        double replicaShift = 0;  // a replicator holder's second instance, along x
    };
    const CATransform3D none = CATransform3DIdentity;
    const CATransform3D turned = CATransform3DConcat(CATransform3DMakeRotation(0.8, 0, 1, 0), perspective(300));
    const CGRect all = CGRectMake(0, 0, 120, 80);
    const Case cases[] = {
        {"wholly outside", {-200, 10, 60, 40}, {5, 5, 50, 30}, {10, 10, 20, 10}, none, none, all, true},
        {"partly outside", {-30, 10, 60, 40}, {5, 5, 50, 30}, {10, 10, 20, 10}, none, none, all, false},
        {"a sublayer reaches in", {-200, 10, 60, 40}, {190, 0, 50, 30}, {10, 10, 20, 10}, none, none, all, false},
        {"a grandchild reaches in", {130, 10, 40, 40}, {0, 0, 40, 40}, {-60, 5, 30, 20}, none, none, all, false},
        {"moved in by the sublayer transform",
         {-200, 10, 60, 40},
         {5, 5, 50, 30},
         {10, 10, 20, 10},
         none,
         CATransform3DMakeTranslation(230, 0, 0),
         all,
         false},
        {"turned, outside", {-150, 10, 60, 50}, {5, 5, 50, 40}, {10, 10, 30, 20}, turned, none, all, true},
        {"turned, partly inside", {-20, 10, 60, 50}, {5, 5, 50, 40}, {-10, 10, 30, 20}, turned, none, all, false},
        {"outside the clip",
         {70, 10, 40, 40},
         {5, 5, 30, 30},
         {5, 5, 20, 20},
         none,
         none,
         CGRectMake(0, 0, 60, 80),
         true},
        {"a replica reaches in", {-200, 10, 60, 40}, {5, 5, 50, 30}, {10, 10, 20, 10}, none, none, all, false, 230},
        {"replicated, outside", {-200, 10, 60, 40}, {5, 5, 50, 30}, {10, 10, 20, 10}, none, none, all, true, 20},
    };
    auto picture =
        imageOf(30, 20, [](size_t x, size_t y) { return 0xff000000u | uint32_t(x * 8) << 16 | uint32_t(y * 12); });
    const NSTimeInterval now = CACurrentMediaTime();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto render = [&](bool walkAll, int* draws) {
            auto root = CALayer::layer();
            root->setFrame(all);
            Ref<CALayer> holder = CALayer::layer();
            if (c.replicaShift != 0) {
                auto replicator = CAReplicatorLayer::layer();
                replicator->setInstanceCount(2);
                replicator->setInstanceTransform(CATransform3DMakeTranslation(c.replicaShift, 0, 0));
                holder = replicator;
            }
            holder->setFrame(c.holder);
            holder->setTransform(c.transform);
            holder->setSublayerTransform(c.sublayerTransform);
            holder->setBackgroundColor(CGColor::createGenericRGB(0, 0, 1, 1));
            auto child = CALayer::layer();
            child->setFrame(c.child);
            child->setContents(picture);
            auto grandchild = CountingLayer::layer();
            grandchild->setFrame(c.grandchild);
            child->addSublayer(grandchild);
            holder->addSublayer(child);
            root->addSublayer(holder);
            std::vector<Ref<CALayer>> animated{holder, child, grandchild};
            if (walkAll)
                for (const auto& layer : animated) {
                    auto still = CABasicAnimation::animationWithKeyPath("opacity"_ns);
                    still->setFromValue(1.0);
                    still->setToValue(1.0);
                    still->setDuration(1e6);
                    layer->addAnimation(still, "still"_ns);
                }
            auto target = blank(120, 80);
            CARenderer::render(root, target, flipY(80), now, c.clip);
            // Once more: what is kept from the first frame must hold too.
            target = blank(120, 80);
            CARenderer::render(root, target, flipY(80), now, c.clip);
            for (const auto& layer : animated) layer->removeAllAnimations();
            *draws = grandchild->draws;
            return target;
        };
        int walkedDraws = 0, draws = 0;
        const auto reference = render(true, &walkedDraws);
        const auto shown = render(false, &draws);
        int differing = 0;
        for (size_t y = 0; y < 80; ++y)
            for (size_t x = 0; x < 120; ++x) differing += shown->pixel(x, y) != reference->pixel(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(walkedDraws, 1);
        EXPECT_EQ(draws == 0, c.skipped);
    }
}

TEST(Renderer, ASkippedSubtreeIsDrawnOnceAChangeBelowBringsItIn)
{
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 120, 80));
    auto holder = CALayer::layer();
    holder->setFrame(CGRectMake(-100, 0, 50, 50));
    auto child = CALayer::layer();
    child->setFrame(CGRectMake(0, 0, 50, 50));
    auto grandchild = CountingLayer::layer();
    grandchild->setFrame(CGRectMake(0, 0, 20, 20));
    child->addSublayer(grandchild);
    holder->addSublayer(child);
    root->addSublayer(holder);
    const auto orangeAt = [&](double x, double y) {
        auto target = blank(120, 80);
        CARenderer::render(root, target, flipY(80), 0, CGRectMake(0, 0, 120, 80));
        return target->pixel(size_t(x), size_t(80 - y)) == 0xffff7f00u ||
               target->pixel(size_t(x), size_t(80 - y)) == 0xffff8000u;
    };
    EXPECT_FALSE(orangeAt(10, 10));
    EXPECT_EQ(grandchild->draws, 0);

    // Each change two levels down reaches the holder's kept bound.
    grandchild->setPosition(CGPointMake(120, 10));  // at 20 in the root
    EXPECT_TRUE(orangeAt(20, 10));
    grandchild->setPosition(CGPointMake(10, 10));
    EXPECT_FALSE(orangeAt(20, 10));
    auto added = CountingLayer::layer();
    added->setFrame(CGRectMake(140, 20, 20, 20));  // at 40..60 in the root
    child->addSublayer(added);
    EXPECT_TRUE(orangeAt(50, 30));
    added->removeFromSuperlayer();
    EXPECT_FALSE(orangeAt(50, 30));
    child->setTransform(CATransform3DMakeTranslation(160, 0, 0));  // the grandchild at 60..80
    EXPECT_TRUE(orangeAt(70, 10));
}

namespace {

std::vector<uint32_t> pixelsOf(const Ref<CGImage>& image)
{
    std::vector<uint32_t> out;
    for (size_t y = 0; y < image->height(); ++y)
        for (size_t x = 0; x < image->width(); ++x) out.push_back(image->pixel(x, y));
    return out;
}

// A checkerboard of its own square size and tint for each n.
Ref<CGImage> distinctPicture(size_t side, int n)
{
    const uint32_t tint = 0xff000000u | (uint32_t(n + 1) * 2654435761u & 0x00ffffffu);
    const size_t square = 16 + size_t(n % 23);
    return imageOf(side, side, [&](size_t x, size_t y) { return (x / square + y / 16) % 2 ? tint : 0xffffffffu; });
}

}

TEST(Renderer, KeptCopiesStayWithinTheBudgetAndComeBackPixelForPixel)
{
    // Pictures shown at full size, each copy about 4 MB, one layer at a
    // time: enough of them to overflow a budget of 16 MB by several.
    constexpr size_t kSide = 1024;
    const size_t budget = size_t(16) << 20;
    const size_t usual = CARenderer::keptCopyBudget();
    CARenderer::setKeptCopyBudget(budget);
    const size_t pictures = budget / (kSide * kSide * 4) + 4;
    std::vector<Ref<CALayer>> layers;
    for (size_t i = 0; i < pictures; ++i) {
        auto layer = CALayer::layer();
        layer->setFrame(CGRectMake(0, 0, kSide, kSide));
        layer->setContents(distinctPicture(kSide, int(i)));
        layers.push_back(layer);
    }
    // A sixteenth of the size, at an angle, so that the output depends on
    // every part of the copy.
    const CATransform3D base = CATransform3DConcat(
        CATransform3DConcat(CATransform3DMakeScale(1.0 / 16, 1.0 / 16, 1), CATransform3DMakeRotation(0.3, 0, 0, 1)),
        CATransform3DMakeTranslation(20, 0, 0));
    const auto draw = [&](size_t i) {
        auto target = blank(100, 100);
        CARenderer::render(layers[i], target, base, 0, CGRectMake(0, 0, 100, 100));
        return pixelsOf(target);
    };
    std::vector<std::vector<uint32_t>> first;
    for (size_t i = 0; i < pictures; ++i) {
        first.push_back(draw(i));
        EXPECT_LE(CARenderer::keptCopyBytes(), budget) << "after picture " << i;
    }
    EXPECT_GT(CARenderer::keptCopyBytes(), budget / 2);
    // The first pictures' copies are gone; made again, they draw alike, and
    // the last ones' are still kept alongside.
    for (size_t i : {size_t(0), size_t(1), pictures - 1, size_t(0)}) {
        EXPECT_EQ(draw(i), first[i]) << "picture " << i;
        EXPECT_LE(CARenderer::keptCopyBytes(), budget);
    }
    EXPECT_NE(first[0], first[1]);
    CARenderer::setKeptCopyBudget(usual);
}

TEST(Renderer, LayersShowingOneImageShareItsCopyAndReplacedImagesLeaveNone)
{
    // A picture and its reflection below, as a cover flow shows each item.
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 200, 400));
    const auto picture = distinctPicture(300, 7);
    const auto add = [&](const Ref<CGImage>& image, double y, bool mirrored) {
        auto layer = CALayer::layer();
        layer->setFrame(CGRectMake(0, y, 200, 200));
        if (mirrored) layer->setTransform(CATransform3DMakeScale(1, -1, 1));
        layer->setContents(image);
        root->addSublayer(layer);
        return layer;
    };
    const auto kept = [&] {
        auto target = blank(200, 400);
        CARenderer::render(root, target, flipY(400), 0, CGRectMake(0, 0, 200, 400));
        return CARenderer::keptCopyBytes();
    };
    // Reduced to 200 x 200 with a border of two pixels; what earlier
    // pictures left goes as nothing shows them any more.
    const size_t one = 204 * 204 * 4;
    add(picture, 200, false);
    EXPECT_EQ(kept(), one);
    add(picture, 0, true);
    EXPECT_EQ(kept(), one);
    // An image of the same pixels is another image: it has a copy of its own.
    auto other = add(picture->copyImage(), 0, false);
    EXPECT_EQ(kept(), 2 * one);
    // Contents replaced time and again keep one copy of what is shown.
    for (int n = 0; n < 5; ++n) {
        other->setContents(distinctPicture(300, 100 + n));
        EXPECT_EQ(kept(), 2 * one) << n;
    }
}

// A border is drawn inside the bounds: one wider than the layer covers it.
TEST(Renderer, ABorderWiderThanItsLayerCoversIt)
{
    for (CGFloat width : {60.0, 3.3e7, 1e12, double(INFINITY)}) {
        auto layer = CALayer::layer();
        layer->setFrame(CGRectMake(10, 10, 50, 30));
        layer->setBorderColor(CGColor::createGenericRGB(1, 0, 0, 1));
        layer->setBorderWidth(width);
        layer->setCornerRadius(8);
        auto target = blank(80, 60);
        CARenderer::render(layer, target, flipY(60), 0, CGRectMake(0, 0, 80, 60));
        for (auto [x, y] : {std::pair{12, 30}, {35, 35}, {55, 45}})
            EXPECT_EQ(target->pixel(x, y), 0xffff0000u) << "width " << width << " at " << x << "," << y;
        EXPECT_EQ(target->pixel(5, 5), 0u) << width;
    }
}

// Sizes, radii and shown widths beyond what an int holds: what is drawn
// stays within the target, and the arithmetic within its types.
TEST(Renderer, HugeSizesRadiiAndShownWidthsDrawWithoutOverflow)
{
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 100, 100));
    auto huge = CALayer::layer();
    huge->setBounds(CGRectMake(0, 0, 3e9, 5e9));
    huge->setPosition(CGPointMake(50, 50));
    huge->setBackgroundColor(CGColor::createGenericRGB(0, 0, 1, 1));
    root->addSublayer(huge);
    auto shadowed = CALayer::layer();
    shadowed->setFrame(CGRectMake(20, 20, 10, 10));
    shadowed->setBackgroundColor(CGColor::createGenericRGB(0, 1, 0, 1));
    shadowed->setShadowOpacity(1);
    root->addSublayer(shadowed);
    // A picture of 16 pixels shown 536,870,912 points wide.
    auto wide = CALayer::layer();
    wide->setContents(imageOf(16, 16, [](size_t, size_t) { return 0xffff0000u; }));
    wide->setFrame(CGRectMake(-268435456 + 80, 80, 536870912, 10));
    root->addSublayer(wide);
    // Colour offsets of no value shift nothing.
    auto replicator = CAReplicatorLayer::layer();
    replicator->setFrame(CGRectMake(60, 20, 10, 10));
    replicator->setInstanceCount(2);
    replicator->setInstanceRedOffset(NAN);
    replicator->setInstanceTransform(CATransform3DMakeTranslation(12, 0, 0));
    auto copied = CALayer::layer();
    copied->setFrame(CGRectMake(0, 0, 10, 10));
    copied->setContents(imageOf(4, 4, [](size_t, size_t) { return 0xff80ff00u; }));
    replicator->addSublayer(copied);
    root->addSublayer(replicator);
    for (CGFloat radius : {2.0, 1.5e9, double(INFINITY), double(NAN)}) {
        shadowed->setShadowRadius(radius);
        auto target = blank(100, 100);
        CARenderer::render(root, target, flipY(100), 0, CGRectMake(0, 0, 100, 100));
        EXPECT_EQ(target->pixel(50, 50), 0xff0000ffu) << radius;  // the huge layer, seen
        EXPECT_EQ(target->pixel(25, 75), 0xff00ff00u) << radius;  // over it, the shadowed one
        EXPECT_EQ(target->pixel(50, 15), 0xffff0000u) << radius;  // the wide picture
        EXPECT_EQ(target->pixel(77, 75), 0xff80ff00u) << radius;  // the second instance
    }
}

// Of a layer larger than a picture may be composed, the part on screen is
// drawn, and follows the layer as it moves.
TEST(Renderer, ALayerLargerThanAPictureShowsItsVisiblePart)
{
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 200, 40));
    auto ruler = RulerLayer::layer();
    ruler->setAnchorPoint(CGPointZero);
    ruler->setBounds(CGRectMake(0, 0, 100000, 40));
    ruler->setBackgroundColor(CGColor::createGenericRGB(0, 0, 1, 1));
    root->addSublayer(ruler);
    for (double shift : {0.0, -69990.0, -99900.0}) {
        ruler->setPosition(CGPointMake(shift, 0));
        auto target = blank(200, 40);
        CARenderer::render(root, target, flipY(40), 0, CGRectMake(0, 0, 200, 40));
        for (int x = 0; x < 200; x += 7) {
            const bool mark = std::fmod(x - shift, 1000.0) < 10;
            const bool inside = x - shift < 100000;
            EXPECT_EQ(target->pixel(size_t(x), 20), !inside ? 0u
                                                    : mark  ? 0xffff0000u
                                                            : 0xff0000ffu)
                << "shift " << shift << " x " << x;
        }
    }
    // Turned and far smaller on the screen: the whole layer, reduced.
    ruler->setPosition(CGPointMake(0, 0));
    ruler->setTransform(CATransform3DMakeScale(0.0015, 1, 1));
    auto target = blank(200, 40);
    CARenderer::render(root, target, flipY(40), 0, CGRectMake(0, 0, 200, 40));
    for (size_t x : {20, 60, 140}) {
        // Between marks, which fall 1.5 pixels apart.
        const uint32_t p = target->pixel(x, 20);
        EXPECT_EQ(channel(p, 24), 255) << x;
        EXPECT_GT(channel(p, 0), 200) << x;
        EXPECT_LT(channel(p, 16), 40) << x;
    }
    EXPECT_EQ(target->pixel(190, 20) >> 24, 0u);
}
