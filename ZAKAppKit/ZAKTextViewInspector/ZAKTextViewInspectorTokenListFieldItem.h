#pragma once
// A row of a token-list field: a borderless token field showing its model
// object's value (the list's modelKeyPathForValue) and, through its label,
// the object's label (modelKeyPathForLabel). Tokens are cut at ";".
#include "AppKit/NSTokenField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

class ZAKTextViewInspectorTokenListField;

class ZAKTextViewInspectorTokenListFieldItem : public ZAKTextViewInspectorViewField {
    NS_OBJECT(ZAKTextViewInspectorTokenListFieldItem, ZAKTextViewInspectorViewField)
protected:
    ZAKTextViewInspectorTokenListFieldItem() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorTokenListFieldItem)

    using ZAKTextViewInspectorViewField::initWithIdentifier;
    Ref<ZAKTextViewInspectorField> initWithIdentifier(const Ref<NSString>& identifier, const Ref<NSView>& view,
                                                      const Ref<NSString>& placeholder,
                                                      const Ref<ZAKTextViewInspectorFieldLabel>& label) override;

    Ref<NSTokenField> tokenField() const { return dynamic_ref_cast<NSTokenField>(view()); }
    Ref<ZAKTextViewInspectorTokenListField> tokenListField() const;
    void setIsEditable(bool flag) override;
    void setPlaceholder(const Ref<NSString>& placeholder) override;
    // nil without a value, else the tokens as text.
    Ref<NSString> notEditableReplacementString() const override;
    // "value" also binds the token field to the object's value and the
    // chosen label to the object's label.
    void bind(const Ref<NSString>& binding, const Id& observable, const Ref<NSString>& keyPath,
              const Ref<NSDictionary>& options) override;
    void unbind(const Ref<NSString>& binding) override;

protected:
    Ref<NSView> viewForField() override;
};
