#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTokenListField.h"

#include "AppKit/NSArrayController.h"
#include "AppKit/NSTextView.h"
#include "AppKit/NSTokenField.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSClass.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTokenListFieldItem.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorTokenListField)

using TokenList = ZAKTextViewInspectorTokenListField;
using Field = ZAKTextViewInspectorField;

Ref<Field> ZAKTextViewInspectorTokenListField::initWithIdentifier(const Ref<NSString>& identifier,
                                                                  const Ref<NSString>& placeholder,
                                                                  const Ref<ZAKTextViewInspectorFieldLabel>& label)
{
    ZAKTextViewInspectorListField::initWithIdentifier(identifier, placeholder, label);
    auto item = ZAKTextViewInspectorTokenListFieldItem::fieldWithIdentifier(nullptr, placeholder, nullptr);
    item->setDelegate(Ref<TokenList>(this));
    setEntryFieldTemplate(item);
    setEditable(true);
    return Ref<Field>(this);
}

Id ZAKTextViewInspectorTokenListField::objectToInsertWithProposedObject(const Id& proposed, const Ref<Field>&,
                                                                        NSUInteger,
                                                                        const Ref<ZAKTextViewInspectorFieldLabel>&)
{
    return proposed;
}

std::optional<bool> ZAKTextViewInspectorTokenListField::controlTextShouldEndEditing(const Ref<NSControl>& control,
                                                                                    const Ref<NSText>&)
{
    auto tokens = dynamic_ref_cast<NSTokenField>(control);
    if (!tokens || m_committing) return true;
    auto text = tokens->stringValue();
    if (!text || text->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceCharacterSet())->length() == 0)
        tokens->setToolTip(nullptr);
    auto controller = dynamic_ref_cast<NSArrayController>(observableController());
    auto row = fieldWithView(tokens);
    if (!controller || !row) return true;
    const NSClass* objectClass = controller->objectClass();
    auto typed = dynamic_ref_cast<NSArray>(tokens->objectValue());
    Id value = row->value();
    Ref<TokenList> self(this);
    struct Committing {
        bool& flag;
        explicit Committing(bool& f)
            : flag(f)
        {
            flag = true;
        }
        ~Committing() { flag = false; }
    };
    if (!typed || typed->count() == 0) {
        if (value && (!objectClass || value->isKindOfClass(*objectClass)) && controller->canRemove()) {
            Committing committing(m_committing);
            controller->removeObject(value);
        }
        return true;
    }
    const NSUInteger index = indexOfField(row);
    if (index == NSNotFound) return true;
    // Rows without a value have no object in the controller.
    NSUInteger arranged = index;
    for (NSUInteger i = 0; i < index; ++i)
        if (auto before = rowAtIndex(i); before && !before->value()) --arranged;
    Id object = objectToInsertWithProposedObject(typed->objectAtIndex(0), row, index, row->label());
    // A row left as it was stores nothing (and keeps its rows).
    if (!controller->canAdd() || object == value || (object && value && object->isEqual(value.get()))) return true;
    Committing committing(m_committing);
    if (value) controller->removeObjectAtArrangedObjectIndex(arranged);
    controller->insertObjectAtArrangedObjectIndex(object, arranged);
    return true;
}

void ZAKTextViewInspectorTokenListField::controlTextDidChange(const Ref<NSNotification>& notification)
{
    auto info = notification->userInfo();
    auto editor = info ? dynamic_ref_cast<NSTextView>(info->objectForKey("NSFieldEditor"_ns)) : nullptr;
    if (!editor) return;
    auto string = editor->string();
    const std::u16string& text = string->utf16();
    if (text.find(u'\n') == std::u16string::npos && text.find(u'\u2028') == std::u16string::npos) return;
    Ref<TokenList> self(this);
    auto control = dynamic_ref_cast<NSControl>(notification->object());
    const NSUInteger index = control ? indexOfFieldWithView(control) : NSNotFound;
    editor->insertNewline(self);
    if (control) control->textShouldEndEditing(editor);
    const NSUInteger below = index == NSNotFound || index + 1 > fieldCount() ? fieldCount() : index + 1;
    insertRowAtIndex(below);
}
