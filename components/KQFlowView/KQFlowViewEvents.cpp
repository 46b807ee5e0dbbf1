// Keys, clicks, the knob, the scroll wheel, windows and tracking areas.
#include <algorithm>
#include <cmath>

#include "AppKit/NSTrackingArea.h"
#include "AppKit/NSViewLayer.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSNumber.h"
#include "KQFlowView/KQFlowView.h"
#include "KQFlowView/KQFlowViewLayerKeys.h"
#include "KQFlowView/KQLayerAccessibilityHelper.h"

namespace {

constexpr unsigned short kLeftArrowKey = 123;
constexpr unsigned short kRightArrowKey = 124;
constexpr unsigned short kHomeKey = 115;
constexpr unsigned short kEndKey = 119;
constexpr unsigned short kDeleteKey = 51;
constexpr unsigned short kForwardDeleteKey = 117;

}

// Left and Right step the selection, and Home and End jump to the first or last item when there
// are any. Delete and Forward Delete are consumed only when removeSelectedItem answers true;
// otherwise they reach NSControl like any other key.
void KQFlowView::keyDown(const Ref<NSEvent>& event)
{
    if (!event) return;
    const unsigned short code = event->keyCode();
    if (code == kLeftArrowKey) return moveLeft(Id(this));
    if (code == kRightArrowKey) return moveRight(Id(this));
    if (code == kHomeKey || code == kEndKey) {
        // The last index, m_numberOfItems - 1, is only computed when the count is above zero, so
        // it cannot wrap.
        if (m_numberOfItems > 0) setSelectedIndex(code == kHomeKey ? 0 : m_numberOfItems - 1);
        return;
    }
    if ((code == kDeleteKey || code == kForwardDeleteKey) && removeSelectedItem()) return;
    NSControl::keyDown(event);
}

// Answers false when there is no data source, no selection, or the source gives no answer, and
// keyDown then passes the key on. It answers true whenever the source answered, even when the
// source kept the item.
bool KQFlowView::removeSelectedItem()
{
    auto* source = dynamic_cast<KQFlowViewDataSource*>(m_dataSource.get().get());
    if (!source || m_selectedIndex == NSNotFound) return false;
    auto removed = source->flowViewRemoveItemAtIndex(this, m_selectedIndex);
    if (!removed) return false;
    // The item that takes the place comes forward (the last one when the
    // last was removed).
    if (!*removed) return true;
    // Kept so that, after reloadContent, the selection it leaves can be compared with the one that
    // was removed.
    const NSUInteger before = m_selectedIndex;
    reloadContent();
    // Another item now stands at the same index, or none is left: the
    // selection changed although no new index was set, so the delegate is
    // told here.
    if (m_selectedIndex == before || m_selectedIndex == NSNotFound)
        if (auto* d = dynamic_cast<KQFlowViewDelegate*>(m_delegate.get().get())) d->flowViewSelectionDidChange(this);
    return true;
}

// The layer's bounds go first into the root layer's space (convertRectToLayer with no target) and
// then into view coordinates. A null layer gives NSZeroRect.
NSRect KQFlowView::rectInViewForLayer(const Ref<CALayer>& layer) const
{
    // The root layer covers the bounds, upright in this flipped view.
    if (!layer) return NSZeroRect;
    return NSViewExt::convertRectFromLayerSpace(this, layer->convertRectToLayer(layer->bounds(), nullptr));
}

// Hit-tests the presentation tree, so a point matches what is on screen in mid-animation. It then
// climbs from the hit layer to the first ancestor whose model layer is a direct child of the
// scroll layer, and reads that ancestor's stored index. It answers NSNotFound when nothing is hit,
// when no such ancestor exists, or when the index value is missing.
NSUInteger KQFlowView::indexOfItemAtPoint(NSPoint point) const
{
    if (!m_backgroundLayer) return NSNotFound;
    auto shown = m_backgroundLayer->presentationLayer();
    const NSPoint p = NSViewExt::convertPointToLayerSpace(this, point);
    for (auto hit = shown ? shown->hitTest(p) : nullptr; hit; hit = hit->superlayer()) {
        auto model = hit->modelLayer();
        // Layers inside an item, such as its content, are climbed past, and layers outside any
        // item end the loop at the root.
        if (model->superlayer() != m_scrollLayer) continue;
        auto index = dynamic_ref_cast<NSNumber>(model->valueForKey(KQFlowViewLayerKeys::index));
        return index ? index->unsignedIntegerValue() : NSNotFound;
    }
    return NSNotFound;
}

// x is the knob's left edge in bar coordinates, and the bar keeps a 5-point inset on each side.
// Example: bar 210 and knob 40 give a travel of 160; x = 85 gives a fraction of 0.5, and with 11
// items lround(0.5 * 10) selects index 5.
void KQFlowView::moveKnobTo(double x)
{
    // With fewer than two items there is no range of indexes to map onto the bar.
    if (m_numberOfItems < 2 || !m_scrollBarLayer || !m_scrollKnobLayer) return;
    const double barWidth = m_scrollBarLayer->bounds().size.width;
    const double knobWidth = m_scrollKnobLayer->bounds().size.width;
    const double travel = barWidth - 10 - knobWidth;
    if (travel <= 0) return;
    const double fraction = std::clamp((x - 5) / travel, 0.0, 1.0);
    setSelectedIndex(NSUInteger(std::lround(fraction * double(m_numberOfItems - 1))));
}

// direction is -1 or +1. Example: selected 3, page 5, direction -1 gives -2, which is clamped to
// 0. The arithmetic is signed so that the negative sum does not wrap.
void KQFlowView::pageTowards(int direction)
{
    if (m_selectedIndex == NSNotFound || m_numberOfItems < 2) return;
    // A page is what the knob stands for: the items of the longer stack shown.
    const auto page = NSInteger(std::max<NSUInteger>(1, maximumNumberOfStackedVisibleItems()));
    const NSInteger last = NSInteger(m_numberOfItems) - 1;
    setSelectedIndex(NSUInteger(std::clamp(NSInteger(m_selectedIndex) + direction * page, NSInteger(0), last)));
}

// Checked in order: the knob starts a knob drag, the rest of a visible bar pages towards the side
// clicked, and then items. A right click goes to the delegate without selecting. A double click
// counts only on the item already selected. Any other press is remembered for startItemDrag and
// selects the item.
void KQFlowView::mouseDown(const Ref<NSEvent>& event)
{
    if (!event) return;
    if (auto w = window()) w->makeFirstResponder(Ref<NSResponder>(this));
    const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
    if (m_scrollKnobLayer && m_scrollBarLayer && !m_scrollBarLayer->isHidden()) {
        const NSRect knob = rectInViewForLayer(m_scrollKnobLayer);
        if (NSPointInRect(p, knob)) {
            // The grab offset inside the knob, so the knob does not jump under the pointer in
            // mouseDragged.
            m_mouseDownInKnob = p.x - knob.origin.x;
            setDraggingKnob(true);
            return;
        }
        if (NSPointInRect(p, rectInViewForLayer(m_scrollBarLayer))) return pageTowards(p.x < NSMinX(knob) ? -1 : 1);
    }
    const NSUInteger index = indexOfItemAtPoint(p);
    // Cleared before any early return, so a press from an earlier click cannot start a drag.
    m_itemPress = nullptr;
    if (index == NSNotFound) return;
    auto* d = dynamic_cast<KQFlowViewDelegate*>(m_delegate.get().get());
    if (event->type() == NSRightMouseDown) {
        if (d) d->flowViewItemWasRightClickedAtIndexWithEvent(this, index, event);
        return;
    }
    if (index == m_selectedIndex && event->clickCount() == 2) {
        if (d) d->flowViewItemWasDoubleClickedAtIndex(this, index);
        return;
    }
    // A press on an item may start a drag of it.
    m_itemPress = event;
    m_itemPressIndex = index;
    setSelectedIndex(index);
}

void KQFlowView::mouseDragged(const Ref<NSEvent>& event)
{
    if (!event) return;
    if (!m_draggingKnob) return startItemDrag(event);
    const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
    const NSRect bar = rectInViewForLayer(m_scrollBarLayer);
    // The pointer minus the grab offset minus the bar's origin is the knob's left edge in bar
    // coordinates, which is the value moveKnobTo takes.
    moveKnobTo(p.x - m_mouseDownInKnob - bar.origin.x);
}

void KQFlowView::mouseUp(const Ref<NSEvent>&)
{
    m_itemPress = nullptr;
    if (m_draggingKnob) setDraggingKnob(false);
}

void KQFlowView::scrollWheel(const Ref<NSEvent>& event)
{
    if (!event) return;
    // One item per event, whatever its size.
    const double delta = event->deltaX() != 0 ? event->deltaX() : event->deltaY();
    // Positive deltas move left and negative ones move right. A zero delta does nothing.
    if (delta > 0) moveLeft(Id(this));
    else if (delta < 0) moveRight(Id(this));
}

void KQFlowView::setFrameSize(NSSize size)
{
    NSControl::setFrameSize(size);
    // Keeps the background layer covering the bounds as the view resizes.
    if (m_backgroundLayer) m_backgroundLayer->setFrame(bounds());
}

void KQFlowView::viewWillMoveToWindow(const Ref<NSWindow>& newWindow)
{
    // The tree is built only when the view enters a window from none. Moving straight between two
    // windows neither rebuilds nor tears down the tree.
    if (newWindow && !window()) {
        setupLayers();
        setupTrackingAreas();
        // The new tree shows the items loaded before.
        if (m_numberOfItems > 0) reloadContent();
    } else if (!newWindow) {
        // On leaving a window, pending operations are cancelled and the layer tree is dropped.
        if (m_operationQueue) m_operationQueue->cancelAllOperations();
        NSViewExt::setLayer(Ref<NSView>(this), nullptr);
    }
    NSControl::viewWillMoveToWindow(newWindow);
}

// Pictures are refreshed once the resize ends.
void KQFlowView::viewDidEndLiveResize() { updateImages(); }

void KQFlowView::updateTrackingAreas()
{
    NSControl::updateTrackingAreas();
    setupTrackingAreas();
}

// Every tracking area is removed, and a new one is added only over the selected item's content
// layer. It runs from updateTrackingAreas and from the completion block of each selection
// animation, so the area follows the item once it has settled.
void KQFlowView::setupTrackingAreas()
{
    for (const auto& area : trackingAreas()) removeTrackingArea(area);
    if (m_selectedIndex == NSNotFound) return;
    auto content = imageLayerAtIndex(m_selectedIndex);
    if (!content) return;
    addTrackingArea(NSTrackingArea::alloc<NSTrackingArea>()->initWithRect(
        rectInViewForLayer(content),
        NSTrackingMouseEnteredAndExited | NSTrackingActiveWhenFirstResponder | NSTrackingActiveInActiveApp |
            NSTrackingAssumeInside,
        Id(this), nullptr));
}

// --- Accessibility ---

Ref<NSArray> KQFlowView::accessibilityAttributeNames() const
{
    // Built once on the first call and shared afterwards.
    static const Ref<NSArray> names = NSArray::arrayWithVector(
        {NSAccessibilityRoleAttribute, NSAccessibilityRoleDescriptionAttribute, NSAccessibilityParentAttribute,
         NSAccessibilityChildrenAttribute, NSAccessibilityWindowAttribute, NSAccessibilityContentsAttribute});
    return names;
}

Id KQFlowView::accessibilityAttributeValue(const Ref<NSString>& attribute) const
{
    if (!attribute) return nullptr;
    auto* self = const_cast<KQFlowView*>(this);
    if (attribute->isEqualToString(NSAccessibilityRoleAttribute)) return NSAccessibilityScrollAreaRole;
    if (attribute->isEqualToString(NSAccessibilityRoleDescriptionAttribute))
        return NSAccessibilityRoleDescriptionForUIElement(Id(self));
    // The children are the list element and then the scroll bar element; either one is left out
    // when absent.
    std::vector<Id> elements;
    if (m_listElement) elements.push_back(m_listElement);
    if (m_scrollBarElement) elements.push_back(m_scrollBarElement);
    if (attribute->isEqualToString(NSAccessibilityChildrenAttribute))
        return NSAccessibilityUnignoredChildren(NSArray::arrayWithVector(elements));
    // Unlike Children, Contents is not filtered through NSAccessibilityUnignoredChildren.
    if (attribute->isEqualToString(NSAccessibilityContentsAttribute)) return NSArray::arrayWithVector(elements);
    if (attribute->isEqualToString(NSAccessibilityWindowAttribute)) return window();
    if (attribute->isEqualToString(NSAccessibilityParentAttribute)) return superview();
    return nullptr;
}

// The screen point goes through the window's base and view coordinates into layer space. Only the
// directly hit layer's axHelper is read, not its ancestors'; without a helper the view answers for
// itself.
Id KQFlowView::accessibilityHitTest(NSPoint screenPoint) const
{
    auto* self = const_cast<KQFlowView*>(this);
    auto w = window();
    if (!w || !m_backgroundLayer) return Id(self);
    const NSPoint p =
        NSViewExt::convertPointToLayerSpace(this, convertPointFromView(w->convertScreenToBase(screenPoint), nullptr));
    auto shown = m_backgroundLayer->presentationLayer();
    auto hit = shown ? shown->hitTest(p) : nullptr;
    Id helper = hit ? hit->modelLayer()->valueForKey(KQFlowViewLayerKeys::axHelper) : nullptr;
    return helper ? helper : Id(self);
}
