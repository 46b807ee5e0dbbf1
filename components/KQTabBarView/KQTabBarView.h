#pragma once
// A tab bar bound to a tab view: one attached tab button per tab view item,
// laid out by its KQTabBarController, drawn by an exchangeable style chosen
// from a class-wide registry of style classes (new bars use "Metal"), with
// an add-tab button, an overflow pull-down for the tabs that do not fit and
// a delegate. The bar is its tab view's delegate and passes the tab view's
// delegate calls on to its own delegate; changes of the tab view's items
// are mirrored at the next layout pass (setNeedsUpdate YES schedules one on
// the main queue, however often it is asked).
//
// Tab state mask of a button (KQTabStateMask): its place in the row and its
// neighbours' states, which styles read to draw dividers and corners.
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "AppKit/NSDragging.h"
#include "AppKit/NSMenuItemValidation.h"
#include "AppKit/NSPopUpButton.h"
#include "AppKit/NSTabView.h"
#include "AppKit/NSViewAnimation.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSCoding.h"
#include "Foundation/NSTimer.h"
#include "KQTabBarView/KQAttachedTabBarButton.h"
#include "KQTabBarView/KQTabBarController.h"
#include "KQTabBarView/KQTabBarViewDelegate.h"
#include "KQTabBarView/KQTabStyle.h"

enum KQTabStateMask : uint64_t {
    KQTabLeftNeighbourSelected = 0x4,   // set on the next button of a selected one
    KQTabRightNeighbourSelected = 0x8,  // set on the previous button of a selected one
    KQTabLeftNeighbourSliding = 0x10,
    KQTabRightNeighbourSliding = 0x20,
    KQTabLeftNeighbourIsDropDestination = 0x40,
    KQTabRightNeighbourIsDropDestination = 0x80,
    KQTabNoPreviousButton = 0x100,  // first
    KQTabBothNeighbours = 0x200,    // middle
    KQTabNoNextButton = 0x400,      // last
    KQTabSingleButton = 0x800,      // alone
    KQTabPositionMask = 0xF00,
};

enum KQTabBarOrientation : NSUInteger {
    KQTabBarHorizontalOrientation = 0,
    KQTabBarVerticalOrientation = 1,
};

// Options of enumerateAttachedButtons.
enum KQAttachedButtonsEnumerationOptions : NSUInteger {
    KQAttachedButtonsEnumerationNone = 0,
    KQAttachedButtonsEnumerationUpdateTabStateMask = 2,
    KQAttachedButtonsEnumerationUpdateButtonState = 4,
};

// The pasteboard type of a dragged tab.
inline const Ref<NSString> KQTabBarViewAttachedButtonPboardType = "org.plumbline.KQTabBarView.attachedbutton"_ns;

class KQTabBarView : public NSView,
                     public NSCoding,
                     public NSTabViewDelegate,
                     public NSAnimationDelegate,
                     public NSMenuItemValidation,
                     public NSDraggingSource,
                     public NSDraggingDestination {
    NS_OBJECT(KQTabBarView, NSView)
protected:
    KQTabBarView() = default;

public:
    ~KQTabBarView() override;
    static void initialize();
    Ref<NSView> initWithFrame(const NSRect& frame) override;
    static void describeClass(NSClassMembers<KQTabBarView>& m);
    // Keys: the view's frame, mask and hidden flag, then "KQ" and the name of
    // each option, "KQstyle", "KQisHidden" and, conditionally, "KQtabView",
    // "KQdelegate" and "KQpartnerView". The buttons are not archived: a
    // decoded bar makes them again from its tab view.
    void encodeWithCoder(NSCoder* coder) const override;
    Id initWithCoder(NSCoder* coder) override;

    // --- Style registry ---
    // Stored under the name a bare instance of the class answers; a second
    // class of that name replaces the first.
    static void registerTabStyleClass(const NSClass& cls);
    static void unregisterTabStyleClass(const NSClass& cls);
    static std::vector<const NSClass*> registeredTabStyleClasses();
    static const NSClass* registeredClassForStyleName(const Ref<NSString>& name);
    // The seven default styles, those whose classes exist.
    static void registerDefaultTabStyleClasses();
    static Ref<NSBundle> bundle();

    // --- Style ---
    Id style() const { return m_style; }
    KQTabStyle* styleProtocol() const { return KQTabStyleOf(m_style); }
    void setStyle(const Id& style);
    Ref<NSString> styleName() const;
    void setStyleNamed(const Ref<NSString>& name);
    bool supportsOrientation(NSUInteger orientation);

    // --- Tab view and delegate ---
    Ref<NSTabView> tabView() const { return m_tabView; }
    void setTabView(const Ref<NSTabView>& tabView);
    Id delegate() const { return m_delegate.get(); }
    KQTabBarViewDelegate* delegateProtocol() const
    {
        return dynamic_cast<KQTabBarViewDelegate*>(m_delegate.get().get());
    }
    void setDelegate(const Id& delegate);
    // The view beside a vertical bar that gives up the width the bar takes
    // when it is resized.
    Ref<NSView> partnerView() const { return m_partnerView.get(); }
    void setPartnerView(const Ref<NSView>& view);

    // --- Options ---
    NSUInteger orientation() const { return m_orientation; }
    void setOrientation(NSUInteger orientation);
    bool onlyShowCloseOnHover() const { return m_onlyShowCloseOnHover; }
    void setOnlyShowCloseOnHover(bool flag);
    bool canCloseOnlyTab() const { return m_canCloseOnlyTab; }
    void setCanCloseOnlyTab(bool flag);
    bool disableTabClose() const { return m_disableTabClose; }
    void setDisableTabClose(bool flag);
    bool hideForSingleTab() const { return m_hideForSingleTab; }
    void setHideForSingleTab(bool flag);
    bool showAddTabButton() const { return m_showAddTabButton; }
    void setShowAddTabButton(bool flag);
    NSInteger buttonMinWidth() const { return m_buttonMinWidth; }
    void setButtonMinWidth(NSInteger width);
    NSInteger buttonMaxWidth() const { return m_buttonMaxWidth; }
    void setButtonMaxWidth(NSInteger width);
    NSInteger buttonOptimumWidth() const { return m_buttonOptimumWidth; }
    void setButtonOptimumWidth(NSInteger width);
    bool sizeButtonsToFit() const { return m_sizeButtonsToFit; }
    void setSizeButtonsToFit(bool flag);
    bool useOverflowMenu() const { return m_useOverflowMenu; }
    void setUseOverflowMenu(bool flag);
    bool allowsBackgroundTabClosing() const { return m_allowsBackgroundTabClosing; }
    void setAllowsBackgroundTabClosing(bool flag);
    bool allowsResizing() const { return m_allowsResizing; }
    void setAllowsResizing(bool flag);
    bool selectsTabsOnMouseDown() const { return m_selectsTabsOnMouseDown; }
    void setSelectsTabsOnMouseDown(bool flag) { m_selectsTabsOnMouseDown = flag; }
    bool automaticallyAnimates() const { return m_automaticallyAnimates; }
    void setAutomaticallyAnimates(bool flag) { m_automaticallyAnimates = flag; }
    // With a tab that does not fit selected, that tab stands in as the
    // overflow button, so the selected tab is always in the bar.
    bool alwaysShowActiveTab() const { return m_alwaysShowActiveTab; }
    void setAlwaysShowActiveTab(bool flag);
    bool allowsScrubbing() const { return m_allowsScrubbing; }
    void setAllowsScrubbing(bool flag);
    NSUInteger tearOffStyle() const { return m_tearOffStyle; }
    void setTearOffStyle(NSUInteger style) { m_tearOffStyle = style; }
    NSUInteger destinationIndexForDraggedItem() const { return m_destinationIndexForDraggedItem; }
    void setDestinationIndexForDraggedItem(NSUInteger index);

    // --- Mirroring the tab view ---
    NSUInteger numberOfTabViewItems() const;
    Ref<NSTabViewItem> selectedTabViewItem() const;
    void selectTabViewItem(const Ref<NSTabViewItem>& item);
    void removeTabViewItem(const Ref<NSTabViewItem>& item);
    NSUInteger indexOfTabViewItem(const Ref<NSTabViewItem>& item) const;
    void moveTabViewItem(const Ref<NSTabViewItem>& item, NSUInteger index);
    bool isReorderingTabViewItems() const { return m_isReorderingTabViewItems; }
    void setIsReorderingTabViewItems(bool flag) { m_isReorderingTabViewItems = flag; }
    NSUInteger numberOfVisibleTabViewItems() const { return numberOfAttachedButtons(); }
    std::vector<Ref<NSTabViewItem>> visibleTabViewItems() const;

    // --- Attached buttons ---
    std::vector<Ref<KQAttachedTabBarButton>> attachedButtons() const;
    NSUInteger numberOfAttachedButtons() const;
    std::vector<Ref<KQAttachedTabBarButton>> orderedAttachedButtons() const;
    Ref<KQAttachedTabBarButton> lastAttachedButton() const;
    Ref<KQAttachedTabBarButton> attachedButtonForTabViewItem(const Ref<NSTabViewItem>& item) const;
    // Adds a button for the item (rollover type 1, scrubbing as the bar
    // says, the bar's style, bound to the item's display properties).
    Ref<KQAttachedTabBarButton> insertAttachedButtonForTabViewItem(const Ref<NSTabViewItem>& item);
    // Takes the button out of the bar; with synchronize YES its item also
    // leaves the tab view.
    void removeAttachedButton(const Ref<KQAttachedTabBarButton>& button, bool synchronizeTabViewItems);
    Ref<NSTabViewItem> tabViewItemPinnedToOverflowButton() const;
    void setTabViewItemPinnedToOverflowButton(const Ref<NSTabViewItem>& item);
    bool isSliding() const;
    // The button a drag is showing room for (the drag engine's); nil outside
    // a drag.
    Ref<KQAttachedTabBarButton> attachedTabBarButtonForDraggedItems() const { return m_draggedButton; }
    void setAttachedTabBarButtonForDraggedItems(const Ref<KQAttachedTabBarButton>& button)
    {
        m_draggedButton = button;
        m_layoutOrderKnown = false;
    }

    using ButtonBlock = std::function<void(const Ref<KQAttachedTabBarButton>& button, NSUInteger index,
                                           const Ref<KQAttachedTabBarButton>& previous,
                                           const Ref<KQAttachedTabBarButton>& next, bool* stop)>;
    void enumerateAttachedButtons(const std::vector<Ref<KQAttachedTabBarButton>>& buttons, NSRange range,
                                  NSUInteger options, const ButtonBlock& block);
    void enumerateAttachedButtonsWithOptions(NSUInteger options, const ButtonBlock& block);
    void updateTabStateMaskOfAttachedButtons();
    void updateTabStateMaskOfAttachedButton(const Ref<KQAttachedTabBarButton>& button, NSUInteger index,
                                            const Ref<KQAttachedTabBarButton>& previous,
                                            const Ref<KQAttachedTabBarButton>& next);

    // --- Geometry (the style's answers, else the defaults) ---
    CGFloat leftMargin();
    CGFloat rightMargin();
    CGFloat topMargin();
    CGFloat bottomMargin();
    CGFloat heightOfTabBarButtons();
    NSSize addTabButtonSize();
    NSRect addTabButtonRect();
    NSSize overflowButtonSize();
    NSRect overflowButtonRect();
    CGFloat availableWidthForButtons();
    CGFloat availableHeightForButtons();
    NSRect genericButtonRect();
    bool isFlipped() const override { return true; }

    // --- Sub-controls ---
    Ref<KQRolloverButton> addTabButton() const { return m_addTabButton; }
    Ref<NSPopUpButton> overflowPopUpButton() const { return m_overflowPopUpButton; }
    Ref<KQTabBarController> controller() const { return m_controller; }
    Ref<NSMenu> overflowMenu() const;

    // --- Updating ---
    bool needsUpdate() const;
    void setNeedsUpdate(bool flag);
    void update();
    void update(bool animate);
    NSUInteger updateCount() const { return m_updateCount; }

    // --- Resizing a vertical bar (KQTabBarViewResizing.cpp) ---
    // With allowsResizing and a partner view, the 3 points along a vertical
    // bar's right edge take the mouse (with the left-right resize cursor):
    // dragging them gives the bar a width strictly between buttonMinWidth and
    // buttonMaxWidth and moves the partner view's left edge with it.
    NSRect resizeRect();
    bool isResizing() const { return m_isResizing; }
    // The width a resize gave a vertical bar (0 until one did).
    CGFloat tabBarWidth() const { return m_tabBarWidth; }
    Ref<NSView> hitTest(NSPoint pointInSuperview) override;
    void mouseDown(const Ref<NSEvent>& event) override;
    void resetCursorRects() override;

    // --- Hiding ---
    bool isTabBarHidden() const { return m_isHidden; }
    void hideTabBar(bool hide, bool animate);

    // --- Window ---
    bool isWindowActive() const;
    void windowStatusDidChange(const Ref<NSNotification>& note);
    void viewWillMoveToWindow(const Ref<NSWindow>& window) override;
    bool shouldDelayWindowOrderingForEvent(const Ref<NSEvent>&) override { return true; }
    void viewWillStartLiveResize() override;
    void viewDidEndLiveResize() override;
    void setFrame(const NSRect& frame) override;
    void setFrameSize(NSSize size) override;
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                     const Ref<NSDictionary>& change, void* context) override;
    bool allowsDetachedDraggingOfTabViewItem(const Ref<NSTabViewItem>& item);

    // --- Drawing (the style's, else the defaults) ---
    void drawRect(const NSRect& rect) override;
    void drawBezelInRect(const NSRect& rect);
    void drawButtonBezelsInRect(const NSRect& rect);
    void drawBezelOfButton(const Ref<KQAttachedTabBarButton>& button, NSUInteger index,
                           const std::vector<Ref<KQAttachedTabBarButton>>& buttons, NSUInteger selectedIndex,
                           const NSRect& rect);
    void drawBezelOfOverflowButton(const Ref<NSPopUpButton>& button, const NSRect& rect);
    void drawInteriorInRect(const NSRect& rect);

    // --- Menus and actions ---
    Id menuForTabBarButton(const Ref<KQTabBarButton>& button, const Ref<NSEvent>& event);
    Ref<NSMenu> menuForTabViewItem(const Ref<NSTabViewItem>& item, const Ref<NSEvent>& event);
    std::optional<bool> validateMenuItem(const Ref<NSMenuItem>& item) override;
    void _didClickTabButton(const Id& sender);
    void _didClickCloseButton(const Id& sender);
    void _overflowMenuAction(const Id& sender);
    void _addNewTab(const Id& sender);

    // --- NSTabViewDelegate (forwarded to the bar's delegate) ---
    std::optional<bool> tabViewShouldSelectTabViewItem(NSTabView* tabView, NSTabViewItem* item) override;
    void tabViewWillSelectTabViewItem(NSTabView* tabView, NSTabViewItem* item) override;
    void tabViewDidSelectTabViewItem(NSTabView* tabView, NSTabViewItem* item) override;
    void tabViewDidChangeNumberOfTabViewItems(NSTabView* tabView) override;

    // --- NSAnimationDelegate ---
    void animationDidEnd(NSAnimation* animation) override;
    void animationDidStop(NSAnimation* animation) override;
    void _finalizeAnimation(NSAnimation* animation);

    // --- Spring-loading and foreign drops (KQTabBarViewSpringLoading.cpp) ---
    // The drag engine's dragging-destination methods (KQTabBarViewDragging.cpp)
    // hand every drag that is not a tab drag to these.
    static bool pasteboardHoldsTabs(const Ref<NSDraggingInfo>& info);
    // Keeps one spring timer while a foreign drag is over a button: started
    // again whenever the button under the pointer changes.
    void updateSpringLoadingForDrag(const Ref<NSDraggingInfo>& info);
    void cancelSpringLoading();
    bool hasSpringTimer() const { return m_springTimer != nullptr; }
    // Selects the tab the spring fired for.
    void fireSpring(const Ref<NSTimer>& timer);
    // The delegate's answer for a foreign drop on the button under the pointer.
    bool performForeignDrop(const Ref<NSDraggingInfo>& info);
    // The Finder's spring-loading delay in seconds (0.668 when unset or not
    // a number from 0 to 10,000 milliseconds).
    static NSTimeInterval springingDelay();
    Ref<KQAttachedTabBarButton> attachedButtonAtPoint(NSPoint pointInView) const;

    // --- Dragging (KQTabBarViewDragging.cpp): tab drags go to the shared
    // drag engine (KQTabDragAssistant), other drags to the spring-loading ---
    std::optional<NSDragOperation> draggingSourceOperationMaskForLocal(bool local) override;
    std::optional<bool> ignoreModifierKeysWhileDragging() override { return true; }
    void draggedImageBeganAt(const Ref<NSImage>& image, NSPoint point) override;
    void draggedImageMovedTo(const Ref<NSImage>& image, NSPoint point) override;
    void draggedImageEndedAtOperation(const Ref<NSImage>& image, NSPoint point, NSDragOperation operation) override;
    std::optional<NSDragOperation> draggingEntered(const Ref<NSDraggingInfo>& info) override;
    std::optional<NSDragOperation> draggingUpdated(const Ref<NSDraggingInfo>& info) override;
    void draggingExited(const Ref<NSDraggingInfo>& info) override;
    std::optional<bool> prepareForDragOperation(const Ref<NSDraggingInfo>& info) override;
    std::optional<bool> performDragOperation(const Ref<NSDraggingInfo>& info) override;
    void concludeDragOperation(const Ref<NSDraggingInfo>& info) override;
    void draggingEnded(const Ref<NSDraggingInfo>& info) override;
    bool shouldStartDraggingAttachedTabBarButton(const Ref<KQAttachedTabBarButton>& button, const Ref<NSEvent>& event);
    void startDraggingAttachedTabBarButton(const Ref<KQAttachedTabBarButton>& button, const Ref<NSEvent>& event);
    // From a mouse-down on the button: follows the mouse until it is
    // released (NO: a click) or has moved far enough to start a drag (YES,
    // once the drag is over).
    bool trackDraggingOfAttachedTabBarButton(const Ref<KQAttachedTabBarButton>& button, const Ref<NSEvent>& mouseDown);
    // Gives a dragged button back to the bar, bound to its item again.
    void attachDraggedButton(const Ref<KQAttachedTabBarButton>& button);

private:
    friend class KQTabBarController;
    void _commonInit();
    void bindPropertiesOfAttachedButton(const Ref<KQAttachedTabBarButton>& button, const Ref<NSTabViewItem>& item);
    void unbindPropertiesOfAttachedButton(const Ref<KQAttachedTabBarButton>& button);
    void _updateAddTabButton();
    void _updateOverflowPopUpButton();
    void placeSubControls();
    void synchronizeButtonsWithTabView();
    void observeWindow(const Ref<NSWindow>& window);
    void forgetWindow();
    void slideButtonsToStackingFrames(bool animate);
    void refreshButtonImages();
    void frameDidChange();
    void resizeToWidth(CGFloat width);
    void invalidateResizeCursor();
    // The attached buttons and those of the tabs the layout could not show.
    std::vector<Ref<KQAttachedTabBarButton>> allButtons() const;
    // What the layout arranges: the attached buttons and the kept buttons of
    // hidden tabs, in the order of orderedAttachedButtons (kept ones after
    // the attached while buttons slide). Kept from one update to the next
    // while the tab view's items and the bar's buttons stay the same, so a
    // bar of many tabs sorts them only when they change.
    const std::vector<Ref<KQAttachedTabBarButton>>& orderedButtonsForLayout();
    bool layoutOrderIsCurrent() const;
    NSInteger itemsInLayoutOrder() const;
    void rememberLayoutOrder(std::vector<Ref<KQAttachedTabBarButton>> buttons);
    // The item's index in the tab view (NSNotFound for an item of none or
    // another), from a table kept between calls.
    NSUInteger placeOfTabViewItem(NSTabViewItem* item) const;
    NSRect newButtonFrame();
    Ref<KQAttachedTabBarButton> makeButtonForTabViewItem(const Ref<NSTabViewItem>& item, const NSRect& frame);
    // A hidden tab's button leaves the bar but stays bound to its item.
    void stowButton(const Ref<KQAttachedTabBarButton>& button);
    // A kept button comes back into the bar; NO when it was not kept.
    bool unstowButton(const Ref<KQAttachedTabBarButton>& button);
    void forgetStowedButton(NSTabViewItem* item);

    // Options
    NSUInteger m_orientation = KQTabBarHorizontalOrientation;
    bool m_onlyShowCloseOnHover = false;
    bool m_canCloseOnlyTab = false;
    bool m_disableTabClose = false;
    bool m_hideForSingleTab = false;
    bool m_showAddTabButton = false;
    NSInteger m_buttonMinWidth = 100;
    NSInteger m_buttonMaxWidth = 280;
    NSInteger m_buttonOptimumWidth = 130;
    bool m_sizeButtonsToFit = false;
    bool m_useOverflowMenu = true;
    bool m_allowsBackgroundTabClosing = true;
    bool m_allowsResizing = true;
    bool m_selectsTabsOnMouseDown = true;
    bool m_automaticallyAnimates = false;
    bool m_alwaysShowActiveTab = false;
    bool m_allowsScrubbing = false;
    NSUInteger m_tearOffStyle = 0;
    NSUInteger m_destinationIndexForDraggedItem = NSNotFound;

    // State
    Ref<NSTabView> m_tabView;
    Id m_style;
    Weak<NSObject> m_delegate;
    Ref<KQTabBarController> m_controller;
    Ref<NSPopUpButton> m_overflowPopUpButton;
    Ref<KQRolloverButton> m_addTabButton;
    Weak<NSView> m_partnerView;
    Ref<NSTimer> m_springTimer;
    Ref<NSTabViewItem> m_tabViewItemWithSpring;
    Ref<NSViewAnimation> m_slideButtonsAnimation;
    Ref<NSViewAnimation> m_hideShowTabBarAnimation;
    Ref<KQAttachedTabBarButton> m_draggedButton;
    // Buttons of the tabs the last layout could not show, by item: out of
    // the bar but still bound, so that a layout with room shows them again
    // rather than building new ones (a button with its cell, close button,
    // bindings and tracking areas is far dearer than a layout).
    std::unordered_map<NSTabViewItem*, Ref<KQAttachedTabBarButton>> m_stowedButtons;
    // Every button, shown or kept (the dragged one aside), in the tab view's
    // order, with the items they had then; and the same while buttons slide.
    std::vector<Ref<KQAttachedTabBarButton>> m_layoutOrder;
    std::vector<NSTabViewItem*> m_layoutItems;
    bool m_layoutOrderKnown = false;
    std::vector<Ref<KQAttachedTabBarButton>> m_slidingOrder;
    mutable std::unordered_map<NSTabViewItem*, NSUInteger> m_places;
    bool m_isHidden = false;
    CGFloat m_tabBarWidth = 0;
    NSInteger m_resizeAreaCompensation = 0;
    bool m_isResizing = false;
    bool m_isReorderingTabViewItems = false;
    mutable std::mutex m_updateLock;
    bool m_needsUpdate = false;
    NSUInteger m_updateCount = 0;
    Weak<NSWindow> m_observedWindow;
    std::vector<Id> m_windowObservers;
};
