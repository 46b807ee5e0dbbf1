// List rows in the inspector: the add and remove buttons of a list field's
// rows, and the text of a row put in or taken out on its own when the list
// reports it (no rebuild, unless changes are bracketed).
#include "AppKit/NSArrayController.h"
#include "AppKit/NSButton.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSImageNames.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspector.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorListField.h"

using Inspector = ZAKTextViewInspector;
using Field = ZAKTextViewInspectorField;
using ListField = ZAKTextViewInspectorListField;

namespace {

Ref<NSButton> rowButton(const char* imageName)
{
    auto button = static_ref_cast<NSButton>(NSObject::alloc<NSButton>()->initWithFrame(NSMakeRect(0, 3, 16, 18)));
    button->setBezelStyle(NSTexturedSquareBezelStyle);
    button->setButtonType(NSMomentaryPushInButton);
    button->setImagePosition(NSImageOnly);
    button->setBordered(true);
    button->setControlSize(NSControlSizeMini);
    button->setImage(NSImage::imageNamed(NSString::stringWithUTF8String(imageName)));
    return button;
}

// The row a row button stands for, and its list.
std::pair<Ref<Field>, Ref<ListField>> rowOfButton(const Id& sender)
{
    auto button = dynamic_ref_cast<NSButton>(sender);
    auto row = button && button->cell() ? dynamic_ref_cast<Field>(button->cell()->representedObject()) : nullptr;
    auto list = row ? dynamic_ref_cast<ListField>(row->compoundField()) : nullptr;
    return {row, list};
}

}

bool ZAKTextViewInspector::shouldDisplayAddButtonForListField(const Ref<ListField>& list, const Ref<Field>&,
                                                              NSUInteger) const
{
    return list && list->canAdd() && list->isEditable() && m_editableState;
}

bool ZAKTextViewInspector::shouldDisplayRemoveButtonForListField(const Ref<ListField>& list, const Ref<Field>& row,
                                                                 NSUInteger rowIndex) const
{
    return list && rowIndex > 0 && (list->canRemove() || !row->value()) && list->isEditable() && m_editableState;
}

Ref<NSButton> ZAKTextViewInspector::addButton() { return rowButton(NSImageNameAddTemplate); }
Ref<NSButton> ZAKTextViewInspector::removeButton() { return rowButton(NSImageNameRemoveTemplate); }

void ZAKTextViewInspector::addListRow(const Id& sender)
{
    auto [row, list] = rowOfButton(sender);
    if (!row || !list) return;
    Ref<Inspector> self(this);
    const NSUInteger index = list->fieldCount() == 0 ? 0 : list->indexOfField(row) + 1;
    list->insertRowAtIndex(index, row->label());
    jumpToField(list->rowAtIndex(index));
}

void ZAKTextViewInspector::removeListRow(const Id& sender)
{
    auto [row, list] = rowOfButton(sender);
    if (!row || !list || list->fieldCount() == 0) return;
    Ref<Inspector> self(this);
    const NSUInteger index = list->indexOfField(row);
    if (index == NSNotFound) return;
    auto controller = dynamic_ref_cast<NSArrayController>(list->observableController());
    if (!row->value() || !controller) return list->removeRowAtIndex(index);
    // Rows without a value have no object in the controller.
    NSUInteger arranged = index;
    for (NSUInteger i = 0; i < index; ++i)
        if (auto before = list->rowAtIndex(i); before && !before->value()) --arranged;
    if (arranged < controller->arrangedObjects()->count()) controller->removeObjectAtArrangedObjectIndex(arranged);
}

NSUInteger ZAKTextViewInspector::paragraphEndOfField(const Ref<Field>& field) const
{
    const NSRange stretch = charRangeOfField(field);
    auto storage = textStorage();
    if (stretch.location == NSNotFound || !storage) return NSNotFound;
    const std::u16string& text = storage->utf16();
    NSUInteger end = NSMaxRange(stretch);
    while (end < text.size() && text[end] != u'\n') ++end;
    return std::min<NSUInteger>(end + 1, text.size());
}

void ZAKTextViewInspector::listFieldDidInsertRowAtIndex(const Ref<ListField>& list, const Ref<Field>& row,
                                                        NSUInteger index)
{
    if (m_fieldEditingCounter != 0) return;
    auto visibleIndex = [&](const Ref<Field>& f) { return m_visibleFieldsArray->indexOfObjectIdenticalTo(f); };
    NSUInteger characterIndex = NSNotFound, rowIndex = NSNotFound;
    if (list->fieldCount() == 1) {
        auto previous =
            m_fieldsArray->indexOfObjectIdenticalTo(list) != 0 ? previousVisibleFieldForField(list) : nullptr;
        if (previous) {
            characterIndex = paragraphEndOfField(previous);
            rowIndex = visibleIndex(previous) + 1;
        } else {
            characterIndex = 0;
            rowIndex = 0;
        }
    } else if (index > 0) {
        auto before = list->rowAtIndex(index - 1);
        characterIndex = paragraphEndOfField(before);
        if (visibleIndex(before) != NSNotFound) rowIndex = visibleIndex(before) + 1;
    } else {
        auto next = list->rowAtIndex(1);
        characterIndex = charRangeOfField(next).location;
        rowIndex = visibleIndex(next);
    }
    if (characterIndex == NSNotFound || rowIndex == NSNotFound) return;
    insertField(row, characterIndex, rowIndex);
    noteMinimumHeights();
}

void ZAKTextViewInspector::listFieldDidRemoveRowAtIndex(const Ref<ListField>&, const Ref<Field>& row, NSUInteger)
{
    if (m_fieldEditingCounter != 0) return;
    auto storage = textStorage();
    NSRange range = charRangeOfField(row);
    if (storage && range.location != NSNotFound) {
        // The row's closing line end or space goes with it.
        if (NSMaxRange(range) < storage->length()) ++range.length;
        for (const Id& view : viewsInCharacterRange(range)->snapshot())
            if (auto v = dynamic_ref_cast<NSView>(view)) v->removeFromSuperview();
        // An edit in the row ends unwritten; one further on moves with its text.
        if (isEditing() && m_currentEditedStartLocation >= range.location)
            m_currentEditedStartLocation = m_currentEditedStartLocation < NSMaxRange(range)
                                               ? NSNotFound
                                               : m_currentEditedStartLocation - range.length;
        storage->beginEditing();
        storage->deleteCharactersInRange(range);
        storage->endEditing();
    }
    m_visibleFieldsArray->removeObjectIdenticalTo(row);
    setNeedsDisplay(true);
}
