// The tab bar view as the source and destination of drags. Tab drags (the
// ones the family's drag engine runs) go to the engine; any other drag over
// a tab goes to the bar's spring-loading, which opens the tab after the
// Finder's delay.
#include <cmath>

#include "AppKit/NSApplication.h"
#include "AppKit/NSEvent.h"
#include "Foundation/NSDate.h"
#include "KQTabBarView/KQTabBarView.h"
#include "KQTabBarView/KQTabDragAssistant.h"

namespace {

// How far the pointer moves with the button held before a drag starts.
constexpr CGFloat kDragThreshold = 4;

Ref<KQTabDragAssistant> engine() { return KQTabDragAssistant::sharedDragAssistant(); }

}  // namespace

// --- Starting a drag ---

bool KQTabBarView::trackDraggingOfAttachedTabBarButton(const Ref<KQAttachedTabBarButton>& button,
                                                       const Ref<NSEvent>& mouseDown)
{
    if (!button || !mouseDown) return false;
    const NSPoint start = mouseDown->screenLocation();
    for (;;) {
        auto e = NSApp->nextEventMatchingMask(NSLeftMouseDraggedMask | NSLeftMouseUpMask, NSDate::distantFuture(),
                                              NSEventTrackingRunLoopMode, true);
        if (!e) return false;
        if (e->type() == NSEventTypeLeftMouseUp) {
            // A click: the release goes back for the button's own tracking.
            NSApplication::postEvent(e, true);
            return false;
        }
        const NSPoint p = e->screenLocation();
        if (std::hypot(p.x - start.x, p.y - start.y) < kDragThreshold) continue;
        if (!shouldStartDraggingAttachedTabBarButton(button, mouseDown)) continue;
        startDraggingAttachedTabBarButton(button, mouseDown);
        return true;
    }
}

bool KQTabBarView::shouldStartDraggingAttachedTabBarButton(const Ref<KQAttachedTabBarButton>& button,
                                                           const Ref<NSEvent>& event)
{
    return engine()->shouldStartDraggingAttachedTabBarButton(button, this, event);
}

void KQTabBarView::startDraggingAttachedTabBarButton(const Ref<KQAttachedTabBarButton>& button,
                                                     const Ref<NSEvent>& event)
{
    engine()->startDraggingAttachedTabBarButton(button, this, event);
}

// --- Source ---

std::optional<NSDragOperation> KQTabBarView::draggingSourceOperationMaskForLocal(bool local)
{
    return engine()->draggingSourceOperationMaskForLocal(local, this);
}

void KQTabBarView::draggedImageBeganAt(const Ref<NSImage>&, NSPoint point)
{
    engine()->draggedImageBeganAt(point, this);
}

void KQTabBarView::draggedImageMovedTo(const Ref<NSImage>&, NSPoint point) { engine()->draggedImageMovedTo(point); }

void KQTabBarView::draggedImageEndedAtOperation(const Ref<NSImage>&, NSPoint point, NSDragOperation operation)
{
    engine()->draggedImageEndedAt(point, operation);
}

// --- Destination ---

std::optional<NSDragOperation> KQTabBarView::draggingEntered(const Ref<NSDraggingInfo>& info)
{
    if (pasteboardHoldsTabs(info)) return engine()->draggingEntered(info, this);
    return draggingUpdated(info);
}

std::optional<NSDragOperation> KQTabBarView::draggingUpdated(const Ref<NSDraggingInfo>& info)
{
    if (pasteboardHoldsTabs(info)) return engine()->draggingUpdated(info, this);
    updateSpringLoadingForDrag(info);
    return attachedButtonAtPoint(convertPoint(info->draggingLocation(), nullptr)) ? NSDragOperationCopy
                                                                                  : NSDragOperationNone;
}

void KQTabBarView::draggingExited(const Ref<NSDraggingInfo>& info)
{
    cancelSpringLoading();
    if (pasteboardHoldsTabs(info)) engine()->draggingExitedTabBarView(this, info);
}

std::optional<bool> KQTabBarView::prepareForDragOperation(const Ref<NSDraggingInfo>& info)
{
    cancelSpringLoading();
    if (pasteboardHoldsTabs(info)) return engine()->isTabDrag(info);
    // Another kind of drop lands on a tab, if on anything.
    return attachedButtonAtPoint(convertPoint(info->draggingLocation(), nullptr)) != nullptr;
}

std::optional<bool> KQTabBarView::performDragOperation(const Ref<NSDraggingInfo>& info)
{
    cancelSpringLoading();
    if (pasteboardHoldsTabs(info)) return engine()->performDragOperation(info, this);
    return performForeignDrop(info);
}

void KQTabBarView::concludeDragOperation(const Ref<NSDraggingInfo>&) { cancelSpringLoading(); }

void KQTabBarView::draggingEnded(const Ref<NSDraggingInfo>&) { cancelSpringLoading(); }

// --- A dragged button coming back ---

void KQTabBarView::attachDraggedButton(const Ref<KQAttachedTabBarButton>& button)
{
    if (!button || button->superview().get() == this) return;
    Ref<KQAttachedTabBarButton> keep = button;
    keep->removeFromSuperview();
    keep->setSimulateClickOnMouseHovered(m_allowsScrubbing);
    keep->setStyle(m_style);
    if (auto item = keep->tabViewItem()) bindPropertiesOfAttachedButton(keep, item);
    addSubview(keep);
    m_layoutOrderKnown = false;
}
