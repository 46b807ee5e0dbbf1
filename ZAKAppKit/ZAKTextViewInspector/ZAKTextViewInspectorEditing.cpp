// In-place editing of the inspector's text fields: which value run is
// edited, how selections are confined to it, typing over a placeholder and
// bringing it back, ending an edit with write-back, Tab and Return, and the
// delayed completion.
//
// The text view calls, for a click: mouseDown: (ours decides whether the
// text view places the caret), selectionRangeForProposedRange:granularity:,
// then setSelectedRange:, which asks textView:willChangeSelection... (ours
// confines the range). For a key: shouldChangeTextInRange:replacementString:
// before the change, then setSelectedRange: after it.
#include "AppKit/NSApplication.h"
#include "AppKit/NSControl.h"
#include "AppKit/NSText.h"
#include "AppKit/NSTextAttachment.h"
#include "AppKit/NSWindow.h"
#include "FoundationExtensions/ZAKNSObject.Extension.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspector.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCompoundField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTextField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

using Inspector = ZAKTextViewInspector;
using Field = ZAKTextViewInspectorField;
using TextField = ZAKTextViewInspectorTextField;

namespace {

constexpr NSRange kNotFound{NSNotFound, 0};

bool contains(NSRange outer, NSRange inner)
{
    return inner.location >= outer.location && NSMaxRange(inner) <= NSMaxRange(outer);
}

// The longest stretch around the index over which the attribute keeps its
// value, present or absent; kNotFound outside the text.
NSRange runAt(const Ref<NSTextStorage>& storage, const Ref<NSString>& name, NSUInteger index, Id* value = nullptr)
{
    if (!storage || index >= storage->length()) return kNotFound;
    NSRange range;
    Id found = storage->attributeAtIndexLongestEffectiveRange(name, index, &range, NSMakeRange(0, storage->length()));
    if (value) *value = found;
    return range;
}

// The characters of a range, without copying the whole text first.
Ref<NSString> charactersInRange(const Ref<NSTextStorage>& storage, NSRange range)
{
    return NSString::stringWithUTF16(storage->utf16().substr(range.location, range.length));
}

// The value run (placeholder-value attribute present) at the index.
NSRange valueRunAt(const Ref<NSTextStorage>& storage, NSUInteger index)
{
    Id value;
    NSRange range = runAt(storage, PlaceholderValueAttributeName, index, &value);
    return value ? range : kNotFound;
}

// From the run at the index, the next run that carries the attribute: the
// adjacent one, one further, then from the other end of the text.
NSRange nextRunWithAttribute(const Ref<NSTextStorage>& storage, const Ref<NSString>& name, NSUInteger index,
                             bool forward)
{
    if (index == NSNotFound || !storage) return NSMakeRange(0, 0);
    const NSUInteger length = storage->length();
    const NSRange start = index < length ? runAt(storage, name, index) : NSMakeRange(length, 0);
    // Outside the text: an empty run with nothing beyond it.
    auto look = [&](NSUInteger at, bool& beyond, NSRange& run) {
        beyond = false;
        if (at == NSNotFound || at >= length) return false;
        Id value;
        run = runAt(storage, name, at, &value);
        if (value) return true;
        beyond = true;
        return false;
    };
    auto after = [&](NSRange run) {
        return forward ? NSMaxRange(run) : (run.location == 0 ? NSNotFound : run.location - 1);
    };
    bool beyond = false;
    NSRange run;
    if (look(after(start), beyond, run)) return run;
    if (beyond && look(after(run), beyond, run)) return run;
    if (look(forward ? 0 : (length == 0 ? NSNotFound : length - 1), beyond, run)) return run;
    if (beyond && look(after(run), beyond, run)) return run;
    return start;
}

}

// --- What is edited ---

NSRange ZAKTextViewInspector::currentEditingCharRange() const
{
    return isEditing() ? valueRunAt(textStorage(), m_currentEditedStartLocation) : kNotFound;
}

NSRange ZAKTextViewInspector::currentEditingGlyphRange() const
{
    const NSRange characters = currentEditingCharRange();
    auto manager = layoutManager();
    if (characters.location == NSNotFound || !manager) return kNotFound;
    return manager->glyphRangeForCharacterRange(characters, nullptr);
}

Ref<Field> ZAKTextViewInspector::activeField() const
{
    return isEditing() ? fieldAtIndex(m_currentEditedStartLocation) : nullptr;
}

// --- Selection ---

NSRange ZAKTextViewInspector::validateProposedRange(NSRange proposed, bool update)
{
    auto storage = textStorage();
    auto reject = [&] {
        if (update) {
            setNeedsDisplay(true);
            m_currentEditedStartLocation = NSNotFound;
        }
        return NSMakeRange(0, 0);
    };
    if (!storage) return reject();
    NSRange test = proposed;
    if (const NSRange edited = currentEditingCharRange(); edited.location != NSNotFound) {
        if (proposed.length > 0) test = NSIntersectionRange(proposed, edited);
        else if (proposed.location == NSMaxRange(edited)) test = NSMakeRange(edited.location, 0);
    }
    if (test.location == NSNotFound || NSMaxRange(test) >= storage->length()) return reject();
    const NSRange run = valueRunAt(storage, test.location);
    if (run.location == NSNotFound || !contains(run, test)) return reject();
    auto placeholder =
        dynamic_ref_cast<NSString>(storage->attributeAtIndex(PlaceholderValueAttributeName, run.location, nullptr));
    const bool showsPlaceholder = placeholder && charactersInRange(storage, run)->isEqualToString(placeholder);
    NSRange result = run;
    if (!showsPlaceholder && run.location == m_currentEditedStartLocation) {
        // The same run showing a value: the proposal itself, cut to the run.
        const NSUInteger from = std::max(proposed.location, run.location);
        const NSUInteger to = std::min(NSMaxRange(proposed), NSMaxRange(run));
        result = NSMakeRange(std::min(from, NSMaxRange(run)), to > from ? to - from : 0);
    }
    if (update) {
        // Within the same value only the raised editor and the selection's
        // lines change, and each marks its own.
        if (run.location != m_currentEditedStartLocation || NSIsEmptyRect(m_selectedRect)) setNeedsDisplay(true);
        m_currentEditedStartLocation = run.location;
    }
    return result;
}

std::optional<NSRange> ZAKTextViewInspector::textViewWillChangeSelectionFromCharacterRangeToCharacterRange(
    const Ref<NSTextView>&, NSRange, NSRange to)
{
    const NSRange result = validateProposedRange(to, true);
    if (!(result.length == 0 && result.location == m_nextInsertionIndex)) stopCompletionTimer();
    return result;
}

NSRange ZAKTextViewInspector::selectionRangeForProposedRange(NSRange proposed, NSSelectionGranularity granularity)
{
    return NSTextView::selectionRangeForProposedRange(validateProposedRange(proposed, false), granularity);
}

void ZAKTextViewInspector::setSelectedRange(NSRange range)
{
    if (m_editableState) NSTextView::setSelectedRange(range);
}

// --- Typing ---

Ref<NSString> ZAKTextViewInspector::valueText(const Ref<NSString>& text)
{
    if (!text) return ""_ns;
    std::u16string units = text->utf16();
    bool changed = false;
    std::u16string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        const bool lineEnd = c == u'\n' || c == u'\r' || c == 0x2029 || c == 0x0085;
        changed = changed || lineEnd || c == u'\t';
        if (c == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') continue;  // CR LF is one break
        out.push_back(lineEnd ? char16_t(0x2028) : c == u'\t' ? u' ' : c);
    }
    return changed ? NSString::stringWithUTF16(out) : text;
}

void ZAKTextViewInspector::replaceEditedText(NSRange range, const Ref<NSString>& text,
                                             const Ref<NSDictionary>& attributes)
{
    auto storage = textStorage();
    storage->replaceCharactersInRange(range, NSAttributedString::initWithString(text, attributes));
    setSelectionOfText(NSMakeRange(range.location + text->length(), 0));
}

bool ZAKTextViewInspector::shouldChangeTextInRange(NSRange range, const Ref<NSString>& replacement)
{
    auto storage = textStorage();
    if (!m_editableState || !isEditing() || !storage) return false;
    // Only the edited value changes: labels, tabs and line ends stay.
    const NSRange edited = currentEditingCharRange();
    if (edited.location == NSNotFound || !contains(edited, range)) return false;
    auto text = valueText(replacement);
    auto placeholder =
        dynamic_ref_cast<NSString>(storage->attributeAtIndex(PlaceholderValueAttributeName, edited.location, nullptr));
    auto attributes =
        NSMutableDictionary::dictionaryWithDictionary(storage->attributesAtIndex(edited.location, nullptr));
    if (range == edited) {
        // The whole value: typed text in black, or the gray placeholder back.
        auto field = fieldAtIndex(edited.location);
        const bool empty = text->length() == 0;
        if (empty) text = placeholder ? placeholder : "missing placeholder"_ns;
        attributes->addEntriesFromDictionary(empty ? placeholderValueAttributesWithValue(placeholder, field)
                                                   : typingAttributes());
        stopCompletionTimer();
        replaceEditedText(range, text, attributes);
        return false;
    }
    m_nextInsertionIndex = range.location + text->length();
    startCompletionTimer();
    if (text != replacement) {
        replaceEditedText(range, text, typingAttributes());
        return false;
    }
    return NSTextView::shouldChangeTextInRange(range, replacement);
}

Ref<NSDictionary> ZAKTextViewInspector::typingAttributes() const
{
    auto storage = textStorage();
    if (!isEditing() || !storage || m_currentEditedStartLocation >= storage->length()) return nullptr;
    auto attributes = NSMutableDictionary::dictionaryWithDictionary(
        storage->attributesAtIndex(m_currentEditedStartLocation, nullptr));
    if (auto field = dynamic_ref_cast<TextField>(fieldAtIndex(m_currentEditedStartLocation)))
        attributes->addEntriesFromDictionary(typingAttributesForPlaceholderValue(field->placeholder(), field));
    return attributes;
}

// --- Ending an edit ---

bool ZAKTextViewInspector::editedTextIsUnchanged(const Ref<TextField>& field, NSRange run)
{
    // Values are edited only while the inspector is editable, so that is
    // what was shown.
    const bool editable = m_editableState;
    m_editableState = true;
    auto shown = newTextFieldValueStringForTextField(field)->string();
    m_editableState = editable;
    return charactersInRange(textStorage(), run)->isEqualToString(shown);
}

void ZAKTextViewInspector::endEditing()
{
    Ref<Inspector> self(this);
    const NSUInteger location = m_currentEditedStartLocation;
    m_currentEditedStartLocation = NSNotFound;
    setSelectedRange(NSMakeRange(0, 0));
    stopCompletionTimer();
    if (location == NSNotFound) return;
    auto storage = textStorage();
    const NSRange run = valueRunAt(storage, location);
    auto field = dynamic_ref_cast<TextField>(fieldAtIndex(location));
    if (run.location == NSNotFound || !field) return;
    // Visiting a field writes nothing: "Multiple Values", the placeholder
    // and a value shown joined on one line stay in the model as they are.
    if (editedTextIsUnchanged(field, run)) return;
    bool refused = false;
    Id value = field->valueObjectForString(charactersInRange(storage, run), &refused);
    if (refused) {
        NSBeep();
        updateDisplayOfTextField(field);
        return;
    }
    if (value && field->value() && value->isEqual(field->value().get())) return;
    field->setValue(value);
    NSObjectFoundationExt::propagateValue(field, value, "value"_ns);
    if (auto* d = delegateProtocol()) d->textViewInspectorDidChangedValueOfField(self, field);
    field->valueDidChangedFromTextInspector();
}

// --- Keys ---

void ZAKTextViewInspector::insertNewline(const Id&)
{
    auto field = dynamic_ref_cast<TextField>(activeField());
    if (field && field->supportNewLine()) insertText(u"\u2028"_ns);
    else endEditing();
}

Ref<Field> ZAKTextViewInspector::nextEditableField(NSUInteger index, bool forward, NSRange* fieldRange) const
{
    const NSRange range = index == NSNotFound
                              ? kNotFound
                              : nextRunWithAttribute(textStorage(), ZAKTextInspectorFieldAttributeName, index, forward);
    auto field = range.location == NSNotFound ? nullptr : fieldAtIndex(range.location);
    if (fieldRange) *fieldRange = field ? range : kNotFound;
    return field;
}

bool ZAKTextViewInspector::editableFieldAtIndex(NSUInteger index, Ref<Field>* found) const
{
    auto field = fieldAtIndex(index);
    bool editable = field && field->isEditable();
    if (!editable)
        if (auto viewField = dynamic_ref_cast<ZAKTextViewInspectorViewField>(field)) {
            auto control = dynamic_ref_cast<NSControl>(viewField->view());
            editable = control && control->acceptsFirstResponder() && control->isEnabled();
        }
    if (found) *found = editable ? field : nullptr;
    return editable;
}

namespace {

// A stop of the Tab order at the index: a value run the inspector edits in
// place, or the attachment of a field shown by a control.
NSRange stopAt(const Inspector& inspector, NSUInteger index)
{
    auto storage = inspector.textStorage();
    if (const NSRange run = valueRunAt(storage, index); run.location != NSNotFound) return run;
    if (storage->utf16()[index] != NSAttachmentCharacter) return kNotFound;
    return dynamic_ref_cast<ZAKTextViewInspectorViewField>(inspector.fieldAtIndex(index)) ? NSMakeRange(index, 1)
                                                                                          : kNotFound;
}

// The attachment of the field whose control sent the move, else of the one
// whose control (or its field editor) has the keyboard, or NSNotFound.
NSUInteger focusedControlIndex(const Inspector& inspector, const Id& sender)
{
    auto w = inspector.window();
    if (!w) return NSNotFound;
    auto first = w->firstResponder();
    Ref<NSView> focused = dynamic_ref_cast<NSView>(first);
    if (auto editor = dynamic_ref_cast<NSText>(first); editor && editor->isFieldEditor())
        focused = dynamic_ref_cast<NSView>(editor->delegate());
    if (auto view = dynamic_ref_cast<NSView>(sender);
        view && view->isDescendantOf(Ref<NSView>(const_cast<Inspector*>(&inspector))))
        focused = view;
    if (!focused || focused.get() == &inspector) return NSNotFound;
    auto storage = inspector.textStorage();
    const std::u16string& text = storage->utf16();
    for (NSUInteger i = 0; i < text.size(); ++i) {
        if (text[i] != NSAttachmentCharacter) continue;
        auto field = dynamic_ref_cast<ZAKTextViewInspectorViewField>(inspector.fieldAtIndex(i));
        auto view = field ? field->view() : nullptr;
        if (view && (focused == view || focused->isDescendantOf(view))) return i;
    }
    return NSNotFound;
}

// From the value being edited, or the control that has the keyboard, to the
// next stop that can be edited: a value run is selected, a control is given
// the keyboard. One cycle round the text at most.
void moveToNextField(Inspector& inspector, bool forward, const Id& sender)
{
    NSUInteger start = inspector.currentEditedStartLocation();
    if (start == NSNotFound) start = focusedControlIndex(inspector, sender);
    inspector.endEditing();
    auto storage = inspector.textStorage();
    const NSUInteger length = storage ? storage->length() : 0;
    if (length == 0) return;
    NSRange passed = start == NSNotFound || start >= length ? kNotFound : stopAt(inspector, start);
    // A control may stand at more than one attachment: its field is left
    // as a whole.
    const Ref<Field> left = passed.location == NSNotFound ? nullptr : inspector.fieldAtIndex(start);
    NSUInteger at = start < length ? start : (forward ? length - 1 : 0);
    for (NSUInteger step = 0; step < length; ++step) {
        at = forward ? (at + 1) % length : (at + length - 1) % length;
        if (passed.location != NSNotFound && NSLocationInRange(at, passed)) continue;
        const NSRange stop = stopAt(inspector, at);
        if (stop.location == NSNotFound) continue;
        passed = stop;
        if (left && inspector.fieldAtIndex(stop.location) == left) continue;
        Ref<Field> field;
        if (!inspector.editableFieldAtIndex(stop.location, &field)) continue;
        if (dynamic_ref_cast<TextField>(field)) {
            if (auto w = inspector.window(); w && w->firstResponder().get() != &inspector)
                w->makeFirstResponder(Ref<NSResponder>(&inspector));
            inspector.setSelectedRange(stop);
        } else if (auto viewField = dynamic_ref_cast<ZAKTextViewInspectorViewField>(field)) {
            // A control that turns the keyboard down is passed over.
            auto w = inspector.window();
            if (!w || !w->makeFirstResponder(viewField->view())) continue;
        }
        inspector.scrollRangeToVisible(stop);
        return;
    }
}

}

void ZAKTextViewInspector::insertTab(const Id& sender) { moveToNextField(*this, true, sender); }
void ZAKTextViewInspector::insertBacktab(const Id& sender) { moveToNextField(*this, false, sender); }

bool ZAKTextViewInspector::resignFirstResponder()
{
    endEditing();
    NSTextView::resignFirstResponder();
    return true;
}

// --- Mouse ---

void ZAKTextViewInspector::mouseDown(const Ref<NSEvent>& event)
{
    auto storage = textStorage();
    auto manager = layoutManager();
    if (!storage || !manager || storage->length() == 0) return;
    Ref<Inspector> self(this);
    NSPoint point = convertPoint(event->locationInWindow(), nullptr);
    point.x -= textContainerOrigin().x, point.y -= textContainerOrigin().y;
    const NSUInteger index =
        std::min(manager->characterIndexForGlyphAtIndex(manager->glyphIndexForPoint(point, textContainer())),
                 storage->length() - 1);
    auto field = fieldAtIndex(index);
    if (!m_editableState) {
        auto* d = delegateProtocol();
        if (!d) return;
        auto compound = field ? field->compoundField() : nullptr;
        const bool editable = field && field->shouldBeEditableWithEditableState(true) &&
                              (!compound || compound->shouldBeEditableWithEditableState(true));
        m_fieldToEdit = editable ? field : nullptr;
        if (!d->delegateShouldChangeEditStateForTextViewInspector(self)) m_fieldToEdit = nullptr;
        return;
    }
    if (field && !field->isEditable()) return;
    NSRange run;
    storage->attributeAtIndex(ZAKTextInspectorFieldAttributeName, index, &run);
    if (run.location == m_currentEditedStartLocation) return NSTextView::mouseDown(event);
    endEditing();
    m_currentEditedStartLocation = run.location;
    setNeedsDisplay(true);
    const bool inValue = storage->attributeAtIndex(PlaceholderValueAttributeName, index, nullptr) != nullptr;
    setSelectedRange(inValue ? run : NSMakeRange(0, 0));
}

// --- Completion ---

void ZAKTextViewInspector::startCompletionTimer()
{
    if (!isEditing()) return;
    auto field = fieldAtIndex(m_currentEditedStartLocation);
    if (!field) return;
    if (auto text = dynamic_ref_cast<TextField>(field); text && !text->supportTextCompletion()) return;
    stopCompletionTimer();
    m_completionTimer =
        NSTimer::scheduledTimerWithTimeIntervalWeakTarget(0.5, Ref<Inspector>(this), "doCompletion:", nullptr, false);
}

void ZAKTextViewInspector::stopCompletionTimer()
{
    if (!m_completionTimer) return;
    m_completionTimer->invalidate();
    m_completionTimer = nullptr;
}

void ZAKTextViewInspector::doCompletion(const Id&)
{
    stopCompletionTimer();
    complete(nullptr);
}

Ref<NSArray> ZAKTextViewInspector::completionsForPartialWordRange(NSRange range, NSInteger* index)
{
    auto field = isEditing() ? dynamic_ref_cast<TextField>(fieldAtIndex(m_currentEditedStartLocation)) : nullptr;
    auto storage = textStorage();
    if (range.length == 0 || !field || !storage || NSMaxRange(range) > storage->length()) return NSArray::array();
    auto completions = field->completionsForPartialString(charactersInRange(storage, range), index);
    return completions ? completions : NSArray::array();
}
