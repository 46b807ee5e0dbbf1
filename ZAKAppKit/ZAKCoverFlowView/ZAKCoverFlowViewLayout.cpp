// The perspective row: the selected item in the middle of the visible width,
// its neighbours turned away on both sides, and the selection that scrolls
// the row in one animated transaction.
#include <algorithm>
#include <cmath>

#include "AppKit/NSApplication.h"
#include "Foundation/NSKeyValueBinding.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "QuartzCore/CATransaction.h"
#include "WindowServer/WSEvent.h"
#include "ZAKAppKit/ZAKCoverFlowView/ZAKCoverFlowView.h"

Id ZAKCoverFlowView::selectedObject() const
{
    if (!m_content || m_selectionIndex < 0 || NSUInteger(m_selectionIndex) >= m_content->count()) return nullptr;
    return m_content->objectAtIndex(NSUInteger(m_selectionIndex));
}

void ZAKCoverFlowView::setSelectedObject(const Id& object)
{
    // NSArray's indexOfObject matches by isEqual, so the first equal object is selected, not
    // necessarily the identical one.
    const NSUInteger index = m_content && object ? m_content->indexOfObject(object) : NSUInteger(NSNotFound);
    if (index == NSUInteger(NSNotFound)) {
        NSLog("[ZAKCoverFlowView setSelectedObject:] -- The view does not contain the specified object.");
        return;
    }
    userSelectIndex(NSInteger(index));
}

void ZAKCoverFlowView::userSelectIndex(NSInteger index)
{
    const auto count = NSInteger(m_content ? m_content->count() : 0);
    // For count 5, index 7 becomes 4 and -1 becomes 0; with no content any index becomes 0.
    index = std::clamp<NSInteger>(index, 0, std::max<NSInteger>(0, count - 1));
    // With "selectionIndex" bound, the index is only written to the bound model here and is not
    // stored by the view.
    auto info = infoForBinding("selectionIndex"_ns);
    Id observed = info ? info->objectForKey(NSObservedObjectKey) : nullptr;
    auto keyPath = info ? dynamic_ref_cast<NSString>(info->objectForKey(NSObservedKeyPathKey)) : nullptr;
    // The binding brings the model's answer back through setSelectionIndex.
    if (observed && keyPath) return observed->setValueForKeyPath(NSNumber::numberWithInteger(index), keyPath);
    setSelectionIndex(index);
}

void ZAKCoverFlowView::setSelectionIndex(NSInteger index)
{
    const auto key = "selectionIndex"_ns;
    willChangeValueForKey(key);
    storeSelectionIndex(index);
    didChangeValueForKey(key);
}

void ZAKCoverFlowView::storeSelectionIndex(NSInteger index)
{
    // An index outside the items changes nothing, though the will/did change notifications still
    // fire around this call.
    if (index < 0 || size_t(index) >= m_itemLayers.size()) return;
    auto app = NSApplication::sharedApplication();
    auto event = app ? app->currentEvent() : nullptr;
    const bool slow = event && (event->modifierFlags() & (NSShiftKeyMask | NSAlphaShiftKeyMask));
    // The duration goes on the current transaction, so the scroll below and the re-layout it sets
    // off animate together.
    CATransaction::setValueForKey(NSNumber::numberWithDouble(slow ? kSlowSelectionDuration : kSelectionDuration),
                                  kCATransactionAnimationDuration);
    m_selectionIndex = index;
    // Pending constraints first: they give the scroll layer its width.
    m_rootLayer->layoutIfNeeded();
    scrollToSelection();
    m_scroller->setIntegerValue(index);
}

float ZAKCoverFlowView::positionOfSelectedItem() const
{
    // start is the left edge of the flat row: n items of width w with gaps of w/10, centred in the
    // width b and moved 12 points right. For b 1000, n 3 and w 100, start is 352, and selection 1
    // gives 352 + 110 - 500 + 50 = 12. That scroll origin puts the item's centre, 512, at the
    // visible middle.
    const float b = float(m_scrollLayer->bounds().size.width);
    const float n = float(m_itemLayers.size());
    const float w = float(itemSize().width);
    const float start = std::floor((b - n * w - (n - 1) * w / 10) * 0.5f + 12);
    return start + float(m_selectionIndex) * (w + w / 10) - b / 2 + w / 2;
}

void ZAKCoverFlowView::scrollToSelection()
{
    if (m_selectionIndex < 0 || size_t(m_selectionIndex) >= m_itemLayers.size()) return;
    // Scrolls only horizontally, keeping y at the items' own origin.
    const CGFloat y = m_itemLayers[size_t(m_selectionIndex)]->frame().origin.y;
    m_scrollLayer->scrollToPoint(CGPointMake(positionOfSelectedItem(), y));
}

// Lays out at once, without waiting for a pending layout pass.
void ZAKCoverFlowView::refreshLayers() { m_scrollLayer->layoutSublayers(); }

void ZAKCoverFlowView::layoutSublayersOfLayer(CALayer* layer)
{
    if (layer != m_scrollLayer.get()) return;
    const double b = m_scrollLayer->bounds().size.width;
    const double n = double(m_itemLayers.size());
    const NSSize size = itemSize();
    const double w = size.width, h = size.height;
    // This is the same start as in positionOfSelectedItem, rounded through float the same way, so
    // the scroll target and the item positions agree exactly.
    const double start = double(float(std::floor((b - n * w - (n - 1) * w / 10) * 0.5 + 12)));
    const NSInteger s = m_selectionIndex;
    // The item layers are kept in content order, each one's "index" being
    // its place: the place is read here, not the key, for a thousand items.
    for (size_t place = 0; place < m_itemLayers.size(); ++place) {
        const auto& item = m_itemLayers[place];
        const NSInteger i = NSInteger(place);
        auto image = item->sublayers().empty() ? nullptr : item->sublayers().front();
        double x = start + double(i) * (w + w / 10);
        if (i != s) {
            const NSInteger d = i < s ? s - i : i - s;
            // Each unselected item moves toward the selection by 0.75 × w × (d - 0.85). With w
            // 100, the item at distance 1 moves 11.25 and the item at distance 2 moves 86.25, so
            // turned items stand 35 apart instead of 110.
            const double shift = 0.75 * w * double(float(d) - 0.85f);
            x += i < s ? shift : -shift;
            if (image) {
                image->setTransform(i < s ? m_leftTransform : m_rightTransform);
                image->setZPosition(0);
            }
            // Items lower by 0.1 per step of distance, so nearer items draw over farther ones; the
            // selected image's z of 100 puts it in front of all.
            item->setZPosition(-0.1 * double(d));
        } else {
            if (image) {
                image->setTransform(CATransform3DIdentity);
                image->setZPosition(100);
            }
            item->setZPosition(0);
        }
        // y = h leaves room below each item for its reflection, which sits at -h.
        item->setFrame(CGRectMake(x, h, w, h));
        if (!image) continue;
        image->setFrame(CGRectMake(0, 0, w, h));
        if (!image->sublayers().empty()) image->sublayers().front()->setFrame(CGRectMake(0, -h, w, h));
    }
}

// --- Geometry ---

NSRect ZAKCoverFlowView::rectForItemAtIndex(NSInteger index) const
{
    if (index < 0 || size_t(index) >= m_itemLayers.size()) return NSZeroRect;
    const auto& item = m_itemLayers[size_t(index)];
    if (item->sublayers().empty()) return NSZeroRect;
    const auto& image = item->sublayers().front();
    return m_rootLayer->convertRectFromLayer(image->frame(), image.get());
}

NSUInteger ZAKCoverFlowView::indexOfItemAtPoint(NSPoint point) const
{
    const auto count = NSInteger(m_itemLayers.size());
    const NSInteger s = m_selectionIndex;
    auto hit = [&](NSInteger i) { return i >= 0 && i < count && NSPointInRect(point, rectForItemAtIndex(i)); };
    // The selection is tested first because it stands in front. Then the items to the left are
    // tested and then those to the right, each from the nearest outward, so the nearer item wins
    // where two overlap. The min and max guard a selection outside 0 to count.
    if (hit(s)) return NSUInteger(s);
    for (NSInteger i = std::min(s, count) - 1; i >= 0; --i)
        if (hit(i)) return NSUInteger(i);
    for (NSInteger i = std::max<NSInteger>(s + 1, 0); i < count; ++i)
        if (hit(i)) return NSUInteger(i);
    return NSNotFound;
}
