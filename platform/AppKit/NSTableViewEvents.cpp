// NSTableView: clicks and keys that select rows.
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

namespace {

// Marks the selection changes of a mouse or key event as the user's.
class UserSelection {
public:
    explicit UserSelection(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~UserSelection() { m_flag = false; }
    UserSelection(const UserSelection&) = delete;
    UserSelection& operator=(const UserSelection&) = delete;

private:
    bool& m_flag;
};

}

// --- Events ---

void NSTableView::mouseDown(const Ref<NSEvent>& event)
{
    Ref<NSTableView> self(this);
    const UserSelection userSelection(m_userSelecting);
    const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
    m_clickedRow = rowAtPoint(p);
    m_clickedColumn = m_clickedRow >= 0 ? columnAtPoint(p) : -1;
    const NSInteger row = m_clickedRow;
    const NSUInteger flags = event->modifierFlags();
    auto app = NSApplication::sharedApplication();

    if (event->clickCount() >= 2 && row >= 0) {
        if (m_clickedColumn >= 0 && canEditColumnRow(m_clickedColumn, row)) {
            editColumn(m_clickedColumn, row, event, true);
            return;
        }
        if (!m_doubleAction.empty()) app->sendAction(m_doubleAction, target(), self);
        return;
    }
    if (row < 0) {
        deselectAll(nullptr);
    } else if (userMaySelectRow(row)) {
        if (m_allowsMultipleSelection && (flags & NSCommandKeyMask)) {
            if (isRowSelected(row)) {
                deselectRow(row);
            } else {
                m_anchorRow = row;
                selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(row)), true);
            }
        } else if (m_allowsMultipleSelection && (flags & NSShiftKeyMask) && m_anchorRow >= 0) {
            const NSInteger lo = std::min(m_anchorRow, row), hi = std::max(m_anchorRow, row);
            auto rows = NSMutableIndexSet::indexSet();
            for (NSInteger r = lo; r <= hi; ++r)
                if (userMaySelectRow(r)) rows->addIndex(NSUInteger(r));
            const NSInteger anchor = m_anchorRow;
            m_lastSelectedRow = row;
            setSelection(rows);
            m_anchorRow = anchor;
        } else {
            selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(row)), false);
        }
    }
    if (!action().empty()) app->sendAction(action(), target(), self);
}

void NSTableView::keyDown(const Ref<NSEvent>& event) { interpretKeyEvents(NSArray::arrayWithObject(event)); }

void NSTableView::moveSelection(NSInteger step, bool extend)
{
    const NSInteger rows = numberOfRows();
    if (rows == 0) return;
    const UserSelection userSelection(m_userSelecting);
    NSInteger from = selectedRow();
    NSInteger row = from < 0 ? (step > 0 ? 0 : rows - 1) : from + step;
    // Skip rows the delegate refuses.
    while (row >= 0 && row < rows && !userMaySelectRow(row)) row += step > 0 ? 1 : -1;
    if (row < 0 || row >= rows) return;
    if (extend && m_allowsMultipleSelection && from >= 0) {
        const NSInteger anchor = m_anchorRow >= 0 ? m_anchorRow : from;
        auto set = NSMutableIndexSet::indexSet();
        for (NSInteger r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
            if (userMaySelectRow(r)) set->addIndex(NSUInteger(r));
        m_lastSelectedRow = row;
        setSelection(set);
        m_anchorRow = anchor;
    } else {
        selectRowIndexes(NSIndexSet::indexSetWithIndex(NSUInteger(row)), false);
    }
    scrollRowToVisible(row);
}

void NSTableView::moveUp(const Id&) { moveSelection(-1, false); }
void NSTableView::moveDown(const Id&) { moveSelection(1, false); }
void NSTableView::moveUpAndModifySelection(const Id&) { moveSelection(-1, true); }
void NSTableView::moveDownAndModifySelection(const Id&) { moveSelection(1, true); }

void NSTableView::scrollToBeginningOfDocument(const Id&) { scrollRowToVisible(0); }

void NSTableView::scrollToEndOfDocument(const Id&) { scrollRowToVisible(numberOfRows() - 1); }
