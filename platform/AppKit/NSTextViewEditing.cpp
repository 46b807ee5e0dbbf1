// Edits by the user: the delegate is asked first and told after, in the
// order NSTextView.h gives; typing, deleting and the commands that end a
// field editor's editing.
#include <algorithm>

#include "AppKit/NSTextView.h"
#include "AppKit/TextCharacters.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"

using TextCharacters::isLineEnd;

// --- Editing ---

bool NSTextView::askToBeginEditing()
{
    // Once editing has begun, the delegate is not asked again. Only an explicit false from
    // textShouldBeginEditing refuses, so a view with no delegate may always begin.
    if (m_editingBegan) return true;
    if (auto* d = textDelegate())
        if (d->textShouldBeginEditing(Ref<NSText>(this)) == false) return false;
    return true;
}

// The flag is set before anyone is told, so a delegate or observer that edits in response to the
// begin notice does not post it a second time. The delegate hears first, then the default center.
void NSTextView::beginEditingIfNeeded()
{
    if (m_editingBegan) return;
    m_editingBegan = true;
    auto note = NSNotification::notificationWithName(NSString::stringWithUTF8String(NSTextDidBeginEditingNotification),
                                                     Ref<NSTextView>(this));
    if (auto* d = textDelegate()) d->textDidBeginEditing(note);
    NSNotificationCenter::defaultCenter()->postNotification(note);
}

// A view that is not editable or has no storage refuses outright. Beginning is asked for before
// the view delegate sees the range and replacement, and a refusal at either step stops the edit.
bool NSTextView::shouldChangeTextInRange(NSRange range, const Ref<NSString>& replacement)
{
    if (!m_editable || !textStorage()) return false;
    if (!askToBeginEditing()) return false;
    if (auto* d = viewDelegate())
        if (d->textViewShouldChangeTextInRangeReplacementString(Ref<NSTextView>(this), range, replacement) == false)
            return false;
    return true;
}

// The view is resized to the changed text before the delegate and observers hear of the change.
void NSTextView::didChangeText()
{
    // The layout manager marked what the edit changed.
    sizeToFit();
    auto note = NSNotification::notificationWithName(NSString::stringWithUTF8String(NSTextDidChangeNotification),
                                                     Ref<NSTextView>(this));
    if (auto* d = textDelegate()) d->textDidChange(note);
    NSNotificationCenter::defaultCenter()->postNotification(note);
}

bool NSTextView::userReplace(NSRange range, const Ref<NSAttributedString>& text, EditKind kind)
{
    auto storage = textStorage();
    if (!storage) return false;
    NSUInteger before = storage->length();
    // A false answer can come from a delegate that has already changed the storage itself, which
    // shows up as a change in length.
    if (!shouldChangeTextInRange(range, text->string())) {
        // A delegate that made the change itself leaves the caret after it.
        NSUInteger after = storage->length();
        if (after != before) {
            // The inserted count is derived from the range and the length change. For example, a
            // range of {5,3} with length going from 20 to 22 gives 3 + 22 − 20 = 5, so the caret
            // lands at 10. A negative count is treated as 0, and the index is clamped to the new
            // length.
            NSInteger inserted =
                static_cast<NSInteger>(range.length) + static_cast<NSInteger>(after) - static_cast<NSInteger>(before);
            setSelectedRange(NSMakeRange(
                std::min<NSUInteger>(range.location + static_cast<NSUInteger>(std::max<NSInteger>(inserted, 0)), after),
                0));
            didChangeText();
        }
        return false;
    }
    beginEditingIfNeeded();
    // The undo record is made before the storage changes, with the range and the new text's
    // length.
    recordUndo(range, text->length(), kind);
    // While m_ownEdit is nonzero, setSelectedRange skips breakUndoCoalescing, so this edit's own
    // caret move keeps a typing run together.
    ++m_ownEdit;
    storage->replaceCharactersInRange(range, stored(range, text));
    // The stored selection is clamped to the new length first, because setSelectedRange reads it
    // as the old range when redrawing.
    m_selection = NSMakeRange(std::min<NSUInteger>(m_selection.location, storage->length()), 0);
    // For example, replacing {2,4} with "ab" leaves the caret at 4.
    setSelectedRange(NSMakeRange(range.location + text->length(), 0));
    --m_ownEdit;
    didChangeText();
    scrollRangeToVisible(m_selection);
    return true;
}

bool NSTextView::userReplace(NSRange range, const Ref<NSString>& text, EditKind kind)
{
    return userReplace(range, NSAttributedString::initWithString(text, typingAttributes()), kind);
}

void NSTextView::insertText(const Id& text)
{
    // Committed text replaces the composition, as one edit of what the
    // composition replaced.
    if (hasMarkedText()) setSelectedRange(removeMarkedText());
    // Input that is neither kind of string leaves piece empty, and nothing is inserted. A view
    // that is not rich text drops the incoming attributes for its typing attributes.
    Ref<NSAttributedString> piece;
    if (auto attributed = dynamic_ref_cast<NSAttributedString>(text)) {
        piece = m_richText ? attributed : NSAttributedString::initWithString(attributed->string(), typingAttributes());
    } else if (auto plain = dynamic_ref_cast<NSString>(text)) {
        piece = NSAttributedString::initWithString(plain, typingAttributes());
    }
    if (piece) userReplace(m_selection, piece);
}

void NSTextView::endEditingWithMovement(NSInteger movement)
{
    // m_ending stops a delegate or observer from ending editing again during the notice. Clearing
    // m_editingBegan makes the next edit ask the delegate to begin once more.
    if (m_ending) return;
    m_ending = true;
    m_editingBegan = false;
    m_endedByKey = true;
    // The movement reaches listeners as a number in the notification's user info.
    auto info =
        NSDictionary::dictionaryWithObjectForKey(NSNumber::numberWithInteger(movement), NSTextMovementUserInfoKey);
    auto note = NSNotification::notificationWithName(NSString::stringWithUTF8String(NSTextDidEndEditingNotification),
                                                     Ref<NSTextView>(this), info);
    if (auto* d = textDelegate()) d->textDidEndEditing(note);
    NSNotificationCenter::defaultCenter()->postNotification(note);
    m_ending = false;
}

// If the delegate answers false, editing simply continues.
void NSTextView::endEditingByKey(NSInteger movement)
{
    if (auto* d = textDelegate())
        if (d->textShouldEndEditing(Ref<NSText>(this)) == false) return;
    endEditingWithMovement(movement);
}

void NSTextView::insertNewline(const Id& sender)
{
    // In a field editor, Return ends editing instead of inserting a line break.
    if (m_fieldEditor) return endEditingByKey(NSReturnTextMovement);
    insertNewlineIgnoringFieldEditor(sender);
}

void NSTextView::insertTab(const Id& sender)
{
    if (m_fieldEditor) return endEditingByKey(NSTabTextMovement);
    insertTabIgnoringFieldEditor(sender);
}

void NSTextView::insertBacktab(const Id&)
{
    // Outside a field editor, backtab does nothing.
    if (m_fieldEditor) endEditingByKey(NSBacktabTextMovement);
}

void NSTextView::insertNewlineIgnoringFieldEditor(const Id&) { insertText("\n"_ns); }
void NSTextView::insertTabIgnoringFieldEditor(const Id&) { insertText("\t"_ns); }

void NSTextView::cancelOperation(const Id&)
{
    if (!m_fieldEditor) return;
    // The starting text is restored, and all of it selected, only when the current text differs
    // from it.
    if (m_textAtStart && !string()->isEqualToString(m_textAtStart)) {
        setString(m_textAtStart);
        setSelectedRange(NSMakeRange(0, m_textAtStart->length()));
    }
    endEditingByKey(NSOtherTextMovement);
}

void NSTextView::deleteBackward(const Id&)
{
    if (m_selection.length > 0) {
        userReplace(m_selection, NSString::string(), EditKind::Deleting);
        return;
    }
    NSUInteger caret = m_selection.location;
    // At the start of the text there is nothing to delete.
    if (caret == 0) return;
    NSUInteger from = previousIndex(caret);
    userReplace(NSMakeRange(from, caret - from), NSString::string(), EditKind::Deleting);
}

void NSTextView::deleteForward(const Id&)
{
    if (m_selection.length > 0) {
        userReplace(m_selection, NSString::string(), EditKind::Deleting);
        return;
    }
    NSUInteger caret = m_selection.location, to = nextIndex(caret);
    // Deletion happens only when nextIndex moves past the caret.
    if (to > caret) userReplace(NSMakeRange(caret, to - caret), NSString::string(), EditKind::Deleting);
}

void NSTextView::deleteWordBackward(const Id& sender)
{
    // With a selection, the selection alone is deleted.
    if (m_selection.length > 0) return deleteBackward(sender);
    // Going backward, wordBoundary skips non-word characters, then the word before them.
    NSUInteger caret = m_selection.location, from = wordBoundary(caret, false);
    if (from < caret) userReplace(NSMakeRange(from, caret - from), NSString::string(), EditKind::Deleting);
}

void NSTextView::deleteWordForward(const Id& sender)
{
    if (m_selection.length > 0) return deleteForward(sender);
    NSUInteger caret = m_selection.location, to = wordBoundary(caret, true);
    if (to > caret) userReplace(NSMakeRange(caret, to - caret), NSString::string(), EditKind::Deleting);
}

void NSTextView::deleteToEndOfParagraph(const Id&)
{
    NSUInteger caret = m_selection.location;
    NSRange paragraph = paragraphRangeAt(caret);
    NSUInteger end = NSMaxRange(paragraph);
    const UTF16Pieces text = textStorage()->utf16Pieces();
    while (end > caret && isLineEnd(text[end - 1])) --end;
    // For example, in "ab\ncd" with the caret at 2, the paragraph is {0,3} and trims to 2. The
    // break at 2 is then deleted, giving "abcd".
    if (end == caret && end < text.size()) end = nextIndex(end);  // at the end: joins the next paragraph
    if (end > caret) userReplace(NSMakeRange(caret, end - caret), NSString::string(), EditKind::Deleting);
}
