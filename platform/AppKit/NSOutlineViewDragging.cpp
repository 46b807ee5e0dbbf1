// The outline view as the source of drags of its items and as the
// destination of drops onto and between them.
#include <cmath>

#include "AppKit/NSApplication.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSOutlineView.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSRunLoop.h"

namespace {

// The opacity of the picture of dragged rows.
constexpr CGFloat kDragImageFraction = 0.7;

Ref<NSColor> dropColor() { return NSColor::colorWithCalibratedRed(0.16, 0.42, 0.85, 1); }

}  // namespace

// --- Source ---

void NSOutlineView::setDraggingSourceOperationMask(NSDragOperation mask, bool local)
{
    (local ? m_localDragMask : m_remoteDragMask) = mask;
}

std::optional<NSDragOperation> NSOutlineView::draggingSourceOperationMaskForLocal(bool local)
{
    return local ? m_localDragMask : m_remoteDragMask;
}

Ref<NSImage> NSOutlineView::dragImageForRows(const Ref<NSIndexSet>& rows)
{
    if (!rows || rows->count() == 0) return nullptr;
    const NSRect first = rectOfRow(NSInteger(rows->firstIndex()));
    const NSRect last = rectOfRow(NSInteger(rows->lastIndex()));
    const NSRect span = NSMakeRect(0, NSMinY(first), bounds().size.width, NSMaxY(last) - NSMinY(first));
    if (NSIsEmptyRect(span)) return nullptr;
    auto rep = bitmapImageRepForCachingDisplayInRect(span);
    cacheDisplayInRect(span, rep);
    auto snapshot = NSImage::initWithSize(span.size);
    snapshot->addRepresentation(rep);
    auto image = NSImage::initWithSize(span.size);
    image->lockFocus();
    snapshot->drawInRect({NSZeroPoint, span.size}, NSZeroRect, NSCompositeCopy, kDragImageFraction);
    image->unlockFocus();
    return image;
}

bool NSOutlineView::trackRowDrag(const Ref<NSEvent>& mouseDown, NSInteger row)
{
    auto* source = outlineDataSource();
    if (!source || !window()) return false;
    Ref<NSOutlineView> self(this);
    auto app = NSApplication::sharedApplication();
    const NSPoint start = mouseDown->locationInWindow();
    for (;;) {
        auto e = app->nextEventMatchingMask(NSLeftMouseDraggedMask | NSLeftMouseUpMask, NSDate::distantFuture(),
                                            NSEventTrackingRunLoopMode, true);
        if (!e || e->type() == NSEventTypeLeftMouseUp) return false;
        const NSPoint p = e->locationInWindow();
        if (std::hypot(p.x - start.x, p.y - start.y) >= kDragDistance) break;
    }
    // The selection when the row pressed is in it, else that row alone.
    auto rows = isRowSelected(row) ? selectedRowIndexes() : NSIndexSet::indexSetWithIndex(NSUInteger(row));
    std::vector<Id> items;
    rows->enumerateIndexesUsingBlock([&](NSUInteger r, bool*) {
        if (Id item = itemAtRow(NSInteger(r))) items.push_back(item);
    });
    if (items.empty()) return true;
    auto board = NSPasteboard::pasteboardWithName(NSDragPboard);
    if (!source->outlineViewWriteItemsToPasteboard(this, NSArray::arrayWithVector(std::move(items)), board)
             .value_or(false))
        return true;
    auto image = dragImageForRows(rows);
    const NSRect first = rectOfRow(NSInteger(rows->firstIndex()));
    // The bottom-left corner of the upright picture, in this flipped view.
    const NSPoint corner = NSMakePoint(0, NSMinY(first) + (image ? image->size().height : 0));
    dragImage(image, corner, NSZeroSize, mouseDown, board, Id(this), true);
    return true;
}

// --- Destination ---

NSInteger NSOutlineView::childIndexOfRow(NSInteger row) const
{
    const NSInteger parent = m_rows[size_t(row)].parentRow;
    NSInteger index = 0;
    for (NSInteger r = parent + 1; r < row; ++r)
        if (m_rows[size_t(r)].parentRow == parent) ++index;
    return index;
}

void NSOutlineView::setDropItem(const Id& item, NSInteger index)
{
    m_dropItem = item;
    m_dropIndex = index < 0 ? NSOutlineViewDropOnItemIndex : index;
}

std::optional<NSDragOperation> NSOutlineView::proposeDrop(const Ref<NSDraggingInfo>& info)
{
    const NSPoint p = convertPointFromView(info->draggingLocation(), nullptr);
    const NSInteger row = rowAtPoint(p);
    if (row < 0) {
        setDropItem(nullptr, NSOutlineViewDropOnItemIndex);
    } else {
        const NSRect r = rectOfRow(row);
        const CGFloat f = (p.y - NSMinY(r)) / r.size.height;  // 0 at the top
        const Id item = itemAtRow(row);
        const NSInteger parentRow = m_rows[size_t(row)].parentRow;
        const Id parent = parentRow < 0 ? Id() : itemAtRow(parentRow);
        const bool childrenShown = row + 1 < numberOfRows() && m_rows[size_t(row) + 1].parentRow == row;
        if (f >= 0.25 && f < 0.75) setDropItem(item, NSOutlineViewDropOnItemIndex);
        else if (f < 0.25) setDropItem(parent, childIndexOfRow(row));
        else if (childrenShown) setDropItem(item, 0);
        else setDropItem(parent, childIndexOfRow(row) + 1);
    }
    auto* source = outlineDataSource();
    const NSDragOperation op =
        source ? source->outlineViewValidateDropProposedItemProposedChildIndex(this, info, m_dropItem, m_dropIndex)
                     .value_or(NSDragOperationNone)
               : NSDragOperationNone;
    m_dropShown = op != NSDragOperationNone;
    setNeedsDisplay(true);
    return op;
}

std::optional<NSDragOperation> NSOutlineView::draggingEntered(const Ref<NSDraggingInfo>& info)
{
    return proposeDrop(info);
}

std::optional<NSDragOperation> NSOutlineView::draggingUpdated(const Ref<NSDraggingInfo>& info)
{
    return proposeDrop(info);
}

std::optional<bool> NSOutlineView::performDragOperation(const Ref<NSDraggingInfo>& info)
{
    auto* source = outlineDataSource();
    if (!source || !m_dropShown) return false;
    Ref<NSOutlineView> self(this);
    const bool taken = source->outlineViewAcceptDropItemChildIndex(this, info, m_dropItem, m_dropIndex).value_or(false);
    // Taken or not, the drop is over.
    endDropFeedback();
    return taken;
}

void NSOutlineView::endDropFeedback()
{
    if (!m_dropShown) return;
    m_dropShown = false;
    setNeedsDisplay(true);
}

void NSOutlineView::draggingEnded(const Ref<NSDraggingInfo>&) { endDropFeedback(); }

void NSOutlineView::drawDropFeedback()
{
    if (!m_dropShown) return;
    dropColor()->set();
    const NSInteger itemRow = m_dropItem ? rowForItem(m_dropItem) : -1;
    if (m_dropItem && itemRow < 0) return;  // an item not shown
    if (m_dropIndex == NSOutlineViewDropOnItemIndex) {
        // A frame round the item's row, or round the view for the root.
        const NSRect r = NSInsetRect(m_dropItem ? rectOfRow(itemRow) : visibleRect(), 1, 1);
        auto frame = NSBezierPath::bezierPathWithRoundedRect(r, 3, 3);
        frame->setLineWidth(2);
        frame->stroke();
        return;
    }
    // A line where the new children would go: above the child at the index,
    // else below the item's last shown descendant (or the item itself).
    CGFloat y = itemRow < 0 ? 0 : NSMaxY(rectOfRow(itemRow));
    NSInteger index = 0;
    for (NSInteger r = itemRow + 1; r < numberOfRows(); ++r) {
        if (m_rows[size_t(r)].level <= (itemRow < 0 ? -1 : m_rows[size_t(itemRow)].level)) break;
        if (m_rows[size_t(r)].parentRow == itemRow && index++ == m_dropIndex) {
            y = NSMinY(rectOfRow(r));
            break;
        }
        y = NSMaxY(rectOfRow(r));
    }
    const NSInteger column = outlineColumnIndex();
    const CGFloat level = itemRow < 0 ? 0 : CGFloat(m_rows[size_t(itemRow)].level + 1);
    const CGFloat x =
        (column < 0 ? 0 : NSMinX(rectOfColumn(column))) + level * m_indentationPerLevel + kOutlineCellWidth;
    const CGFloat lineY = std::clamp(y, 1.0, std::max(1.0, NSMaxY(bounds()) - 1));
    auto line = NSBezierPath::bezierPath();
    line->moveToPoint(NSMakePoint(x + 4, lineY));
    line->lineToPoint(NSMakePoint(NSMaxX(bounds()), lineY));
    line->setLineWidth(2);
    line->stroke();
    NSBezierPath::bezierPathWithOvalInRect(NSMakeRect(x - 4, lineY - 4, 8, 8))->stroke();
}
