// The bar as its tab view's delegate: selection passed on (an overflowed
// selection brought to the front when the bar always shows it), and cells
// made and let go as the tab view's items come and go.
#include <algorithm>
#include <unordered_set>

#include "TBCTabBarControl/TBCTabBarControl.h"
#include "TBCTabBarControl/TBCTabDragAssistant.h"

std::optional<bool> TBCTabBarControl::tabViewShouldSelectTabViewItem(NSTabView* tabView, NSTabViewItem* item)
{
    if (auto delegate = tabBarDelegate())
        if (auto answer = delegate->tabViewShouldSelectTabViewItem(tabView, item)) return *answer;
    return true;
}

void TBCTabBarControl::tabViewWillSelectTabViewItem(NSTabView* tabView, NSTabViewItem* item)
{
    if (auto delegate = tabBarDelegate()) delegate->tabViewWillSelectTabViewItem(tabView, item);
}

void TBCTabBarControl::tabViewDidSelectTabViewItem(NSTabView* tabView, NSTabViewItem* item)
{
    Ref<TBCTabBarCell> selected;
    for (NSUInteger i = 0; i < m_cells->count(); ++i)
        if (auto cell = dynamic_ref_cast<TBCTabBarCell>(m_cells->objectAtIndex(i));
            cell && cell->representedObject().get() == item) {
            selected = cell;
            break;
        }
    if (selected && m_alwaysShowActiveTab && selected->isInOverflowMenu() && m_tabView) {
        // Bring the tab to the front of both the tab view and the bar.
        Ref<NSTabViewItem> moved(item);
        auto last = lastVisibleTab();
        m_tabView->setDelegate(nullptr);
        m_tabView->removeTabViewItem(moved);
        m_tabView->insertTabViewItem(moved, 0);
        m_cells->removeObjectIdenticalTo(selected);
        m_cells->insertObject(selected, 0);
        selected->setIsInOverflowMenu(false);
        if (last) last->setIsInOverflowMenu(true);
        m_tabView->selectTabViewItem(moved);
        m_tabView->setDelegate(Id(this));
        update();
    }
    if (selected) m_controller->setSelectedCell(selected);
    setNeedsDisplay(true);
    if (auto delegate = tabBarDelegate()) delegate->tabViewDidSelectTabViewItem(tabView, item);
}

// Tabs added after all the others, the usual case, cost one cell each and
// no look-up: the cells are the tab view's first items in their order, and
// the items after them are new. NO when the cells and items part, or a drag
// has opened gaps (the general way then sorts them out).
bool TBCTabBarControl::addCellsForItemsAddedLast()
{
    if (!m_tabView) return false;
    const auto& items = m_tabView->items();
    const auto& cells = m_cells->objects();
    if (cells.size() >= items.size()) return false;
    // Only the cells not checked before are read: a bar of many tabs would
    // otherwise visit every cell for each tab added.
    const size_t known = cellsKnownToFollowItems(cells, items);
    m_followingCells.resize(known);
    m_followedItems.resize(known);
    for (size_t i = known; i < cells.size(); ++i) {
        auto* cell = static_cast<TBCTabBarCell*>(cells[i].get());
        if (cell->isPlaceholder() || cell->representedObjectPointer() != items[i].get()) return false;
        m_followingCells.push_back(cells[i].get());
        m_followedItems.push_back(items[i].get());
    }
    // A copy: adding a cell lays the bar out, which a delegate may answer by
    // changing the tab view.
    const std::vector<Ref<NSTabViewItem>> added(items.begin() + std::ptrdiff_t(cells.size()), items.end());
    for (const auto& item : added) addTabViewItem(item);
    return true;
}

size_t TBCTabBarControl::cellsKnownToFollowItems(const std::vector<Id>& cells,
                                                 const std::vector<Ref<NSTabViewItem>>& items) const
{
    const size_t n = std::min({m_followingCells.size(), cells.size(), items.size()});
    const Id* cell = cells.data();
    const Ref<NSTabViewItem>* item = items.data();
    const NSObject* const* followingCell = m_followingCells.data();
    const NSObject* const* followedItem = m_followedItems.data();
    size_t i = 0;
    while (i < n && cell[i].get() == followingCell[i] && item[i].get() == followedItem[i]) ++i;
    return i;
}

void TBCTabBarControl::forgetCellRecords()
{
    m_followingCells.clear();
    m_followedItems.clear();
    if (m_controller) m_controller->forgetOverflowRecord();
}

// Cells of vanished items go first, so the counts can meet again; then each
// item without a cell gets one.
void TBCTabBarControl::synchronizeCellsWithTabView(NSTabView* tabView)
{
    auto items = m_tabView ? m_tabView->tabViewItems() : NSArray::array();
    std::unordered_set<NSObject*> present;
    present.reserve(items->count());
    for (const auto& item : items->objects()) present.insert(item.get());
    auto cells = NSArray::arrayWithArray(m_cells);
    for (const auto& entry : cells->objects()) {
        auto cell = dynamic_ref_cast<TBCTabBarCell>(entry);
        if (!cell || cell->isPlaceholder() || present.count(cell->representedObjectPointer())) continue;
        auto item = dynamic_ref_cast<NSTabViewItem>(cell->representedObject());
        if (auto delegate = tabBarDelegate()) delegate->tabViewDidCloseTabViewItem(tabView, item.get());
        removeTabForCell(cell);
    }
    // A tab being dragged out of this bar has a cell, in the drag engine's
    // hands until the drop.
    std::unordered_set<NSObject*> represented;
    represented.reserve(m_cells->count() + 1);
    for (const auto& entry : m_cells->objects())
        if (auto* cell = dynamic_cast<TBCTabBarCell*>(entry.get()))
            represented.insert(cell->representedObjectPointer());
    auto engine = TBCTabDragAssistant::sharedDragAssistant();
    if (engine->isDragging() && engine->sourceTabBar().get() == this && engine->draggedCell())
        represented.insert(engine->draggedCell()->representedObjectPointer());
    for (const auto& item : items->objects())
        if (!represented.count(item.get())) addTabViewItem(static_ref_cast<NSTabViewItem>(item));
}

void TBCTabBarControl::tabViewDidChangeNumberOfTabViewItems(NSTabView* tabView)
{
    if (!addCellsForItemsAddedLast()) synchronizeCellsWithTabView(tabView);
    if (auto delegate = tabBarDelegate()) delegate->tabViewDidChangeNumberOfTabViewItems(tabView);
    if (auto w = window()) w->invalidateCursorRectsForView(m_addTabButton);
}
