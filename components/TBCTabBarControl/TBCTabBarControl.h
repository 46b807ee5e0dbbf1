#pragma once
// A row (orientation 0) or column (orientation 1) of tab cells that mirrors
// a tab view. The bar is the tab view's delegate and passes each of its
// calls on to its own delegate; a click selects a tab, a close button
// removes it, and tabs that do not fit are offered in an overflow pull-down.
// A style object answers every question of geometry and drawing; the
// controller lays the cells out. The bar is flipped and its own target.
//
// Keyed-coding keys: "TBCcells", "TBCtabView", "TBCoverflowPopUpButton",
// "TBCaddTabButton", "TBCstyle", "TBCorientation", "TBCcanCloseOnlyTab",
// "TBCdisableTabClose", "TBChideForSingleTab",
// "TBCallowsBackgroundTabClosing", "TBCallowsResizing",
// "TBCselectsTabsOnMouseDown", "TBCshowAddTabButton", "TBCsizeCellsToFit",
// "TBCcellMinWidth", "TBCcellMaxWidth", "TBCcellOptimumWidth",
// "TBCcurrentStep", "TBCisHidden", "TBCpartnerView", "TBCawakenedFromNib",
// "TBClastMouseDownEvent", "TBCdelegate", "TBCuseOverflowMenu",
// "TBCautomaticallyAnimates", "TBCalwaysShowActiveTab", in that order.
#include <unordered_map>
#include <vector>

#include "AppKit/NSAccessibility.h"
#include "AppKit/NSAnimation.h"
#include "AppKit/NSControl.h"
#include "AppKit/NSDragging.h"
#include "AppKit/NSMenuItemValidation.h"
#include "AppKit/NSTabView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSTimer.h"
#include "TBCTabBarControl/TBCOverflowPopUpButton.h"
#include "TBCTabBarControl/TBCRolloverButton.h"
#include "TBCTabBarControl/TBCTabBarCell.h"
#include "TBCTabBarControl/TBCTabBarControlDelegate.h"
#include "TBCTabBarControl/TBCTabBarController.h"
#include "TBCTabBarControl/TBCTabStyle.h"

inline constexpr char TBCTabBarControlItemPBType[] = "TBCTabBarControlItemPBType";

enum TBCTabBarOrientation : int32_t {
    TBCHorizontalOrientation = 0,
    TBCVerticalOrientation = 1,
};

class TBCTabBarControl : public NSControl,
                         public NSTabViewDelegate,
                         public NSViewToolTipOwner,
                         public NSMenuItemValidation,
                         public NSAccessibility,
                         public NSDraggingSource,
                         public NSDraggingDestination {
    NS_OBJECT(TBCTabBarControl, NSControl)
protected:
    TBCTabBarControl() = default;

public:
    ~TBCTabBarControl() override;
    static void describeClass(NSClassMembers<TBCTabBarControl>& m);

    // The bundle the styles load their images from.
    static Ref<NSBundle> bundle();

    Ref<NSView> initWithFrame(const NSRect& frame) override;
    void awakeFromNib() override;

    // --- The tab view, delegate and partner ---
    Ref<NSTabView> tabView() const { return m_tabView; }
    void setTabView(const Ref<NSTabView>& tabView);
    Id delegate() const { return m_delegate.get(); }
    // Also registers the drag types: tabs plus the delegate's own.
    void setDelegate(const Id& delegate);
    TBCTabBarControlDelegate* tabBarDelegate() const;
    Ref<NSView> partnerView() const { return m_partnerView; }
    void setPartnerView(const Ref<NSView>& view) { m_partnerView = view; }

    // --- Style ---
    Id style() const { return m_style; }
    TBCTabStyle* tabStyle() const { return tabStyleOf(m_style); }
    void setStyle(const Id& style);
    // "Aqua", "Unified", "Slate" and "Card" name styles of their own; until
    // those exist, they and any other name (nil too) give the Metal style.
    void setStyleNamed(const Ref<NSString>& name);
    Ref<NSString> styleName() const;

    // --- Options ---
    int32_t orientation() const { return m_orientation; }
    void setOrientation(int32_t orientation);
    bool canCloseOnlyTab() const { return m_canCloseOnlyTab; }
    void setCanCloseOnlyTab(bool flag);
    bool disableTabClose() const { return m_disableTabClose; }
    void setDisableTabClose(bool flag);
    bool hideForSingleTab() const { return m_hideForSingleTab; }
    void setHideForSingleTab(bool flag);
    bool showAddTabButton() const { return m_showAddTabButton; }
    void setShowAddTabButton(bool flag);
    NSInteger cellMinWidth() const { return m_cellMinWidth; }
    void setCellMinWidth(NSInteger width);
    NSInteger cellMaxWidth() const { return m_cellMaxWidth; }
    void setCellMaxWidth(NSInteger width);
    NSInteger cellOptimumWidth() const { return m_cellOptimumWidth; }
    void setCellOptimumWidth(NSInteger width);
    bool sizeCellsToFit() const { return m_sizeCellsToFit; }
    void setSizeCellsToFit(bool flag);
    bool useOverflowMenu() const { return m_useOverflowMenu; }
    void setUseOverflowMenu(bool flag);
    bool allowsBackgroundTabClosing() const { return m_allowsBackgroundTabClosing; }
    void setAllowsBackgroundTabClosing(bool flag) { m_allowsBackgroundTabClosing = flag; }
    bool allowsResizing() const { return m_allowsResizing; }
    void setAllowsResizing(bool flag) { m_allowsResizing = flag; }
    bool selectsTabsOnMouseDown() const { return m_selectsTabsOnMouseDown; }
    void setSelectsTabsOnMouseDown(bool flag) { m_selectsTabsOnMouseDown = flag; }
    bool automaticallyAnimates() const { return m_automaticallyAnimates; }
    void setAutomaticallyAnimates(bool flag) { m_automaticallyAnimates = flag; }
    bool alwaysShowActiveTab() const { return m_alwaysShowActiveTab; }
    void setAlwaysShowActiveTab(bool flag) { m_alwaysShowActiveTab = flag; }
    bool allowsScrubbing() const { return m_allowsScrubbing; }
    void setAllowsScrubbing(bool flag) { m_allowsScrubbing = flag; }
    int32_t tearOffStyle() const { return m_tearOffStyle; }
    void setTearOffStyle(int32_t style) { m_tearOffStyle = style; }

    Ref<NSMutableArray> cells() const { return m_cells; }
    Ref<TBCRolloverButton> addTabButton() const { return m_addTabButton; }
    Ref<TBCOverflowPopUpButton> overflowPopUpButton() const { return m_overflowPopUpButton; }
    Ref<TBCTabBarController> controller() const { return m_controller; }
    // Drops what the bar keeps of its cells between layouts (which follow
    // the tab view's items, which sit in the overflow menu as the last
    // layout left them): the next walks them all. Cells call it as they
    // change, die or leave.
    void forgetCellRecords();
    Ref<NSEvent> lastMouseDownEvent() const { return m_lastMouseDownEvent; }
    void setLastMouseDownEvent(const Ref<NSEvent>& event) { m_lastMouseDownEvent = event; }
    bool isTabBarHidden() const { return m_isHidden; }
    // An animation of the cells is running.
    bool isAnimating() const { return m_animationTimer != nullptr; }
    bool isResizing() const { return m_resizing; }
    // Whether the current mouse-down has already started a tab drag; the
    // drag engine clears it when the drag ends.
    bool didDrag() const { return m_didDrag; }
    void setDidDrag(bool flag) { m_didDrag = flag; }
    NSInteger resizeAreaCompensation() const { return m_resizeAreaCompensation; }

    // --- Geometry ---
    // Frame width less the style's margins and the resize-area compensation.
    CGFloat availableCellWidth() const;
    NSRect genericCellRect() const;

    // --- Cells ---
    void addTabViewItem(const Ref<NSTabViewItem>& item);
    void removeTabForCell(const Ref<TBCTabBarCell>& cell);
    Ref<NSArray> representedTabViewItems() const;
    // The cell under the point (a horizontal bar asks first that the point
    // lies in the generic cell rectangle), and its frame.
    Ref<TBCTabBarCell> cellForPoint(NSPoint point, NSRect* cellFrame) const;
    // The cell before the first overflowed one, else the last.
    Ref<TBCTabBarCell> lastVisibleTab() const;
    // Non-placeholder cells before the first overflowed one.
    NSInteger numberOfVisibleTabs() const;
    void bindPropertiesForCell(const Ref<TBCTabBarCell>& cell, const Ref<NSTabViewItem>& item);

    // --- Layout ---
    void update();
    void update(bool animate);
    void _setupTrackingRectsForCell(const Ref<TBCTabBarCell>& cell);
    void _positionOverflowMenu();
    void _checkWindowFrame();
    void placeView(const NSRect& frame);
    NSSize minimumFrameSizeFromKnobPosition(NSPoint) const { return NSMakeSize(100, 22); }
    NSSize maximumFrameSizeFromKnobPosition(NSPoint) const { return NSMakeSize(10000, 22); }

    // --- Show and hide ---
    void hideTabBar(bool hide, bool animate);
    // The frame step of the show/hide animation: -1 when none runs.
    NSInteger currentStep() const { return m_currentStep; }

    // --- Actions ---
    void tabClick(const Id& sender);
    void closeTabClick(const Id& sender);
    void overflowMenuAction(const Id& sender);
    // Marks the selected tab's entry; the delegate may disable entries.
    std::optional<bool> validateMenuItem(const Ref<NSMenuItem>& item) override;

    // --- NSTabViewDelegate ---
    std::optional<bool> tabViewShouldSelectTabViewItem(NSTabView* tabView, NSTabViewItem* item) override;
    void tabViewWillSelectTabViewItem(NSTabView* tabView, NSTabViewItem* item) override;
    void tabViewDidSelectTabViewItem(NSTabView* tabView, NSTabViewItem* item) override;
    void tabViewDidChangeNumberOfTabViewItems(NSTabView* tabView) override;

    // --- View ---
    bool isFlipped() const override { return true; }
    // Tabs are chosen with the mouse; the bar never takes the keyboard focus.
    bool acceptsFirstResponder() const override { return false; }
    void drawRect(const NSRect& rect) override;
    bool acceptsFirstMouse(const Ref<NSEvent>&) override { return true; }
    bool mouseDownCanMoveWindow() const override { return false; }
    bool shouldDelayWindowOrderingForEvent(const Ref<NSEvent>&) override { return true; }
    void mouseDown(const Ref<NSEvent>& event) override;
    void mouseDragged(const Ref<NSEvent>& event) override;
    void mouseUp(const Ref<NSEvent>& event) override;
    Id menuForEvent(const Ref<NSEvent>& event) override;
    void viewWillMoveToWindow(const Ref<NSWindow>& window) override;
    void viewDidMoveToWindow() override;
    void viewWillStartLiveResize() override;
    void viewDidEndLiveResize() override;

    // --- Notifications ---
    void frameDidChange(const Ref<NSNotification>& note);
    void windowStatusDidChange(const Ref<NSNotification>& note);
    void windowDidUpdate(const Ref<NSNotification>& note);
    void windowDidMove(const Ref<NSNotification>& note);

    // --- Tool tips and accessibility ---
    Ref<NSString> viewStringForToolTipPointUserData(NSView* view, NSToolTipTag tag, NSPoint point,
                                                    void* userData) override;
    bool accessibilityIsIgnored() const override { return false; }
    Ref<NSArray> accessibilityAttributeNames() const override;
    Id accessibilityAttributeValue(const Ref<NSString>& attribute) const override;
    Id accessibilityHitTest(NSPoint point) const override;

    // --- Tab drags and spring-loaded tabs (TBCTabBarControlDragging.cpp) ---
    // Tabs move within the process only.
    std::optional<NSDragOperation> draggingSourceOperationMaskForLocal(bool local) override;
    std::optional<bool> ignoreModifierKeysWhileDragging() override { return true; }
    void draggedImageBeganAt(const Ref<NSImage>& image, NSPoint screenPoint) override;
    void draggedImageMovedTo(const Ref<NSImage>& image, NSPoint screenPoint) override;
    void draggedImageEndedAtOperation(const Ref<NSImage>& image, NSPoint screenPoint,
                                      NSDragOperation operation) override;
    std::optional<NSDragOperation> draggingEntered(const Ref<NSDraggingInfo>& info) override;
    std::optional<NSDragOperation> draggingUpdated(const Ref<NSDraggingInfo>& info) override;
    void draggingExited(const Ref<NSDraggingInfo>& info) override;
    std::optional<bool> performDragOperation(const Ref<NSDraggingInfo>& info) override;
    void concludeDragOperation(const Ref<NSDraggingInfo>& info) override;
    void draggingEnded(const Ref<NSDraggingInfo>& info) override;
    // Selects the tab the drag waits over; only the bar's spring timer may
    // send it.
    void fireSpring(const Id& timer);
    bool isSpringLoaded() const { return m_springTimer != nullptr; }
    // The Finder's spring-loading delay: 0 to 10 s, else 0.668 s.
    static NSTimeInterval springingDelay();

private:
    bool isOwnTabDrag(const Ref<NSDraggingInfo>& info) const;
    bool acceptsDraggedTab() const;
    NSDragOperation springLoad(const Ref<NSDraggingInfo>& info);
    void cancelSpring();

public:
    void encodeWithCoder(NSCoder* coder) const override;
    Id initWithCoder(NSCoder* coder) override;

private:
    void initAddedProperties();
    void commonInit();
    void registerDragTypes();
    void renewAddTabButtonImages();
    void unbindPropertiesForCell(const Ref<TBCTabBarCell>& cell);
    void tabViewItemIdentifierDidChange(const Ref<NSTabViewItem>& item);
    void stopAnimationTimer();
    void _animateCells(const Ref<NSTimer>& timer);
    void finishCellAnimation();
    void animateShowHide(const Ref<NSTimer>& timer);
    void showHideStep();
    void stopIndicators();
    void restartIndicators();
    // Cells for tabs added after all the others, one each without looking
    // any up; NO when the cells and the tab view's items part otherwise.
    bool addCellsForItemsAddedLast();
    void synchronizeCellsWithTabView(NSTabView* tabView);
    // How many of the first cells still represent the tab view's first
    // items in order, as last checked: the same cells facing the same
    // items, compared by address without reading the cells.
    size_t cellsKnownToFollowItems(const std::vector<Id>& cells, const std::vector<Ref<NSTabViewItem>>& items) const;
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                     const Ref<NSDictionary>& change, void* context) override;

    Ref<NSMutableArray> m_cells;
    Ref<NSTabView> m_tabView;
    Ref<TBCOverflowPopUpButton> m_overflowPopUpButton;
    Ref<TBCRolloverButton> m_addTabButton;
    Ref<TBCTabBarController> m_controller;
    Ref<NSTimer> m_springTimer;
    Ref<NSTabViewItem> m_tabViewItemWithSpring;
    Id m_style;

    bool m_canCloseOnlyTab = false;
    bool m_disableTabClose = false;
    bool m_hideForSingleTab = false;
    bool m_showAddTabButton = false;
    bool m_sizeCellsToFit = false;
    bool m_useOverflowMenu = true;
    bool m_alwaysShowActiveTab = false;
    bool m_allowsScrubbing = false;
    bool m_automaticallyAnimates = false;
    bool m_allowsBackgroundTabClosing = true;
    bool m_selectsTabsOnMouseDown = false;
    bool m_allowsResizing = false;
    bool m_resizing = false;
    bool m_isHidden = false;
    bool m_awakenedFromNib = false;
    bool m_didDrag = false;
    bool m_closeClicked = false;

    NSInteger m_resizeAreaCompensation = 0;
    int32_t m_orientation = TBCHorizontalOrientation;
    Ref<NSTimer> m_animationTimer;
    int32_t m_tearOffStyle = 0;
    NSInteger m_cellMinWidth = 100;
    NSInteger m_cellMaxWidth = 280;
    NSInteger m_cellOptimumWidth = 130;
    NSInteger m_currentStep = -1;
    Ref<NSView> m_partnerView;
    NSInteger m_tabBarWidth = 0;
    Ref<NSTimer> m_showHideAnimationTimer;
    Ref<NSEvent> m_lastMouseDownEvent;
    Weak<NSObject> m_delegate;

    // The cell animation in progress: its targets and timing.
    std::vector<NSRect> m_animationTargets;
    NSRect m_addButtonTarget{};
    Ref<NSAnimation> m_animation;
    // The show/hide animation: the bar's and partner's frames at the start
    // and the end of the move.
    NSRect m_showHideFrom{}, m_showHideTo{}, m_partnerFrom{}, m_partnerTo{};
    bool m_showHideMovesWindow = false;
    NSRect m_windowFrom{}, m_windowTo{};
    // The point and width at the start of a resize.
    NSPoint m_resizeStart{};
    NSInteger m_resizeStartWidth = 0;
    Ref<TBCTabBarCell> m_pressedCloseCell;
    bool m_selectedOnMouseDown = false;
    Weak<NSWindow> m_observedWindow;
    // The subviews taken away while the bar is hidden.
    std::vector<Ref<NSView>> m_hiddenSubviews;
    // What the bar observes for each cell, to undo it when the cell goes, by
    // the cell's address: found at once however many cells the bar has.
    struct Observation {
        Weak<NSObject> cell;
        Id object;
        Ref<NSString> key;
        bool byBar;  // the bar observes (the item's identifier), else the cell
    };
    std::unordered_map<const NSObject*, std::vector<Observation>> m_observations;
    // The first cells found to follow the tab view's items, and those
    // items, by address.
    std::vector<const NSObject*> m_followingCells;
    std::vector<const NSObject*> m_followedItems;
    void forgetObservations(std::vector<Observation>& observations);
};
