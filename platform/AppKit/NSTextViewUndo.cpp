// Undo of the user's edits in a text view: coalesced typing runs, paste,
// cut and drops, and the way back for each.
#include "AppKit/NSApplication.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSMenuItem.h"
#include "AppKit/NSTextView.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUndoManager.h"

// One undo action: the text in `range` replaced `replaced`. A typing run
// grows while the user types or deletes at its edge.
struct NSTextView::UndoRun {
    EditKind kind;
    NSRange range;
    Ref<NSMutableAttributedString> replaced;
};

namespace {

Ref<NSString> actionName(NSTextView::EditKind kind)
{
    switch (kind) {
    case NSTextView::EditKind::Typing:
    case NSTextView::EditKind::Deleting: return "Typing"_ns;
    case NSTextView::EditKind::Paste: return "Paste"_ns;
    case NSTextView::EditKind::Cut: return "Cut"_ns;
    case NSTextView::EditKind::Drop: return "Drag"_ns;
    case NSTextView::EditKind::Other: break;
    }
    return "Change"_ns;
}

bool coalesces(NSTextView::EditKind kind)
{
    return kind == NSTextView::EditKind::Typing || kind == NSTextView::EditKind::Deleting;
}

}

// Turning undo off also closes the open run and drops every action that targets this view, so
// nothing recorded before can be undone later.
void NSTextView::setAllowsUndo(bool flag)
{
    if (m_allowsUndo == flag) return;
    m_allowsUndo = flag;
    if (!flag) {
        breakUndoCoalescing();
        if (auto manager = dynamic_ref_cast<NSUndoManager>(undoManager()))
            manager->removeAllActionsWithTarget(Ref<NSTextView>(this));
    }
}

// A delegate may supply its own undo manager for this view. A null answer falls back to the
// inherited one.
Id NSTextView::undoManager()
{
    if (auto* d = viewDelegate())
        if (Id manager = d->undoManagerForTextView(Ref<NSTextView>(this))) return manager;
    return NSText::undoManager();
}

// Clearing the run makes the next recorded edit open a new undo action, even if that edit
// continues at the run's old edge.
void NSTextView::breakUndoCoalescing() { m_undoRun = nullptr; }

// The storage must still hold the old text here, since `replaced` is read from `range`.
// `insertedLength` is the length of the text that will replace it. Nothing is recorded while undo
// is off or the view is secure.
void NSTextView::recordUndo(NSRange range, NSUInteger insertedLength, EditKind kind)
{
    if (!m_allowsUndo || m_secure) return;
    auto manager = dynamic_ref_cast<NSUndoManager>(undoManager());
    auto storage = textStorage();
    if (!manager || !storage) return;
    auto replaced = storage->attributedSubstringFromRange(range);
    // An edit joins the open run only if it is typing or deleting, the manager can still undo, and
    // the manager is not in the middle of an undo.
    if (auto run = m_undoRun; run && coalesces(kind) && manager->canUndo() && !manager->isUndoing()) {
        const NSUInteger runEnd = NSMaxRange(run->range);
        // Typing exactly at the run's end only widens the run. For example, run {10,3} plus one
        // character typed at 13 gives {10,4}.
        if (kind == EditKind::Typing && range.location == runEnd && range.length == 0) {
            run->range.length += insertedLength;
            return;
        }
        if (kind == EditKind::Deleting && insertedLength == 0) {
            // Back over text the run typed.
            if (NSMaxRange(range) == runEnd && range.location >= run->range.location) {
                // Backspacing over the run's own last characters shrinks it. For example, run
                // {10,4} with {13,1} deleted leaves {10,3}. That text was the run's own, so
                // nothing joins `replaced`.
                run->range.length -= range.length;
                return;
            }
            // Back over text before the run, or forward past its end.
            if (NSMaxRange(range) == run->range.location) {
                // The deleted text goes in front of `replaced`, and the run starts earlier. For
                // example, run {10,0} with {9,1} deleted gives {9,0}, and that character becomes
                // the first of `replaced`.
                run->replaced->insertAttributedString(replaced, 0);
                run->range.location = range.location;
                return;
            }
            // A forward delete at the run's end adds the text after `replaced` and leaves the
            // range as it is.
            if (range.location == runEnd) {
                run->replaced->appendAttributedString(replaced);
                return;
            }
        }
    }
    // Any other edit opens a new run over the inserted text. The undo closure shares this run
    // object, so later coalescing into m_undoRun changes what that one action restores.
    auto run = std::make_shared<UndoRun>(UndoRun{kind, NSMakeRange(range.location, insertedLength),
                                                 NSMutableAttributedString::initWithAttributedString(replaced)});
    manager->registerUndoWithTarget(Ref<NSTextView>(this),
                                    [run](const Id& target) { static_ref_cast<NSTextView>(target)->reverseRun(run); });
    manager->setActionName(actionName(kind));
    // Only typing and deleting runs stay open. A paste, cut, drop or other edit leaves no run, so
    // the next keystroke starts a fresh action.
    m_undoRun = coalesces(kind) ? run : nullptr;
}

// Puts the run's saved text back over its range and registers the opposite run. Undo and redo
// therefore both pass through this method in turn.
void NSTextView::reverseRun(const std::shared_ptr<UndoRun>& run)
{
    auto storage = textStorage();
    if (!storage) return;
    // Closes any open run, so typing after an undo or redo starts its own action.
    breakUndoCoalescing();
    NSUInteger length = storage->length();
    // The range is clamped to the current text. For example, run {8,5} on 10 characters gives
    // {8,2}, and a location past the end gives an empty range at the end.
    NSRange range = NSMakeRange(std::min(run->range.location, length), 0);
    range.length = std::min(run->range.length, length - range.location);
    // The reverse run covers where the restored text will lie, and it saves the text that is about
    // to be overwritten.
    auto back = std::make_shared<UndoRun>(
        UndoRun{EditKind::Other, NSMakeRange(range.location, run->replaced->length()),
                NSMutableAttributedString::initWithAttributedString(storage->attributedSubstringFromRange(range))});
    // Registered before the storage changes. It is skipped when undo has been turned off.
    if (auto manager = dynamic_ref_cast<NSUndoManager>(undoManager()); manager && m_allowsUndo)
        manager->registerUndoWithTarget(
            Ref<NSTextView>(this), [back](const Id& target) { static_ref_cast<NSTextView>(target)->reverseRun(back); });
    beginEditingIfNeeded();
    // While this count is above zero, storageDidProcessEditing ignores character edits. Otherwise
    // that method would drop every action targeting this view.
    ++m_ownEdit;
    storage->replaceCharactersInRange(range, run->replaced);
    // What came back is selected, as after the edit it reverses.
    setSelectedRange(back->range);
    --m_ownEdit;
    didChangeText();
    scrollRangeToVisible(m_selection);
}

void NSTextView::undo(const Id&)
{
    auto manager = dynamic_ref_cast<NSUndoManager>(undoManager());
    // Beeps instead of undoing when there is no manager or validateAction refuses, for example
    // with undo off or the view not editable.
    if (!manager || !validateAction("undo:")) return NSBeep();
    manager->undo();
}

void NSTextView::redo(const Id&)
{
    auto manager = dynamic_ref_cast<NSUndoManager>(undoManager());
    if (!manager || !validateAction("redo:")) return NSBeep();
    manager->redo();
}

// --- Following the storage ---

void NSTextView::watchStorage()
{
    // Re-subscribes only when the storage object changed. The old observer is removed first, so
    // the view follows one storage at a time.
    auto storage = textStorage();
    if (storage == m_watchedStorage.get()) return;
    auto center = NSNotificationCenter::defaultCenter();
    if (m_storageObserver) center->removeObserver(m_storageObserver);
    m_storageObserver = nullptr;
    m_watchedStorage = storage;
    if (!storage) return;
    // The block holds only a weak reference, so a notification that arrives after the view is gone
    // does nothing.
    Weak<NSTextView> self(this);
    m_storageObserver =
        center->addObserverForName(NSString::stringWithUTF8String(NSTextStorageDidProcessEditingNotification), storage,
                                   nullptr, [self](const Ref<NSNotification>&) {
                                       if (auto view = self.get()) view->storageDidProcessEditing();
                                   });
}

void NSTextView::layoutManagerDidReplaceTextStorage(const Ref<NSTextStorage>& old,
                                                    const Ref<NSTextStorage>& replacement)
{
    // When the layout manager swaps out the storage this view owns, the view takes ownership of
    // the replacement.
    if (m_ownedStorage && m_ownedStorage == old) m_ownedStorage = replacement;
    watchStorage();
    const NSUInteger length = replacement ? replacement->length() : 0;
    // A selection reaching past the new text collapses to its end. For example, {5,3} on a
    // 6-character replacement becomes {6,0}.
    if (NSMaxRange(m_selection) > length) setSelectedRange(NSMakeRange(length, 0));
    setNeedsDisplay(true);
}

void NSTextView::storageDidProcessEditing()
{
    auto storage = textStorage();
    // A character edit made outside this view's own path moves the text that the undo runs point
    // at, so all those runs are dropped. Attribute-only edits keep them.
    if (m_ownEdit > 0 || !storage || !(storage->editedMask() & NSTextStorageEditedCharacters)) return;
    breakUndoCoalescing();
    if (auto manager = dynamic_ref_cast<NSUndoManager>(undoManager()))
        manager->removeAllActionsWithTarget(Ref<NSTextView>(this));
}

// --- Validation ---

bool NSTextView::validateAction(const SEL& action)
{
    // Undo and redo need undo on, an editable view and a manager that has something to undo or
    // redo.
    if (action == "undo:" || action == "redo:") {
        auto manager = dynamic_ref_cast<NSUndoManager>(undoManager());
        if (!m_allowsUndo || !m_editable || !manager) return false;
        return action == "undo:" ? manager->canUndo() : manager->canRedo();
    }
    // Secure text can be neither copied nor cut, and cutting also needs an editable view.
    if (action == "copy:") return m_selection.length > 0 && !m_secure;
    if (action == "cut:") return m_selection.length > 0 && !m_secure && m_editable;
    if (action == "paste:" || action == "pasteAsPlainText:") return m_editable;
    if (action == "selectAll:") return m_selectable;
    // Actions not listed here are always valid.
    return true;
}

// Besides validating, this retitles the Undo and Redo items from the manager, whose titles carry
// the action names set in recordUndo.
std::optional<bool> NSTextView::validateMenuItem(const Ref<NSMenuItem>& item)
{
    // A null item gives no answer.
    if (!item) return std::nullopt;
    bool valid = validateAction(item->action());
    if (item->action() == "undo:" || item->action() == "redo:") {
        if (auto manager = dynamic_ref_cast<NSUndoManager>(undoManager()))
            item->setTitle(item->action() == "undo:" ? manager->undoMenuItemTitle() : manager->redoMenuItemTitle());
    }
    return valid;
}
