#pragma once
// The one tab drag engine of the process, shared by every tab bar control.
// A drag takes a tab cell out of its bar and leaves an open gap where it
// was; while it runs, each bar the pointer has visited shows gaps that open
// under the pointer and close behind it, stepped every 1/30 s. A drop on a
// bar moves the tab view item there (or reorders it); a drop outside every
// bar tears the tab off into a bar the source's delegate makes for it, or
// puts it back where it was. The bars hand their dragging-source and
// dragging-destination calls to it; nothing else does. Main thread only.
#include <vector>

#include "AppKit/NSEvent.h"
#include "AppKit/NSImage.h"
#include "Foundation/NSCoding.h"
#include "Foundation/NSSet.h"
#include "Foundation/NSTimer.h"
#include "TBCTabBarControl/TBCTabDragWindowController.h"

class TBCTabBarControl;
class TBCTabBarCell;

inline constexpr char TBCTabDragDidBeginNotification[] = "TBCTabDragDidBeginNotification";
inline constexpr char TBCTabDragDidEndNotification[] = "TBCTabDragDidEndNotification";

class TBCTabDragAssistant : public NSObject, public NSCoding {
    NS_OBJECT(TBCTabDragAssistant, NSObject)
protected:
    TBCTabDragAssistant() = default;

public:
    static Ref<TBCTabDragAssistant> sharedDragAssistant();
    Id init() override;
    static void describeClass(NSClassMembers<TBCTabDragAssistant>& m);

    Ref<TBCTabBarControl> sourceTabBar() const { return m_sourceTabBar; }
    void setSourceTabBar(const Ref<TBCTabBarControl>& bar) { m_sourceTabBar = bar; }
    Ref<TBCTabBarControl> destinationTabBar() const { return m_destinationTabBar; }
    void setDestinationTabBar(const Ref<TBCTabBarControl>& bar) { m_destinationTabBar = bar; }
    Ref<TBCTabBarCell> draggedCell() const { return m_draggedCell; }
    void setDraggedCell(const Ref<TBCTabBarCell>& cell) { m_draggedCell = cell; }
    NSInteger draggedCellIndex() const { return m_draggedCellIndex; }
    void setDraggedCellIndex(NSInteger index) { m_draggedCellIndex = index; }
    bool isDragging() const { return m_isDragging; }
    void setIsDragging(bool flag) { m_isDragging = flag; }
    NSPoint currentMouseLoc() const { return m_currentMouseLoc; }
    void setCurrentMouseLoc(NSPoint point) { m_currentMouseLoc = point; }
    Ref<TBCTabBarCell> targetCell() const { return m_targetCell; }
    void setTargetCell(const Ref<TBCTabBarCell>& cell) { m_targetCell = cell; }

    // The gap sizes by animation step, 0 (closed) to 7 (open), for a cell
    // of that frame in a horizontal or vertical bar.
    static std::vector<NSInteger> sineCurveWidthsForCellFrame(const NSRect& cellFrame, bool vertical);
    const std::vector<NSInteger>& sineCurveWidths() const { return m_sineCurveWidths; }
    Ref<NSArray> participatingTabBars() const { return m_participatingTabBars->allObjects(); }
    // The window that follows the pointer with the tab (only when the tab
    // may be torn off) and the picture of the whole tab view.
    Ref<TBCTabDragWindowController> draggedTab() const { return m_draggedTab; }
    Ref<TBCTabDragWindowController> draggedView() const { return m_draggedView; }

    // --- From the source bar ---
    // Runs the whole drag: it returns once the tab has been dropped.
    void startDraggingCell(const Ref<TBCTabBarCell>& cell, const Ref<TBCTabBarControl>& bar,
                           const Ref<NSEvent>& mouseDownEvent);
    void draggingBeganAt(NSPoint screenPoint);
    void draggingMovedTo(NSPoint screenPoint);
    void draggedImageEndedAt(NSPoint screenPoint, NSDragOperation operation);

    // --- From the bar under the pointer (points in the bar's coordinates) ---
    void draggingEnteredTabBar(const Ref<TBCTabBarControl>& bar, NSPoint point);
    void draggingUpdatedInTabBar(const Ref<TBCTabBarControl>& bar, NSPoint point);
    void draggingExitedTabBar(const Ref<TBCTabBarControl>& bar);
    void performDragOperation();

    void finishDrag();

    // --- Placeholders and their animation ---
    void animateDrag(const Id& timer);
    void calculateDragAnimationForTabBar(const Ref<TBCTabBarControl>& bar);
    void distributePlaceholdersInTabBar(const Ref<TBCTabBarControl>& bar);
    void distributePlaceholdersInTabBar(const Ref<TBCTabBarControl>& bar, const Ref<TBCTabBarCell>& cell);
    void removeAllPlaceholdersFromTabBar(const Ref<TBCTabBarControl>& bar);

    // --- The drag windows ---
    void fadeInDragWindow(const Id& timer);
    void fadeOutDragWindow(const Id& timer);

    // Nothing of a drag is archived: it is bound to this run of the program.
    void encodeWithCoder(NSCoder* coder) const override;
    Id initWithCoder(NSCoder* coder) override;

private:
    // The placeholder that opens under the pointer in the destination bar.
    Ref<TBCTabBarCell> targetCellForTabBar(const Ref<TBCTabBarControl>& bar) const;
    void startFadeTimer(const SEL& selector);
    void stopFadeTimer();
    void postNotification(const char* name);
    void putDraggedCellBack();
    void tearOff(const Ref<TBCTabBarControl>& bar);

    // The picture of the dragged tab's whole view, with the tab drawn in;
    // the style mask of the window it stands for.
    Ref<NSImage> _imageForViewOfCell(const Ref<TBCTabBarCell>& cell, NSUInteger* styleMask);
    Ref<NSImage> _miniwindowImageOfWindow(const Ref<NSWindow>& window);
    // Shows the window of a torn-off tab on the screen: at once (alpha
    // window style) or growing out of the pointer (miniwindow style).
    void showTornOffWindow(const Ref<NSWindow>& window, NSPoint point);
    void _expandWindow(const Ref<NSWindow>& window, NSPoint point);
    void _expandWindowTimerFired(const Id& timer);

    Ref<TBCTabBarControl> m_sourceTabBar;
    Ref<TBCTabBarControl> m_destinationTabBar;
    Ref<NSMutableSet> m_participatingTabBars;
    Ref<TBCTabBarCell> m_draggedCell;
    NSInteger m_draggedCellIndex = 0;
    bool m_isDragging = false;
    Ref<TBCTabDragWindowController> m_draggedTab;
    Ref<TBCTabDragWindowController> m_draggedView;
    NSSize m_dragWindowOffset{};
    Ref<NSTimer> m_fadeTimer;
    bool m_centersDragWindows = false;
    int32_t m_currentTearOffStyle = TBCTearOffAlphaWindow;
    Ref<NSTimer> m_animationTimer;
    std::vector<NSInteger> m_sineCurveWidths;
    NSPoint m_currentMouseLoc{-1, -1};
    Ref<TBCTabBarCell> m_targetCell;
    // A single-tab source window is hidden while its tab is outside it; this
    // is the alpha it gets back.
    CGFloat m_hiddenSourceWindowAlpha = -1;
};
