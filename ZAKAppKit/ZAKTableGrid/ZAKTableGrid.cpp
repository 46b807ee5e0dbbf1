/*
 * A spreadsheet-like grid control built from three scroll views: a column header strip, a row
 * header strip and the cell content. The headers follow the content's scrolling. Counts, titles,
 * cell values, background colours and column widths come from a data source that is looked up by
 * dynamic cast on each use. The delegate may veto edits and replace selections, and it hears the
 * selection and move notifications through observer tokens kept while it is the delegate. Column
 * widths are cached per index, and the selection is a pair of index sets for columns and rows;
 * each selection change redraws the views and posts a notification.
 */
#include "ZAKAppKit/ZAKTableGrid/ZAKTableGrid.h"

#include "AppKit/NSClipView.h"
#include "AppKit/NSScroller.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "ZAKAppKit/ZAKTableGrid/ZAKTableGridCell.h"
#include "ZAKAppKit/ZAKTableGrid/ZAKTableGridContentView.h"
#include "ZAKAppKit/ZAKTableGrid/ZAKTableGridHeaderView.h"

NS_CLASS_DEFINE(ZAKTableGrid)

void ZAKTableGrid::describeClass(NSClassMembers<ZAKTableGrid>& m)
{
    // Registers these members under their selector names, so the observers added in initWithFrame
    // and action messages sent by name can reach them.
    m.action("viewFrameDidChange:", &ZAKTableGrid::viewFrameDidChange);
    m.action("contentViewDidScroll:", &ZAKTableGrid::contentViewDidScroll);
    m.action("insertTab:", &ZAKTableGrid::insertTab);
    m.action("insertBacktab:", &ZAKTableGrid::insertBacktab);
    m.action("insertNewline:", &ZAKTableGrid::insertNewline);
    m.action("moveUp:", &ZAKTableGrid::moveUp);
    m.action("moveDown:", &ZAKTableGrid::moveDown);
    m.action("moveLeft:", &ZAKTableGrid::moveLeft);
    m.action("moveRight:", &ZAKTableGrid::moveRight);
    m.action("moveUpAndModifySelection:", &ZAKTableGrid::moveUpAndModifySelection);
    m.action("moveDownAndModifySelection:", &ZAKTableGrid::moveDownAndModifySelection);
    m.action("moveLeftAndModifySelection:", &ZAKTableGrid::moveLeftAndModifySelection);
    m.action("moveRightAndModifySelection:", &ZAKTableGrid::moveRightAndModifySelection);
    m.action("selectAll:", &ZAKTableGrid::selectAll);
    m.action("deleteBackward:", &ZAKTableGrid::deleteBackward);
    m.action("deleteForward:", &ZAKTableGrid::deleteBackward);
}

// The centre's observers are weak: the grid's own selector observations end
// with it; the delegate's go with their tokens.
ZAKTableGrid::~ZAKTableGrid() { unregisterDelegate(); }

namespace {

// Wraps document in a new scroll view with the given frame and autoresizing mask.
Ref<NSScrollView> makeScrollView(const NSRect& frame, const Ref<NSView>& document, NSUInteger autoresizing)
{
    auto scroll = static_ref_cast<NSScrollView>(NSObject::alloc<NSScrollView>()->initWithFrame(frame));
    scroll->setDocumentView(document);
    scroll->setAutoresizingMask(autoresizing);
    return scroll;
}

}  // namespace

Ref<NSView> ZAKTableGrid::initWithFrame(const NSRect& frame)
{
    NSControl::initWithFrame(frame);
    // The width cache must exist before any geometry asks for a width. Frame-change posting lets
    // the grid hear its own resizes through the observer added below.
    m_columnWidths = NSMutableDictionary::dictionary();
    setPostsFrameChangedNotifications(true);

    // One cell for the whole grid: bordered, scrollable text that truncates at the tail.
    auto cell = static_ref_cast<ZAKTableGridCell>(NSObject::alloc<ZAKTableGridCell>()->initTextCell(""_ns));
    cell->setBordered(true);
    cell->setScrollable(true);
    cell->setLineBreakMode(NSLineBreakByTruncatingTail);
    setCell(cell);

    // The column header strip starts at x = kRowHeaderWidth on y = 0, the row header strip starts
    // at y = kColumnHeaderHeight on x = 0, and the content fills the remaining area.
    const CGFloat w = frame.size.width, h = frame.size.height;
    m_columnHeaderView =
        static_ref_cast<ZAKTableGridHeaderView>(NSObject::alloc<ZAKTableGridHeaderView>()->initWithFrame(
            NSMakeRect(0, 0, w - kRowHeaderWidth, kColumnHeaderHeight)));
    m_columnHeaderView->setOrientation(ZAKTableGridHeaderView::kColumnHeader);
    m_columnHeaderScrollView = makeScrollView(NSMakeRect(kRowHeaderWidth, 0, w - kRowHeaderWidth, kColumnHeaderHeight),
                                              m_columnHeaderView, NSViewWidthSizable);
    m_columnHeaderScrollView->setDrawsBackground(false);

    m_rowHeaderView = static_ref_cast<ZAKTableGridHeaderView>(NSObject::alloc<ZAKTableGridHeaderView>()->initWithFrame(
        NSMakeRect(0, 0, kRowHeaderWidth, h - kColumnHeaderHeight)));
    m_rowHeaderView->setOrientation(ZAKTableGridHeaderView::kRowHeader);
    m_rowHeaderScrollView = makeScrollView(NSMakeRect(0, kColumnHeaderHeight, kRowHeaderWidth, h - kColumnHeaderHeight),
                                           m_rowHeaderView, NSViewHeightSizable);
    m_rowHeaderScrollView->setDrawsBackground(false);

    m_contentView = static_ref_cast<ZAKTableGridContentView>(NSObject::alloc<ZAKTableGridContentView>()->initWithFrame(
        NSMakeRect(0, 0, w - kRowHeaderWidth, h - kColumnHeaderHeight)));
    m_contentScrollView =
        makeScrollView(NSMakeRect(kRowHeaderWidth, kColumnHeaderHeight, w - kRowHeaderWidth, h - kColumnHeaderHeight),
                       m_contentView, NSViewWidthSizable | NSViewHeightSizable);
    m_contentScrollView->setHasHorizontalScroller(true);
    m_contentScrollView->setHasVerticalScroller(true);
    m_contentScrollView->setAutohidesScrollers(true);

    addSubview(m_columnHeaderScrollView);
    addSubview(m_rowHeaderScrollView);
    addSubview(m_contentScrollView);

    auto centre = NSNotificationCenter::defaultCenter();
    centre->addObserver(
        Id(this), "viewFrameDidChange:", NSString::stringWithUTF8String(NSViewFrameDidChangeNotification), Id(this));
    auto clip = m_contentScrollView->contentView();
    // Bounds changes of the content's clip view are posted only once this is on; the observer
    // below relies on them to keep the headers in step.
    clip->setPostsBoundsChangedNotifications(true);
    centre->addObserver(
        Id(this), "contentViewDidScroll:", NSString::stringWithUTF8String(NSViewBoundsDidChangeNotification), clip);

    // Runs through the setters, so each empty selection also posts a selection notification.
    setSelectedColumnIndexes(NSIndexSet::indexSet());
    setSelectedRowIndexes(NSIndexSet::indexSet());
    m_allowsMultipleSelection = true;
    // Sticky edges start at the left and the top.
    m_stickyColumnEdge = ZAKTableGridLeftEdge;
    m_stickyRowEdge = ZAKTableGridTopEdge;
    m_shouldOverrideModifiers = false;
    return Ref<NSView>(this);
}

// With no types passed, only the grid's own column and row drag types are registered.
void ZAKTableGrid::awakeFromNib() { registerForDraggedTypes(nullptr); }

void ZAKTableGrid::registerForDraggedTypes(const Ref<NSArray>& types)
{
    // The caller's types come first, then the column and row types; the content view gets the same
    // list once it exists.
    auto all = NSMutableArray::arrayWithArray(types ? types : NSArray::array());
    all->addObject(ZAKTableGridColumnDataType);
    all->addObject(ZAKTableGridRowDataType);
    NSView::registerForDraggedTypes(all);
    if (m_contentView) m_contentView->registerForDraggedTypes(all);
}

ZAKTableGridDataSource* ZAKTableGrid::source() const
{
    // Null when no data source is set or it isn't a ZAKTableGridDataSource; every data call below
    // checks for that.
    return dynamic_cast<ZAKTableGridDataSource*>(m_dataSource.get().get());
}

ZAKTableGridDelegate* ZAKTableGrid::delegateProtocol() const
{
    return dynamic_cast<ZAKTableGridDelegate*>(m_delegate.get().get());
}

// --- Delegate ---

void ZAKTableGrid::unregisterDelegate()
{
    auto centre = NSNotificationCenter::defaultCenter();
    for (const auto& token : m_delegateTokens) centre->removeObserver(token);
    m_delegateTokens.clear();
}

void ZAKTableGrid::setDelegate(const Id& delegate)
{
    // Setting the same object again keeps the existing tokens.
    if (delegate.get() == m_delegate.get().get()) return;
    // The old tokens are removed before the new delegate is stored. An object that isn't a
    // ZAKTableGridDelegate is still stored but observes nothing.
    unregisterDelegate();
    m_delegate = delegate;
    if (!dynamic_cast<ZAKTableGridDelegate*>(delegate.get())) return;
    // The delegate hears the grid's notifications while it is the delegate.
    Weak<NSObject> weak = delegate;
    auto centre = NSNotificationCenter::defaultCenter();
    using Handler = void (ZAKTableGridDelegate::*)(const Ref<NSNotification>&);
    const std::pair<const char*, Handler> notes[] = {
        {ZAKTableGridDidChangeSelectionNotification, &ZAKTableGridDelegate::tableGridDidChangeSelection},
        {ZAKTableGridDidMoveColumnsNotification, &ZAKTableGridDelegate::tableGridDidMoveColumns},
        {ZAKTableGridDidMoveRowsNotification, &ZAKTableGridDelegate::tableGridDidMoveRows},
    };
    for (const auto& [name, entryHandler] : notes) {
        // A lambda may not capture a structured binding under every compiler.
        const Handler handler = entryHandler;
        // Each observer hears only notifications whose object is this grid, and its token is kept
        // for unregisterDelegate.
        m_delegateTokens.push_back(centre->addObserverForName(
            NSString::stringWithUTF8String(name), Id(this), nullptr, [weak, handler](const Ref<NSNotification>& note) {
                if (auto* d = dynamic_cast<ZAKTableGridDelegate*>(weak.get().get())) (d->*handler)(note);
            }));
    }
}

// --- Data ---

void ZAKTableGrid::reloadData()
{
    auto* s = source();
    // A missing source, or a count the source leaves empty, counts as 0.
    m_numberOfColumns = s ? s->numberOfColumnsInTableGrid(this).value_or(0) : 0;
    m_numberOfRows = s ? s->numberOfRowsInTableGrid(this).value_or(0) : 0;
    // With no columns or no rows the content keeps the size it had.
    if (m_numberOfColumns > 0 && m_numberOfRows > 0) {
        // The content is sized to the far corner of the last cell.
        const NSRect last = m_contentView->frameOfCellAtColumnRow(m_numberOfColumns - 1, m_numberOfRows - 1);
        m_contentView->setFrameSize(NSMakeSize(NSMaxX(last), NSMaxY(last)));
    }
    const NSSize content = m_contentView->frame().size;
    auto vertical = m_contentScrollView->verticalScroller();
    auto horizontal = m_contentScrollView->horizontalScroller();
    const CGFloat scroller = NSScrollView::scrollerWidth();
    // Each header strip spans the content length plus the scroller's width whenever the scroller
    // across from it is showing.
    m_columnHeaderView->setFrameSize(
        NSMakeSize(content.width + (vertical && !vertical->isHidden() ? scroller : 0), kColumnHeaderHeight));
    m_rowHeaderView->setFrameSize(
        NSMakeSize(kRowHeaderWidth, content.height + (horizontal && !horizontal->isHidden() ? scroller : 0)));
    setNeedsDisplay(true);
}

Ref<NSString> ZAKTableGrid::_headerStringForColumn(NSUInteger column)
{
    // A title from the source wins over the generated one.
    if (auto* s = source())
        if (auto title = s->tableGridHeaderStringForColumn(this, column)) return *title;
    // Letters, then the characters after them as far as the ASCII letters
    // go; beyond, a title that is still text: the column's number.
    if (column < 62) {
        // Column 0 gives "A" and column 25 gives "Z"; column 62 gives "63".
        const char16_t c = char16_t(65 + column);
        return NSString::stringWithCharacters(&c, 1);
    }
    return NSString::stringWithFormat("%lu", static_cast<unsigned long>(column + 1));
}

Ref<NSString> ZAKTableGrid::_headerStringForRow(NSUInteger row)
{
    if (auto* s = source())
        if (auto title = s->tableGridHeaderStringForRow(this, row)) return *title;
    // Rows are numbered from 1: row 0 reads "1".
    return NSString::stringWithFormat("%lu", static_cast<unsigned long>(row + 1));
}

Id ZAKTableGrid::_objectValueForColumnRow(NSUInteger column, NSUInteger row)
{
    auto* s = source();
    return s ? s->tableGridObjectValueForColumnRow(this, column, row).value_or(nullptr) : nullptr;
}

Ref<NSColor> ZAKTableGrid::_backgroundColorForColumnRow(NSUInteger column, NSUInteger row)
{
    auto* s = source();
    return s ? s->tableGridBackgroundColorForColumnRow(this, column, row).value_or(nullptr) : nullptr;
}

void ZAKTableGrid::_setObjectValueForColumnRow(const Id& value, NSUInteger column, NSUInteger row)
{
    if (auto* s = source()) s->tableGridSetObjectValueForColumnRow(this, value, column, row);
}

bool ZAKTableGrid::_canEditCellAtColumnRow(NSUInteger column, NSUInteger row)
{
    auto* s = source();
    // Editing needs a source that stores object values. A delegate may then veto each cell, and a
    // delegate that gives no answer allows the edit.
    if (!s || !s->tableGridStoresObjectValues(this)) return false;
    auto* d = delegateProtocol();
    return !d || d->tableGridShouldEditColumnRow(this, column, row).value_or(true);
}

// --- Column widths ---

Ref<NSString> ZAKTableGrid::widthKey(NSUInteger column)
{
    // Keys run "column0", "column1" and so on; moveCachedWidths relies on this per-index naming.
    return NSString::stringWithFormat("column%lu", static_cast<unsigned long>(column));
}

float ZAKTableGrid::_widthForColumn(NSUInteger column) const
{
    // A cached width wins; otherwise the source is asked and its answer cached.
    if (auto cached = dynamic_ref_cast<NSNumber>(m_columnWidths->objectForKey(widthKey(column))))
        return cached->floatValue();
    return _setWidthForColumn(column);
}

float ZAKTableGrid::_setWidthForColumn(NSUInteger column) const
{
    auto* s = source();
    auto width = s ? s->tableGridSetWidthForColumn(const_cast<ZAKTableGrid*>(this), column) : std::nullopt;
    // When the source gives no width, kDefaultColumnWidth is returned without being cached, so the
    // source is asked again next time.
    if (!width) return kDefaultColumnWidth;
    m_columnWidths->setObject(NSNumber::numberWithFloat(*width), widthKey(column));
    return *width;
}

void ZAKTableGrid::resizeColumnWithIndex(NSUInteger column, float distance)
{
    const float old = _widthForColumn(column);
    // The width never drops below kMinimumColumnWidth.
    const float width = std::max(float(kMinimumColumnWidth), old + distance);
    m_columnWidths->setObject(NSNumber::numberWithFloat(width), widthKey(column));
    // The frames grow by what the column actually grew, so the content
    // never outgrows its columns when the minimum stopped the resize.
    const CGFloat applied = width - old;
    // applied is width - old: when old + distance falls below the minimum, applied is
    // kMinimumColumnWidth - old rather than distance. Only the content and the column header grow;
    // the row header is untouched.
    NSSize size = m_contentView->frame().size;
    m_contentView->setFrameSize(NSMakeSize(size.width + applied, size.height));
    size = m_columnHeaderView->frame().size;
    m_columnHeaderView->setFrameSize(NSMakeSize(size.width + applied, size.height));
    m_contentView->setNeedsDisplay(true);
    m_columnHeaderView->setNeedsDisplayInRect(m_columnHeaderView->frame());
}

void ZAKTableGrid::moveCachedWidths(const Ref<NSIndexSet>& moved, NSUInteger dropIndex)
{
    // The cached widths in column order, moved as the columns were.
    const NSUInteger count = m_numberOfColumns;
    std::vector<Id> widths(count);
    for (NSUInteger c = 0; c < count; ++c) widths[c] = m_columnWidths->objectForKey(widthKey(c));
    std::vector<Id> movedWidths, rest;
    for (NSUInteger c = 0; c < count; ++c) (moved->containsIndex(c) ? movedWidths : rest).push_back(widths[c]);
    // before counts the unmoved columns left of the drop. With four columns, moved {0} and a drop
    // at 3: movedWidths is [w0], rest is [w1, w2, w3], before is 2, and the result is [w1, w2, w0,
    // w3].
    NSUInteger before = 0;
    for (NSUInteger c = 0; c < dropIndex && c < count; ++c)
        if (!moved->containsIndex(c)) ++before;
    rest.insert(rest.begin() + NSInteger(before), movedWidths.begin(), movedWidths.end());
    for (NSUInteger c = 0; c < count; ++c) {
        // A column without a cached width stays without one at its new index.
        if (rest[c]) m_columnWidths->setObject(rest[c], widthKey(c));
        else m_columnWidths->removeObjectForKey(widthKey(c));
    }
}

// --- Geometry ---

NSRect ZAKTableGrid::rectOfColumn(NSUInteger column) const
{
    // The content's column rect in grid coordinates, stretched from y = 0 to cover the column
    // header as well.
    NSRect r = convertRectFromView(m_contentView->rectOfColumn(column), m_contentView);
    r.origin.y = 0;
    r.size.height += kColumnHeaderHeight;
    // A column taller than the grid is cut to the grid's height, less the horizontal scroller when
    // it is showing.
    if (r.size.height > frame().size.height) {
        auto horizontal = m_contentScrollView->horizontalScroller();
        r.size.height =
            frame().size.height - (m_contentScrollView->hasHorizontalScroller() && horizontal && !horizontal->isHidden()
                                       ? NSScrollView::scrollerWidth()
                                       : 0);
    }
    return r;
}

NSRect ZAKTableGrid::rectOfRow(NSUInteger row) const
{
    NSRect r = convertRectFromView(m_contentView->rectOfRow(row), m_contentView);
    r.origin.x = 0;
    // Extended to x = 0 so the row rect covers the row header as well.
    r.size.width += kRowHeaderWidth;
    return r;
}

NSRect ZAKTableGrid::frameOfCellAtColumnRow(NSUInteger column, NSUInteger row) const
{
    return convertRectFromView(m_contentView->frameOfCellAtColumnRow(column, row), m_contentView);
}

NSRect ZAKTableGrid::headerRectOfColumn(NSUInteger column) const
{
    return convertRectFromView(m_columnHeaderView->headerRectOfColumn(column), m_columnHeaderView);
}

NSRect ZAKTableGrid::headerRectOfRow(NSUInteger row) const
{
    return convertRectFromView(m_rowHeaderView->headerRectOfRow(row), m_rowHeaderView);
}

NSInteger ZAKTableGrid::columnAtPoint(NSPoint point) const
{
    // The columns lie left to right: the walk stops once they are past the
    // point.
    for (NSUInteger c = 0; c < m_numberOfColumns; ++c) {
        const NSRect r = rectOfColumn(c);
        if (NSPointInRect(point, r)) return NSInteger(c);
        if (r.origin.x > point.x) break;
    }
    return NSNotFound;
}

NSInteger ZAKTableGrid::rowAtPoint(NSPoint point) const
{
    // Every row is kRowHeight high: the row follows from y.
    const NSPoint inContent = m_contentView->convertPointFromView(point, Ref<NSView>(const_cast<ZAKTableGrid*>(this)));
    // Example: a content y of 2.5 times kRowHeight falls in row 2. The point must also lie in that
    // row's grid rect.
    if (inContent.y < 0) return NSNotFound;
    const auto row = NSUInteger(inContent.y / kRowHeight);
    if (row >= m_numberOfRows) return NSNotFound;
    return NSPointInRect(point, rectOfRow(row)) ? NSInteger(row) : NSNotFound;
}

NSInteger ZAKTableGrid::_dropColumnForPoint(NSPoint point) const
{
    const NSInteger column = columnAtPoint(point);
    if (column == NSNotFound) return NSNotFound;
    const NSRect r = rectOfColumn(NSUInteger(column));
    // The left half of a column drops before it and the right half after it: column 3 gives 3 or
    // 4.
    return point.x < NSMidX(r) ? column : column + 1;
}

NSInteger ZAKTableGrid::_dropRowForPoint(NSPoint point) const
{
    const NSInteger row = rowAtPoint(point);
    if (row == NSNotFound) return NSNotFound;
    const NSRect r = rectOfRow(NSUInteger(row));
    // A y below the row's middle gives the row itself; any other y gives the next row.
    return point.y < NSMidY(r) ? row : row + 1;
}

// --- Selection ---

void ZAKTableGrid::setSelectedColumnIndexes(const Ref<NSIndexSet>& indexes)
{
    // Only the same set object is skipped; an equal but distinct set still redraws and notifies.
    if (indexes.get() == m_selectedColumnIndexes.get()) return;
    Ref<NSIndexSet> chosen = indexes;
    if (auto* d = delegateProtocol())
        if (auto replaced = d->tableGridWillSelectColumnsAtIndexPath(this, indexes)) chosen = *replaced;
    // The delegate may substitute another set; a null result becomes the empty set.
    m_selectedColumnIndexes = chosen ? chosen : NSIndexSet::indexSet();
    setNeedsDisplay(true);
    if (m_columnHeaderView) m_columnHeaderView->setNeedsDisplay(true);
    if (m_rowHeaderView) m_rowHeaderView->setNeedsDisplay(true);
    if (m_contentView) m_contentView->setNeedsDisplay(true);
    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSString::stringWithUTF8String(ZAKTableGridDidChangeSelectionNotification), Id(this));
}

void ZAKTableGrid::setSelectedRowIndexes(const Ref<NSIndexSet>& indexes)
{
    if (indexes.get() == m_selectedRowIndexes.get()) return;
    Ref<NSIndexSet> chosen = indexes;
    if (auto* d = delegateProtocol())
        if (auto replaced = d->tableGridWillSelectRowsAtIndexPath(this, indexes)) chosen = *replaced;
    m_selectedRowIndexes = chosen ? chosen : NSIndexSet::indexSet();
    setNeedsDisplay(true);
    if (m_columnHeaderView) m_columnHeaderView->setNeedsDisplay(true);
    if (m_rowHeaderView) m_rowHeaderView->setNeedsDisplay(true);
    if (m_contentView) m_contentView->setNeedsDisplay(true);
    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSString::stringWithUTF8String(ZAKTableGridDidChangeSelectionNotification), Id(this));
}

void ZAKTableGrid::selectColumns(NSUInteger first, NSUInteger last)
{
    // first must not exceed last: the length is last - first + 1, so first 2 and last 4 select 2,
    // 3 and 4.
    setSelectedColumnIndexes(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(first, last - first + 1)));
}

void ZAKTableGrid::selectRows(NSUInteger first, NSUInteger last)
{
    setSelectedRowIndexes(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(first, last - first + 1)));
}

void ZAKTableGrid::selectCell(NSUInteger column, NSUInteger row)
{
    // Two setters run, so selecting one cell posts two selection notifications.
    selectColumns(column, column);
    selectRows(row, row);
}

void ZAKTableGrid::_setStickyColumnRow(int32_t columnEdge, int32_t rowEdge)
{
    m_stickyColumnEdge = columnEdge;
    m_stickyRowEdge = rowEdge;
}

bool ZAKTableGrid::_isFocused() const
{
    auto w = window();
    if (!w || !w->isKeyWindow()) return false;
    auto view = dynamic_ref_cast<NSView>(w->firstResponder());
    // Focused means the key window's first responder is the grid itself or a view inside it.
    return view && (view.get() == this || view->isDescendantOf(Ref<NSView>(const_cast<ZAKTableGrid*>(this))));
}

// --- Scrolling ---

void ZAKTableGrid::contentViewDidScroll(const Id&)
{
    // The column header follows the content's x and the row header its y. A clip already at the
    // content's origin is left alone, and reflectScrolledClipView updates the strip's scroll view
    // after each move.
    const NSPoint origin = m_contentScrollView->contentView()->bounds().origin;
    auto follow = [&](const Ref<NSScrollView>& scroll, bool horizontal) {
        auto clip = scroll->contentView();
        const NSPoint own = clip->bounds().origin;
        if (own.x == origin.x && own.y == origin.y) return;
        clip->scrollToPoint(horizontal ? NSMakePoint(origin.x, own.y) : NSMakePoint(own.x, origin.y));
        scroll->reflectScrolledClipView(clip);
    };
    follow(m_columnHeaderScrollView, true);
    follow(m_rowHeaderScrollView, false);
}
