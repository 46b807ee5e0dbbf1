/*
 * Builds the cover-flow view's layer tree and the property setters that reshape it. initWithFrame
 * makes the containers (operation queue, image cache, arrival list, layer agent), then applies
 * defaults, then builds the layers; createScrollLayer reads m_agent and m_perspective, so that
 * order is required. A gradient background holds a title, a container filling the space above it
 * with the horizontal scroll layer, and a scroll bar with a knob at the bottom. Each item is a
 * replicator layer whose first sublayer is its image layer, tagged by key with its index, item
 * identifier and accessibility element. Accessibility attributes are lambdas holding the view
 * weakly, so they answer empty once it is gone.
 */
#include "KQFlowView/KQFlowView.h"

#include "Foundation/NSClass.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "AppKit/NSActionCell.h"
#include "AppKit/NSObjectController.h"
#include "AppKit/NSViewLayer.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "KQFlowView/KQFlowViewArrivals.h"
#include "KQFlowView/KQFlowViewLayerKeys.h"
#include "KQFlowView/KQLayerAccessibilityHelper.h"
#include "KQFlowView/NSColor+KQFlowView.h"
#include "QuartzCore/CAConstraintLayoutManager.h"
#include "QuartzCore/CATransaction.h"
#include "QuartzCore/CATransition.h"

NS_CLASS_DEFINE(KQFlowView)

// The scroll layer's layout manager and delegate: the view, reached weakly
// so that the layer tree the view owns does not keep it alive.
class KQFlowViewLayerAgent : public NSObject, public CALayoutManager, public CALayerDelegate {
    NS_OBJECT(KQFlowViewLayerAgent, NSObject)
protected:
    KQFlowViewLayerAgent() = default;

public:
    // Weak, so a layer that outlives the view finds it gone and does nothing.
    Weak<KQFlowView> view;
    void layoutSublayersOfLayer(CALayer* layer) override
    {
        // With the view gone, layout is skipped.
        if (auto v = view.get()) v->layoutSublayersOfLayer(layer);
    }
    Id actionForLayerForKey(CALayer* layer, const Ref<NSString>& key) override
    {
        auto v = view.get();
        // With the view gone, nil is returned, so no action comes from the view.
        return v ? v->actionForLayerForKey(layer, key) : nullptr;
    }
};
NS_CLASS_DEFINE(KQFlowViewLayerAgent)

namespace {

// Converts 0–255 channel values to a calibrated colour with full alpha; for example 52 becomes
// 52/255, about 0.204.
Ref<CGColor> calibrated(int r, int g, int b)
{
    return NSColorKQFlowViewExt::KQFlowCGColor(
        NSColor::colorWithCalibratedRed(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, 1));
}

// Maps each key to NSNull, which in Core Animation turns off the implicit animation for that key.
Ref<NSDictionary> actionsOff(std::initializer_list<const char*> keys)
{
    auto actions = NSMutableDictionary::dictionary();
    for (const char* k : keys) actions->setObject(NSNull::null(), NSString::stringWithUTF8String(k));
    return actions;
}

// Scale 1 and offset 0 by default, so a constraint copies the source attribute exactly unless told
// otherwise.
Ref<CAConstraint> constraint(CAConstraintAttribute attribute, const Ref<NSString>& source,
                             CAConstraintAttribute sourceAttribute, double scale = 1, double offset = 0)
{
    return CAConstraint::constraintWithAttribute(attribute, source, sourceAttribute, scale, offset);
}

}

// Exposes the content-array binding so an array controller can be bound to the view.
void KQFlowView::initialize() { exposeBinding<KQFlowView>(NSContentArrayBinding); }

const NSClass& KQFlowView::cellClass() { return NSActionCell::classRecord(); }

// Registers actions and key-value properties by name; numberOfItems gets no setter, so it is
// read-only through this table.
void KQFlowView::describeClass(NSClassMembers<KQFlowView>& m)
{
    m.action("moveLeft:", &KQFlowView::moveLeft);
    m.action("moveRight:", &KQFlowView::moveRight);
    m.property("stackedAngle", &KQFlowView::stackedAngle, &KQFlowView::setStackedAngle);
    m.property("spacing", &KQFlowView::spacing, &KQFlowView::setSpacing);
    m.property("selectedScale", &KQFlowView::selectedScale, &KQFlowView::setSelectedScale);
    m.property("stackedScale", &KQFlowView::stackedScale, &KQFlowView::setStackedScale);
    m.property("reflectionOffset", &KQFlowView::reflectionOffset, &KQFlowView::setReflectionOffset);
    m.property("showsReflection", &KQFlowView::showsReflection, &KQFlowView::setShowsReflection);
    m.property("scrollDuration", &KQFlowView::scrollDuration, &KQFlowView::setScrollDuration);
    m.property("itemScale", &KQFlowView::itemScale, &KQFlowView::setItemScale);
    m.property("previewScale", &KQFlowView::previewScale, &KQFlowView::setPreviewScale);
    m.property("selectedIndex", &KQFlowView::selectedIndex, &KQFlowView::setSelectedIndex);
    m.property("title", &KQFlowView::title, &KQFlowView::setTitle);
    m.property("numberOfItems", &KQFlowView::numberOfItems);
    m.property("contentArray", &KQFlowView::contentArray, &KQFlowView::setContentArray);
    m.property("imageRepresentationKeyPath", &KQFlowView::imageRepresentationKeyPath,
               &KQFlowView::setImageRepresentationKeyPath);
    m.property("imageRepresentationTypeKeyPath", &KQFlowView::imageRepresentationTypeKeyPath,
               &KQFlowView::setImageRepresentationTypeKeyPath);
    m.property("imageUIDKeyPath", &KQFlowView::imageUIDKeyPath, &KQFlowView::setImageUIDKeyPath);
    m.property("imageTitleKeyPath", &KQFlowView::imageTitleKeyPath, &KQFlowView::setImageTitleKeyPath);
}

// Marks queued picture requests cancelled so waiting ones do not start once the view is being
// destroyed.
KQFlowView::~KQFlowView()
{
    if (m_operationQueue) m_operationQueue->cancelAllOperations();
}

// Must run before setupLayers: createScrollLayer hands m_agent to the scroll layer, and the
// preview-scale setter clears m_imageCache.
void KQFlowView::makeContainers()
{
    m_operationQueue = make<NSOperationQueue>();
    // A picture per processor at a time: thousands of requests wait in the
    // queue's order rather than all being started at once.
    m_operationQueue->setMaxConcurrentOperationCount(NSInteger(std::max(1u, std::thread::hardware_concurrency())));
    m_imageCache = make<NSCache>();
    m_imageCache->setEvictsObjectsWithDiscardedContent(true);
    m_arrivals = std::make_shared<KQFlowViewArrivals>();
    m_layerQueue.clear();
    auto agent = make<KQFlowViewLayerAgent>();
    // The agent holds the view weakly while the view keeps the agent alive through m_agent, so the
    // two never retain each other.
    agent->view = this;
    m_agent = agent;
}

Ref<NSView> KQFlowView::initWithFrame(const NSRect& frame)
{
    NSControl::initWithFrame(frame);
    makeContainers();
    // Defaults come before the layers: setPerspective must have stored m_perspective before
    // createScrollLayer copies it, and setters skip layer updates while m_scrollLayer is still
    // null.
    setDefaults();
    setupLayers();
    // The title calls follow setupLayers because each does nothing without a title layer.
    setTitle("Title"_ns);
    setTitleSize(18);
    // URLs, under their classic name and the one writeObjects gives them.
    registerForDraggedTypes(NSArray::arrayWithVector({NSURLPboardType, NSPasteboardTypeURL}));
    return Ref<NSView>(this);
}

void KQFlowView::setDefaults()
{
    m_imageCache->setEvictsObjectsWithDiscardedContent(true);
    setAcceptsTouchEvents(true);
    setStackedAngle(70);
    setSpacing(50);
    setSelectedScale(200);
    setStackedScale(-200);
    setReflectionOffset(-0.4);
    // Written directly rather than through setSelectedIndex, since there are no items to select
    // yet.
    m_selectedIndex = NSNotFound;
    setShowsReflection(true);
    CATransform3D perspective;
    // An m34 of -1/1500 adds perspective: points farther back along z are drawn smaller, as seen
    // from 1500 points away.
    perspective.m34 = -1.0 / 1500;
    setPerspective(perspective);
    setScrollDuration(0.4);
    setItemScale(1);
    setPreviewScale(0.25);
}

// --- Properties ---

void KQFlowView::setStackedAngle(double angle)
{
    // NaN is ignored; other angles clamp to 0–90, so 120 becomes 90.
    if (std::isnan(angle)) return;
    angle = std::clamp(angle, 0.0, 90.0);
    m_stackedAngle = angle;
    // Left items turn by +angle about the y axis, right items by -angle; 70° is about 1.22
    // radians.
    const double radians = angle * M_PI / 180;
    m_leftTransform = CATransform3DMakeRotation(radians, 0, 1, 0);
    m_rightTransform = CATransform3DMakeRotation(-radians, 0, 1, 0);
    // Only asks for layout; the new transforms are applied in the scroll layer's next layout pass.
    if (m_scrollLayer) m_scrollLayer->setNeedsLayout();
}

void KQFlowView::setSpacing(double spacing)
{
    m_spacing = spacing;
    if (m_scrollLayer) m_scrollLayer->setNeedsLayout();
}

void KQFlowView::setReflectionOffset(double offset)
{
    if (std::isnan(offset)) return;
    // Clamped to -1…0; for example 0.3 becomes 0 and -2 becomes -1.
    m_reflectionOffset = std::clamp(offset, -1.0, 0.0);
    updateReflection();
}

void KQFlowView::setShowsReflection(bool flag)
{
    m_showsReflection = flag;
    updateReflection();
}

void KQFlowView::setItemScale(double scale)
{
    if (std::isnan(scale)) return;
    // For example 1.5 becomes 1 and 0.05 becomes 0.1.
    m_itemScale = std::clamp(scale, 0.1, 1.0);
    if (m_scrollLayer) m_scrollLayer->setNeedsLayout();
}

void KQFlowView::setPreviewScale(double scale)
{
    if (std::isnan(scale)) return;
    m_previewScale = std::clamp(scale, 0.01, 1.0);
    // Cached pictures were made at the old scale, so all of them are dropped.
    if (m_imageCache) m_imageCache->removeAllObjects();
    // Every picture is made again at the new scale; loads on their way are
    // of the old one.
    for (NSUInteger i = 0; i < m_numberOfItems; ++i)
        if (auto content = imageLayerAtIndex(i)) {
            content->setValueForKey(nullptr, KQFlowViewLayerKeys::shownPicture);
            content->setValueForKey(nullptr, KQFlowViewLayerKeys::pendingPicture);
        }
    updateImages();
}

Ref<NSString> KQFlowView::title() const
{
    // Nil without a title layer, or when the layer holds something other than a plain NSString.
    return m_titleLayer ? dynamic_ref_cast<NSString>(m_titleLayer->string()) : nullptr;
}

void KQFlowView::setTitle(const Ref<NSString>& title)
{
    // Before setupLayers there is no title layer and the call does nothing.
    if (!m_titleLayer) return;
    m_titleLayer->setString(title);
    fitTitle();
}

void KQFlowView::setTitleFont(const Id& font)
{
    if (!m_titleLayer) return;
    m_titleLayer->setFont(font);
    fitTitle();
}

void KQFlowView::setTitleSize(CGFloat size)
{
    if (!m_titleLayer) return;
    m_titleLayer->setFontSize(size);
    fitTitle();
}

void KQFlowView::fitTitle()
{
    // The constraints leave the title its text's size, taken when its
    // superlayer is laid out; the container stands on the title's top.
    if (auto parent = m_titleLayer->superlayer()) parent->setNeedsLayout();
}

void KQFlowView::setTitleColor(const Ref<NSColor>& colour)
{
    if (m_titleLayer) m_titleLayer->setForegroundColor(NSColorKQFlowViewExt::KQFlowCGColor(colour));
}

NSUInteger KQFlowView::maximumNumberOfStackedVisibleItems() const
{
    // Zero with no visible items or no selection.
    if (!m_visibleItemIndexes || m_visibleItemIndexes->count() == 0 || m_selectedIndex == NSNotFound) return 0;
    const auto first = NSInteger(m_visibleItemIndexes->firstIndex());
    const auto last = NSInteger(m_visibleItemIndexes->lastIndex());
    const auto selected = NSInteger(m_selectedIndex);
    // The larger distance from the selection to either end of the visible range, plus one; visible
    // 3…9 with selection 5 gives max(2, 4) + 1 = 5, and selection 12 gives max(9, -3) + 1 = 10.
    return NSUInteger(std::max<NSInteger>(0, std::max(selected - first, last - selected) + 1));
}

// --- The layer tree ---

void KQFlowView::setupLayers()
{
    // The title is made before the container, whose bottom constraint names the title layer; title
    // and scroll bar are inserted above the container so they draw over it.
    m_backgroundLayer = createBackgroundLayer();
    m_titleLayer = createTitleLayer();
    m_containerLayer = createContainerLayer();
    m_backgroundLayer->addSublayer(m_containerLayer);
    m_backgroundLayer->insertSublayerAbove(m_titleLayer, m_containerLayer);
    m_scrollLayer = createScrollLayer();
    m_scrollBarLayer = createScrollBarLayer();
    m_containerLayer->addSublayer(m_scrollLayer);
    m_backgroundLayer->insertSublayerAbove(m_scrollBarLayer, m_containerLayer);
    // The layer is set before wantsLayer, so the view uses this background layer rather than
    // making one of its own.
    NSViewExt::setLayer(Ref<NSView>(this), m_backgroundLayer);
    NSViewExt::setWantsLayer(Ref<NSView>(this), true);
    // The first item layout is requested once the scroll layer is in the tree.
    m_scrollLayer->setNeedsLayout();
    setNeedsDisplay(true);
}

Ref<CAGradientLayer> KQFlowView::createBackgroundLayer()
{
    auto layer = CAGradientLayer::layer();
    layer->setPosition(CGPointZero);
    // Sized to the view now; the autoresizing mask keeps it matching the view later.
    layer->setBounds(CGRectMake(0, 0, bounds().size.width, bounds().size.height));
    layer->setColors(
        {calibrated(52, 55, 69), calibrated(36, 37, 48), NSColorKQFlowViewExt::KQFlowCGColor(NSColor::blackColor())});
    // Locations pair with the three colours: the first changes into the second over the top fifth,
    // then fades to black at the bottom.
    layer->setLocations({0, 0.2, 1.0});
    // The colours run from the top down (y is up in the layers).
    layer->setStartPoint(CGPointMake(0.5, 1.0));
    layer->setEndPoint(CGPointMake(0.5, 0.0));
    layer->setAutoresizingMask(kCALayerWidthSizable | kCALayerHeightSizable);
    // The constraint layout manager places title, container and scroll bar by the constraints each
    // one carries.
    layer->setLayoutManager(CAConstraintLayoutManager::layoutManager());
    Weak<KQFlowView> weak(this);
    auto list = KQLayerAccessibilityHelper::helperWithRole(NSAccessibilityListRole, Id(this), layer);
    // Children are each item's image element in index order; items without an image layer are left
    // out, and a gone view gives an empty array.
    auto children = [weak]() -> Id {
        auto v = weak.get();
        std::vector<Id> out;
        if (!v) return NSArray::array();
        for (NSUInteger i = 0; i < v->numberOfItems(); ++i)
            if (auto image = v->imageLayerAtIndex(i)) out.push_back(image->valueForKey(KQFlowViewLayerKeys::axHelper));
        return NSArray::arrayWithVector(std::move(out));
    };
    list->setAttribute(NSAccessibilityChildrenAttribute, children);
    // Only items in the visible index set are reported, in ascending index order.
    list->setAttribute(NSAccessibilityVisibleChildrenAttribute, [weak]() -> Id {
        auto v = weak.get();
        std::vector<Id> out;
        if (!v || !v->visibleItemIndexes()) return NSArray::array();
        v->visibleItemIndexes()->enumerateIndexesUsingBlock([&](NSUInteger i, bool*) {
            if (auto image = v->imageLayerAtIndex(i)) out.push_back(image->valueForKey(KQFlowViewLayerKeys::axHelper));
        });
        return NSArray::arrayWithVector(std::move(out));
    });
    list->setAttribute(
        NSAccessibilitySelectedChildrenAttribute,
        [weak]() -> Id {
            auto v = weak.get();
            // No selection, or no view: an empty array.
            if (!v || v->selectedIndex() == NSNotFound) return NSArray::array();
            auto image = v->imageLayerAtIndex(v->selectedIndex());
            Id helper = image ? image->valueForKey(KQFlowViewLayerKeys::axHelper) : nullptr;
            return helper ? NSArray::arrayWithVector({helper}) : NSArray::array();
        },
        [weak](const Id& value) {
            auto v = weak.get();
            auto elements = dynamic_ref_cast<NSArray>(value);
            // A value that is not a non-empty array is ignored.
            if (!v || !elements || elements->count() == 0) return;
            // Elements of this view's items select their item; others are ignored.
            auto helper = dynamic_ref_cast<KQLayerAccessibilityHelper>(elements->objectAtIndex(0));
            auto layer = helper ? helper->layer() : nullptr;
            auto index = layer ? dynamic_ref_cast<NSNumber>(layer->valueForKey(KQFlowViewLayerKeys::index)) : nullptr;
            // The layer must still be the item layer at its stored index, so a stale or reused
            // layer selects nothing.
            if (index && v->imageLayerAtIndex(index->unsignedIntegerValue()) == layer)
                v->setSelectedIndex(index->unsignedIntegerValue());
        });
    list->setAttribute(NSAccessibilityOrientationAttribute,
                       []() -> Id { return NSAccessibilityHorizontalOrientationValue; });
    layer->setValueForKey(list, KQFlowViewLayerKeys::axHelper);
    m_listElement = list;
    return layer;
}

Ref<CATextLayer> KQFlowView::createTitleLayer()
{
    auto layer = CATextLayer::layer();
    layer->setName(KQFlowViewTitleLayerName);
    layer->setAlignmentMode(kCAAlignmentCenter);
    layer->setFontSize(18);
    // The title's bottom sits 50 points above the background's bottom, centred horizontally.
    layer->addConstraint(constraint(kCAConstraintMinY, "superlayer"_ns, kCAConstraintMinY, 1, 50));
    layer->addConstraint(constraint(kCAConstraintMidX, "superlayer"_ns, kCAConstraintMidX));
    // Moving, resizing or changing the title text happens at once, without implicit animation.
    layer->setActions(actionsOff({"position", "bounds", "string"}));
    return layer;
}

Ref<CALayer> KQFlowView::createContainerLayer()
{
    auto layer = CALayer::layer();
    layer->setName(KQFlowViewContainerLayerName);
    layer->addConstraint(constraint(kCAConstraintMidX, "superlayer"_ns, kCAConstraintMidX));
    layer->addConstraint(constraint(kCAConstraintMaxY, "superlayer"_ns, kCAConstraintMaxY));
    layer->addConstraint(constraint(kCAConstraintWidth, "superlayer"_ns, kCAConstraintWidth));
    // With its top at the background's top and its bottom on the title's top, the container fills
    // the full-width space above the title.
    layer->addConstraint(constraint(kCAConstraintMinY, KQFlowViewTitleLayerName, kCAConstraintMaxY));
    layer->setActions(actionsOff({"position", "bounds"}));
    return layer;
}

Ref<CAScrollLayer> KQFlowView::createScrollLayer()
{
    auto layer = CAScrollLayer::layer();
    layer->setScrollMode(kCAScrollHorizontally);
    layer->setAutoresizingMask(kCALayerWidthSizable | kCALayerHeightSizable);
    // Item layout and layer actions go through the agent, which forwards to the view while it
    // exists.
    layer->setLayoutManager(m_agent);
    layer->setDelegate(m_agent);
    layer->setSublayerTransform(m_perspective);
    // Turned items can reach past the scroll layer's bounds and still be drawn.
    layer->setMasksToBounds(false);
    return layer;
}

Ref<CALayer> KQFlowView::createScrollBarLayer()
{
    Weak<KQFlowView> weak(this);
    auto bar = CALayer::layer();
    bar->setName(KQFlowViewScrollBarLayerName);
    bar->setBackgroundColor(NSColorKQFlowViewExt::KQFlowCGColor(NSColor::blackColor()));
    bar->setBorderColor(NSColorKQFlowViewExt::KQFlowCGColor(NSColor::grayColor()));
    bar->setOpaque(true);
    bar->setCornerRadius(10);
    // Height 20 comes from this frame; the constraints below centre the bar 10 points above the
    // bottom at three quarters of the width, so an 800-point view gets a 600-point bar.
    bar->setFrame(CGRectMake(0, 0, 20, 20));
    bar->addConstraint(constraint(kCAConstraintMidX, "superlayer"_ns, kCAConstraintMidX));
    bar->addConstraint(constraint(kCAConstraintMinY, "superlayer"_ns, kCAConstraintMinY, 1, 10));
    bar->addConstraint(constraint(kCAConstraintWidth, "superlayer"_ns, kCAConstraintWidth, 0.75));
    bar->setActions(actionsOff({"position", "bounds"}));
    auto barElement = KQLayerAccessibilityHelper::helperWithRole(NSAccessibilityScrollBarRole, Id(this), bar);
    barElement->setAttribute(NSAccessibilityOrientationAttribute,
                             []() -> Id { return NSAccessibilityHorizontalOrientationValue; });
    bar->setValueForKey(barElement, KQFlowViewLayerKeys::axHelper);
    m_scrollBarElement = barElement;

    auto knob = CAGradientLayer::layer();
    knob->setName(KQFlowViewScrollKnobLayerName);
    // A 16-point knob in the 20-point bar leaves 2 points above and below.
    knob->setFrame(CGRectMake(10, 2, 40, 16));
    knob->setNeedsDisplayOnBoundsChange(true);
    knob->setBorderColor(NSColorKQFlowViewExt::KQFlowCGColor(NSColor::grayColor()));
    knob->setCornerRadius(9);
    knob->setType(kCAGradientLayerAxial);
    knob->setStartPoint(CGPointMake(0.5, 1.0));
    knob->setEndPoint(CGPointMake(0.5, 0.0));
    knob->setAnchorPoint(CGPointMake(0.5, 0.5));
    knob->setColors({calibrated(64, 64, 74), calibrated(46, 46, 58), calibrated(37, 37, 50), calibrated(51, 52, 66)});
    // Stops at 0.5 and 0.51 make an almost sharp step halfway, giving the knob two tones.
    knob->setLocations({0, 0.5, 0.51, 1.0});
    knob->setActions(actionsOff({"position", "bounds"}));
    // The knob's element has the bar's element as its parent rather than the view.
    auto knobElement = KQLayerAccessibilityHelper::helperWithRole(NSAccessibilityValueIndicatorRole, barElement, knob);
    knobElement->setAttribute(NSAccessibilityValueAttribute, [weak]() -> Id {
        auto v = weak.get();
        // 0 until there are two items to move between.
        if (!v || v->numberOfItems() < 2 || v->selectedIndex() == NSNotFound) return NSNumber::numberWithDouble(0);
        // Selection index over the last index, from 0 to 1: with 5 items, index 2 gives 2/4 = 0.5.
        return NSNumber::numberWithDouble(double(v->selectedIndex()) / double(v->numberOfItems() - 1));
    });
    knob->setValueForKey(knobElement, KQFlowViewLayerKeys::axHelper);
    barElement->addChild(knobElement);
    barElement->setAttribute(NSAccessibilityChildrenAttribute,
                             [knobElement = Weak<KQLayerAccessibilityHelper>(knobElement)]() -> Id {
                                 auto k = knobElement.get();
                                 return k ? NSArray::arrayWithVector({Id(k)}) : NSArray::array();
                             });
    bar->addSublayer(knob);
    m_scrollKnobLayer = knob;
    return bar;
}

Ref<CAReplicatorLayer> KQFlowView::createItemLayerWithIndex(NSUInteger index)
{
    auto layer = CAReplicatorLayer::layer();
    layer->setFrame(CGRectMake(0, 0, 100, 100));
    // Two instances when reflections show: the original and a copy whose colours are shifted by
    // the reflection offset.
    layer->setInstanceCount(m_showsReflection ? 2 : 1);
    // With the default -0.4, each colour channel of the copy drops by 0.4.
    layer->setInstanceRedOffset(float(m_reflectionOffset));
    layer->setInstanceGreenOffset(float(m_reflectionOffset));
    layer->setInstanceBlueOffset(float(m_reflectionOffset));
    // Keeps the 3D placement of the replicated instances rather than flattening them.
    layer->setPreservesDepth(true);
    // The item layer carries its index too; the accessibility selection setter reads it from the
    // layer it is given.
    layer->setValueForKey(NSNumber::numberWithUnsignedInteger(index), KQFlowViewLayerKeys::index);
    auto content = createImageLayer();
    layer->addSublayer(content);
    setAttributesForItemContentLayer(content, index);
    // Copies the identifier that setAttributesForItemContentLayer just stored on the content layer
    // up to the item layer.
    layer->setValueForKey(content->valueForKey(KQFlowViewLayerKeys::imageItemUID), KQFlowViewLayerKeys::imageItemUID);
    return layer;
}

Ref<CALayer> KQFlowView::createImageLayer()
{
    auto layer = CALayer::layer();
    layer->setName(NSString::stringWithFormat("%@Image", KQFlowViewContentLayerName));
    // Pictures are scaled to fit the layer with their aspect ratio kept.
    layer->setContentsGravity(kCAGravityResizeAspect);
    layer->setLayoutManager(CAConstraintLayoutManager::layoutManager());
    return layer;
}

void KQFlowView::setAttributesForItemContentLayer(const Ref<CALayer>& layer, NSUInteger index)
{
    // The identifier stored here is what an arriving picture is matched against before it is
    // shown.
    layer->setValueForKey(uidOfItem(itemAtIndex(index)), KQFlowViewLayerKeys::imageItemUID);
    // Compositions and movies are not shown: every item is an image here.
    layer->setName(NSString::stringWithFormat("%@Image", KQFlowViewContentLayerName));
    // The index is stored on the layer and read back by the accessibility lambdas each time, so a
    // reused layer answers for its new item.
    layer->setValueForKey(NSNumber::numberWithUnsignedInteger(index), KQFlowViewLayerKeys::index);
    auto reveal = CATransition::animation();
    reveal->setType(kCATransitionReveal);
    reveal->setDuration(0.5);
    auto fade = CATransition::animation();
    fade->setType(kCATransitionFade);
    fade->setDuration(0.5);
    // Reveal on insertion, fade on removal; new contents and bounds appear at once, without
    // animation.
    layer->setActions(NSDictionary::dictionaryWithEntries({{kCAOnOrderIn, reveal},
                                                           {kCAOnOrderOut, fade},
                                                           {"contents"_ns, NSNull::null()},
                                                           {"bounds"_ns, NSNull::null()}}));
    Weak<KQFlowView> weak(this);
    Weak<CALayer> weakLayer(layer);
    auto element = KQLayerAccessibilityHelper::helperWithRole(NSAccessibilityImageRole, m_listElement, layer);
    // Answers NSNotFound once the layer is gone.
    const auto indexOf = [weakLayer]() -> NSUInteger {
        auto l = weakLayer.get();
        auto n = l ? dynamic_ref_cast<NSNumber>(l->valueForKey(KQFlowViewLayerKeys::index)) : nullptr;
        return n ? n->unsignedIntegerValue() : NSNotFound;
    };
    element->setAttribute(NSAccessibilityTitleAttribute, [weak, indexOf]() -> Id {
        auto v = weak.get();
        return v ? v->titleOfItem(indexOf()) : nullptr;
    });
    element->setAttribute(
        NSAccessibilitySelectedAttribute,
        [weak, indexOf]() -> Id {
            auto v = weak.get();
            return NSNumber::numberWithBool(v && v->selectedIndex() == indexOf());
        },
        [weak, indexOf](const Id& value) {
            auto v = weak.get();
            auto flag = dynamic_ref_cast<NSNumber>(value);
            // Only a true value selects the item; false is ignored, so deselection is not possible
            // this way.
            if (v && flag && flag->boolValue()) v->setSelectedIndex(indexOf());
        });
    layer->setValueForKey(element, KQFlowViewLayerKeys::axHelper);
}

Ref<CAReplicatorLayer> KQFlowView::itemLayerAtIndex(NSUInteger index) const
{
    // Sublayer i of the scroll layer is taken as item i; an index past the sublayers gives nil.
    if (!m_scrollLayer || index >= m_scrollLayer->sublayers().size()) return nullptr;
    return dynamic_ref_cast<CAReplicatorLayer>(m_scrollLayer->sublayers()[index]);
}

Ref<CALayer> KQFlowView::imageLayerAtIndex(NSUInteger index) const
{
    auto item = itemLayerAtIndex(index);
    // The image layer is the item layer's first sublayer; nil when the item layer is missing or
    // empty.
    return item && !item->sublayers().empty() ? item->sublayers().front() : nullptr;
}

void KQFlowView::enqeueItemLayer(const Ref<CAReplicatorLayer>& layer)
{
    // Null layers are not queued.
    if (layer) m_layerQueue.push_back(layer);
}

// Last queued is first reused; nil when the queue is empty.
Ref<CAReplicatorLayer> KQFlowView::deqeueItemLayer()
{
    if (m_layerQueue.empty()) return nullptr;
    auto layer = m_layerQueue.back();
    m_layerQueue.pop_back();
    return layer;
}

void KQFlowView::setSelectedLayer(const Ref<CALayer>& layer)
{
    // A new layer clears the old layer's highlighted flag; the same layer passed again is only
    // marked again.
    if (layer != m_selectedLayer) {
        if (m_selectedLayer)
            m_selectedLayer->setValueForKey(NSNumber::numberWithBool(false), KQFlowViewLayerKeys::highlighted);
        m_selectedLayer = layer;
    }
    if (m_selectedLayer)
        m_selectedLayer->setValueForKey(NSNumber::numberWithBool(true), KQFlowViewLayerKeys::highlighted);
}

void KQFlowView::setHighlightedLayer(const Ref<CALayer>& layer)
{
    // The same layer again changes nothing; otherwise the old one loses its border before the new
    // one gets the selected-control colour.
    if (layer == m_highlightedLayer) return;
    if (m_highlightedLayer) highlightLayer(m_highlightedLayer, false, 0, nullptr);
    m_highlightedLayer = layer;
    if (layer) highlightLayer(layer, true, 0, NSColor::selectedControlColor());
}

// On: a 2-point border in the given colour with the given corner radius; off: border, radius and
// colour are all reset.
void KQFlowView::highlightLayer(const Ref<CALayer>& layer, bool highlighted, CGFloat radius, const Ref<NSColor>& colour)
{
    if (!layer) return;
    if (highlighted) {
        layer->setCornerRadius(radius);
        layer->setBorderWidth(2);
        layer->setBorderColor(NSColorKQFlowViewExt::KQFlowCGColor(colour));
    } else {
        layer->setCornerRadius(0);
        layer->setBorderWidth(0);
        layer->setBorderColor(nullptr);
    }
}

void KQFlowView::setDraggingKnob(bool flag)
{
    m_draggingKnob = flag;
    // Ending a knob drag re-applies the current selection through selectLayerAtIndex; starting one
    // only sets the flag.
    if (!flag) selectLayerAtIndex(m_selectedIndex);
}
