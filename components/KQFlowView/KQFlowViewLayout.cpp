// The perspective layout: item rectangles, placing items about the
// selection, the animated scroll to it, the visible items and the knob.
#include <algorithm>
#include <cmath>
#include <vector>

#include "AppKit/NSArrayController.h"
#include "Foundation/NSKeyValueBinding.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "KQFlowView/KQFlowView.h"
#include "KQFlowView/KQFlowViewLayerKeys.h"
#include "QuartzCore/CATransaction.h"

CGSize KQFlowView::itemSizeForRect(const CGRect& rect) const
{
    // Items are square: 50 points less than the height, scaled. Example: a height of 250 and a
    // scale of 0.5 give 100 by 100.
    const double side = (rect.size.height - 50) * m_itemScale;
    return CGSizeMake(side, side);
}

double KQFlowView::horizontalOffsetForItem(NSUInteger index, double w, double angle, double spacing,
                                           NSUInteger selected)
{
    // Stacked items overlap: each step is the width shrunk by the angle's scale, plus spacing.
    // After the selection, items make room for its upright width. Example: w 100, scale 0.5,
    // spacing 10 give a step of 60; with index 2 selected, index 1 is at 60, index 2 at 170 and
    // index 3 at 280.
    const double step = w * angleScaleForAngle(angle) + spacing;
    const double base = double(index) * step;
    // With the first item selected, it stays at 0 and every later item gets half a width more.
    if (selected == 0) return index == 0 ? 0 : base + 0.5 * w;
    if (index < selected) return base;
    if (index == selected) return base + 0.5 * w;
    return base + w;
}

CGRect KQFlowView::rectForItem(NSUInteger index, CGSize itemSize) const
{
    const CGRect b = m_scrollLayer ? m_scrollLayer->bounds() : CGRectZero;
    const double x = horizontalOffsetForItem(index, itemSize.width, m_stackedAngle, m_spacing, m_selectedIndex);
    // Centred vertically in the scroll layer.
    return CGRectMake(x, NSMidY(b) - 0.5 * itemSize.height, itemSize.width, itemSize.height);
}

CGPoint KQFlowView::selectedScrollPoint() const
{
    if (!m_scrollLayer || m_selectedIndex == NSNotFound) return CGPointZero;
    const CGSize size = itemSizeForRect(m_scrollLayer->bounds());
    const CGRect r = rectForItem(m_selectedIndex, size);
    // The scroll offset that puts the selected item's centre at the scroll layer's centre.
    // Example: item x 170, width 100 and bounds 400 give 170 - 200 + 50 = 20.
    return CGPointMake(r.origin.x - 0.5 * m_scrollLayer->bounds().size.width + 0.5 * size.width, 0);
}

CGRect KQFlowView::boundsFromContentWithAspectRatio(double ratio, const CGRect& itemRect)
{
    const double w = itemRect.size.width, h = itemRect.size.height;
    // The picture is fitted inside the item rect. Ratio 2 in 100 by 100 gives 100 by 50, and ratio
    // 0.5 gives 50 by 100.
    if (ratio >= 1) return CGRectMake(0, 0, w, h / ratio);
    return CGRectMake(0, 0, w * ratio, h);
}

void KQFlowView::setFrameForLayer(const Ref<CAReplicatorLayer>& layer, NSUInteger index, CGSize itemSize)
{
    auto content = layer && !layer->sublayers().empty() ? layer->sublayers().front() : nullptr;
    if (!content) return;
    const CGRect itemRect = rectForItem(index, itemSize);
    // A non-finite or negative place is logged and skipped, so the layer keeps its old frame.
    if (!std::isfinite(itemRect.origin.x) || !std::isfinite(itemRect.origin.y) || !std::isfinite(itemRect.size.width) ||
        itemRect.size.width < 0) {
        NSLog("KQFlowView: item %lu has no finite place; skipped", (unsigned long)index);
        return;
    }
    const NSUInteger d = index > m_selectedIndex ? index - m_selectedIndex : m_selectedIndex - index;
    // Stacked items lose 0.5 of depth per step from the selection, so nearer items draw over
    // farther ones. Example: stackedScale 1 and a distance of 3 give -0.5.
    const double stackedZ = double(float(m_stackedScale) - float(0.5 * double(d)));
    if (index < m_selectedIndex) {
        // Left items pivot on their bottom-left corner and right items on their bottom-right
        // corner, each with its side's transform.
        content->setAnchorPoint(CGPointMake(0, 0));
        content->setTransform(m_leftTransform);
        content->setZPosition(m_stackedScale);
        layer->setZPosition(stackedZ);
    } else if (index > m_selectedIndex) {
        content->setAnchorPoint(CGPointMake(1, 0));
        content->setTransform(m_rightTransform);
        content->setZPosition(m_stackedScale);
        layer->setZPosition(stackedZ);
    } else {
        content->setAnchorPoint(CGPointMake(0.5, 0));
        content->setTransform(CATransform3DIdentity);
        content->setZPosition(m_selectedScale);
        layer->setZPosition(m_stackedScale);
    }
    auto ratioNumber = dynamic_ref_cast<NSNumber>(content->valueForKey(KQFlowViewLayerKeys::aspectRatio));
    double ratio = ratioNumber ? ratioNumber->doubleValue() : 1;
    // A missing, non-positive or NaN aspect ratio is treated as square.
    if (!(ratio > 0) || !std::isfinite(ratio)) ratio = 1;
    content->setFrame(boundsFromContentWithAspectRatio(ratio, CGRectMake(0, 0, itemSize.width, itemSize.height)));
    layer->setFrame(itemRect);
    // Marks the frame as real, so that layoutItemLayersInRange takes it as the starting place of
    // the next move.
    if (!layer->valueForKey(KQFlowViewLayerKeys::placed))
        layer->setValueForKey(NSNumber::numberWithBool(true), KQFlowViewLayerKeys::placed);
    // Mirrors the replica vertically and shifts it by the item's height.
    layer->setInstanceTransform(
        CATransform3DConcat(CATransform3DMakeScale(1, -1, 1), CATransform3DMakeTranslation(0, -itemSize.height, 0)));
}

void KQFlowView::layoutItemLayersInRange(NSRange range)
{
    if (!m_scrollLayer) return;
    const NSUInteger start = std::min(range.location, m_numberOfItems);
    // end never exceeds the item count. A zero-length range, such as the one setSelectedIndex
    // passes, lays out no layers here.
    const NSUInteger end = std::min(range.location + std::min(range.length, m_numberOfItems), m_numberOfItems);
    const CGRect shown = m_scrollLayer->bounds();
    const CGSize size = itemSizeForRect(shown);
    // What the scroll to the selection sweeps over, with an item's width to
    // spare for the perspective. Items that stay outside it all the way take
    // their places at once: only what can be seen animates, so a step costs
    // the same among thousands of items as among a few.
    const double to = selectedScrollPoint().x;
    const double left = std::min(shown.origin.x, to) - size.width;
    const double right = std::max(shown.origin.x, to) + shown.size.width + size.width;
    std::vector<NSUInteger> unseen;
    for (NSUInteger i = start; i < end; ++i) {
        auto layer = itemLayerAtIndex(i);
        if (!layer) continue;
        // A layer not placed before has no place of its own to come from.
        const CGRect will = rectForItem(i, size);
        const CGRect was = layer->valueForKey(KQFlowViewLayerKeys::placed) ? layer->frame() : will;
        if (std::max(NSMaxX(was), NSMaxX(will)) <= left || std::min(NSMinX(was), NSMinX(will)) >= right)
            unseen.push_back(i);
        else setFrameForLayer(layer, i, size);
    }
    if (unseen.empty()) return;
    CATransaction::begin();
    // The layers outside the sweep are placed in their own transaction with actions off, nested
    // inside the caller's transaction.
    CATransaction::setDisableActions(true);
    for (const NSUInteger i : unseen) setFrameForLayer(itemLayerAtIndex(i), i, size);
    CATransaction::commit();
}

void KQFlowView::updateSelectionInRange(NSRange range)
{
    if (!m_scrollLayer || m_selectedIndex == NSNotFound) return;
    CATransaction::begin();
    // During a live resize actions are off, so layers jump instead of animating.
    CATransaction::setDisableActions(inLiveResize());
    CATransaction::setAnimationDuration(m_scrollDuration);
    CATransaction::setAnimationTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut));
    Weak<KQFlowView> weak(this);
    // Holds only a weak reference, so a view that is gone before the animation ends is not
    // touched.
    CATransaction::setCompletionBlock([weak] {
        if (auto v = weak.get()) {
            v->updateImages();
            v->setupTrackingAreas();
        }
    });
    layoutItemLayersInRange(range);
    m_scrollLayer->scrollToPoint(selectedScrollPoint());
    CATransaction::commit();
    // Computed right after the commit, from the model values.
    calculateVisibleItems();
    updateScrollKnob();
}

void KQFlowView::layoutSublayersOfLayer(CALayer* layer)
{
    // Only the scroll layer's own layout relays out every item.
    if (!layer || layer != m_scrollLayer.get() || m_selectedIndex == NSNotFound) return;
    updateSelectionInRange(NSMakeRange(0, m_numberOfItems));
}

Id KQFlowView::actionForLayerForKey(CALayer* layer, const Ref<NSString>&)
{
    // NSNull suppresses the scroll layer's implicit animations while a live resize runs.
    if (layer == m_scrollLayer.get() && inLiveResize()) return NSNull::null();
    return nullptr;
}

Id KQFlowView::defaultAnimationForKey(const Ref<NSString>& key)
{
    // Lets the animator proxy animate spacing and stackedAngle.
    if (key && (key->isEqualToString("spacing"_ns) || key->isEqualToString("stackedAngle"_ns)))
        return NSObject::make<CABasicAnimation>();
    return NSControl::defaultAnimationForKey(key);
}

void KQFlowView::calculateVisibleItems()
{
    // The visible set is taken as one range: from the first sublayer with a visible rect, one
    // index for each visible sublayer. A missing index reads as 0.
    NSUInteger first = NSNotFound, count = 0;
    if (m_scrollLayer)
        for (const auto& sub : m_scrollLayer->sublayers()) {
            if (CGRectIsEmpty(sub->visibleRect())) continue;
            if (first == NSNotFound) {
                auto n = dynamic_ref_cast<NSNumber>(sub->valueForKey(KQFlowViewLayerKeys::index));
                first = n ? n->unsignedIntegerValue() : 0;
            }
            ++count;
        }
    m_visibleItemIndexes =
        count ? NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(first, count)) : NSIndexSet::indexSet();
}

void KQFlowView::updateScrollKnob()
{
    if (!m_scrollBarLayer || !m_scrollKnobLayer) return;
    m_scrollBarLayer->setHidden(m_numberOfItems < 2);
    if (m_numberOfItems < 2 || m_selectedIndex == NSNotFound) return;
    const double n = double(m_numberOfItems);
    const double barWidth = m_scrollBarLayer->bounds().size.width;
    CGRect knob = m_scrollKnobLayer->frame();
    // The knob stands for the share of items the longer stack shows, and is at least 40 wide.
    // Example: 20 items, 5 stacked, bar 210 give 50; index 19 gives an origin of 19/19 * 150 + 5 =
    // 155, which moveKnobTo maps back to 19.
    knob.size.width = std::max(double(maximumNumberOfStackedVisibleItems()) / n * (barWidth - 10), 40.0);
    knob.origin.x = double(m_selectedIndex) / (n - 1) * (barWidth - 10 - knob.size.width) + 5;
    m_scrollKnobLayer->setFrame(knob);
    m_scrollKnobLayer->setNeedsDisplay();
}

void KQFlowView::updateReflection()
{
    if (!m_scrollLayer) return;
    for (const auto& sub : m_scrollLayer->sublayers()) {
        auto item = dynamic_ref_cast<CAReplicatorLayer>(sub);
        if (!item) continue;
        // Two instances draw the reflection. The colour offsets shift the replica's colour, so a
        // value of 0 leaves it the same as the item.
        item->setInstanceCount(m_showsReflection ? 2 : 1);
        item->setInstanceRedOffset(float(m_reflectionOffset));
        item->setInstanceGreenOffset(float(m_reflectionOffset));
        item->setInstanceBlueOffset(float(m_reflectionOffset));
    }
}

// --- Selection ---

void KQFlowView::setSelectedIndex(NSUInteger index)
{
    // Repeats and indexes past the end, NSNotFound included, are ignored. The old layer is
    // deselected before the index changes, because that lookup goes by index.
    if (index == m_selectedIndex || index >= m_numberOfItems) return;
    deselectLayerAtIndex(m_selectedIndex);
    m_selectedIndex = index;
    updateSelectionInRange(NSMakeRange(index, 0));
    setTitle(titleOfItem(index));
    selectLayerAtIndex(index);
    if (auto* d = dynamic_cast<KQFlowViewDelegate*>(m_delegate.get().get())) d->flowViewSelectionDidChange(this);
    // Pushes the index to the array controller bound to the content array.
    if (auto info = infoForBinding(NSContentArrayBinding))
        if (auto controller = dynamic_ref_cast<NSArrayController>(info->objectForKey(NSObservedObjectKey)))
            controller->setSelectionIndex(index);
}

void KQFlowView::deselectLayerAtIndex(NSUInteger index)
{
    if (index == NSNotFound) return;
    auto content = imageLayerAtIndex(index);
    if (!content) return;
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    // Removes every sublayer of the content layer, without animation.
    content->setSublayers({});
    CATransaction::commit();
}

void KQFlowView::selectLayerAtIndex(NSUInteger index)
{
    // Skipped while the knob is being dragged, and when the content layer already has sublayers.
    if (m_draggingKnob || index == NSNotFound) return;
    auto content = imageLayerAtIndex(index);
    if (!content || !content->sublayers().empty()) return;
    // Compositions are not shown, so an image item has nothing to load here.
}

void KQFlowView::moveLeft(const Id&)
{
    if (m_selectedIndex != NSNotFound && m_selectedIndex > 0) setSelectedIndex(m_selectedIndex - 1);
}

void KQFlowView::moveRight(const Id&)
{
    // Past the last item, setSelectedIndex ignores the index, so no bound check is needed here.
    if (m_selectedIndex != NSNotFound) setSelectedIndex(m_selectedIndex + 1);
}
