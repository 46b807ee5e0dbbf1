/*
 * Runs tab drags between tab bars through one shared instance. Starting a drag writes a
 * KQTabPasteboardItem to the drag pasteboard, takes the button out of its bar, and tells the bar
 * which button is dragged and where its gap is. Bars pass on destination callbacks: entering,
 * updating and exiting move the gap, and a drop moves the tab view item to the bar at the gap's
 * index. Source callbacks move the drag windows; at the end the tab is either torn off into a bar
 * the delegate gives, or its button slides back into the source. Both the drop path and the end
 * path finish in finishDragOfPasteboardItem, which clears the pasteboard item, the destination and
 * the dragging flag.
 */
#include "KQTabBarView/KQTabDragAssistant.h"

#include <algorithm>

#include "AppKit/DragManager.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSPasteboard.h"
#include "AppKit/NSTabView.h"
#include "AppKit/NSTabViewItem.h"
#include "AppKit/NSViewAnimation.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSValue.h"
#include "KQTabBarView/KQAttachedTabBarButton.h"
#include "KQTabBarView/KQTabBarView.h"
#include "KQTabBarView/KQTabBarViewDelegate.h"

NS_CLASS_DEFINE(KQTabDragAssistant)

namespace {

// A returning button reaches its place in this time.
constexpr NSTimeInterval kSlideBackDuration = 0.05;
// Alpha of the window that shows the tab's view when the window's last tab is dragged out of its
// bar.
constexpr CGFloat kViewWindowAlpha = 0.75;
// The longer side of a window's miniature.
constexpr CGFloat kMiniwindowSide = 125;

// A null bar yields a null delegate, so callers skip every delegate question.
KQTabBarViewDelegate* delegateOf(const Ref<KQTabBarView>& bar) { return bar ? bar->delegateProtocol() : nullptr; }

// A delegate's index, kept within the bar's buttons (the dragged one left
// out); without an answer, the proposed one.
NSUInteger clampedIndex(const Ref<KQTabBarView>& bar, std::optional<NSUInteger> answer, NSUInteger proposed)
{
    // Example: a bar with four buttons, one of them the dragged one, gives count 3. An answer of 7
    // becomes 3 (after the last button), while an answer of 1 stays 1.
    if (!answer) return proposed;
    NSUInteger count = 0;
    for (const auto& b : bar->orderedAttachedButtons())
        if (b != bar->attachedTabBarButtonForDraggedItems()) ++count;
    return std::min(*answer, count);
}

}  // namespace

Ref<KQTabDragAssistant> KQTabDragAssistant::sharedDragAssistant()
{
    // A function-local static: it is made once, on the first call, and the same instance is
    // returned after that.
    static Ref<KQTabDragAssistant> shared = [] {
        auto a = NSObject::alloc<KQTabDragAssistant>();
        a->init();
        return a;
    }();
    return shared;
}

void KQTabDragAssistant::describeClass(NSClassMembers<KQTabDragAssistant>& m)
{
    // isDragging and isSliding are registered as properties with their getter and setter.
    m.property("isDragging", &KQTabDragAssistant::isDragging, &KQTabDragAssistant::setIsDragging);
    m.property("isSliding", &KQTabDragAssistant::isSliding, &KQTabDragAssistant::setIsSliding);
}

Ref<KQTabBarView> KQTabDragAssistant::destinationTabBar() const { return m_destinationTabBar; }

Ref<KQAttachedTabBarButton> KQTabDragAssistant::attachedTabBarButtonForDraggedItems() const
{
    // Null outside a drag, because finishDragOfPasteboardItem drops the pasteboard item.
    return m_pasteboardItem ? m_pasteboardItem->attachedTabBarButton() : nullptr;
}

// --- Source ---

NSDragOperation KQTabDragAssistant::draggingSourceOperationMaskForLocal(bool local, const Ref<KQTabBarView>&)
{
    // Tabs move, and only inside the process.
    return local ? NSDragOperationMove : NSDragOperationNone;
}

bool KQTabDragAssistant::shouldStartDraggingAttachedTabBarButton(const Ref<KQAttachedTabBarButton>& button,
                                                                 const Ref<KQTabBarView>& bar, const Ref<NSEvent>&)
{
    // A drag is refused while another is running, or when the button is not a direct subview of
    // this bar (for example, already taken out).
    if (m_isDragging || !button || !bar || button->superview().get() != bar.get()) return false;
    auto item = button->tabViewItem();
    if (!item || !bar->tabView()) return false;
    if (auto* d = delegateOf(bar))
        return d->tabViewShouldDragTabViewItemInTabBarView(bar->tabView().get(), item.get(), bar.get()).value_or(true);
    return true;
}

void KQTabDragAssistant::startDraggingAttachedTabBarButton(const Ref<KQAttachedTabBarButton>& button,
                                                           const Ref<KQTabBarView>& bar, const Ref<NSEvent>& event)
{
    // The button must be among the bar's ordered attached buttons. Its position there becomes the
    // source index that a drop in the same bar is compared against.
    if (m_isDragging || !button || !bar || !event || !bar->window()) return;
    const auto buttons = bar->orderedAttachedButtons();
    const auto found = std::find(buttons.begin(), buttons.end(), button);
    if (found == buttons.end()) return;
    const NSUInteger index = NSUInteger(found - buttons.begin());

    auto item = NSObject::alloc<KQTabPasteboardItem>();
    item->init();
    item->setSourceTabBar(bar);
    item->setAttachedTabBarButton(button);
    item->setSourceIndex(index);
    // Writing a string of this type is what lets _tabPasteboardItemOfDraggingInfo find the item on
    // the pasteboard. A nil title is written as an empty string.
    item->setStringForType(button->title() ? button->title() : ""_ns, KQTabBarViewAttachedButtonPboardType);
    auto pasteboard = NSPasteboard::pasteboardWithName(NSDragPboard);
    pasteboard->clearContents();
    pasteboard->writeObjects(NSArray::arrayWithObject(item));

    m_pasteboardItem = item;
    m_isDragging = true;
    // The tear-off style is read once, so a change during the drag does not affect it.
    m_currentTearOffStyle = bar->tearOffStyle();
    m_destinationTabBar = bar;
    m_currentMouseLocation = event->screenLocation();

    // The image first: the button leaves its bar next, and the bar opens a
    // gap where it was.
    _beginDraggingWindowForPasteboardItem(item, m_currentMouseLocation);
    bar->removeAttachedButton(button, false);
    bar->setAttachedTabBarButtonForDraggedItems(button);
    // With the dragged button and its old index set, the source bar keeps a gap where the button
    // was and makes no new button for the item still in its tab view.
    bar->setDestinationIndexForDraggedItem(index);
    bar->update(false);

    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSString::stringWithUTF8String(KQTabDragDidBeginNotification), item);

    // The drag windows show the tab; the platform's drag carries no image.
    // The bar stays alive for the whole drag, whatever the drop does to it.
    Ref<KQTabBarView> keep = bar;
    const NSPoint at = bar->convertPoint(event->locationInWindow(), nullptr);
    // The drag source object is the bar, so source callbacks reach the bar.
    bar->dragImage(nullptr, at, NSZeroSize, event, pasteboard, Ref<NSObject>(bar), false);
}

void KQTabDragAssistant::draggedImageBeganAt(NSPoint point, const Ref<KQTabBarView>&)
{
    // Callbacks that arrive outside a drag are ignored.
    if (!m_isDragging) return;
    m_currentMouseLocation = point;
    placeDragWindows();
}

void KQTabDragAssistant::draggedImageMovedTo(NSPoint point)
{
    if (!m_isDragging) return;
    m_currentMouseLocation = point;
    placeDragWindows();
}

void KQTabDragAssistant::draggedImageEndedAt(NSPoint point, NSDragOperation)
{
    // After a drop on a bar the drag is already over.
    if (!m_isDragging) return;
    auto item = m_pasteboardItem;
    m_currentMouseLocation = point;
    // Stopping the slide animation sends animationDidStop to this object, which clears it before a
    // new slide may start.
    if (m_slideButtonsAnimation) m_slideButtonsAnimation->stopAnimation();
    // Escape puts the tab back wherever the pointer is.
    const bool cancelled = DragManager::shared().lastSessionWasCancelled();
    bool placed = false;
    // A tear-off is only tried when the drag was not cancelled, the pointer is over no bar, and
    // the delegate lets the tab leave. If tearOff fails, the button goes back as well.
    if (!cancelled && !m_destinationTabBar && canLeaveSourceBar()) placed = tearOff(point);
    if (!placed) {
        // A foreign bar loses its gap; the source bar gets the button back at its layout place.
        if (m_destinationTabBar && m_destinationTabBar != item->sourceTabBar()) closeGap(m_destinationTabBar);
        auto source = item->sourceTabBar();
        NSRect from = NSZeroRect;
        // The slide starts where the tab's drag window is. Screen coordinates are turned into
        // window coordinates, then into the bar's. Without a drag window the button is just
        // placed, with no slide.
        if (m_draggedTab) from = m_draggedTab->window()->frame();
        source->setDestinationIndexForDraggedItem(NSNotFound);
        source->setAttachedTabBarButtonForDraggedItems(nullptr);
        source->attachDraggedButton(item->attachedTabBarButton());
        source->update(false);
        if (source->window() && !NSIsEmptyRect(from)) {
            from = source->convertRect(source->window()->convertRectFromScreen(from), nullptr);
            _slideBackTabBarButton(item->attachedTabBarButton(), source, from);
        }
    }
    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSString::stringWithUTF8String(KQTabDragDidEndNotification), nullptr);
    finishDragOfPasteboardItem(item);
}

// --- Destination ---

Ref<KQTabPasteboardItem> KQTabDragAssistant::_tabPasteboardItemOfDraggingInfo(const Ref<NSDraggingInfo>& info)
{
    // Nil info, or a pasteboard without the button type, gives null. Otherwise the first
    // pasteboard item that is a KQTabPasteboardItem is returned.
    if (!info) return nullptr;
    auto pasteboard = info->draggingPasteboard();
    if (!pasteboard || !pasteboard->canReadItemWithDataConformingToTypes(
                           NSArray::arrayWithObject(KQTabBarViewAttachedButtonPboardType)))
        return nullptr;
    const auto items = pasteboard->pasteboardItems();
    for (const auto& object : items->objects())
        if (auto item = dynamic_ref_cast<KQTabPasteboardItem>(object)) return item;
    return nullptr;
}

bool KQTabDragAssistant::isTabDrag(const Ref<NSDraggingInfo>& info) const
{
    // A drag with the type alone (another program's, or a stale pasteboard)
    // is not ours to move buttons for.
    return m_isDragging && m_pasteboardItem && _tabPasteboardItemOfDraggingInfo(info) == m_pasteboardItem;
}

bool KQTabDragAssistant::canLeaveSourceBar() const
{
    if (!m_pasteboardItem) return false;
    auto source = m_pasteboardItem->sourceTabBar();
    auto button = m_pasteboardItem->attachedTabBarButton();
    // The source bar asks its delegate; a missing source or button keeps the tab in place.
    return source && button && source->allowsDetachedDraggingOfTabViewItem(button->tabViewItem());
}

NSDragOperation KQTabDragAssistant::draggingEntered(const Ref<NSDraggingInfo>& info, const Ref<KQTabBarView>& bar)
{
    if (!isTabDrag(info) || !bar) return NSDragOperationNone;
    const bool isSource = bar == m_pasteboardItem->sourceTabBar();
    // A bar other than the source accepts the tab only if it may leave its bar; otherwise no gap
    // opens and the bar does not become the destination.
    if (!isSource && !canLeaveSourceBar()) return NSDragOperationNone;
    m_destinationTabBar = bar;
    // Back over its own bar, a last tab's window shows again.
    if (isSource && bar->window() && bar->window()->alphaValue() == 0) bar->window()->setAlphaValue(1);
    // In tear-off style 1, a drag outside the bars shows the window miniature. Back over a bar,
    // the tab image returns and the windows stop being centred on the pointer.
    if (m_draggedTab && m_currentTearOffStyle == 1 && m_draggedTab->showsAlternate()) {
        m_draggedTab->switchImages();
        m_centersDragWindows = false;
        placeDragWindows();
    }
    // The view's drag window fades the other way from the startFade(true) on exit.
    if (m_draggedView) startFade(false);
    return showGap(info, bar);
}

NSDragOperation KQTabDragAssistant::draggingUpdated(const Ref<NSDraggingInfo>& info, const Ref<KQTabBarView>& bar)
{
    if (!isTabDrag(info) || !bar) return NSDragOperationNone;
    // A bar that is not the current destination is handled as a new entry.
    if (bar != m_destinationTabBar) return draggingEntered(info, bar);
    return showGap(info, bar);
}

NSDragOperation KQTabDragAssistant::showGap(const Ref<NSDraggingInfo>& info, const Ref<KQTabBarView>& bar)
{
    auto button = m_pasteboardItem->attachedTabBarButton();
    const NSPoint point = bar->convertPoint(info->draggingLocation(), nullptr);
    // The delegate may change the index from the pointer; clampedIndex keeps its answer within the
    // bar's buttons.
    NSUInteger index = destinationIndexForButton(button, point, bar);
    if (auto* d = delegateOf(bar))
        index = clampedIndex(bar,
                             d->tabViewValidateSlideOfProposedItemProposedIndexInTabBarView(
                                 bar->tabView().get(), button->tabViewItem().get(), index, bar.get()),
                             index);
    // The bar is only updated when the gap moves or the button changes, so repeated updates at one
    // spot do not restart the slide animation.
    if (bar->destinationIndexForDraggedItem() != index || bar->attachedTabBarButtonForDraggedItems() != button) {
        bar->setAttachedTabBarButtonForDraggedItems(button);
        bar->setDestinationIndexForDraggedItem(index);
        bar->update(true);
    }
    return NSDragOperationMove;
}

void KQTabDragAssistant::closeGap(const Ref<KQTabBarView>& bar)
{
    if (!bar) return;
    // NSNotFound means the bar shows no gap.
    bar->setDestinationIndexForDraggedItem(NSNotFound);
    // The source bar keeps knowing the button, so that it makes no new one
    // for the item that is still in its tab view.
    if (!m_pasteboardItem || bar != m_pasteboardItem->sourceTabBar())
        bar->setAttachedTabBarButtonForDraggedItems(nullptr);
    bar->update(true);
}

void KQTabDragAssistant::draggingExitedTabBarView(const Ref<KQTabBarView>& bar, const Ref<NSDraggingInfo>& info)
{
    if (!isTabDrag(info)) return;
    _draggingExitedTabBarView(bar, m_pasteboardItem);
}

void KQTabDragAssistant::_draggingExitedTabBarView(const Ref<KQTabBarView>& bar, const Ref<KQTabPasteboardItem>& item)
{
    if (!item || !bar) return;
    auto source = item->sourceTabBar();
    // A tab that may not leave keeps its gap in its own bar; a drop outside
    // then puts it back.
    if (!canLeaveSourceBar()) return;
    closeGap(bar);
    // The destination is only cleared if it is this bar; an entry into another bar may already
    // have replaced it.
    if (m_destinationTabBar == bar) m_destinationTabBar = nullptr;
    if (!m_draggedTab) return;

    if (m_currentTearOffStyle == 1) {
        if (!m_draggedTab->alternateImage()) {
            // The miniature is scaled so its longer side is 125. For example, 800×600 becomes
            // 125×93.75, and 600×800 becomes 93.75×125.
            auto mini = _miniwindowImageOfWindow(bar->window());
            if (mini) {
                const NSSize s = mini->size();
                mini->setScalesWhenResized(true);
                mini->setSize(s.height < s.width ? NSMakeSize(kMiniwindowSide, s.height / s.width * kMiniwindowSide)
                                                 : NSMakeSize(s.width / s.height * kMiniwindowSide, kMiniwindowSide));
                m_draggedTab->setAlternateImage(mini);
            }
        }
        if (!m_draggedTab->showsAlternate()) m_draggedTab->switchImages();
        // While the miniature shows, the drag windows are centred on the pointer.
        m_centersDragWindows = true;
        placeDragWindows();
        return;
    }

    // The view window is built once per drag, from an image of the tab's view. It starts invisible
    // and is ordered just below the tab's window.
    if (!m_draggedView) {
        NSUInteger styleMask = 0;
        auto image = _imageForViewOfAttachedButton(item->attachedTabBarButton(), source, styleMask);
        if (image) {
            m_draggedView = NSObject::alloc<KQTabDragWindowController>()->initWithImage(image, styleMask, 0);
            m_draggedView->window()->setAlphaValue(0);
            placeDragWindows();
            m_draggedView->window()->orderWindow(NSWindowBelow, m_draggedTab->window()->windowNumber());
        }
    }
    if (!m_draggedView) return;
    // Dragging a window's last tab out of its own bar hides that window and shows the view window
    // instead of the tab window. finishDragOfPasteboardItem shows the source window again if no
    // tear-off happens.
    if (bar == source && source->tabView()->numberOfTabViewItems() == 1 && source->window()) {
        // The tab is the window's last: the window goes with it.
        source->window()->setAlphaValue(0);
        m_draggedView->window()->setAlphaValue(kViewWindowAlpha);
        m_draggedTab->window()->setAlphaValue(0);
        return;
    }
    startFade(true);
}

bool KQTabDragAssistant::performDragOperation(const Ref<NSDraggingInfo>& info, const Ref<KQTabBarView>& bar)
{
    if (!isTabDrag(info) || !bar) return false;
    auto item = m_pasteboardItem;
    auto source = item->sourceTabBar();
    auto button = item->attachedTabBarButton();
    // A tab that may not leave can only be dropped back into its own bar.
    if (bar != source && !canLeaveSourceBar()) return false;
    // Where the pointer is now, not where an earlier step left the gap.
    const NSPoint point = bar->convertPoint(info->draggingLocation(), nullptr);
    NSUInteger index = destinationIndexForButton(button, point, bar);
    if (auto* d = delegateOf(bar))
        index = clampedIndex(bar,
                             d->tabViewValidateDropProposedItemProposedIndexInTabBarView(
                                 bar->tabView().get(), info.get(), button->tabViewItem().get(), index, bar.get()),
                             index);
    if (m_slideButtonsAnimation) m_slideButtonsAnimation->stopAnimation();
    // A previous destination other than this bar loses its gap.
    if (m_destinationTabBar && m_destinationTabBar != bar) closeGap(m_destinationTabBar);
    // After a drop in another bar, the source no longer keeps a gap or a dragged button.
    if (source != bar) {
        source->setDestinationIndexForDraggedItem(NSNotFound);
        source->setAttachedTabBarButtonForDraggedItems(nullptr);
    }
    moveTabViewItemToBar(bar, index);
    if (source != bar) source->update(false);

    // The delegate only hears of real moves. For example, a drop back in the source bar at its
    // source index 2 is not announced.
    if (bar != source || index != item->sourceIndex())
        if (auto* d = delegateOf(bar))
            d->tabViewDidDropTabViewItemInTabBarView(bar->tabView().get(), button->tabViewItem().get(), bar.get());
    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSString::stringWithUTF8String(KQTabDragDidEndNotification), nullptr);
    finishDragOfPasteboardItem(item);
    return true;
}

NSInteger KQTabDragAssistant::tabViewIndexForButtonIndex(const Ref<KQTabBarView>& bar, NSUInteger index) const
{
    // The tab view's items without the dragged one, and the bar's buttons.
    auto dragged = m_pasteboardItem->attachedTabBarButton()->tabViewItem();
    // Example: items A, B, C, D with B dragged give A, C, D. With buttons for A, C and D, button
    // index 1 maps to C's position 1, and index 3 maps past D to 3. An item not found maps to the
    // end.
    std::vector<Ref<NSTabViewItem>> items;
    const auto allItems = bar->tabView()->tabViewItems();
    for (const auto& o : allItems->objects())
        if (o != dragged) items.push_back(static_ref_cast<NSTabViewItem>(o));
    auto indexOf = [&](const Ref<NSTabViewItem>& item) -> NSInteger {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == item) return NSInteger(i);
        return NSInteger(items.size());
    };
    std::vector<Ref<KQAttachedTabBarButton>> buttons;
    for (const auto& b : bar->orderedAttachedButtons())
        if (b != m_pasteboardItem->attachedTabBarButton()) buttons.push_back(b);
    if (index < buttons.size()) return indexOf(buttons[index]->tabViewItem());
    // With no other buttons, the tab goes after every remaining item.
    if (buttons.empty()) return NSInteger(items.size());
    // Past the last button, the tab goes right after that button's item, which can be before items
    // that have no button in the bar.
    return std::min<NSInteger>(indexOf(buttons.back()->tabViewItem()) + 1, NSInteger(items.size()));
}

void KQTabDragAssistant::moveTabViewItemToBar(const Ref<KQTabBarView>& bar, NSUInteger index)
{
    auto item = m_pasteboardItem;
    auto source = item->sourceTabBar();
    auto button = item->attachedTabBarButton();
    Ref<NSTabViewItem> tabViewItem = button->tabViewItem();
    // The target is worked out before the bar's dragged-button state is cleared, because
    // tabViewIndexForButtonIndex still reads the pasteboard item's button.
    const NSInteger target = tabViewIndexForButtonIndex(bar, index);
    bar->setDestinationIndexForDraggedItem(NSNotFound);
    bar->setAttachedTabBarButtonForDraggedItems(nullptr);
    bar->attachDraggedButton(button);
    if (bar == source) {
        // In the same bar the item moves. Across bars it leaves the source tab view, is inserted
        // at the target and becomes selected.
        bar->moveTabViewItem(tabViewItem, target);
    } else {
        source->tabView()->removeTabViewItem(tabViewItem);
        bar->tabView()->insertTabViewItem(tabViewItem, target);
        bar->tabView()->selectTabViewItem(tabViewItem);
    }
    bar->update(false);
}

NSUInteger KQTabDragAssistant::destinationIndexForButton(const Ref<KQAttachedTabBarButton>& button, NSPoint point,
                                                         const Ref<KQTabBarView>& bar) const
{
    if (!bar) return NSNotFound;
    // Orientation 0 is horizontal; any other value uses the vertical rule.
    const bool horizontal = bar->orientation() == 0;
    // Stacking frames: where the layout puts each button, whatever a slide
    // shows at the moment. Past a button's middle the gap moves behind it.
    NSUInteger i = 0;
    for (const auto& b : bar->orderedAttachedButtons()) {
        if (b == button) continue;
        const NSRect r = b->stackingFrame();
        bool before;
        // Example: stacking frames spanning x 0–100 and 100–200 with the pointer at x 130. It is
        // past the first middle (50) but before the second (150), so the index is 1.
        if (horizontal) before = point.x < NSMidX(r);
        else before = bar->isFlipped() ? point.y < NSMidY(r) : point.y > NSMidY(r);
        if (before) return i;
        ++i;
    }
    // A point past every button puts the gap at the end.
    return i;
}

// --- Outside every bar ---

bool KQTabDragAssistant::tearOff(NSPoint point)
{
    auto item = m_pasteboardItem;
    auto source = item->sourceTabBar();
    auto button = item->attachedTabBarButton();
    Ref<NSTabViewItem> tabViewItem = button->tabViewItem();
    auto* d = delegateOf(source);
    // No delegate, or no answer from it, means no tear-off; the caller then puts the button back.
    if (!d) return false;
    auto answer =
        d->tabViewNewTabBarViewForDraggedTabViewItemAtPoint(source->tabView().get(), tabViewItem.get(), point);
    if (!answer) return false;
    Ref<KQTabBarView> bar = *answer;
    // An answer that holds no bar, or a bar without a tab view, is logged and treated like no
    // answer.
    if (!bar || !bar->tabView()) {
        NSLog("Delegate returned no control to add to.");
        return false;
    }
    // The source's gap and dragged button are cleared, and the button joins the new bar, before
    // the item changes tab views.
    source->setDestinationIndexForDraggedItem(NSNotFound);
    source->setAttachedTabBarButtonForDraggedItems(nullptr);
    bar->attachDraggedButton(button);
    source->tabView()->removeTabViewItem(tabViewItem);
    bar->tabView()->addTabViewItem(tabViewItem);
    bar->tabView()->selectTabViewItem(tabViewItem);
    bar->update(false);
    source->update(false);
    // The new bar's window is shown at the drop point.
    if (auto window = bar->window()) showTornOffWindow(window, point);
    if (auto* nd = delegateOf(bar))
        nd->tabViewDidDropTabViewItemInTabBarView(bar->tabView().get(), tabViewItem.get(), bar.get());
    return true;
}

void KQTabDragAssistant::_slideBackTabBarButton(const Ref<KQAttachedTabBarButton>& button, const Ref<KQTabBarView>& bar,
                                                NSRect from)
{
    // The slide starts at the drag window's position but with the button's own size, so only its
    // place changes.
    const NSRect to = button->stackingFrame();
    from.size = to.size;
    button->setFrame(from);
    auto track = NSMutableDictionary::dictionary();
    track->setObject(button, NSString::stringWithUTF8String(NSViewAnimationTargetKey));
    track->setObject(NSValue::valueWithRect(from), NSString::stringWithUTF8String(NSViewAnimationStartFrameKey));
    track->setObject(NSValue::valueWithRect(to), NSString::stringWithUTF8String(NSViewAnimationEndFrameKey));
    auto animation = NSObject::alloc<NSViewAnimation>()->initWithViewAnimations(NSArray::arrayWithObject(track));
    animation->setDuration(kSlideBackDuration);
    animation->setAnimationBlockingMode(NSAnimationNonblocking);
    animation->setDelegate(Ref<NSObject>(this));
    // The slide animation is kept so a later drop or drag end can stop it, and so
    // _finalizeAnimation can recognise it.
    m_slideButtonsAnimation = animation;
    m_isSliding = true;
    bar->setNeedsDisplay(true);
    animation->startAnimation();
}

void KQTabDragAssistant::animationDidStop(NSAnimation* animation) { _finalizeAnimation(animation); }

void KQTabDragAssistant::animationDidEnd(NSAnimation* animation) { _finalizeAnimation(animation); }

void KQTabDragAssistant::_finalizeAnimation(NSAnimation* animation)
{
    // Only the current slide animation is finalised; any other animation is ignored.
    if (animation != m_slideButtonsAnimation.get()) return;
    const auto tracks = m_slideButtonsAnimation->viewAnimations();
    for (const auto& o : tracks->objects()) {
        auto track = static_ref_cast<NSDictionary>(o);
        // Each slid view's superview is redrawn once the slide stops.
        if (auto view =
                dynamic_ref_cast<NSView>(track->objectForKey(NSString::stringWithUTF8String(NSViewAnimationTargetKey))))
            if (auto sv = view->superview()) sv->setNeedsDisplay(true);
    }
    m_slideButtonsAnimation = nullptr;
    m_isSliding = false;
}

void KQTabDragAssistant::finishDragOfPasteboardItem(const Ref<KQTabPasteboardItem>& item)
{
    if (!item) return;
    auto source = item->sourceTabBar();
    auto button = item->attachedTabBarButton();
    // The drag windows close before the state is reset.
    _endDraggingWindowForPasteboardItem(item);
    m_centersDragWindows = false;
    m_isDragging = false;
    m_destinationTabBar = nullptr;
    m_pasteboardItem = nullptr;
    // The drag pasteboard would keep the bar and its button alive until the
    // next drag.
    auto pasteboard = NSPasteboard::pasteboardWithName(NSDragPboard);
    const auto onBoard = pasteboard->pasteboardItems();
    // The pasteboard is only cleared while it holds exactly this item, so another drag's content
    // is kept.
    if (onBoard->count() == 1 && onBoard->objectAtIndex(0) == item) pasteboard->clearContents();
    if (!source) return;
    source->setDestinationIndexForDraggedItem(NSNotFound);
    source->setAttachedTabBarButtonForDraggedItems(nullptr);
    // A source bar left with no tabs asks its delegate to close the window; the dragged button
    // tells it which item left last.
    if (source->tabView() && source->tabView()->numberOfTabViewItems() == 0) {
        if (auto* d = delegateOf(source))
            d->tabViewCloseWindowForLastTabViewItem(source->tabView().get(), button->tabViewItem().get());
    } else if (source->window() && source->window()->alphaValue() == 0) {
        // The window was hidden for a tear-off of its last tab that did not
        // happen.
        source->window()->setAlphaValue(1);
    }
}
