#pragma once
// The one drag engine of every tab bar view in the process, made on first
// use and never destroyed. A bar hands it the dragging-source and
// dragging-destination calls of a tab drag.
//
// The road of a drag: the button leaves its bar at the start (the tab view
// item stays in its tab view) and a floating window with the button's image
// follows the pointer. The bar under the pointer opens a gap where the tab
// would land, its other buttons sliding aside. A drop on a bar moves the tab
// view item into that bar's tab view at the gap; a drop outside every bar
// asks the source bar's delegate for a bar in a new window (tear-off) or
// slides the button back to where it was.
#include "AppKit/NSAnimation.h"
#include "AppKit/NSDragOperation.h"
#include "AppKit/NSDragging.h"
#include "Foundation/NSTimer.h"
#include "KQTabBarView/KQTabDragWindowController.h"
#include "KQTabBarView/KQTabPasteboardItem.h"

class KQTabBarView;
class KQAttachedTabBarButton;
class NSEvent;
class NSViewAnimation;

// Posted on the default centre as a drag starts; the object is the
// pasteboard item.
inline constexpr char KQTabDragDidBeginNotification[] = "KQTabDragDidBeginNotification";
// Posted as a drag ends, on a bar or outside every bar; the object is nil.
inline constexpr char KQTabDragDidEndNotification[] = "KQTabDragDidEndNotification";

class KQTabDragAssistant : public NSObject, public NSAnimationDelegate {
    NS_OBJECT(KQTabDragAssistant, NSObject)
protected:
    KQTabDragAssistant() = default;

public:
    static Ref<KQTabDragAssistant> sharedDragAssistant();
    static void describeClass(NSClassMembers<KQTabDragAssistant>& m);

    Ref<KQTabPasteboardItem> pasteboardItem() const { return m_pasteboardItem; }
    Ref<KQTabBarView> destinationTabBar() const;
    bool isDragging() const { return m_isDragging; }
    void setIsDragging(bool flag) { m_isDragging = flag; }
    NSPoint currentMouseLocation() const { return m_currentMouseLocation; }
    bool isSliding() const { return m_isSliding; }
    void setIsSliding(bool flag) { m_isSliding = flag; }

    // --- Dragging source (called by the source bar) ---
    NSDragOperation draggingSourceOperationMaskForLocal(bool local, const Ref<KQTabBarView>& bar);
    bool shouldStartDraggingAttachedTabBarButton(const Ref<KQAttachedTabBarButton>& button,
                                                 const Ref<KQTabBarView>& bar, const Ref<NSEvent>& event);
    // Runs the whole drag (the platform's drag loop) and returns at its end.
    void startDraggingAttachedTabBarButton(const Ref<KQAttachedTabBarButton>& button, const Ref<KQTabBarView>& bar,
                                           const Ref<NSEvent>& event);
    // Screen points of the pointer.
    void draggedImageBeganAt(NSPoint point, const Ref<KQTabBarView>& bar);
    void draggedImageMovedTo(NSPoint point);
    void draggedImageEndedAt(NSPoint point, NSDragOperation operation);

    // --- Dragging destination (called by the bar under the pointer) ---
    // True when the drag is one this engine runs: the pasteboard holds the
    // tab type and the item it carries is the running drag's.
    bool isTabDrag(const Ref<NSDraggingInfo>& info) const;
    NSDragOperation draggingEntered(const Ref<NSDraggingInfo>& info, const Ref<KQTabBarView>& bar);
    NSDragOperation draggingUpdated(const Ref<NSDraggingInfo>& info, const Ref<KQTabBarView>& bar);
    void draggingExitedTabBarView(const Ref<KQTabBarView>& bar, const Ref<NSDraggingInfo>& info);
    bool performDragOperation(const Ref<NSDraggingInfo>& info, const Ref<KQTabBarView>& bar);
    void finishDragOfPasteboardItem(const Ref<KQTabPasteboardItem>& item);

    // The button being dragged (it belongs to no bar meanwhile), or nil.
    Ref<KQAttachedTabBarButton> attachedTabBarButtonForDraggedItems() const;
    // The index among the bar's attached buttons (the dragged one left out)
    // that the button would take at the point, in the bar's coordinates.
    NSUInteger destinationIndexForButton(const Ref<KQAttachedTabBarButton>& button, NSPoint point,
                                         const Ref<KQTabBarView>& bar) const;

    // The slide-back's animation.
    void animationDidStop(NSAnimation* animation) override;
    void animationDidEnd(NSAnimation* animation) override;

private:
    static Ref<KQTabPasteboardItem> _tabPasteboardItemOfDraggingInfo(const Ref<NSDraggingInfo>& info);
    bool canLeaveSourceBar() const;
    NSDragOperation showGap(const Ref<NSDraggingInfo>& info, const Ref<KQTabBarView>& bar);
    void closeGap(const Ref<KQTabBarView>& bar);
    void _draggingExitedTabBarView(const Ref<KQTabBarView>& bar, const Ref<KQTabPasteboardItem>& item);
    void moveTabViewItemToBar(const Ref<KQTabBarView>& bar, NSUInteger index);
    NSInteger tabViewIndexForButtonIndex(const Ref<KQTabBarView>& bar, NSUInteger index) const;
    void _slideBackTabBarButton(const Ref<KQAttachedTabBarButton>& button, const Ref<KQTabBarView>& bar, NSRect from);
    bool tearOff(NSPoint point);
    void _finalizeAnimation(NSAnimation* animation);

    // Drag windows.
    void _beginDraggingWindowForPasteboardItem(const Ref<KQTabPasteboardItem>& item, NSPoint pointer);
    void _endDraggingWindowForPasteboardItem(const Ref<KQTabPasteboardItem>& item);
    void placeDragWindows();
    void startFade(bool towardsView);
    void fadeDragWindow(const Ref<NSTimer>& timer);
    Ref<NSImage> _imageForViewOfAttachedButton(const Ref<KQAttachedTabBarButton>& button, const Ref<KQTabBarView>& bar,
                                               NSUInteger& styleMask);
    static Ref<NSImage> _miniwindowImageOfWindow(const Ref<NSWindow>& window);
    static Ref<NSImage> imageOfView(const Ref<NSView>& view);
    // Shows the window of a torn-off tab on the screen: at once (style 0)
    // or fading in centred on the drop point (style 1).
    void showTornOffWindow(const Ref<NSWindow>& window, NSPoint point);
    void _expandWindow(const Ref<NSWindow>& window, NSPoint point);

    Ref<KQTabPasteboardItem> m_pasteboardItem;
    Ref<KQTabBarView> m_destinationTabBar;
    bool m_isDragging = false;
    bool m_isSliding = false;
    Ref<KQTabDragWindowController> m_draggedTab;
    Ref<KQTabDragWindowController> m_draggedView;
    NSSize m_dragWindowOffset{};
    // From the pointer to the tab window's bottom-left corner.
    NSSize m_pointerOffset{};
    Ref<NSTimer> m_fadeTimer;
    bool m_fadingTowardsView = false;
    bool m_centersDragWindows = false;
    NSUInteger m_currentTearOffStyle = 0;
    Ref<NSViewAnimation> m_slideButtonsAnimation;
    NSPoint m_currentMouseLocation{};
};
