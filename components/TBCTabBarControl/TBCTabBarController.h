#pragma once
// The layout engine of a tab bar control: the cells' widths (a horizontal
// bar) or top edges (a vertical one), which cells show and which go to the
// overflow menu, every cell's frame and tracking rectangles, and the
// add-tab button's place. It serves as the overflow menu's delegate.
#include <vector>

#include "AppKit/NSMenu.h"
#include "AppKit/NSMenuDelegate.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSNumber.h"

class TBCTabBarCell;
class TBCTabBarControl;

class TBCTabBarController : public NSObject, public NSMenuDelegate {
    NS_OBJECT(TBCTabBarController, NSObject)
protected:
    TBCTabBarController() = default;

public:
    Ref<TBCTabBarController> initWithTabBarControl(const Ref<TBCTabBarControl>& control);

    // Recomputes everything; nothing while the cells and the tab view's
    // items differ in number (during an addition or a removal).
    void layoutCells();
    NSRect addButtonRect() const { return m_addButtonRect; }
    // nil while every cell shows. Its items are filled as it is asked for
    // here or by the menu before it shows, not by every layout.
    Ref<NSMenu> overflowMenu();
    // The same menu without filling its items: what the pull-down is given.
    Ref<NSMenu> overflowMenuToShow() const { return m_overflowMenu; }
    // Out-of-range indexes are logged and answer the zero rectangle.
    NSRect cellTrackingRectAtIndex(NSInteger index) const;
    NSRect closeButtonTrackingRectAtIndex(NSInteger index) const;
    NSRect cellFrameAtIndex(NSInteger index) const;
    NSUInteger numberOfCellFrames() const { return m_cellFrames.size(); }
    // Every cell's frame, shown and hidden, in the cells' order.
    const std::vector<NSRect>& cellFrames() const { return m_cellFrames; }
    // How many of the first cells the last layout showed.
    size_t numberOfShownCells() const { return m_shownCells; }
    // The next layout walks every cell in the overflow menu again, not
    // only those that came or moved since the last.
    void forgetOverflowRecord() { m_overflowRecorded = false; }
    // Moves the selection marks from the selected cell to this one.
    void setSelectedCell(const Ref<TBCTabBarCell>& cell);

    // --- NSMenuDelegate (the overflow menu) ---
    std::optional<NSInteger> numberOfItemsInMenu(NSMenu* menu) override;
    bool menuUpdateItemAtIndexShouldCancel(NSMenu* menu, NSMenuItem* item, NSInteger index, bool shouldCancel) override;

    // --- The steps of a layout, open for tests ---
    // One entry per visible cell: widths, or top edges in a vertical bar.
    std::vector<double> _generateWidthsFromCells(const Ref<NSArray>& cells);
    // Lowers entries one at a time, from the last, never below the minimum,
    // until the total fits or nothing moves; answers the amount removed.
    static NSInteger _shrinkWidths(std::vector<double>& widths, NSInteger minimum, double available);
    void _setupCells(const Ref<NSArray>& cells, const std::vector<double>& widths);

private:
    Ref<TBCTabBarControl> control() const;
    // Spreads a leftover over the first n entries, the floor shares at the end.
    static void spreadLeftover(std::vector<double>& widths, size_t n, NSInteger leftover);
    // One item per cell the last layout put in the menu, after the title
    // item.
    void fillOverflowMenu();

    Weak<NSObject> m_control;
    std::vector<NSRect> m_cellTrackingRects;
    std::vector<NSRect> m_closeButtonTrackingRects;
    std::vector<NSRect> m_cellFrames;
    NSRect m_addButtonRect{};
    Ref<NSMenu> m_overflowMenu;
    bool m_overflowMenuFilled = false;
    size_t m_shownCells = 0;
    // The cells of the last layout by place (addresses, never read), and
    // where its overflow menu's cells began. While neither moved, those
    // cells keep their state and frames: each tells the bar as it changes.
    std::vector<const NSObject*> m_laidOutCells;
    bool m_overflowRecorded = false;
    NSRect m_overflowStart{};
    CGFloat m_overflowStep = 0;
    bool m_overflowVertical = false;
    CGFloat m_overflowBarHeight = 0;
};
