/*
 * Lays out a tab bar's cells and answers the bar's later questions about them. layoutCells runs
 * _generateWidthsFromCells, which decides how many cells fit and how wide each one is. It then
 * runs _setupCells, which gives the shown cells frames, tracking rects and selection and position
 * flags, and parks the rest as overflow. Records of the overflowed cells carry over between
 * layouts, so positions that have not changed are skipped. A layout creates the overflow menu, but
 * the menu is filled only when asked for, through overflowMenu or its delegate calls.
 */
#include "TBCTabBarControl/TBCTabBarController.h"

#include "Foundation/NSClass.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Foundation/NSLog.h"
#include "FoundationExtensions/NSString+ZAKTruncation.h"
#include "TBCTabBarControl/TBCTabBarControl.h"

NS_CLASS_DEFINE(TBCTabBarController)

namespace {

constexpr NSUInteger kOverflowTitleLength = 60;

// Each width is truncated before it is added, so {10.7, 20.6} sums to 30, not 31.3.
NSInteger integerSum(const std::vector<double>& widths)
{
    NSInteger sum = 0;
    for (double w : widths) sum += NSInteger(w);
    return sum;
}

}  // namespace

Ref<TBCTabBarController> TBCTabBarController::initWithTabBarControl(const Ref<TBCTabBarControl>& control)
{
    m_control = control;
    return this;
}

// Returns null when the stored object is not a TBCTabBarControl. The layout methods then return
// early.
Ref<TBCTabBarControl> TBCTabBarController::control() const
{
    return dynamic_ref_cast<TBCTabBarControl>(m_control.get());
}

void TBCTabBarController::layoutCells()
{
    auto bar = control();
    if (!bar) return;
    auto tabView = bar->tabView();
    auto cells = bar->cells();
    const NSInteger items = tabView ? tabView->numberOfTabViewItems() : 0;
    // When the cells and tab view items are out of step, the last layout's rects stay as they are
    // until a later layout finds the counts equal.
    if (NSInteger(cells->count()) != items) return;

    // Cleared, not remade: their storage serves the next layout. Reserving
    // the exact count each time would allocate afresh for every tab added,
    // at a cost that grows with the tabs the bar holds. The cells' frames
    // are kept: the layout writes those that change.
    m_cellTrackingRects.clear();
    m_closeButtonTrackingRects.clear();

    // The width rules read m_addButtonRect, so the button's room comes from the previous layout,
    // because the rect is only set at the end of this method.
    const std::vector<double> widths = _generateWidthsFromCells(cells);
    _setupCells(cells, widths);

    NSRect rect = bar->genericCellRect();
    auto button = bar->addTabButton();
    rect.size = button ? button->frame().size : NSZeroSize;
    // For a vertical bar the widths hold each cell's y origin, so the button goes at the last
    // cell's origin. Horizontally it sits 2 points past the summed widths, at y = 3.
    if (bar->orientation() == TBCVerticalOrientation) {
        rect.origin.x = 0;
        if (!widths.empty()) rect.origin.y = widths.back();
    } else {
        rect.origin.y = 3;
        rect.origin.x += std::accumulate(widths.begin(), widths.end(), 0.0) + 2;
    }
    m_addButtonRect = rect;
}

// Shares leftover over the first n widths, working from the last back. Each takes what is left
// divided by the cells still to go, so the front cells get the remainder: 7 over three cells gives
// +3, +2, +2. A negative leftover takes room away the same way, with -7 giving -3, -2, -2.
void TBCTabBarController::spreadLeftover(std::vector<double>& widths, size_t n, NSInteger leftover)
{
    for (size_t k = n; k >= 1; --k) {
        const NSInteger q = leftover / NSInteger(k);
        widths[k - 1] = double(NSInteger(widths[k - 1]) + q);
        leftover -= q;
    }
}

// Each pass takes one point off every width that would stay at or above minimum, working last to
// first. The total is checked only after a whole pass, so it can land below available by up to one
// point per lowered cell. Returns the points taken: {50, 50} with minimum 40 and available 95 ends
// at 47 each and returns 6.
NSInteger TBCTabBarController::_shrinkWidths(std::vector<double>& widths, NSInteger minimum, double available)
{
    const NSInteger start = integerSum(widths);
    NSInteger total = start;
    bool lowered = true;
    while (lowered) {
        lowered = false;
        for (size_t k = widths.size(); k-- > 0;) {
            if (NSInteger(widths[k]) - 1 < minimum) continue;
            widths[k] = double(NSInteger(widths[k]) - 1);
            --total;
            lowered = true;
        }
        if (double(total) <= available) break;
    }
    return start - total;
}

// Whole: one walk of the width rules over the cells, sharing its running totals.
std::vector<double> TBCTabBarController::_generateWidthsFromCells(const Ref<NSArray>& cells)
{
    auto bar = control();
    std::vector<double> widths;
    if (!bar) return widths;
    TBCTabStyle* style = bar->tabStyle();
    const bool vertical = bar->orientation() == TBCVerticalOrientation;
    const NSUInteger count = cells->count();
    double available = bar->availableCellWidth();
    if (bar->showAddTabButton()) available -= m_addButtonRect.size.width;
    // visible only decides, at the end, whether the two-tab rule applies. Horizontally it starts
    // at 1.
    NSInteger visible = vertical ? 0 : 1;
    double top = vertical && style ? style->topMarginForTabBarControl() : 0;
    double total = 0;
    const double genericHeight = bar->genericCellRect().size.height;
    const NSRect frame = bar->frame();
    auto delegate = bar->tabBarDelegate();
    const NSInteger minWidth = bar->cellMinWidth();

    for (NSUInteger i = 0; i < count; ++i) {
        auto cell = dynamic_ref_cast<TBCTabBarCell>(cells->objectAtIndex(i));
        if (!cell) continue;
        bool suppressed = false;
        // The close button goes when this is the only tab and the bar may not close it, or when
        // closing is off for the whole bar. Otherwise the delegate decides, and no answer keeps
        // the button.
        if ((count == 1 && !bar->canCloseOnlyTab()) || bar->disableTabClose()) {
            suppressed = true;
        } else if (delegate) {
            auto item = dynamic_ref_cast<NSTabViewItem>(cell->representedObject());
            suppressed =
                delegate->tabViewDisableTabCloseForTabViewItem(bar->tabView().get(), item.get()).value_or(false);
        }
        cell->setCloseButtonSuppressed(suppressed);

        if (vertical) {
            // Each vertical cell starts one generic cell height below the one before, beginning at
            // the style's top margin, until the next cell would pass the bar's bottom. If less
            // than 17 points remain there, the last fitted cell is dropped too.
            if (frame.size.height < top + genericHeight) {
                if (!widths.empty() && frame.size.height - top < 17.0) {
                    widths.pop_back();
                    --visible;
                }
                break;
            }
            widths.push_back(top);
            ++visible;
            top += genericHeight;
            continue;
        }

        double w = bar->sizeCellsToFit() ? std::min(cell->desiredWidthOfCell(), double(bar->cellMaxWidth()))
                                         : double(bar->cellOptimumWidth());
        w = std::ceil(w);
        // The test is strictly less, so a cell that would fill the room exactly goes to the
        // branches below.
        if (total + w < available) {
            widths.push_back(w);
            total += w;
            visible = NSInteger(count);
            continue;
        }

        if (!bar->useOverflowMenu()) {
            // Everything shows, squeezed into equal shares.
            widths.clear();
            // Each cell gets the truncated equal share, or its own desired width when sizing to
            // fit and that is smaller. 500 points over 7 cells gives 71 each.
            const double share = std::trunc(available / double(count));
            for (NSUInteger k = 0; k < count; ++k) {
                auto c = dynamic_ref_cast<TBCTabBarCell>(cells->objectAtIndex(k));
                const double desired = c ? c->desiredWidthOfCell() : share;
                widths.push_back(bar->sizeCellsToFit() && desired < share ? desired : share);
            }
            visible = NSInteger(count);
            break;
        }

        if (bar->sizeCellsToFit()) {
            const NSInteger sumInt = integerSum(widths);
            NSInteger floorSum = 0;
            for (double e : widths) floorSum += std::min(NSInteger(e), minWidth);
            // floorSum is the room the shown cells would need if each were cut to the minimum
            // width. If that plus the new cell's share does not fit, the cell overflows and the
            // shown cells are fitted to the room: four cells of 120 with 470 available end at 117,
            // 117, 118, 118.
            if (available < double(floorSum) + std::min(w, double(minWidth))) {
                spreadLeftover(widths, i, NSInteger(available - double(sumInt)));
                visible = NSInteger(i);
                break;
            }
            widths.push_back(w);
            double sum = double(sumInt) + w;
            // Shrinking goes in up to three rounds, each run only when the round before left too
            // much: first down to the integer average, then to the smallest width if that is above
            // the minimum, then to the minimum.
            const NSInteger average = integerSum(widths) / NSInteger(widths.size());
            sum -= double(_shrinkWidths(widths, average, available));
            NSInteger smallest = NSInteger(*std::min_element(widths.begin(), widths.end()));
            if (sum > available && smallest > minWidth) sum -= double(_shrinkWidths(widths, smallest, available));
            if (sum > available) sum -= double(_shrinkWidths(widths, minWidth, available));
            if (sum > available) {
                NSLog("**** -[TBCTabBarController generateWidthsFromCells:] This is a failure (available %f, total "
                      "%f, width is %f)",
                      available, sum, w);
                // After all three rounds the widths are still too wide. The cell stays shown and
                // the loop ends with total above the room.
                visible = NSInteger(i) + 1;
                total = sum;
                break;
            }
            if (available > sum) {
                // Truncation and the shrink passes can leave spare room, which is spread so the
                // shown cells fill it to the whole point.
                const NSInteger leftover = NSInteger(available - sum);
                spreadLeftover(widths, i + 1, leftover);
                sum += double(leftover);
            }
            total = sum;
            visible = NSInteger(i) + 1;
            continue;
        }

        // With fixed widths, every shown cell, the new one included, gets the same truncated
        // share: 600 points over 5 cells is 120 each. Once the share falls below the minimum
        // width, this cell and all after it overflow.
        const double share = std::trunc(available / double(i + 1));
        if (share < double(minWidth)) {
            visible = NSInteger(i);
            break;
        }
        std::fill(widths.begin(), widths.end(), share);
        widths.push_back(share);
        total = share * double(i + 1);
    }

    // However narrow the bar, a single tab shows, at most as wide as the room.
    if (!vertical && widths.empty() && count >= 1) {
        auto c0 = dynamic_ref_cast<TBCTabBarCell>(cells->objectAtIndex(0));
        widths.push_back(std::max(0.0, std::min(c0 ? c0->desiredWidthOfCell() : available, available)));
        visible = 1;
    }
    // However narrow the bar, two tabs show when there are two.
    if (!vertical && visible <= 1 && count >= 2) {
        auto c0 = dynamic_ref_cast<TBCTabBarCell>(cells->objectAtIndex(0));
        auto c1 = dynamic_ref_cast<TBCTabBarCell>(cells->objectAtIndex(1));
        const double d0 = c0 ? c0->desiredWidthOfCell() : 0;
        const double d1 = c1 ? c1->desiredWidthOfCell() : 0;
        // The first tab takes its desired width up to half the room, the second its desired width
        // up to the rest, and any room left goes to the first. With 300 points and desired widths
        // of 100 and 120, they get 180 and 120.
        double first = d0 < 0.5 * available ? d0 : 0.5 * available;
        const double second = d1 < available - first ? d1 : available - first;
        if (available > first + second) first = available - second;
        widths = {first, second};
    }
    return widths;
}

void TBCTabBarController::_setupCells(const Ref<NSArray>& cells, const std::vector<double>& widths)
{
    auto bar = control();
    if (!bar) return;
    const bool vertical = bar->orientation() == TBCVerticalOrientation;
    TBCTabStyle* style = bar->tabStyle();
    NSRect rect = bar->genericCellRect();
    auto tabView = bar->tabView();
    NSObject* selected = tabView ? tabView->selectedTabViewItem().get() : nullptr;
    const NSRect barFrame = bar->frame();
    // Overflowed cells are parked past the last shown cell, each one step of right margin plus 20
    // points further along. Vertically they all sit 2 points below the bar's height.
    const CGFloat overflowStep = (style ? style->rightMarginForTabBarControl() : 0) + 20;
    const auto& entries = cells->objects();
    // Raw pointers: the array holds the cells for the whole pass, and a bar
    // of many tabs would otherwise pay a reference count for each of them.
    // A cell's state is set only when it changes: setting it marks the bar
    // for display, which the bar does once itself after the layout.
    TBCTabBarCell* previous = nullptr;

    const size_t shown = std::min(widths.size(), entries.size());
    m_cellFrames.resize(entries.size());
    for (size_t i = 0; i < shown; ++i) {
        auto* cell = static_cast<TBCTabBarCell*>(entries[i].get());
        cell->setOverflowRecorded(false);
        // Horizontally the rect advances by each width, so afterwards its origin sits just past
        // the last shown cell. The overflow walk starts from that point.
        if (vertical) rect = NSMakeRect(0, widths[i], barFrame.size.width, bar->genericCellRect().size.height);
        else rect.size.width = widths[i];
        m_cellFrames[i] = rect;
        m_closeButtonTrackingRects.push_back(cell->closeButtonRectForFrame(rect));
        m_cellTrackingRects.push_back(rect);

        NSInteger tabState = 0;
        // The selected cell gives its left neighbour TBCTabRightIsSelected. The next cell sees it
        // as previous and takes TBCTabLeftIsSelected.
        if (selected && cell->representedObject().get() == selected) {
            if (cell->state() != NSOnState) cell->setState(NSOnState);
            tabState = TBCTabSelected;
            if (previous) previous->setTabState(previous->tabState() | TBCTabRightIsSelected);
        } else {
            if (cell->state() != NSOffState) cell->setState(NSOffState);
            tabState = previous && previous->state() == NSOnState ? NSInteger(TBCTabLeftIsSelected) : 0;
        }
        // A single shown cell takes TBCTabOnlyOne. Otherwise only the first and last shown cells
        // take a position flag.
        if (widths.size() == 1) tabState |= TBCTabOnlyOne;
        else if (i == 0) tabState |= TBCTabFirstPosition;
        else if (i == widths.size() - 1) tabState |= TBCTabLastPosition;
        cell->setTabState(tabState);
        cell->setIsInOverflowMenu(false);

        auto indicator = cell->indicator();
        if (indicator && !indicator->isHidden() && !bar->isTabBarHidden() &&
            indicator->superview().get() != bar.get()) {
            bar->addSubview(indicator);
            indicator->startAnimation(nullptr);
        }
        rect.origin.x += widths[i];
        previous = cell;
    }

    // The cells that do not fit, from where the last layout left them: those
    // still in the same places behind the same shown cells, untouched since,
    // keep their state and frames, so a tab added to a long bar costs the
    // same as to a short one.
    size_t kept = shown;
    // Overflowed cells are reused only when the shown count, start point, step, orientation and
    // bar height all match the last layout. kept then advances while each position holds the same
    // cell as before.
    if (m_overflowRecorded && m_shownCells == shown && NSEqualRects(m_overflowStart, rect) &&
        m_overflowStep == overflowStep && m_overflowVertical == vertical &&
        m_overflowBarHeight == barFrame.size.height) {
        const size_t n = std::min(entries.size(), m_laidOutCells.size());
        const Id* entry = entries.data();
        const NSObject* const* laidOut = m_laidOutCells.data();
        while (kept < n && entry[kept].get() == laidOut[kept]) ++kept;
    }
    m_overflowStart = rect;
    m_overflowStep = overflowStep;
    m_overflowVertical = vertical;
    m_overflowBarHeight = barFrame.size.height;
    m_shownCells = shown;
    // Recorded before the walk: a kept cell that a delegate changes while
    // it runs drops the record again.
    m_overflowRecorded = true;
    // Stepping continues from the last kept cell's frame, so the first changed cell lands one step
    // past it.
    if (kept > shown) rect = m_cellFrames[kept - 1];
    for (size_t i = kept; i < entries.size(); ++i) {
        auto* cell = static_cast<TBCTabBarCell*>(entries[i].get());
        cell->setOverflowRecorded(false);
        if (cell->state() != NSOffState) cell->setState(NSOffState);
        // Its indicator leaves the bar as the cell goes to the menu.
        if (!cell->isInOverflowMenu()) {
            cell->setIsInOverflowMenu(true);
            if (auto indicator = cell->indicator()) indicator->removeFromSuperview();
        }
        if (vertical) rect.origin.y = barFrame.size.height + 2;
        else rect.origin.x += overflowStep;
        m_cellFrames[i] = rect;
        if (!NSEqualRects(cell->frame(), rect)) cell->setFrame(rect);
        cell->setOverflowRecorded(true);
    }
    const bool overflows = entries.size() > shown;
    // The positions between shown and kept already hold the same cells. After the two loops, every
    // position matches the current list for the next comparison.
    m_laidOutCells.resize(entries.size());
    for (size_t i = 0; i < shown; ++i) m_laidOutCells[i] = entries[i].get();
    for (size_t i = kept; i < entries.size(); ++i) m_laidOutCells[i] = entries[i].get();

    // A bar of many tabs is laid out far more often than its menu is looked
    // at: the menu is made when it is asked for, from the cells the layout
    // put in it.
    if (!overflows) {
        // When nothing overflows, the menu is dropped. A new menu starts with a blank item at
        // index 0, which filling keeps while replacing every item after it.
        m_overflowMenu = nullptr;
    } else if (!m_overflowMenu) {
        m_overflowMenu = NSObject::make<NSMenu>();
        m_overflowMenu->insertItem(NSMenuItem::itemWithTitle(""_ns, SEL(), ""_ns), 0);
        m_overflowMenu->setDelegate(Id(this));
    }
    m_overflowMenuFilled = false;
}

Ref<NSMenu> TBCTabBarController::overflowMenu()
{
    fillOverflowMenu();
    return m_overflowMenu;
}

void TBCTabBarController::fillOverflowMenu()
{
    auto bar = control();
    if (!m_overflowMenu || m_overflowMenuFilled || !bar) return;
    // Filling runs once per layout. Overflowed cells that are not placeholders become items in
    // cell order, titled with their text cut to 60 characters plus their count when it is above
    // zero.
    m_overflowMenuFilled = true;
    while (m_overflowMenu->numberOfItems() > 1) m_overflowMenu->removeItemAtIndex(m_overflowMenu->numberOfItems() - 1);
    const auto cells = bar->cells();
    for (const auto& entry : cells->objects()) {
        auto* cell = static_cast<TBCTabBarCell*>(entry.get());
        if (!cell->isInOverflowMenu() || cell->isPlaceholder()) continue;
        auto text = cell->attributedStringValue();
        auto title = NSStringFoundationExt::stringWithEllipsisByTruncatingToLength(text ? text->string() : ""_ns,
                                                                                   kOverflowTitleLength);
        if (cell->count() > 0)
            title = title->stringByAppendingString(NSString::stringWithFormat(" (%ld)", long(cell->count())));
        auto item = m_overflowMenu->addItemWithTitle(title, "overflowMenuAction:", ""_ns);
        item->setTarget(bar);
        item->setRepresentedObject(cell->representedObject());
    }
}

NSRect TBCTabBarController::cellTrackingRectAtIndex(NSInteger index) const
{
    // Tracking rects exist only for shown cells, so an overflowed index logs and returns a zero
    // rect. cellFrameAtIndex covers the overflowed cells as well.
    if (index < 0 || index >= NSInteger(m_cellTrackingRects.size())) {
        NSLog("cellTrackingRectAtIndex: Invalid index (%ld)", long(index));
        return NSZeroRect;
    }
    return m_cellTrackingRects[size_t(index)];
}

NSRect TBCTabBarController::closeButtonTrackingRectAtIndex(NSInteger index) const
{
    if (index < 0 || index >= NSInteger(m_closeButtonTrackingRects.size())) {
        NSLog("closeButtonTrackingRectAtIndex: Invalid index (%ld)", long(index));
        return NSZeroRect;
    }
    return m_closeButtonTrackingRects[size_t(index)];
}

NSRect TBCTabBarController::cellFrameAtIndex(NSInteger index) const
{
    if (index < 0 || index >= NSInteger(m_cellFrames.size())) {
        NSLog("cellFrameAtIndex: Invalid index (%ld)", long(index));
        return NSZeroRect;
    }
    return m_cellFrames[size_t(index)];
}

void TBCTabBarController::setSelectedCell(const Ref<TBCTabBarCell>& cell)
{
    auto bar = control();
    if (!bar || !cell) return;
    auto cells = bar->cells();
    const NSUInteger count = cells->count();
    auto at = [&](NSInteger i) -> Ref<TBCTabBarCell> {
        if (i < 0 || i >= NSInteger(count)) return nullptr;
        return dynamic_ref_cast<TBCTabBarCell>(cells->objectAtIndex(NSUInteger(i)));
    };
    // The first cell found not off is the old selection. It goes off with TBCTabLostSelection, and
    // its neighbours lose their selected-side flags, except that a left neighbour that is the last
    // visible tab keeps its flag.
    NSInteger oldIndex = -1;
    for (NSUInteger i = 0; i < count; ++i)
        if (auto c = at(NSInteger(i)); c && c->state() != NSOffState) {
            oldIndex = NSInteger(i);
            break;
        }
    // With no cell on, the walk ends past the last cell, which then counts
    // as the one before.
    auto previous = oldIndex >= 0 ? at(oldIndex - 1) : at(NSInteger(count) - 1);
    if (auto old = at(oldIndex)) {
        old->setState(NSOffState);
        old->setTabState(TBCTabLostSelection);
        if (previous && previous.get() != bar->lastVisibleTab().get())
            previous->setTabState(previous->tabState() & ~NSInteger(TBCTabRightIsSelected));
        if (auto next = at(oldIndex + 1)) next->setTabState(next->tabState() & ~NSInteger(TBCTabLeftIsSelected));
    }
    cell->setState(NSOnState);
    cell->setTabState(TBCTabSelected);
    // Neighbours are flagged only when the new cell is shown.
    if (!cell->isInOverflowMenu()) {
        const NSInteger index = NSInteger(cells->indexOfObjectIdenticalTo(cell));
        if (auto before = at(index - 1)) before->setTabState(before->tabState() | TBCTabRightIsSelected);
        if (auto after = at(index + 1)) after->setTabState(after->tabState() | TBCTabLeftIsSelected);
    }
}

std::optional<NSInteger> TBCTabBarController::numberOfItemsInMenu(NSMenu* menu)
{
    // The overflow menu is filled before its item count is returned. Any other menu logs a warning
    // and is reported as empty.
    if (menu && menu == m_overflowMenu.get()) {
        fillOverflowMenu();
        return menu->numberOfItems();
    }
    NSLog("Warning: Unexpected menu delegate call for menu %@", Id(menu));
    return 0;
}

bool TBCTabBarController::menuUpdateItemAtIndexShouldCancel(NSMenu* menu, NSMenuItem* item, NSInteger, bool)
{
    if (menu != m_overflowMenu.get() || !item) return true;
    auto tabViewItem = dynamic_ref_cast<NSTabViewItem>(item->representedObject());
    auto identifier = tabViewItem ? tabViewItem->identifier() : nullptr;
    // When the item's tab view item has an identifier whose class has an icon property, that icon
    // becomes the item's image. True is returned in every case.
    if (identifier && identifier->realClass().propertyFor("icon"))
        item->setImage(dynamic_ref_cast<NSImage>(identifier->valueForKey("icon"_ns)));
    return true;
}
