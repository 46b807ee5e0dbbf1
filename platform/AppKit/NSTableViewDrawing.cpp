// NSTableView: backgrounds, selection highlight, grid and rows.
#include "AppKit/NSTableView.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSApplication.h"
#include "AppKit/NSClipView.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSScrollView.h"
#include "AppKit/NSTableHeaderView.h"
#include "AppKit/NSTextFieldCell.h"
#include "AppKit/NSViewScrolling.h"
#include "AppKit/NSWindow.h"
#include "AppKit/ViewCoding.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNotificationCenter.h"

// --- Drawing ---

void NSTableView::drawBackgroundInClipRect(const NSRect& clipRect)
{
    if (m_backgroundColor) {
        m_backgroundColor->setFill();
        NSRectFill(clipRect);
    }
    if (!m_alternatingRows) return;
    // Stripes continue below the last row to the bottom of the view.
    NSColor::colorWithCalibratedRed(0.93, 0.95, 0.98, 1)->setFill();
    const auto first = NSInteger(std::floor(NSMinY(clipRect) / rowPitch()));
    const auto end = NSInteger(std::ceil(NSMaxY(clipRect) / rowPitch()));
    for (NSInteger r = std::max<NSInteger>(first, 0); r < end; ++r)
        if (r % 2 == 1)
            NSRectFill(NSMakeRect(NSMinX(clipRect), CGFloat(r) * rowPitch(), clipRect.size.width, rowPitch()));
}

void NSTableView::highlightSelectionInClipRect(const NSRect& clipRect)
{
    auto w = window();
    const bool active = w && w->isKeyWindow() && w->firstResponder().get() == this;
    (active ? NSColor::alternateSelectedControlColor() : NSColor::secondarySelectedControlColor())->setFill();
    const NSRange rows = rowsInRect(clipRect);
    for (NSUInteger r = rows.location; r < rows.location + rows.length; ++r)
        if (m_selectedRows->containsIndex(r)) NSRectFill(NSIntersectionRect(rectOfRow(NSInteger(r)), clipRect));
}

void NSTableView::drawGridInClipRect(const NSRect& clipRect)
{
    if (m_gridStyleMask == NSTableViewGridNone || !m_gridColor) return;
    m_gridColor->setFill();
    if (m_gridStyleMask & NSTableViewSolidHorizontalGridLineMask) {
        const NSRange rows = rowsInRect(clipRect);
        for (NSUInteger r = rows.location; r < rows.location + rows.length; ++r)
            NSRectFill(NSMakeRect(NSMinX(clipRect), NSMaxY(rectOfRow(NSInteger(r))) - 1, clipRect.size.width, 1));
    }
    if (m_gridStyleMask & NSTableViewSolidVerticalGridLineMask) {
        for (NSInteger c = 0; c < numberOfColumns(); ++c) {
            const NSRect col = rectOfColumn(c);
            if (col.size.width > 0) NSRectFill(NSMakeRect(NSMaxX(col) - 1, NSMinY(clipRect), 1, clipRect.size.height));
        }
    }
}

void NSTableView::drawRow(NSInteger row, const NSRect& clipRect)
{
    auto w = window();
    const bool activeSelection = w && w->isKeyWindow() && w->firstResponder().get() == this;
    for (NSInteger c = 0; c < numberOfColumns(); ++c) {
        const NSRect frame = frameOfCellAtColumnRow(c, row);
        if (NSIsEmptyRect(frame) || !NSIntersectsRect(frame, clipRect)) continue;
        if (row == m_editedRow && c == m_editedColumn && m_editingCell) {
            NSColor::textBackgroundColor()->setFill();
            NSRectFill(frame);
            m_editingCell->drawWithFrame(frame, this);
            continue;
        }
        auto cell = preparedCellAtColumnRow(c, row);
        if (!cell) continue;
        // Text on the active selection colour is drawn white.
        auto text = dynamic_ref_cast<NSTextFieldCell>(cell);
        const Ref<NSColor> colour = text ? text->textColor() : nullptr;
        if (text && activeSelection && isRowSelected(row))
            text->setTextColor(NSColor::alternateSelectedControlTextColor());
        cell->drawWithFrame(frame, this);
        if (text && activeSelection && isRowSelected(row)) text->setTextColor(colour);
    }
}

void NSTableView::drawRect(const NSRect& dirtyRect)
{
    drawBackgroundInClipRect(dirtyRect);
    highlightSelectionInClipRect(dirtyRect);
    drawGridInClipRect(dirtyRect);
    const NSRange rows = rowsInRect(dirtyRect);
    for (NSUInteger r = rows.location; r < rows.location + rows.length; ++r) drawRow(NSInteger(r), dirtyRect);
}
