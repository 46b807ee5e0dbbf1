// The gaps a tab drag opens in the bars it passes over, and their animation.
#include "Foundation/NSRunLoop.h"
#include "TBCTabBarControl/TBCTabBarControl.h"
#include "TBCTabBarControl/TBCTabDragAssistant.h"

namespace {

// Bit of a cell's tab state that the two-argument overload clears on the real tab standing two
// places before the dragged tab's gap.
constexpr NSInteger kSelectedAfterBit = 8;

// Bounds-checked lookup: any index below zero or past the end gives null, so callers can probe
// neighbours such as a - 2 or a + 1 without checks of their own.
Ref<TBCTabBarCell> cellAt(const Ref<NSMutableArray>& cells, NSInteger index)
{
    if (index < 0 || NSUInteger(index) >= cells->count()) return nullptr;
    return static_ref_cast<TBCTabBarCell>(cells->objectAtIndex(NSUInteger(index)));
}

// A new placeholder cell for bar with the given frame; expanded is passed unchanged to the cell's
// placeholder initialiser.
Ref<TBCTabBarCell> collapsedPlaceholder(const NSRect& frame, const Ref<TBCTabBarControl>& bar, bool expanded)
{
    return NSObject::alloc<TBCTabBarCell>()->initPlaceholderWithFrame(frame, expanded, bar);
}

}  // namespace

// Interleaves placeholders with the visible tabs: one goes before each visible tab and one after
// the last, ahead of any cells beyond them. All are sized from the dragged cell's frame, or the
// zero rect without one. Example: visible 3 with cells A B C D gives P A P B P C P D; with only A
// B C the last placeholder is appended.
void TBCTabDragAssistant::distributePlaceholdersInTabBar(const Ref<TBCTabBarControl>& bar)
{
    auto cells = bar->cells();
    const NSRect frame = m_draggedCell ? m_draggedCell->frame() : NSZeroRect;
    const NSInteger visible = bar->numberOfVisibleTabs();
    for (NSInteger k = 0; k < visible; ++k)
        cells->insertObject(collapsedPlaceholder(frame, bar, false), NSUInteger(2 * k));
    auto last = collapsedPlaceholder(frame, bar, false);
    if (cells->count() > NSUInteger(2 * visible)) cells->insertObject(last, NSUInteger(2 * visible));
    else cells->addObject(last);
}

// Example: P A P B P C P with B dragged. B's slot becomes an open placeholder and A loses the bit,
// then the placeholders at 4 and 2 go, leaving P A E C P. Removing the later neighbour first keeps
// a - 1 pointing at the right cell. A cell not in the bar leaves just the interleaved gaps.
void TBCTabDragAssistant::distributePlaceholdersInTabBar(const Ref<TBCTabBarControl>& bar,
                                                         const Ref<TBCTabBarCell>& cell)
{
    distributePlaceholdersInTabBar(bar);
    auto cells = bar->cells();
    const NSUInteger found = cells->indexOfObjectIdenticalTo(cell);
    if (found == NSUInteger(NSNotFound)) return;
    const NSInteger a = NSInteger(found);
    cells->replaceObjectAtIndex(found, collapsedPlaceholder(cell->frame(), bar, true));
    // The tab before the gap no longer has the selected tab after it.
    if (auto before = cellAt(cells, a - 2); before && !before->isPlaceholder())
        before->setTabState(before->tabState() & ~kSelectedAfterBit);
    if (auto after = cellAt(cells, a + 1); after && after->isPlaceholder())
        cells->removeObjectAtIndex(NSUInteger(a + 1));
    if (auto before = cellAt(cells, a - 1); before && before->isPlaceholder())
        cells->removeObjectAtIndex(NSUInteger(a - 1));
}

void TBCTabDragAssistant::removeAllPlaceholdersFromTabBar(const Ref<TBCTabBarControl>& bar)
{
    auto cells = bar->cells();
    // Walks from the end so removing a placeholder never shifts a cell still to be visited.
    for (NSInteger i = NSInteger(cells->count()) - 1; i >= 0; --i) {
        auto cell = cellAt(cells, i);
        if (cell && cell->isPlaceholder()) bar->removeTabForCell(cell);
    }
    bar->update(false);
}

// Only the destination bar has a target; every other bar gets null, so all of its gaps shrink.
Ref<TBCTabBarCell> TBCTabDragAssistant::targetCellForTabBar(const Ref<TBCTabBarControl>& bar) const
{
    if (bar != m_destinationTabBar) return nullptr;
    auto cells = bar->cells();
    auto* style = bar->tabStyle();
    const bool vertical = bar->orientation() == TBCVerticalOrientation;
    const NSPoint m = m_currentMouseLoc;
    // Before the first slot along the bar's own direction.
    if (style && (vertical ? m.y < style->topMarginForTabBarControl() : m.x < style->leftMarginForTabBarControl()))
        return cellAt(cells, 0);
    NSRect frame{};
    auto under = bar->cellForPoint(m, &frame);
    // Over no cell, the answer is the bar's last visible tab.
    if (!under) return bar->lastVisibleTab();
    if (under->isPlaceholder()) return under;
    const NSInteger j = NSInteger(cells->indexOfObjectIdenticalTo(under));
    const CGFloat middle = vertical ? NSMidY(frame) : NSMidX(frame);
    // Over a real tab, the answer is its neighbour on the pointer's side of the tab's middle: for
    // a tab at index 3 spanning x 100 to 200, x 120 gives index 2 and x 180 gives index 4.
    return cellAt(cells, middle > (vertical ? m.y : m.x) ? j - 1 : j + 1);
}

void TBCTabDragAssistant::animateDrag(const Id&)
{
    // A copy of the set, since calculateDragAnimationForTabBar may remove a bar from it mid-loop.
    const auto bars = m_participatingTabBars->allObjects();
    for (const auto& bar : bars->objects()) {
        auto tabBar = static_ref_cast<TBCTabBarControl>(bar);
        calculateDragAnimationForTabBar(tabBar);
        // Drawn in the next pass of the loop, once every bar has moved.
        NSRunLoop::currentRunLoop()->performBlock({NSEventTrackingRunLoopMode, NSDefaultRunLoopMode},
                                                  [tabBar] { tabBar->display(); });
    }
}

void TBCTabDragAssistant::calculateDragAnimationForTabBar(const Ref<TBCTabBarControl>& bar)
{
    auto* style = bar->tabStyle();
    // Without a style or at least eight curve widths, nothing moves.
    if (!style || m_sineCurveWidths.size() < 8) return;
    const bool vertical = bar->orientation() == TBCVerticalOrientation;
    CGFloat position = vertical ? style->topMarginForTabBarControl() : style->leftMarginForTabBarControl();

    // A bar other than the destination is dropped at the end unless one of its gaps is still open.
    bool removeBar = bar != m_destinationTabBar;
    m_targetCell = targetCellForTabBar(bar);

    const auto cells = bar->cells();
    for (const auto& entry : cells->objects()) {
        auto cell = static_ref_cast<TBCTabBarCell>(entry);
        // Cells from the first overflow-menu cell on keep their frames.
        if (cell->isInOverflowMenu()) break;
        NSRect frame = cell->frame();
        if (cell->isPlaceholder()) {
            const bool isTarget = cell == m_targetCell;
            // The target gap steps open and every other gap steps closed; its width or height is
            // read from the sine-curve table at its step.
            cell->setCurrentStep(cell->currentStep() + (isTarget ? 1 : -1));
            if (!isTarget && cell->currentStep() > 0) removeBar = false;
            const CGFloat size = CGFloat(m_sineCurveWidths[size_t(cell->currentStep())]);
            if (vertical) frame.size.height = size;
            else frame.size.width = size;
        }
        // Cells are laid end to end from the style's margin along the bar's direction.
        if (vertical) frame.origin.y = position;
        else frame.origin.x = position;
        cell->setFrame(frame);
        // Indicators follow their moved cells.
        if (auto indicator = cell->indicator()) indicator->setFrame(style->indicatorRectForTabCell(cell.get()));
        position += vertical ? frame.size.height : frame.size.width;
    }

    // All its gaps are closed, so the bar leaves the drag and its placeholders go.
    if (removeBar) {
        m_participatingTabBars->removeObject(bar);
        removeAllPlaceholdersFromTabBar(bar);
    }
}
