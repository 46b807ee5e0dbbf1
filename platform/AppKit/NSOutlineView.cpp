/*
 * Builds an outline view on the table view by flattening the data source's tree into a cached
 * vector of rows (item, level, parent row), which the table's row count, geometry, drawing and
 * selection read. reloadData marks the cache stale, and the next row count rebuilds it from the
 * root. When the cache is current, expanding or collapsing an item splices its shown descendants
 * into or out of the vector, reindexes the rows below and reports the shift to the table. When the
 * delegate answers row heights, m_rowTops holds each row's top and the geometry methods search it
 * by binary search; otherwise they use the table's uniform rows. Cells, editing, selection and
 * expansion ask the outline data source and delegate, and five event methods pass through
 * process-wide hooks.
 */
#include "AppKit/NSOutlineView.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSWindow.h"
#include "AppKit/ViewCoding.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotificationCenter.h"

NS_CLASS_DEFINE(NSOutlineView)

namespace {

// A function-local static, so the hooks exist on first use whatever the order of static
// initialization; every outline view shares this one set.
NSOutlineView::Hooks& hooks()
{
    static NSOutlineView::Hooks installed;
    return installed;
}

}

// The old set is moved out before the new one is stored, so a caller can keep it and chain to it
// or put it back later.
NSOutlineView::Hooks NSOutlineView::setHooks(Hooks replacement)
{
    Hooks previous = std::move(hooks());
    hooks() = std::move(replacement);
    return previous;
}

Ref<NSView> NSOutlineView::initWithFrame(const NSRect& frame)
{
    NSTableView::initWithFrame(frame);
    setUpOutline();
    return this;
}

Id NSOutlineView::initWithCoder(NSCoder* coder)
{
    NSTableView::initWithCoder(coder);
    setUpOutline();
    // The decoded indentation is kept only when it is finite, not negative and the key is present;
    // otherwise the default of 16 stays.
    const double indentation = coder->decodeDoubleForKey(ViewCoding::key("NSOutlineViewIndentationPerLevel"));
    if (std::isfinite(indentation) && indentation >= 0 &&
        coder->containsValueForKey(ViewCoding::key("NSOutlineViewIndentationPerLevel")))
        m_indentationPerLevel = indentation;
    return this;
}

// Marks the rows stale, so the first row count builds them from the data source.
void NSOutlineView::setUpOutline() { m_rowsStale = true; }

// Answers null when there is no data source or it does not adopt the outline protocol; the cast is
// cached per object and class.
NSOutlineViewDataSource* NSOutlineView::outlineDataSource() const { return m_dataSourceCast.of(dataSource().get()); }

NSOutlineViewDelegate* NSOutlineView::outlineDelegate() const { return m_delegateCast.of(delegate().get()); }

// --- Rows ---

void NSOutlineView::reloadData()
{
    // Marked stale before the table reloads, so the table's reload counts rows rebuilt from the
    // data source.
    m_rowsStale = true;
    NSTableView::reloadData();
}

NSInteger NSOutlineView::rowCountFromDataSource() const
{
    // Rebuilds lazily, only when a reload or initialization has marked the rows stale.
    if (m_rowsStale) rebuildRows();
    return NSInteger(m_rows.size());
}

void NSOutlineView::rebuildRows() const
{
    // Cleared before the data source is asked, so a call back into the row count during the
    // rebuild uses the rows already there instead of starting another rebuild.
    m_rowsStale = false;
    std::vector<Row> rows;
    std::vector<const NSObject*> path;
    // Starts at the root (nil item), at level 0, with no parent row (-1).
    appendChildren(rows, nullptr, 0, -1, path);
    m_rows = std::move(rows);
    m_rowOfItem.clear();
    indexRows(0);
}

void NSOutlineView::appendChildren(std::vector<Row>& rows, const Id& item, NSInteger level, NSInteger parentRow,
                                   std::vector<const NSObject*>& path) const
{
    auto* self = const_cast<NSOutlineView*>(this);
    auto* source = outlineDataSource();
    if (!source) return;
    // A data source that gives no count counts as zero children.
    const NSInteger count = source->outlineViewNumberOfChildrenOfItem(self, item).value_or(0);
    for (NSInteger i = 0; i < count; ++i) {
        Id child = source->outlineViewChildOfItem(self, i, item).value_or(nullptr);
        // Every child gets a row, a nil one too, but only a non-nil, expanded and expandable child
        // has its children added. Example: root children A (expanded, with a1 and a2) and B give
        // rows A(level 0, parent -1), a1(1, 0), a2(1, 0), B(0, -1).
        rows.push_back({child, level, parentRow});
        if (!child || !m_expanded.contains(child.get()) || !self->isExpandable(child)) continue;
        // An item that contains itself shows its children once.
        if (std::find(path.begin(), path.end(), child.get()) != path.end()) continue;
        path.push_back(child.get());
        // The child's parent row is the index of the row just pushed for it.
        appendChildren(rows, child, level + 1, NSInteger(rows.size()) - 1, path);
        path.pop_back();
    }
}

void NSOutlineView::indexRows(size_t from) const
{
    // Only rows from `from` on are remapped; entries for earlier rows are left as they are. When
    // an item appears on two rows, the later row wins.
    for (size_t r = from; r < m_rows.size(); ++r)
        if (m_rows[r].item) m_rowOfItem[m_rows[r].item.get()] = NSInteger(r);
    // Heights: the delegate's where it answers, else the row height.
    m_rowTops.clear();
    auto* d = outlineDelegate();
    if (!d) return;
    auto* self = const_cast<NSOutlineView*>(this);
    const CGFloat spacing = intercellSpacing().height;
    std::vector<CGFloat> tops;
    tops.reserve(m_rows.size() + 1);
    // Heights are always recomputed for all rows. Each top adds the row's height plus the vertical
    // spacing: with spacing 2, a delegate height of 20, then no answer with rowHeight 17, the tops
    // are 0, 22, 41.
    tops.push_back(0);
    bool answered = false;
    for (const Row& row : m_rows) {
        auto height = d->outlineViewHeightOfRowByItem(self, row.item);
        answered |= height.has_value();
        const CGFloat h = height && std::isfinite(*height) && *height > 0 ? *height : rowHeight();
        tops.push_back(tops.back() + h + spacing);
    }
    // When no row gets an answer, m_rowTops stays empty and the table's uniform geometry applies.
    if (answered) m_rowTops = std::move(tops);
}

Id NSOutlineView::itemAtRow(NSInteger row) const
{
    // numberOfRows also brings the rows up to date before m_rows is read.
    if (row < 0 || row >= numberOfRows()) return nullptr;
    return m_rows[size_t(row)].item;
}

NSInteger NSOutlineView::rowForItem(const Id& item) const
{
    if (!item) return -1;
    // The result is discarded; the call makes the rows and the item index current before the
    // lookup.
    numberOfRows();
    const auto it = m_rowOfItem.find(item.get());
    return it == m_rowOfItem.end() ? -1 : it->second;
}

NSInteger NSOutlineView::levelForRow(NSInteger row) const
{
    if (row < 0 || row >= numberOfRows()) return -1;
    return m_rows[size_t(row)].level;
}

NSInteger NSOutlineView::levelForItem(const Id& item) const { return levelForRow(rowForItem(item)); }

Id NSOutlineView::parentForItem(const Id& item) const
{
    const NSInteger row = rowForItem(item);
    if (row < 0) return nullptr;
    // A parent row of -1 marks an item at the top level.
    const NSInteger parent = m_rows[size_t(row)].parentRow;
    return parent < 0 ? nullptr : m_rows[size_t(parent)].item;
}

void NSOutlineView::setIndentationPerLevel(CGFloat indentation)
{
    // NaN, infinite and negative values are ignored without redrawing.
    if (!std::isfinite(indentation) || indentation < 0) return;
    m_indentationPerLevel = indentation;
    setNeedsDisplay(true);
}

Ref<NSTableColumn> NSOutlineView::outlineTableColumn() const
{
    // The column is held weakly; once it is gone, the first column is the outline column again.
    if (auto column = m_outlineTableColumn.get()) return column;
    return tableColumns().empty() ? nullptr : tableColumns().front();
}

void NSOutlineView::setOutlineTableColumn(const Ref<NSTableColumn>& column)
{
    m_outlineTableColumn = column;
    setNeedsDisplay(true);
}

NSInteger NSOutlineView::outlineColumnIndex() const
{
    const auto column = outlineTableColumn();
    const auto& columns = tableColumns();
    const auto it = std::find(columns.begin(), columns.end(), column);
    // -1 when there are no columns or the column set is no longer among them.
    return it == columns.end() ? -1 : NSInteger(it - columns.begin());
}

bool NSOutlineView::isGroupItem(const Id& item)
{
    auto* d = outlineDelegate();
    // False for a nil item, with no delegate, or when the delegate does not answer.
    return item && d && d->outlineViewIsGroupItem(this, item).value_or(false);
}

// --- Expansion ---

bool NSOutlineView::isExpandable(const Id& item)
{
    auto* source = outlineDataSource();
    // False for nil, with no data source, or when it does not answer.
    return item && source && source->outlineViewIsItemExpandable(this, item).value_or(false);
}

bool NSOutlineView::isItemExpanded(const Id& item) const { return item && m_expanded.contains(item.get()); }

void NSOutlineView::postItemNotification(const char* name, const Id& item,
                                         void (NSOutlineViewDelegate::*method)(const Ref<NSNotification>&))
{
    // The item goes in the user info under "NSObject"; the delegate gets the notification directly
    // before the default center posts it.
    auto info = NSDictionary::dictionaryWithObjectForKey(item, "NSObject"_ns);
    auto note =
        NSNotification::notificationWithName(NSString::stringWithUTF8String(name), Ref<NSOutlineView>(this), info);
    if (auto* d = outlineDelegate()) (d->*method)(note);
    NSNotificationCenter::defaultCenter()->postNotification(note);
}

void NSOutlineView::expandItem(const Id& item, bool expandChildren)
{
    // Keeps the view alive while delegate callbacks and notifications run.
    Ref<NSOutlineView> self(this);
    expandOne(item);
    // Children are visited only when the item actually became or already was expanded, so a
    // refusal by the delegate stops the whole subtree.
    if (!expandChildren || !isItemExpanded(item)) return;
    auto* source = outlineDataSource();
    const NSInteger count = source ? source->outlineViewNumberOfChildrenOfItem(this, item).value_or(0) : 0;
    for (NSInteger i = 0; i < count; ++i) {
        Id child = source->outlineViewChildOfItem(this, i, item).value_or(nullptr);
        // Guarded against an item that lists itself among its descendants.
        if (child && !isItemExpanded(child)) expandItem(child, true);
    }
}

void NSOutlineView::expandOne(const Id& item)
{
    // A nil item, one already expanded or one that cannot expand is left alone; a delegate that
    // does not answer allows it.
    if (!item || isItemExpanded(item) || !isExpandable(item)) return;
    if (auto* d = outlineDelegate(); d && !d->outlineViewShouldExpandItem(this, item).value_or(true)) return;
    postItemNotification(NSOutlineViewItemWillExpandNotification, item,
                         &NSOutlineViewDelegate::outlineViewItemWillExpand);
    m_expanded[item.get()] = item;
    const NSInteger row = rowForItem(item);
    // When the item is not shown or the rows are stale, it is only recorded; the next rebuild adds
    // its children.
    if (row >= 0 && !m_rowsStale) {
        // The children are built apart (their parents numbered from 0 there,
        // the item's own children with -1), then spliced in below the item.
        std::vector<const NSObject*> path;
        // The path holds the item and each of its ancestors up to the top, so a child equal to any
        // of them is not expanded again.
        for (NSInteger p = row; p >= 0; p = m_rows[size_t(p)].parentRow) path.push_back(m_rows[size_t(p)].item.get());
        std::vector<Row> children;
        appendChildren(children, item, m_rows[size_t(row)].level + 1, -1, path);
        const auto count = NSInteger(children.size());
        // Example: with the item at row 5, a child with parent -1 gets 5, and its own child, with
        // parent 0 within the block, gets 0 + 5 + 1 = 6.
        for (auto& r : children) r.parentRow = r.parentRow < 0 ? row : r.parentRow + row + 1;
        // Rows after the item whose parent lies below it move down by the count; parents at or
        // above the item keep their index.
        for (size_t r = size_t(row) + 1; r < m_rows.size(); ++r)
            if (m_rows[r].parentRow > row) m_rows[r].parentRow += count;
        m_rows.insert(m_rows.begin() + row + 1, std::make_move_iterator(children.begin()),
                      std::make_move_iterator(children.end()));
        indexRows(size_t(row) + 1);
        // Tells the table that count rows were inserted at row + 1.
        rowsShifted(row + 1, count);
    }
    postItemNotification(NSOutlineViewItemDidExpandNotification, item,
                         &NSOutlineViewDelegate::outlineViewItemDidExpand);
}

void NSOutlineView::collapseItem(const Id& item, bool collapseChildren)
{
    Ref<NSOutlineView> self(this);
    if (collapseChildren) {
        // The descendants first, so that they show collapsed next time.
        auto* source = outlineDataSource();
        const NSInteger count = source ? source->outlineViewNumberOfChildrenOfItem(this, item).value_or(0) : 0;
        // The loop stops once the item itself is no longer expanded, for instance when a callback
        // collapsed it.
        for (NSInteger i = 0; i < count && isItemExpanded(item); ++i) {
            Id child = source->outlineViewChildOfItem(this, i, item).value_or(nullptr);
            // A child equal to the item is skipped so the recursion does not return to it.
            if (child && child.get() != item.get() && isItemExpanded(child)) collapseItem(child, true);
        }
    }
    collapseOne(item);
}

void NSOutlineView::collapseOne(const Id& item)
{
    if (!isItemExpanded(item)) return;
    // A delegate that does not answer allows the collapse.
    if (auto* d = outlineDelegate(); d && !d->outlineViewShouldCollapseItem(this, item).value_or(true)) return;
    postItemNotification(NSOutlineViewItemWillCollapseNotification, item,
                         &NSOutlineViewDelegate::outlineViewItemWillCollapse);
    // Holds the item while it is erased from m_expanded, which may hold its only reference, until
    // the did-collapse notification.
    Id keep = item;
    m_expanded.erase(item.get());
    const NSInteger row = rowForItem(item);
    if (row >= 0 && !m_rowsStale) {
        const NSInteger level = m_rows[size_t(row)].level;
        size_t end = size_t(row) + 1;
        while (end < m_rows.size() && m_rows[end].level > level) ++end;
        const auto count = NSInteger(end - size_t(row) - 1);
        for (size_t r = size_t(row) + 1; r < end; ++r)
            if (m_rows[r].item) m_rowOfItem.erase(m_rows[r].item.get());
        m_rows.erase(m_rows.begin() + row + 1, m_rows.begin() + NSInteger(end));
        for (size_t r = size_t(row) + 1; r < m_rows.size(); ++r)
            if (m_rows[r].parentRow > row) m_rows[r].parentRow -= count;
        indexRows(size_t(row) + 1);
        rowsShifted(row + 1, -count);
    }
    postItemNotification(NSOutlineViewItemDidCollapseNotification, item,
                         &NSOutlineViewDelegate::outlineViewItemDidCollapse);
}

NSRect NSOutlineView::frameOfOutlineCellAtRow(NSInteger row) const
{
    auto* self = const_cast<NSOutlineView*>(this);
    const NSInteger column = outlineColumnIndex();
    // Zero when there is no outline column or the row's item cannot expand.
    if (column < 0 || !self->isExpandable(itemAtRow(row))) return NSZeroRect;
    const NSRect rowRect = rectOfRow(row);
    const NSRect columnRect = rectOfColumn(column);
    // The triangle takes the kOutlineCellWidth points just before the cell's content. Example:
    // column at 0, spacing 3, level 2, indentation 16: indent 2 × 16 + 16 = 48, so x = 1.5 + 48 −
    // 16 = 33.5.
    const CGFloat x = NSMinX(columnRect) + intercellSpacing().width / 2 + outlineIndent(row) - kOutlineCellWidth;
    return NSMakeRect(x, NSMinY(rowRect), kOutlineCellWidth, rowRect.size.height);
}

// --- Geometry ---

CGFloat NSOutlineView::outlineIndent(NSInteger row) const
{
    // Level -1 (a row outside) counts as 0; the indent always includes the triangle's width.
    return CGFloat(std::max<NSInteger>(levelForRow(row), 0)) * m_indentationPerLevel + kOutlineCellWidth;
}

CGFloat NSOutlineView::heightOfAllRows() const
{
    numberOfRows();
    // With delegate heights, the total is the bottom of the last row.
    return m_rowTops.empty() ? NSTableView::heightOfAllRows() : m_rowTops.back();
}

NSRect NSOutlineView::rectOfRow(NSInteger row) const
{
    if (row < 0 || row >= numberOfRows()) return NSZeroRect;
    if (m_rowTops.empty()) return NSTableView::rectOfRow(row);
    const CGFloat top = m_rowTops[size_t(row)];
    // The row spans the view's width; its height is the gap to the next top, spacing included.
    return NSMakeRect(0, top, bounds().size.width, m_rowTops[size_t(row) + 1] - top);
}

NSRange NSOutlineView::rowsInRect(const NSRect& rect) const
{
    const NSInteger rows = numberOfRows();
    if (m_rowTops.empty()) return NSTableView::rowsInRect(rect);
    if (rows == 0 || NSIsEmptyRect(rect)) return NSMakeRange(0, 0);
    // The first row ending below the top, up to the first starting at or below the bottom.
    const auto first = std::upper_bound(m_rowTops.begin() + 1, m_rowTops.end(), NSMinY(rect)) - m_rowTops.begin() - 1;
    const auto end = std::lower_bound(m_rowTops.begin(), m_rowTops.end() - 1, NSMaxY(rect)) - m_rowTops.begin();
    const auto lo = std::clamp<NSInteger>(first, 0, rows);
    return NSMakeRange(NSUInteger(lo), NSUInteger(std::clamp<NSInteger>(end, lo, rows) - lo));
}

NSInteger NSOutlineView::rowAtPoint(NSPoint point) const
{
    const NSInteger rows = numberOfRows();
    if (m_rowTops.empty()) return NSTableView::rowAtPoint(point);
    if (point.y < 0 || point.x < 0 || point.x >= bounds().size.width || point.y >= m_rowTops.back()) return -1;
    // The last top not above y: with tops 0, 22, 41, 63, y = 30 gives row 1.
    const auto row = std::upper_bound(m_rowTops.begin(), m_rowTops.end(), point.y) - m_rowTops.begin() - 1;
    return row < rows ? row : -1;
}

NSRect NSOutlineView::frameOfCellAtColumnRow(NSInteger column, NSInteger row) const
{
    const NSRect r = rectOfRow(row);
    const NSRect c = rectOfColumn(column);
    if (NSIsEmptyRect(r) || NSIsEmptyRect(c)) return NSZeroRect;
    const NSSize spacing = intercellSpacing();
    // The cell is inset by half the spacing on each side of the row and column rectangles.
    NSRect frame = NSMakeRect(c.origin.x + spacing.width / 2, r.origin.y + spacing.height / 2,
                              c.size.width - spacing.width, r.size.height - spacing.height);
    if (column != outlineColumnIndex()) {
        // A group row is the outline column's cell alone, across the row.
        return const_cast<NSOutlineView*>(this)->isGroupItem(itemAtRow(row)) ? NSZeroRect : frame;
    }
    if (const_cast<NSOutlineView*>(this)->isGroupItem(itemAtRow(row)))
        frame.size.width = NSMaxX(r) - spacing.width / 2 - frame.origin.x;
    // The indent is capped at the cell width, so a narrow column gives a zero-width cell, not a
    // negative one.
    const CGFloat indent = std::min(outlineIndent(row), frame.size.width);
    frame.origin.x += indent;
    frame.size.width -= indent;
    return frame;
}

// --- Values, cells and editing ---

Id NSOutlineView::objectValueAtColumnRow(NSInteger column, NSInteger row)
{
    // Null for a column or row outside, with no data source, or when it does not answer.
    if (column < 0 || column >= numberOfColumns() || row < 0 || row >= numberOfRows()) return nullptr;
    auto* source = outlineDataSource();
    if (!source) return nullptr;
    return source
        ->outlineViewObjectValueForTableColumnByItem(this, tableColumns()[size_t(column)].get(), itemAtRow(row))
        .value_or(nullptr);
}

Ref<NSCell> NSOutlineView::preparedCellAtColumnRow(NSInteger column, NSInteger row)
{
    if (column < 0 || column >= numberOfColumns()) return nullptr;
    const auto& col = tableColumns()[size_t(column)];
    const Id item = itemAtRow(row);
    auto* d = outlineDelegate();
    // The delegate's cell comes first, then the column's cell for the row.
    Ref<NSCell> cell = d ? d->outlineViewDataCellForTableColumnItem(this, col.get(), item).value_or(nullptr) : nullptr;
    if (!cell) cell = col->dataCellForRow(row);
    if (!cell) return nullptr;
    // As in the table: the shared cell draws every row without marking the view.
    cell->setControlView(nullptr);
    cell->setObjectValue(objectValueAtColumnRow(column, row));
    cell->setHighlighted(isRowSelected(row));
    // The delegate sees the cell last, after its value and highlight are set, so its changes
    // stand.
    if (d) d->outlineViewWillDisplayCellForTableColumnItem(this, cell, col.get(), item);
    return cell;
}

bool NSOutlineView::canEditColumnRow(NSInteger column, NSInteger row)
{
    if (column < 0 || column >= numberOfColumns() || row < 0 || row >= numberOfRows()) return false;
    const auto& col = tableColumns()[size_t(column)];
    if (!col->isEditable()) return false;
    auto* d = outlineDelegate();
    // An editable column is editable on every row unless the delegate answers NO.
    return !d || d->outlineViewShouldEditTableColumnItem(this, col.get(), itemAtRow(row)).value_or(true);
}

void NSOutlineView::setObjectValueAtColumnRow(const Id& value, NSInteger column, NSInteger row)
{
    // The value is passed with the row's item, not the row.
    if (auto* source = outlineDataSource())
        source->outlineViewSetObjectValueForTableColumnByItem(this, value, tableColumns()[size_t(column)].get(),
                                                              itemAtRow(row));
}

// --- Selection ---

bool NSOutlineView::userMaySelectRow(NSInteger row)
{
    if (row < 0 || row >= numberOfRows()) return false;
    auto* d = outlineDelegate();
    // Only rows inside the table can be selected; the delegate may refuse an item, and no answer
    // allows it.
    return !d || d->outlineViewShouldSelectItem(this, itemAtRow(row)).value_or(true);
}

Ref<NSIndexSet> NSOutlineView::selectionIndexesForProposedSelection(const Ref<NSIndexSet>& proposed)
{
    auto* d = outlineDelegate();
    if (!d) return proposed;
    // The delegate's answer replaces the proposed selection; no answer keeps it.
    return d->outlineViewSelectionIndexesForProposedSelection(this, proposed).value_or(proposed);
}

void NSOutlineView::selectionIsChanging()
{
    auto note = NSNotification::notificationWithName(
        NSString::stringWithUTF8String(NSOutlineViewSelectionIsChangingNotification), Ref<NSOutlineView>(this));
    // Same order as the item notifications: the delegate first, then the default center.
    if (auto* d = outlineDelegate()) d->outlineViewSelectionIsChanging(note);
    NSNotificationCenter::defaultCenter()->postNotification(note);
}

void NSOutlineView::selectionDidChange()
{
    auto note = NSNotification::notificationWithName(
        NSString::stringWithUTF8String(NSOutlineViewSelectionDidChangeNotification), Ref<NSOutlineView>(this));
    if (auto* d = outlineDelegate()) d->outlineViewSelectionDidChange(note);
    NSNotificationCenter::defaultCenter()->postNotification(note);
}

// --- Events ---

void NSOutlineView::mouseDown(const Ref<NSEvent>& event)
{
    // Keeps the view alive while the toggling and tracking callbacks run.
    Ref<NSOutlineView> self(this);
    const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
    const NSInteger row = rowAtPoint(p);
    // A single click inside the triangle toggles the item, with Option its descendants too, and
    // skips the table's selection handling.
    if (row >= 0 && event->clickCount() == 1 && NSPointInRect(p, frameOfOutlineCellAtRow(row))) {
        const Id item = itemAtRow(row);
        const bool children = event->modifierFlags() & NSAlternateKeyMask;
        if (isItemExpanded(item)) collapseItem(item, children);
        else expandItem(item, children);
        return;
    }
    const bool plainPress =
        row >= 0 && event->clickCount() == 1 && !(event->modifierFlags() & (NSCommandKeyMask | NSShiftKeyMask));
    // A press on a row of a larger selection may start a drag of all of it:
    // only a click without a drag selects the row alone.
    const bool keepsSelection = plainPress && isRowSelected(row) && numberOfSelectedRows() > 1;
    // Otherwise the table selects at once; with keepsSelection it runs only after a press released
    // without a drag, so the row is then selected alone.
    if (!keepsSelection) NSTableView::mouseDown(event);
    const bool dragged = plainPress && trackRowDrag(event, row);
    if (keepsSelection && !dragged) NSTableView::mouseDown(event);
}

void NSOutlineView::keyDown(const Ref<NSEvent>& event)
{
    // With no hook installed, the table's handling runs; a hook gets that handling as its
    // fallback.
    if (!hooks().keyDown) return tableKeyDown(event);
    hooks().keyDown(this, event, [&] { tableKeyDown(event); });
}

Id NSOutlineView::menuForEvent(const Ref<NSEvent>& event)
{
    if (!hooks().menuForEvent) return tableMenuForEvent(event);
    return hooks().menuForEvent(this, event, [&] { return tableMenuForEvent(event); });
}

void NSOutlineView::textDidEndEditing(const Ref<NSNotification>& note)
{
    if (!hooks().textDidEndEditing) return tableTextDidEndEditing(note);
    hooks().textDidEndEditing(this, note, [&](const Ref<NSNotification>& n) { tableTextDidEndEditing(n); });
}

void NSOutlineView::draggingExited(const Ref<NSDraggingInfo>& info)
{
    if (!hooks().draggingExited) return endDropFeedback();
    hooks().draggingExited(this, info, [&] { endDropFeedback(); });
}

void NSOutlineView::concludeDragOperation(const Ref<NSDraggingInfo>& info)
{
    if (!hooks().concludeDragOperation) return endDropFeedback();
    hooks().concludeDragOperation(this, info, [&] { endDropFeedback(); });
}

// --- Drawing ---

void NSOutlineView::drawRect(const NSRect& dirtyRect)
{
    NSTableView::drawRect(dirtyRect);
    // The drop feedback is drawn over the rows.
    drawDropFeedback();
}

void NSOutlineView::drawRow(NSInteger row, const NSRect& clipRect)
{
    // A group row not selected gets a light grey band before the table draws its cells over it.
    if (isGroupItem(itemAtRow(row)) && !isRowSelected(row)) {
        NSColor::colorWithCalibratedWhite(0.92, 1)->setFill();
        NSRectFill(NSIntersectionRect(rectOfRow(row), clipRect));
    }
    NSTableView::drawRow(row, clipRect);
    // The triangle is drawn last, over the cells.
    drawDisclosureTriangle(row);
}

void NSOutlineView::drawDisclosureTriangle(NSInteger row)
{
    const NSRect frame = frameOfOutlineCellAtRow(row);
    if (NSIsEmptyRect(frame)) return;
    const NSPoint c = NSMakePoint(NSMidX(frame), NSMidY(frame));
    auto path = NSBezierPath::bezierPath();
    // Flipped view: a collapsed item points right, an expanded one down.
    if (isItemExpanded(itemAtRow(row))) {
        path->moveToPoint(NSMakePoint(c.x - 4, c.y - 2));
        path->lineToPoint(NSMakePoint(c.x + 4, c.y - 2));
        path->lineToPoint(NSMakePoint(c.x, c.y + 3));
    } else {
        path->moveToPoint(NSMakePoint(c.x - 2, c.y - 4));
        path->lineToPoint(NSMakePoint(c.x + 3, c.y));
        path->lineToPoint(NSMakePoint(c.x - 2, c.y + 4));
    }
    path->closePath();
    auto w = window();
    // A white triangle only when the row is selected, the window is key and this view is its first
    // responder; otherwise grey.
    const bool light = isRowSelected(row) && w && w->isKeyWindow() && w->firstResponder().get() == this;
    (light ? NSColor::whiteColor() : NSColor::colorWithCalibratedWhite(0.45, 1))->setFill();
    path->fill();
}
