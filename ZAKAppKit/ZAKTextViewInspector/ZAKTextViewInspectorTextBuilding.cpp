// How the inspector turns its fields into its text: the rebuild, the label
// column's width, the stretch of a text field, a view field and a compound
// field, a text field's value text by value state, and the refresh of one
// text field's value.
//
// The tab stops (paragraph style) cover the whole text. Every piece is made
// with them already, so the text never needs a pass over all its runs.
#include <cmath>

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

namespace {

// A field's stretch being built; every piece takes the paragraph attributes.
class Stretch {
public:
    explicit Stretch(const Ref<NSDictionary>& paragraph)
        : m_paragraph(paragraph)
    { }

    void append(const Ref<NSString>& text, const Ref<NSDictionary>& attributes = nullptr)
    {
        m_text->appendAttributedString(NSAttributedString::initWithString(text, with(attributes)));
    }
    void append(const Ref<NSAttributedString>& text)
    {
        const NSUInteger start = m_text->length();
        m_text->appendAttributedString(text);
        if (text->length() > 0) m_text->addAttributes(m_paragraph, NSMakeRange(start, text->length()));
    }
    bool endsWith(char16_t c) const { return m_text->length() > 0 && m_text->utf16().back() == c; }
    void markField(const Ref<Field>& field)
    {
        if (m_text->length() > 0)
            m_text->addAttribute(ZAKTextInspectorFieldAttributeName, field, NSMakeRange(0, m_text->length()));
    }
    const Ref<NSMutableAttributedString>& text() const { return m_text; }

private:
    Ref<NSDictionary> with(const Ref<NSDictionary>& attributes) const
    {
        if (!attributes) return m_paragraph;
        auto all = NSMutableDictionary::dictionaryWithDictionary(attributes);
        all->addEntriesFromDictionary(m_paragraph);
        return all;
    }

    Ref<NSDictionary> m_paragraph;
    Ref<NSMutableAttributedString> m_text = NSMutableAttributedString::initWithString(""_ns);
};

// The enabled flag the inspector gives a field, unless a binding keeps it
// (a URL field's button follows its text's validity).
void giveEnabledFlag(const Ref<Field>& field, bool enabled)
{
    if (!field->infoForBinding("isEnabled"_ns)) field->setEnabled(enabled);
}

}

// --- Rebuild ---

void ZAKTextViewInspector::recreateFieldTextStorage()
{
    setDisplaymode(ZAKTextViewInspectorShowsFields);
    recalcMaxLabelWidth();
    auto storage = textStorage();
    if (!storage) return;
    Ref<Inspector> self(this);
    storage->beginEditing();
    m_visibleFieldsArray->removeAllObjects();
    removeSubviewsAndEmptyTextStorage();
    storage->setAttributes(tabStopAttributes(), NSMakeRange(0, storage->length()));
    for (const Id& object : m_fieldsArray->snapshot()) {
        auto field = dynamic_ref_cast<Field>(object);
        if (!field || !field->shouldBeVisibleWithEditableState(m_editableState)) continue;
        giveEnabledFlag(field, field->shouldBeEnabledWithEditableState(m_editableState));
        appendField(field);
    }
    storage->endEditing();
    noteMinimumHeights();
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

// --- Attachments ---

Ref<NSAttributedString> ZAKTextViewInspector::attachmentForView(const Ref<NSView>& view, NSSize overrideSize) const
{
    auto cell = make<ZAKTextViewInspectorViewTextAttachmentCell>();
    cell->setView(view);
    cell->setLabelFont(labelFont());
    cell->setOverrideCellSize(overrideSize);
    auto attachment = make<NSTextAttachment>();
    attachment->setAttachmentCell(cell);
    view->setHidden(true);
    const_cast<Inspector*>(this)->addSubview(view);
    return NSAttributedString::initWithString(
        NSString::stringWithUTF16(std::u16string(1, NSAttachmentCharacter)),
        NSDictionary::dictionaryWithEntries({{NSAttachmentAttributeName, attachment}}));
}

// --- Text fields ---

bool ZAKTextViewInspector::appendTextField(const Ref<TextField>& field)
{
    auto storage = textStorage();
    if (!storage) return true;
    Ref<Inspector> self(this);
    Stretch stretch(tabStopAttributes());
    auto compound = field->compoundField();
    if (!field->isLabelHidden() && field->shouldDisplayLabelMenu() && m_editableState) {
        auto popup = field->labelSelectionPopup();
        popup->cell()->setFont(labelFont());
        stretch.append("\t"_ns);
        stretch.append(attachmentForView(popup, NSMakeSize(1, popup->frame().size.height)));
        stretch.append("\t"_ns);
    } else if (field->isLabelHidden() || !field->hasLabel()) {
        auto last = dynamic_ref_cast<Field>(m_visibleFieldsArray->lastObject());
        if (compound && compound->hasLabel() && !compound->isLabelHidden() && compound->indexOfField(field) == 0) {
            stretch.append("\t"_ns);
            stretch.append(compound->label()->label(), labelAttributes());
            stretch.append("\t"_ns);
        } else if (last && last->shouldAppendNewline()) {
            stretch.append("\t\t"_ns);
        }
    } else {
        stretch.append("\t"_ns);
        stretch.append(field->label()->label(), labelAttributes());
        stretch.append("\t"_ns);
    }
    stretch.append(newTextFieldValueStringForTextField(field));
    stretch.markField(field);
    stretch.append(field->shouldAppendNewline() ? "\n"_ns : " "_ns);
    storage->appendAttributedString(stretch.text());
    m_visibleFieldsArray->addObject(field);
    field->hasBecomeVisibleInInspector(self);
    return true;
}

Ref<NSMutableAttributedString> ZAKTextViewInspector::newTextFieldValueStringForTextField(const Ref<TextField>& field)
{
    auto display = field->displayStringForValue();
    auto placeholder = field->placeholder();
    auto replacement = field->notEditableReplacementString();
    auto gray = placeholderValueAttributesWithValue(placeholder, field);
    auto make = [](const Ref<NSString>& text, const Ref<NSDictionary>& attributes) {
        return NSMutableAttributedString::initWithString(text, attributes);
    };
    switch (field->valueState()) {
    case ZAKTextViewInspectorMultipleValues: return make(ZAKTextViewInspectorStrings::multipleValues(), gray);
    case ZAKTextViewInspectorNoSelection: return make(ZAKTextViewInspectorStrings::noSelection(), gray);
    default: break;
    }
    const bool replaced = replacement && !m_editableState;
    if (display && display->length() > 0 && !replaced)
        return make(display, typingAttributesForPlaceholderValue(placeholder, field));
    if (replaced) return make(replacement, typingAttributesForPlaceholderValue(placeholder, field));
    return make(placeholder ? placeholder : "missing placeholder"_ns, gray);
}

void ZAKTextViewInspector::updateDisplayOfTextField(const Ref<TextField>& field)
{
    auto storage = textStorage();
    const NSRange stretch = charRangeOfField(field);
    if (!storage || stretch.location == NSNotFound) return;
    const NSRange run = NSTextStorageExt::rangeForAttribute(storage, PlaceholderValueAttributeName, stretch);
    if (run.location == NSNotFound) return;
    auto text = newTextFieldValueStringForTextField(field);
    if (text->length() > 0) {
        text->addAttributes(tabStopAttributes(), NSMakeRange(0, text->length()));
        text->addAttribute(ZAKTextInspectorFieldAttributeName, field, NSMakeRange(0, text->length()));
    }
    storage->replaceCharactersInRange(run, text);
}

// --- View fields ---

bool ZAKTextViewInspector::appendViewField(const Ref<ViewField>& field)
{
    auto storage = textStorage();
    return storage && insertViewField(field, storage->length(), m_visibleFieldsArray->count());
}

bool ZAKTextViewInspector::insertField(const Ref<Field>& field, NSUInteger characterIndex, NSUInteger rowIndex)
{
    auto view = dynamic_ref_cast<ViewField>(field);
    return view && insertViewField(view, characterIndex, rowIndex);
}

bool ZAKTextViewInspector::insertViewField(const Ref<ViewField>& field, NSUInteger characterIndex, NSUInteger rowIndex)
{
    auto view = field->view();
    auto storage = textStorage();
    auto container = textContainer();
    if (!view || !storage || !container) return false;
    Ref<Inspector> self(this);
    const CGFloat width = container->containerSize().width, padding = container->lineFragmentPadding();
    Stretch stretch(tabStopAttributes());
    auto compound = field->compoundField();

    // The list's row buttons.
    if (auto list = dynamic_ref_cast<ZAKTextViewInspectorListField>(compound)) {
        const NSUInteger row = list->indexOfField(field);
        auto addRowButton = [&](const Ref<NSButton>& button, const SEL& action) {
            button->cell()->setRepresentedObject(field);
            button->setTarget(self);
            button->setAction(action);
            stretch.append(attachmentForView(button, NSMakeSize(1, button->frame().size.height)));
        };
        if (shouldDisplayAddButtonForListField(list, field, row)) addRowButton(addButton(), "addListRow:");
        if (shouldDisplayRemoveButtonForListField(list, field, row)) {
            stretch.append(" "_ns);
            addRowButton(removeButton(), "removeListRow:");
        }
    }

    // Label column.
    if (!field->isLabelHidden() && field->shouldDisplayLabelMenu() && m_editableState) {
        auto popup = field->labelSelectionPopup();
        popup->cell()->setFont(labelFont());
        stretch.append("\t"_ns);
        stretch.append(attachmentForView(popup, NSMakeSize(1, popup->frame().size.height)));
        stretch.append(":"_ns, labelAttributes());
        stretch.append("\t"_ns);
    } else if (field->isLabelHidden() || !field->hasLabel()) {
        auto before = rowIndex > 0 && rowIndex <= m_visibleFieldsArray->count()
                          ? dynamic_ref_cast<Field>(m_visibleFieldsArray->objectAtIndex(rowIndex - 1))
                          : nullptr;
        if (compound && compound->hasLabel() && !compound->isLabelHidden() && compound->indexOfField(field) == 0) {
            stretch.append("\t"_ns);
            stretch.append(compound->label()->label(), labelAttributes());
            stretch.append("\t"_ns);
        } else if (before && !field->isSeparator() && before->shouldAppendNewline()) {
            stretch.append("\t\t"_ns);
        }
    } else {
        stretch.append("\t"_ns);
        stretch.append(field->label()->label(), labelAttributes());
        if (!stretch.endsWith(u':')) stretch.append(":"_ns, labelAttributes());
        stretch.append("\t"_ns);
    }

    // Value: the control, or its replacement text while read-only.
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
        auto cell = make<ZAKTextViewInspectorFieldTextAttachmentCell>();
        cell->setField(field);
        cell->setLabelFont(labelFont());
        cell->setOverrideCellSize(overrideSize);
        auto attachment = make<NSTextAttachment>();
        attachment->setAttachmentCell(cell);
        view->setHidden(true);
        addSubview(view);
        stretch.append(NSAttributedString::initWithString(
            NSString::stringWithUTF16(std::u16string(1, NSAttachmentCharacter)),
            NSDictionary::dictionaryWithEntries({{NSAttachmentAttributeName, attachment}})));
    } else if (auto replacement = field->notEditableReplacementString()) {
        stretch.append(replacement, replacementStringAttributes());
    }
    stretch.markField(field);
    stretch.append(field->shouldAppendNewline() ? "\n"_ns : " "_ns);

    characterIndex = std::min(characterIndex, storage->length());
    storage->beginEditing();
    storage->insertAttributedString(stretch.text(), characterIndex);
    storage->endEditing();
    // An edit further on moves with its text.
    if (isEditing() && m_currentEditedStartLocation >= characterIndex)
        m_currentEditedStartLocation += stretch.text()->length();
    m_visibleFieldsArray->insertObject(field, std::min(rowIndex, m_visibleFieldsArray->count()));
    field->hasBecomeVisibleInInspector(self);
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
