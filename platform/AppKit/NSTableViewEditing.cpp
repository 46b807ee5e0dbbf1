// NSTableView: editing a cell in place through the field editor.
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

// --- Editing ---

void NSTableView::editColumn(NSInteger column, NSInteger row, const Ref<NSEvent>& event, bool select)
{
    if (!canEditColumnRow(column, row)) return;
    // A cell already being edited commits first.
    if (currentEditor())
        if (auto w = window()) w->makeFirstResponder(this);
    if (currentEditor()) return;
    scrollRowToVisible(row);
    auto editor = windowFieldEditor();
    auto prepared = preparedCellAtColumnRow(column, row);
    if (!editor || !prepared) return;
    // The copy draws the edit; the column's cell goes on drawing the others.
    m_editingCell = dynamic_ref_cast<NSCell>(prepared->copy());
    if (!m_editingCell) return;
    m_editingCell->setEditable(true);
    m_editingCell->setHighlighted(false);
    if (auto d = textDelegate()) {
        auto ok = d->controlTextShouldBeginEditing(this, editor);
        if (ok && !*ok) {
            m_editingCell = nullptr;
            return;
        }
    }
    m_editedColumn = column;
    m_editedRow = row;
    m_editingOriginal = m_editingCell->stringValue();
    m_editor = editor;
    const NSRect frame = frameOfCellAtColumnRow(column, row);
    m_editingCell->setControlView(this);
    if (select)
        m_editingCell->selectWithFrame(frame, this, editor, Id(this), 0, NSInteger(m_editingOriginal->length()));
    else m_editingCell->editWithFrame(frame, this, editor, Id(this), event);
    setNeedsDisplayInRect(frame);
    m_beginPosted = true;
    postTextNotification(NSControlTextDidBeginEditingNotification, editor.get(), std::nullopt);
}

void NSTableView::finishEditing()
{
    if (m_editedRow >= 0 && m_editedColumn >= 0)
        setNeedsDisplayInRect(frameOfCellAtColumnRow(m_editedColumn, m_editedRow));
    m_editingCell = nullptr;
    m_editingOriginal = nullptr;
    m_editedRow = m_editedColumn = -1;
}

bool NSTableView::abortEditing()
{
    auto editor = currentEditor();
    if (!editor) return false;
    if (m_editingCell) m_editingCell->endEditing(editor);
    m_editor = nullptr;
    m_beginPosted = false;
    auto w = window();
    if (w && w->firstResponder() == editor) w->makeFirstResponder(this);
    finishEditing();
    return true;
}

void NSTableView::textDidEndEditing(const Ref<NSNotification>& note)
{
    Ref<NSTableView> self(this);
    Ref<NSText> editor = dynamic_ref_cast<NSText>(note->object());
    if (!editor) return;
    const NSInteger movement = textMovementOf(note);
    const Ref<NSString> text = editor->string();
    const NSInteger row = m_editedRow, column = m_editedColumn;
    const bool changed = m_editingOriginal && !text->isEqualToString(m_editingOriginal);
    if (m_editingCell) m_editingCell->endEditing(editor);
    m_editor = nullptr;
    m_beginPosted = false;
    auto w = window();
    // The table takes the keys back, so the arrows move the selection again.
    if (w && (w->firstResponder() == editor || w->firstResponder().get() == w.get())) w->makeFirstResponder(this);
    finishEditing();
    // Return always commits; Escape restores the text, so nothing changed.
    const bool commit = movement == NSReturnTextMovement || movement == NSTabTextMovement ||
                        movement == NSBacktabTextMovement || changed;
    if (commit && row >= 0 && row < numberOfRows() && column >= 0 && column < numberOfColumns())
        setObjectValueAtColumnRow(text, column, row);
    postTextNotification(NSControlTextDidEndEditingNotification, editor.get(), movement);
}

void NSTableView::setObjectValueAtColumnRow(const Id& value, NSInteger column, NSInteger row)
{
    if (auto* source = dataSourceProtocol())
        source->tableViewSetObjectValueForTableColumnRow(this, value, m_columns[size_t(column)].get(), row);
}
