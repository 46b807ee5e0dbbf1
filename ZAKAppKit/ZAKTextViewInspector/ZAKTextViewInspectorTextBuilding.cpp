// How the inspector turns its fields into its text: the rebuild, the label
// column's width, the stretch of a text field, a view field and a compound
// field, a text field's value text by value state, and the refresh of one
// text field's value.
//
// A rebuild writes the whole text into one buffer and hands it to the text
// storage as one edit. The tab stops (paragraph style) cover the whole text
// and every piece is written with its final attributes, so nothing walks the
// text's runs again. A rebuild makes little again for a field it showed
// before: the field's dictionaries and its control's attachment are kept,
// and its control stays a subview.
#include <cmath>
#include <utility>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSButton.h"
#include "AppKit/NSControl.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSTextAttachment.h"
#include "AppKitExtensions/NSAttributedString+ZAKNSAttributedStringExtension.h"
#include "ZAKAppKit/ZAKMenuButtons/ZAKPopUpButton.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspector.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCompoundField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorFieldTextAttachmentCell.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorListField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorStrings.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTextField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTypesetter.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

using Inspector = ZAKTextViewInspector;
using Field = ZAKTextViewInspectorField;
using TextField = ZAKTextViewInspectorTextField;
using ViewField = ZAKTextViewInspectorViewField;
using Compound = ZAKTextViewInspectorCompoundField;
using TextBuffer = ZAKTextViewInspectorTextBuffer;

namespace {

// The attributes with the tab stops and the field (the tab stops alone for
// nil).
Ref<NSDictionary> withParagraphAndField(const Ref<NSDictionary>& attributes, const Ref<NSDictionary>& paragraph,
                                        const Ref<Field>& field)
{
    auto all = NSMutableDictionary::dictionaryWithDictionary(attributes ? attributes : paragraph);
    if (attributes) all->addEntriesFromDictionary(paragraph);
    all->setObject(field, ZAKTextInspectorFieldAttributeName);
    return all;
}

bool sameString(const Ref<NSString>& a, const Ref<NSString>& b) { return a == b || (a && b && a->isEqualToString(b)); }

// The enabled flag the inspector gives a field, unless a binding keeps it
// (a URL field's button follows its text's validity).
void giveEnabledFlag(const Ref<Field>& field, bool enabled)
{
    if (!field->infoForBinding("isEnabled"_ns)) field->setEnabled(enabled);
}

}

// A field's stretch being written: every piece but the closing line end or
// space carries the tab stops and the field, in dictionaries kept for the
// field.
class ZAKTextViewInspector::Stretch {
public:
    Stretch(Inspector& inspector, TextBuffer& text, const Ref<Field>& field)
        : m_text(text)
        , m_attributes(inspector.stretchAttributesOfField(field))
    { }

    void tabs(int count = 1)
    {
        for (int i = 0; i < count; ++i) m_text.append(u'\t', plain());
    }
    void space() { m_text.append(u' ', plain()); }
    void label(const Ref<NSString>& text)
    {
        if (!m_attributes.label)
            m_attributes.label = withParagraphAndField(labelAttributes(), m_attributes.paragraph, m_attributes.field);
        if (text) m_text.append(text, m_attributes.label);
    }
    void text(const Ref<NSString>& text, const Ref<NSDictionary>& attributes)
    {
        if (text) m_text.append(text, attributes);
    }
    void attachment(const Ref<NSDictionary>& attributes) { m_text.append(NSAttachmentCharacter, attributes); }
    // An attachment made for this stretch only.
    void attachment(const Ref<NSTextAttachment>& attachment)
    {
        m_text.append(NSAttachmentCharacter, withParagraphAndField(NSDictionary::dictionaryWithEntries(
                                                                       {{NSAttachmentAttributeName, attachment}}),
                                                                   m_attributes.paragraph, m_attributes.field));
    }
    void close(bool newline) { m_text.append(newline ? u'\n' : u' ', m_attributes.paragraph); }
    bool endsWith(char16_t c) const { return m_text.endsWith(c); }
    StretchAttributes& attributes() { return m_attributes; }

private:
    const Ref<NSDictionary>& plain()
    {
        if (!m_attributes.plain)
            m_attributes.plain = withParagraphAndField(nullptr, m_attributes.paragraph, m_attributes.field);
        return m_attributes.plain;
    }

    TextBuffer& m_text;
    StretchAttributes& m_attributes;
};

ZAKTextViewInspector::StretchAttributes& ZAKTextViewInspector::stretchAttributesOfField(const Ref<Field>& field)
{
    const Ref<NSDictionary> paragraph = tabStopAttributes();
    StretchAttributes& entry = m_stretchAttributes[field.get()];
    // New tab stops: every dictionary is made again.
    if (entry.paragraph != paragraph) {
        entry = StretchAttributes();
        entry.field = field;
        entry.paragraph = paragraph;
    }
    entry.rebuild = m_rebuildCount;
    return entry;
}

// --- Rebuild ---

void ZAKTextViewInspector::recreateFieldTextStorage()
{
    // Leaving a selection view rebuilds by way of the mode change.
    if (m_displayMode != ZAKTextViewInspectorShowsFields) return setDisplaymode(ZAKTextViewInspectorShowsFields);
    // A field that asks for a rebuild while one is being written gets
    // another once this one is in place.
    if (m_rebuildText) {
        m_rebuildAgain = true;
        return;
    }
    recalcMaxLabelWidth();
    auto storage = textStorage();
    if (!storage) return;
    Ref<Inspector> self(this);
    ++m_rebuildCount;
    m_visibleFieldsArray->removeAllObjects();
    auto text = make<TextBuffer>();
    text->append(u'\n', tabStopAttributes());
    {
        // Whatever a field does, the inspector is not left writing.
        struct Writing {
            Inspector& inspector;
            ~Writing() { inspector.m_rebuildText = nullptr; }
        } writing{*this};
        m_rebuildText = text;
        m_rebuildViews.clear();
        for (const Id& object : m_fieldsArray->snapshot()) {
            auto field = dynamic_ref_cast<Field>(object);
            if (!field || !field->shouldBeVisibleWithEditableState(m_editableState)) continue;
            giveEnabledFlag(field, field->shouldBeEnabledWithEditableState(m_editableState));
            appendField(field);
        }
    }
    // Controls no field shows any more leave; the others stay.
    for (const auto& view : std::vector<Ref<NSView>>(subviews()))
        if (!m_rebuildViews.contains(view.get())) view->removeFromSuperview();
    m_rebuildViews.clear();
    std::erase_if(m_stretchAttributes, [&](const auto& entry) { return entry.second.rebuild != m_rebuildCount; });
    storage->beginEditing();
    storage->replaceCharactersInRange(NSMakeRange(0, storage->length()), text);
    storage->endEditing();
    noteMinimumHeights();
    if (std::exchange(m_rebuildAgain, false)) return recreateFieldTextStorage();
    if (auto field = m_fieldToEdit.get()) {
        m_fieldToEdit = nullptr;
        jumpToField(field);
    }
}

bool ZAKTextViewInspector::appendField(const Ref<Field>& field)
{
    if (auto view = dynamic_ref_cast<ViewField>(field)) return appendViewField(view);
    if (auto text = dynamic_ref_cast<TextField>(field)) return appendTextField(text);
    if (auto compound = dynamic_ref_cast<Compound>(field)) {
        if (dynamic_ref_cast<ZAKTextViewInspectorListField>(compound)) compound->setDelegate(Ref<Inspector>(this));
        return appendCompoundField(compound);
    }
    return false;
}

void ZAKTextViewInspector::recalcMaxLabelWidth()
{
    CGFloat widest = 0;
    for (const Id& object : m_fieldsArray->objects()) {
        auto field = dynamic_ref_cast<Field>(object);
        auto text = field && field->label() ? field->label()->label() : nullptr;
        if (text) widest = std::max(widest, NSStringExt::sizeWithAttributes(text, labelAttributes()).width + 10);
    }
    m_maxLabelWidth = std::max<CGFloat>(std::trunc(static_cast<float>(widest + 10)), minFieldLabelWidth());
}

void ZAKTextViewInspector::removeSubviewsAndEmptyTextStorage()
{
    for (const auto& view : std::vector<Ref<NSView>>(subviews())) view->removeFromSuperview();
    auto storage = textStorage();
    if (!storage) return;
    storage->beginEditing();
    storage->replaceCharactersInRange(NSMakeRange(0, storage->length()), ""_ns);
    storage->appendAttributedString(NSAttributedString::initWithString("\n"_ns));
    storage->endEditing();
}

void ZAKTextViewInspector::noteMinimumHeights()
{
    auto manager = layoutManager();
    auto typesetter = manager ? dynamic_ref_cast<ZAKTextViewInspectorTypesetter>(manager->typesetter()) : nullptr;
    if (!typesetter) return;
    bool uses = false;
    for (const Id& object : m_visibleFieldsArray->objects()) {
        auto field = dynamic_ref_cast<Field>(object);
        for (Ref<Field> f = field; f && !uses; f = f->compoundField()) uses = f->minimumHeight() != 0;
    }
    if (uses != !typesetter->laysOutParagraphsIndependently()) {
        typesetter->setUsesMinimumHeights(uses);
        // Lines laid out under the other rule may stand in the wrong place.
        if (auto storage = textStorage())
            manager->invalidateLayoutForCharacterRange(NSMakeRange(0, storage->length()), nullptr);
    }
}

void ZAKTextViewInspector::insertStretch(const Ref<TextBuffer>& text, NSUInteger characterIndex)
{
    if (m_rebuildText) {
        m_rebuildText->insertAttributedString(text, std::min(characterIndex, m_rebuildText->length()));
        return;
    }
    auto storage = textStorage();
    characterIndex = std::min(characterIndex, storage->length());
    storage->beginEditing();
    storage->insertAttributedString(text, characterIndex);
    storage->endEditing();
    // An edit further on moves with its text.
    if (isEditing() && m_currentEditedStartLocation >= characterIndex) m_currentEditedStartLocation += text->length();
}

// --- Attachments ---

void ZAKTextViewInspector::showViewOfAttachment(const Ref<NSView>& view)
{
    view->setHidden(true);
    if (view->superview().get() != this) addSubview(view);
    if (m_rebuildText) m_rebuildViews.insert(view.get());
}

Ref<NSTextAttachment> ZAKTextViewInspector::attachmentForView(const Ref<NSView>& view, NSSize overrideSize)
{
    auto cell = make<ZAKTextViewInspectorViewTextAttachmentCell>();
    cell->setView(view);
    cell->setLabelFont(labelFont());
    cell->setOverrideCellSize(overrideSize);
    auto attachment = make<NSTextAttachment>();
    attachment->setAttachmentCell(cell);
    showViewOfAttachment(view);
    return attachment;
}

// --- Text fields ---

bool ZAKTextViewInspector::appendTextField(const Ref<TextField>& field)
{
    if (!textStorage()) return true;
    if (m_rebuildText) {
        writeTextField(field, *m_rebuildText);
    } else {
        auto text = make<TextBuffer>();
        writeTextField(field, *text);
        insertStretch(text, textStorage()->length());
    }
    m_visibleFieldsArray->addObject(field);
    field->hasBecomeVisibleInInspector(Ref<Inspector>(this));
    return true;
}

void ZAKTextViewInspector::writeTextField(const Ref<TextField>& field, TextBuffer& text)
{
    Stretch stretch(*this, text, field);
    auto compound = field->compoundField();
    if (!field->isLabelHidden() && field->shouldDisplayLabelMenu() && m_editableState) {
        auto popup = field->labelSelectionPopup();
        popup->cell()->setFont(labelFont());
        stretch.tabs();
        stretch.attachment(attachmentForView(popup, NSMakeSize(1, popup->frame().size.height)));
        stretch.tabs();
    } else if (field->isLabelHidden() || !field->hasLabel()) {
        auto last = dynamic_ref_cast<Field>(m_visibleFieldsArray->lastObject());
        if (compound && compound->hasLabel() && !compound->isLabelHidden() && compound->indexOfField(field) == 0) {
            stretch.tabs();
            stretch.label(compound->label()->label());
            stretch.tabs();
        } else if (last && last->shouldAppendNewline()) {
            stretch.tabs(2);
        }
    } else {
        stretch.tabs();
        stretch.label(field->label()->label());
        stretch.tabs();
    }
    const ShownValue shown = shownValueOfTextField(field);
    stretch.text(shown.text, valueAttributesOfTextField(field, shown.gray));
    stretch.close(field->shouldAppendNewline());
}

ZAKTextViewInspector::ShownValue ZAKTextViewInspector::shownValueOfTextField(const Ref<TextField>& field) const
{
    // Asked first: equal values collapse into one as the display string is made.
    auto display = field->displayStringForValue();
    switch (field->valueState()) {
    case ZAKTextViewInspectorMultipleValues: return {ZAKTextViewInspectorStrings::multipleValues(), true};
    case ZAKTextViewInspectorNoSelection: return {ZAKTextViewInspectorStrings::noSelection(), true};
    default: break;
    }
    auto replacement = field->notEditableReplacementString();
    const bool replaced = replacement && !m_editableState;
    if (display && display->length() > 0 && !replaced) return {display, false};
    if (replaced) return {replacement, false};
    auto placeholder = field->placeholder();
    return {placeholder ? placeholder : "missing placeholder"_ns, true};
}

const Ref<NSDictionary>& ZAKTextViewInspector::valueAttributesOfTextField(const Ref<TextField>& field, bool gray)
{
    StretchAttributes& entry = stretchAttributesOfField(field);
    auto placeholder = field->placeholder();
    const CGFloat size = field->overrideFontSizeWithPointSize();
    if (!entry.value || entry.valueGray != gray || entry.valueFontSize != size ||
        !sameString(entry.valuePlaceholder, placeholder)) {
        entry.value = withParagraphAndField(gray ? placeholderValueAttributesWithValue(placeholder, field)
                                                 : typingAttributesForPlaceholderValue(placeholder, field),
                                            entry.paragraph, field);
        entry.valuePlaceholder = placeholder;
        entry.valueFontSize = size;
        entry.valueGray = gray;
    }
    return entry.value;
}

Ref<NSMutableAttributedString> ZAKTextViewInspector::newTextFieldValueStringForTextField(const Ref<TextField>& field)
{
    const ShownValue shown = shownValueOfTextField(field);
    auto placeholder = field->placeholder();
    return NSMutableAttributedString::initWithString(
        shown.text, shown.gray ? placeholderValueAttributesWithValue(placeholder, field)
                               : typingAttributesForPlaceholderValue(placeholder, field));
}

void ZAKTextViewInspector::updateDisplayOfTextField(const Ref<TextField>& field)
{
    auto storage = textStorage();
    const NSRange stretch = charRangeOfField(field);
    if (!storage || stretch.location == NSNotFound) return;
    const NSRange run = NSTextStorageAppKitExt::rangeForAttribute(storage, PlaceholderValueAttributeName, stretch);
    if (run.location == NSNotFound) return;
    const ShownValue shown = shownValueOfTextField(field);
    storage->replaceCharactersInRange(
        run, NSAttributedString::initWithString(shown.text, valueAttributesOfTextField(field, shown.gray)));
}

// --- View fields ---

bool ZAKTextViewInspector::appendViewField(const Ref<ViewField>& field)
{
    auto storage = textStorage();
    if (!storage) return false;
    return insertViewField(field, m_rebuildText ? m_rebuildText->length() : storage->length(),
                           m_visibleFieldsArray->count());
}

bool ZAKTextViewInspector::insertField(const Ref<Field>& field, NSUInteger characterIndex, NSUInteger rowIndex)
{
    auto view = dynamic_ref_cast<ViewField>(field);
    return view && insertViewField(view, characterIndex, rowIndex);
}

bool ZAKTextViewInspector::insertViewField(const Ref<ViewField>& field, NSUInteger characterIndex, NSUInteger rowIndex)
{
    if (!textStorage()) return false;
    if (m_rebuildText && characterIndex >= m_rebuildText->length()) {
        if (!writeViewField(field, rowIndex, *m_rebuildText)) return false;
    } else {
        auto text = make<TextBuffer>();
        if (!writeViewField(field, rowIndex, *text)) return false;
        insertStretch(text, characterIndex);
    }
    m_visibleFieldsArray->insertObject(field, std::min(rowIndex, m_visibleFieldsArray->count()));
    field->hasBecomeVisibleInInspector(Ref<Inspector>(this));
    return true;
}

bool ZAKTextViewInspector::writeViewField(const Ref<ViewField>& field, NSUInteger rowIndex, TextBuffer& text)
{
    auto view = field->view();
    auto container = textContainer();
    if (!view || !container) return false;
    Ref<Inspector> self(this);
    const CGFloat width = container->containerSize().width, padding = container->lineFragmentPadding();
    Stretch stretch(*this, text, field);
    auto compound = field->compoundField();

    // The list's row buttons.
    if (auto list = dynamic_ref_cast<ZAKTextViewInspectorListField>(compound)) {
        const NSUInteger row = list->indexOfField(field);
        auto addRowButton = [&](const Ref<NSButton>& button, const SEL& action) {
            button->cell()->setRepresentedObject(field);
            button->setTarget(self);
            button->setAction(action);
            stretch.attachment(attachmentForView(button, NSMakeSize(1, button->frame().size.height)));
        };
        if (shouldDisplayAddButtonForListField(list, field, row)) addRowButton(addButton(), "addListRow:");
        if (shouldDisplayRemoveButtonForListField(list, field, row)) {
            stretch.space();
            addRowButton(removeButton(), "removeListRow:");
        }
    }

    // Label column.
    if (!field->isLabelHidden() && field->shouldDisplayLabelMenu() && m_editableState) {
        auto popup = field->labelSelectionPopup();
        popup->cell()->setFont(labelFont());
        stretch.tabs();
        stretch.attachment(attachmentForView(popup, NSMakeSize(1, popup->frame().size.height)));
        stretch.label(":"_ns);
        stretch.tabs();
    } else if (field->isLabelHidden() || !field->hasLabel()) {
        auto before = rowIndex > 0 && rowIndex <= m_visibleFieldsArray->count()
                          ? dynamic_ref_cast<Field>(m_visibleFieldsArray->objectAtIndex(rowIndex - 1))
                          : nullptr;
        if (compound && compound->hasLabel() && !compound->isLabelHidden() && compound->indexOfField(field) == 0) {
            stretch.tabs();
            stretch.label(compound->label()->label());
            stretch.tabs();
        } else if (before && !field->isSeparator() && before->shouldAppendNewline()) {
            stretch.tabs(2);
        }
    } else {
        stretch.tabs();
        stretch.label(field->label()->label());
        if (!stretch.endsWith(u':')) stretch.label(":"_ns);
        stretch.tabs();
    }

    // Value: the control, or its replacement text while read-only.
    StretchAttributes& attributes = stretch.attributes();
    if (m_editableState || field->isSeparator() || field->viewShouldAlwaysBeVisible()) {
        NSSize overrideSize = NSZeroSize;
        if (field->isSeparator()) {
            view->setFrameSize(NSMakeSize(width - 2 * padding, view->frame().size.height));
        } else {
            if (auto control = dynamic_ref_cast<NSControl>(view)) control->setEnabled(field->isEnabled());
            if (field->viewShouldNotShowAtAttachmentPosition()) {
                overrideSize = NSMakeSize(1, 6);
            } else {
                if (field->viewWidthShouldBeAdjusted()) {
                    view->setAutoresizingMask(NSViewWidthSizable);
                    view->setFrameSize(NSMakeSize(width - m_maxLabelWidth - padding - 10, view->frame().size.height));
                }
                overrideSize = NSMakeSize(1, view->frame().size.height);
            }
        }
        // The attachment made for the control last time serves while it is
        // made from the same.
        const bool atLineStart = field->viewShouldNotShowAtAttachmentPosition();
        if (!attributes.attachment || attributes.attachmentView != view ||
            !NSEqualSizes(attributes.attachmentSize, overrideSize) || attributes.attachmentAtLineStart != atLineStart) {
            auto cell = make<ZAKTextViewInspectorFieldTextAttachmentCell>();
            cell->setField(field);
            cell->setLabelFont(labelFont());
            cell->setOverrideCellSize(overrideSize);
            auto attachment = make<NSTextAttachment>();
            attachment->setAttachmentCell(cell);
            attributes.attachment =
                withParagraphAndField(NSDictionary::dictionaryWithEntries({{NSAttachmentAttributeName, attachment}}),
                                      attributes.paragraph, field);
            attributes.attachmentView = view;
            attributes.attachmentSize = overrideSize;
            attributes.attachmentAtLineStart = atLineStart;
        }
        showViewOfAttachment(view);
        stretch.attachment(attributes.attachment);
    } else if (auto replacement = field->notEditableReplacementString()) {
        if (!attributes.replacement)
            attributes.replacement = withParagraphAndField(replacementStringAttributes(), attributes.paragraph, field);
        stretch.text(replacement, attributes.replacement);
    }
    stretch.close(field->shouldAppendNewline());
    return true;
}

// --- Compound fields ---

bool ZAKTextViewInspector::appendCompoundField(const Ref<Compound>& compound)
{
    Ref<Inspector> self(this);
    const bool editable = compound->isEditable(), enabled = compound->isEnabled();
    for (const Id& object : compound->allFields()->snapshot()) {
        auto field = dynamic_ref_cast<Field>(object);
        if (!field || !field->shouldBeVisibleWithEditableState(m_editableState)) continue;
        field->setIsEditable(field->shouldBeEditableWithEditableState(editable));
        giveEnabledFlag(field, field->shouldBeEnabledWithEditableState(enabled));
        appendField(field);
    }
    compound->hasBecomeVisibleInInspector(self);
    return true;
}
