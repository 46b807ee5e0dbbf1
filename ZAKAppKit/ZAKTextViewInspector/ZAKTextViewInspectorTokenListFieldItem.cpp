#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTokenListFieldItem.h"

#include "AppKit/NSFont.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSClass.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTokenListField.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorTokenListFieldItem)

using Item = ZAKTextViewInspectorTokenListFieldItem;

Ref<ZAKTextViewInspectorField> ZAKTextViewInspectorTokenListFieldItem::initWithIdentifier(
    const Ref<NSString>& identifier, const Ref<NSView>& view, const Ref<NSString>& placeholder,
    const Ref<ZAKTextViewInspectorFieldLabel>& label)
{
    ZAKTextViewInspectorViewField::initWithIdentifier(identifier, view, placeholder, label);
    setViewWidthShouldBeAdjusted(true);
    return Ref<ZAKTextViewInspectorField>(this);
}

Ref<NSView> ZAKTextViewInspectorTokenListFieldItem::viewForField()
{
    auto tokens = static_ref_cast<NSTokenField>(alloc<NSTokenField>()->initWithFrame(NSMakeRect(0, 0, 233, 17)));
    tokens->setAutoresizingMask(NSViewWidthSizable);
    tokens->setBezeled(false);
    tokens->cell()->setScrollable(true);
    tokens->setPlaceholderString(placeholder());
    tokens->setControlSize(NSControlSizeSmall);
    tokens->cell()->setFont(NSFont::systemFontOfSize(NSFont::systemFontSizeForControlSize(NSControlSizeSmall)));
    tokens->setTokenizingCharacterSet(NSCharacterSet::characterSetWithCharactersInString(";"_ns));
    tokens->cell()->setBordered(false);
    tokens->setDelegate(delegate());
    return tokens;
}

Ref<ZAKTextViewInspectorTokenListField> ZAKTextViewInspectorTokenListFieldItem::tokenListField() const
{
    return dynamic_ref_cast<ZAKTextViewInspectorTokenListField>(compoundField());
}

void ZAKTextViewInspectorTokenListFieldItem::setIsEditable(bool flag)
{
    setEditable(flag);
    if (auto tokens = tokenField()) tokens->setEditable(flag);
}

void ZAKTextViewInspectorTokenListFieldItem::setPlaceholder(const Ref<NSString>& placeholder)
{
    ZAKTextViewInspectorViewField::setPlaceholder(placeholder);
    if (auto tokens = tokenField()) tokens->setPlaceholderString(placeholder);
}

Ref<NSString> ZAKTextViewInspectorTokenListFieldItem::notEditableReplacementString() const
{
    auto tokens = tokenField();
    return value() && tokens ? tokens->stringValue() : nullptr;
}

void ZAKTextViewInspectorTokenListFieldItem::bind(const Ref<NSString>& binding, const Id& observable,
                                                  const Ref<NSString>& keyPath, const Ref<NSDictionary>& options)
{
    ZAKTextViewInspectorViewField::bind(binding, observable, keyPath, options);
    if (!binding || !binding->isEqualToString("value"_ns)) return;
    auto list = tokenListField();
    if (!list) return;
    if (auto tokens = tokenField(); tokens && list->modelKeyPathForValue())
        tokens->bind("value"_ns, observable, list->modelKeyPathForValue(), nullptr);
    if (list->modelKeyPathForLabel())
        ZAKTextViewInspectorViewField::bind("selectedRepresentedObjectOfLabel"_ns, observable,
                                            list->modelKeyPathForLabel(), nullptr);
}

void ZAKTextViewInspectorTokenListFieldItem::unbind(const Ref<NSString>& binding)
{
    if (binding && binding->isEqualToString("value"_ns)) {
        if (auto tokens = tokenField()) tokens->unbind("value"_ns);
        ZAKTextViewInspectorViewField::unbind("selectedRepresentedObjectOfLabel"_ns);
    }
    ZAKTextViewInspectorViewField::unbind(binding);
}
