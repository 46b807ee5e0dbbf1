#pragma once
// A text field for a web address with a small button beside it that opens
// the address in the browser ("http://" is put in front of a bare host
// name). The button is enabled only while the text is a valid address, and
// it opens only http, https and ftp addresses: model data never opens local
// files or other programs.
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCompoundField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorSmallButtonField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTextField.h"

class ZAKTextViewInspectorURLField : public ZAKTextViewInspectorCompoundField {
    NS_OBJECT(ZAKTextViewInspectorURLField, ZAKTextViewInspectorCompoundField)
protected:
    ZAKTextViewInspectorURLField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorURLField)
    static void describeClass(NSClassMembers<ZAKTextViewInspectorURLField>& m);

    // The text field for the property (the button follows on its line) and
    // the button, its "isEnabled" bound to the text's "isValid".
    Ref<ZAKTextViewInspectorField> initWithPropertyName(const Ref<NSString>& propertyName,
                                                        const Ref<NSEntityDescription>& entity);

    Ref<ZAKTextViewInspectorTextField> textField() const;
    Ref<ZAKTextViewInspectorSmallButtonField> buttonField() const;
    // Binds the text field's "value".
    void bindURLFieldToObject(const Id& object, const Ref<NSString>& keyPath);
    void openURLAction(const Id& sender);
    // Left out of a read-only inspector while the address is null.
    bool shouldBeVisibleWithEditableState(bool editable) override;

protected:
    virtual int validationMethod() const { return ZAKTextViewInspectorURLValidation; }
    virtual Ref<NSString> imageName() const { return "VisitUrlImage"_ns; }
    virtual SEL buttonAction() const { return "openURLAction:"; }
    // The address to open for the text, or nil to refuse it.
    virtual Ref<NSString> addressForText(const Ref<NSString>& text) const;
    // The button's work: the single address, opened; a beep otherwise.
    void openAddress();
};
