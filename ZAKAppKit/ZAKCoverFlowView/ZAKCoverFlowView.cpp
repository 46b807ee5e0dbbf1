/*
 * Builds a layer-backed cover-flow view. Its black root layer, laid out by constraints, holds a
 * container with the scrolling item layers and shade layers that darken the left, right and bottom
 * edges; a custom scroller is a subview. The item size feeds the container and shade constraints,
 * so setItemSize rebuilds them, and anything that changes the reserved height asks for a relayout.
 * The scroll layer's layout reaches the view's layoutSublayersOfLayer through a weakly held agent.
 * Content, selectionIndex and selectedObject are exposed for bindings, and an optional accessory
 * controller is bound to the selected object and put into the responder chain.
 */
#include "ZAKAppKit/ZAKCoverFlowView/ZAKCoverFlowView.h"

#include <cmath>

#include "AppKit/NSColor.h"
#include "AppKit/NSColorSpace.h"
#include "AppKit/NSGradient.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSImageNames.h"
#include "AppKit/NSViewLayer.h"
#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGColor.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSKeyValueBinding.h"
#include "QuartzCore/CAConstraintLayoutManager.h"

NS_CLASS_DEFINE(ZAKCoverFlowView)

// The scroll layer's layout manager: the view, reached weakly so that the
// layer tree the view owns does not keep it alive.
class ZAKCoverFlowLayoutAgent : public NSObject, public CALayoutManager {
    NS_OBJECT(ZAKCoverFlowLayoutAgent, NSObject)
protected:
    ZAKCoverFlowLayoutAgent() = default;

public:
    Weak<ZAKCoverFlowView> view;
    void layoutSublayersOfLayer(CALayer* layer) override
    {
        // Once the view is gone, layout of the layer does nothing.
        if (auto v = view.get()) v->layoutSublayersOfLayer(layer);
    }
};
NS_CLASS_DEFINE(ZAKCoverFlowLayoutAgent)

namespace {

constexpr unsigned kWidthAndHeightSizable = kCALayerWidthSizable | kCALayerHeightSizable;

// A bitmap of the size filled with a gradient of black from one alpha to
// another at the angle, drawn through a flipped context; nil when empty.
Ref<CGImage> shadeBitmap(NSSize size, CGFloat fromAlpha, CGFloat toAlpha, CGFloat angle)
{
    // The negated comparisons also reject NaN. Anything under one point, or over 100000 points
    // along a side, is refused before any memory is allocated.
    if (!(size.width >= 1 && size.height >= 1) || size.width > 1e5 || size.height > 1e5) return nullptr;
    // The size is truncated to whole pixels; each row holds 4 bytes per pixel.
    const auto w = size_t(size.width), h = size_t(size.height);
    // 8-bit components, alpha first and premultiplied, stored little-endian.
    auto bitmap = CGBitmapContextCreate(nullptr, w, h, 8, w * 4, NSColorSpace::genericRGBColorSpace()->CGColorSpace(),
                                        kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    if (!bitmap) return nullptr;
    // The current context is saved and restored around the drawing, so the caller's context comes
    // back. The true argument makes the bitmap context flipped.
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(bitmap, true));
    NSGradient::initWithStartingColor(NSColor::colorWithDeviceWhite(0, fromAlpha),
                                      NSColor::colorWithDeviceWhite(0, toAlpha))
        ->drawInRect(NSMakeRect(0, 0, CGFloat(w), CGFloat(h)), angle);
    NSGraphicsContext::restoreGraphicsState();
    // The image is taken only after the gradient is drawn into the bitmap.
    return CGBitmapContextCreateImage(bitmap);
}

}

void ZAKCoverFlowView::initialize()
{
    // Both names are bindable from outside.
    exposeBinding<ZAKCoverFlowView>("content"_ns);
    exposeBinding<ZAKCoverFlowView>("selectionIndex"_ns);
    // The selected object also changes with the content under the index.
    setKeyPathsForValuesAffectingValueForKey<ZAKCoverFlowView>(
        "selectedObject"_ns, NSArray::arrayWithVector({Id("selectionIndex"_ns), Id("content"_ns)}));
}

void ZAKCoverFlowView::describeClass(NSClassMembers<ZAKCoverFlowView>& m)
{
    // Key-value coding stores without notifying: it notifies itself.
    m.property("content", &ZAKCoverFlowView::content, &ZAKCoverFlowView::storeContent);
    m.property("selectionIndex", &ZAKCoverFlowView::selectionIndex, &ZAKCoverFlowView::storeSelectionIndex);
    // Unlike the two above, this property goes through the public setter.
    m.property("selectedObject", &ZAKCoverFlowView::selectedObject, &ZAKCoverFlowView::setSelectedObject);
    m.property("imageKeyPath", &ZAKCoverFlowView::imageKeyPath, &ZAKCoverFlowView::setImageKeyPath);
    m.property("showsScrollbar", &ZAKCoverFlowView::showsScrollbar, &ZAKCoverFlowView::setShowsScrollbar);
    m.property("autoresizesItems", &ZAKCoverFlowView::autoresizesItems, &ZAKCoverFlowView::setAutoresizesItems);
    // The scroller sends this action, set on it in initWithFrame.
    m.action("_scrollerChange:", &ZAKCoverFlowView::scrollerChange);
}

ZAKCoverFlowView::~ZAKCoverFlowView()
{
    // Observations of the content end with the view by themselves.
    if (m_imageQueue) m_imageQueue->cancelAllOperations();
    // Ends the binding made in setAccessoryController.
    if (m_accessoryController) m_accessoryController->unbind("representedObject"_ns);
}

Ref<NSView> ZAKCoverFlowView::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    // Image work runs one operation at a time; the destructor cancels whatever is still queued.
    m_imageQueue = make<NSOperationQueue>();
    m_imageQueue->setMaxConcurrentOperationCount(1);
    // Rotations of about 45 degrees about the vertical axis; the left and right transforms are
    // mirror images.
    m_leftTransform = CATransform3DMakeRotation(-0.79, 0, -1, 0);
    m_rightTransform = CATransform3DMakeRotation(0.79, 0, -1, 0);
    m_placeholderIcon = NSImage::imageNamed(NSString::stringWithUTF8String(NSImageNameQuickLookTemplate));
    auto agent = make<ZAKCoverFlowLayoutAgent>();
    // The agent must exist before buildLayers, which makes m_agent the scroll layer's layout
    // manager.
    agent->view = this;
    m_agent = agent;
    buildLayers();

    m_scroller = static_ref_cast<ZAKCoverFlowScroller>(
        alloc<ZAKCoverFlowScroller>()->initWithFrame(NSMakeRect(10, 10, 400, 16)));
    // It starts hidden, with the knob filling the slot, so it draws nothing until increments are
    // set.
    m_scroller->setEnabled(true);
    m_scroller->setHidden(true);
    m_scroller->setKnobProportion(1.0);
    // Moving it calls scrollerChange through the action registered in describeClass.
    m_scroller->setTarget(Id(this));
    m_scroller->setAction("_scrollerChange:");
    addSubview(m_scroller);

    // A view made in code shows its items without waiting for an interface
    // file's awakening.
    NSViewExt::setWantsLayer(Ref<NSView>(this), true);
    recachePlaceholder();
    return Ref<NSView>(this);
}

void ZAKCoverFlowView::awakeFromNib()
{
    // The same steps as the end of initWithFrame, for a view loaded from an interface file.
    NSViewExt::setWantsLayer(Ref<NSView>(this), true);
    recachePlaceholder();
}

void ZAKCoverFlowView::buildLayers()
{
    m_rootLayer = CALayer::layer();
    // The container's constraints name "superlayer", which this manager resolves against the root.
    m_rootLayer->setLayoutManager(CAConstraintLayoutManager::layoutManager());
    m_rootLayer->setBackgroundColor(CGColorGetConstantColor(kCGColorBlack));

    m_containerLayer = CALayer::layer();
    m_containerLayer->setName("body"_ns);
    m_rootLayer->addSublayer(m_containerLayer);

    m_scrollLayer = CAScrollLayer::layer();
    m_scrollLayer->setScrollMode(kCAScrollHorizontally);
    // The scroll layer follows the container's size; its sublayers are placed by the agent.
    m_scrollLayer->setAutoresizingMask(kWidthAndHeightSizable);
    m_scrollLayer->setLayoutManager(m_agent);
    m_containerLayer->addSublayer(m_scrollLayer);

    m_edgeShadeLayer = CALayer::layer();
    m_edgeShadeLayer->setAutoresizingMask(kWidthAndHeightSizable);
    m_edgeShadeLayer->setLayoutManager(CAConstraintLayoutManager::layoutManager());
    m_containerLayer->addSublayer(m_edgeShadeLayer);
    m_rightShadeLayer = CALayer::layer();
    m_leftShadeLayer = CALayer::layer();
    m_bottomShadeLayer = CALayer::layer();
    // Clipped to its bounds so the 32-point bitmap never draws past them.
    m_bottomShadeLayer->setMasksToBounds(true);
    // All three share the edge layer's constraint manager; the bottom shade is added last, so it
    // draws over the others.
    for (const auto& shade : {m_rightShadeLayer, m_leftShadeLayer, m_bottomShadeLayer}) {
        shade->setAutoresizingMask(kWidthAndHeightSizable);
        m_edgeShadeLayer->addSublayer(shade);
    }

    const NSSize item = itemSize();
    // A vertical gradient from 0.6 to full black alpha at the item size.
    m_shadeImage = shadeBitmap(item, 0.6, 1.0, 90);
    redrawEdgeShades();
    rebuildContainerConstraints();
    rebuildShadeConstraints();
    // The root is given to the view only after the whole tree is built.
    NSViewExt::setLayer(Ref<NSView>(this), m_rootLayer);
}

void ZAKCoverFlowView::redrawEdgeShades()
{
    const NSSize size = frame().size;
    // Nothing is redrawn when the frame only moves. A size that shadeBitmap refuses leaves the
    // layers with nil contents.
    if (size.width == m_shadedSize.width && size.height == m_shadedSize.height) return;
    m_shadedSize = size;
    // Angle 0 runs opaque at the left edge to clear at the right; 180 mirrors it for the right
    // edge; the bottom strip is 32 points high at 90.
    m_leftShadeLayer->setContents(shadeBitmap(size, 1.0, 0.0, 0));
    m_rightShadeLayer->setContents(shadeBitmap(size, 1.0, 0.0, 180));
    m_bottomShadeLayer->setContents(shadeBitmap(NSMakeSize(size.width, 32), 1.0, 0.0, 90));
}

void ZAKCoverFlowView::rebuildContainerConstraints()
{
    const auto superlayer = "superlayer"_ns;
    // The top of the accessory view, or 0 when there is none.
    const CGFloat accessoryTop =
        m_accessoryController && m_accessoryController->view() ? NSMaxY(m_accessoryController->view()->frame()) : 0;
    const CGFloat h = itemSize().height;
    // The container is centred, 20 points narrower than the root, and ends 10 points below its
    // top. Its bottom sits 0.75 of an item height below the accessory top. Example: items 200 high
    // and no accessory put the bottom at -150.
    m_containerLayer->setConstraints({
        CAConstraint::constraintWithAttribute(kCAConstraintMidX, superlayer, kCAConstraintMidX),
        CAConstraint::constraintWithAttribute(kCAConstraintWidth, superlayer, kCAConstraintWidth, 1, -20),
        CAConstraint::constraintWithAttribute(kCAConstraintMinY, superlayer, kCAConstraintMinY, 1,
                                              accessoryTop - 0.75 * h),
        CAConstraint::constraintWithAttribute(kCAConstraintMaxY, superlayer, kCAConstraintMaxY, 1, -10),
    });
    m_rootLayer->setNeedsLayout();
}

void ZAKCoverFlowView::rebuildShadeConstraints()
{
    const auto superlayer = "superlayer"_ns;
    const CGFloat w = itemSize().width;
    // Each constraint ties an attribute of the shade to an attribute of the edge layer.
    auto c = [&](CAConstraintAttribute attribute, CAConstraintAttribute source, double scale = 1, double offset = 0) {
        return CAConstraint::constraintWithAttribute(attribute, superlayer, source, scale, offset);
    };
    // The left shade ends half an item width left of centre. Example: edge layer 800 wide and
    // items 200 wide give maxX 300; the right shade below starts at 500, leaving the centre item
    // unshaded.
    m_leftShadeLayer->setConstraints({c(kCAConstraintMinX, kCAConstraintMinX), c(kCAConstraintMinY, kCAConstraintMinY),
                                      c(kCAConstraintMaxY, kCAConstraintMaxY),
                                      c(kCAConstraintMaxX, kCAConstraintMaxX, 0.5, -0.5 * w)});
    m_rightShadeLayer->setConstraints({c(kCAConstraintMaxX, kCAConstraintMaxX), c(kCAConstraintMinY, kCAConstraintMinY),
                                       c(kCAConstraintMaxY, kCAConstraintMaxY),
                                       c(kCAConstraintMinX, kCAConstraintMaxX, 0.5, 0.5 * w)});
    // The bottom shade spans the full width and the 32 points above the bottom edge.
    m_bottomShadeLayer->setConstraints(
        {c(kCAConstraintMaxX, kCAConstraintMaxX), c(kCAConstraintMinY, kCAConstraintMinY),
         c(kCAConstraintMinX, kCAConstraintMinX), c(kCAConstraintMaxY, kCAConstraintMinY, 1, 32)});
    m_edgeShadeLayer->setNeedsLayout();
}

// --- Properties ---

void ZAKCoverFlowView::setItemSize(NSSize size)
{
    // Each side falls back to its default on its own when it is zero or negative.
    m_itemSize =
        NSMakeSize(size.width > 0 ? size.width : kDefaultItemWidth, size.height > 0 ? size.height : kDefaultItemHeight);
    rebuildContainerConstraints();
    rebuildShadeConstraints();
    recachePlaceholder();
    m_rootLayer->setNeedsLayout();
    // The view scrolls again only when the selection is an index into the item layers.
    if (m_selectionIndex >= 0 && size_t(m_selectionIndex) < m_itemLayers.size()) scrollToSelection();
}

NSSize ZAKCoverFlowView::itemSize() const
{
    // Without autoresizing the stored size is used as set.
    if (!m_autoresizesItems) return m_itemSize;
    float reserved = 20;
    // 20 points are always reserved. A shown scrollbar adds its height plus 16, or 16 when there
    // is no scroller yet, and an accessory view adds its height.
    if (m_showsScrollbar) reserved = m_scroller ? float(m_scroller->frame().size.height) + 16 + 20 : 36;
    if (m_accessoryController && m_accessoryController->view())
        reserved += float(m_accessoryController->view()->frame().size.height);
    const float height = float(frame().size.height);
    // Example: a view 600 high with a 16-point scrollbar reserves 52, so d = 600 - 52 - 200 = 348,
    // and a 200 x 200 stored size becomes 348 x 348. The stored aspect ratio is kept.
    const float d = std::max(1.0f, height - reserved - height / 3);
    return NSMakeSize(std::floor(m_itemSize.width * d / m_itemSize.height), std::floor(d));
}

void ZAKCoverFlowView::setAutoresizesItems(bool flag)
{
    m_autoresizesItems = flag;
    // Relayout with the current size, since the item size depends on this flag.
    resizeSubviewsWithOldSize(frame().size);
}

void ZAKCoverFlowView::setShowsScrollbar(bool flag)
{
    m_showsScrollbar = flag;
    m_scroller->setHidden(!flag);
    resizeSubviewsWithOldSize(frame().size);
}

void ZAKCoverFlowView::setAccessoryController(const Ref<NSViewController>& controller)
{
    // Setting the same controller again does nothing, so the binding is not torn down and made
    // again.
    if (controller == m_accessoryController) return;
    // Holds the view while the responder chain and subviews are changed.
    Ref<ZAKCoverFlowView> self(this);
    if (auto old = m_accessoryController) {
        // Taken before its view leaves: a removed view clears its
        // controller's next responder.
        auto next = old->nextResponder();
        if (auto view = old->view()) view->removeFromSuperview();
        old->unbind("representedObject"_ns);
        m_accessoryController = nullptr;
        // The view takes the old controller's next responder, which takes the controller out of
        // the chain.
        setNextResponder(next);
    }
    if (controller) {
        m_accessoryController = controller;
        if (auto view = controller->view()) addSubview(view);
        // The new controller goes between the view and its former next responder.
        controller->setNextResponder(nextResponder());
        setNextResponder(controller);
        controller->bind("representedObject"_ns, Id(this), "selectedObject"_ns, nullptr);
        // The view keeps its controller: the binding must not keep the view.
        NSBindingHoldsObservedWeakly(controller, "representedObject"_ns);
    }
    // The accessory's height changes the reserved height and the container's bottom, so the layout
    // is redone.
    resizeSubviewsWithOldSize(frame().size);
}
