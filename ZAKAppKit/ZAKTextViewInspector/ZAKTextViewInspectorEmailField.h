#pragma once
// The URL field for an e-mail address: its button starts a new message to
// the address in the mail program. "?", "&", "#" and "%" in the address are
// escaped, so an address cannot add fields (copies, a body) to the message.
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorURLField.h"

class ZAKTextViewInspectorEmailField : public ZAKTextViewInspectorURLField {
    NS_OBJECT(ZAKTextViewInspectorEmailField, ZAKTextViewInspectorURLField)
protected:
    ZAKTextViewInspectorEmailField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorEmailField)
    static void describeClass(NSClassMembers<ZAKTextViewInspectorEmailField>& m);

    void bindEmailFieldToObject(const Id& object, const Ref<NSString>& keyPath)
    {
        bindURLFieldToObject(object, keyPath);
    }
    void writeEmailAction(const Id& sender);

protected:
    int validationMethod() const override { return ZAKTextViewInspectorEMailValidation; }
    Ref<NSString> imageName() const override { return "WriteEMailImage"_ns; }
    SEL buttonAction() const override { return "writeEmailAction:"; }
    Ref<NSString> addressForText(const Ref<NSString>& text) const override;
};
