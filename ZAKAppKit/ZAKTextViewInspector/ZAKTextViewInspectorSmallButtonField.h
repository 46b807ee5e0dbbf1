#pragma once
// A small image button beside a field (the URL and e-mail fields' buttons):
// it shows no value; its image, target and action are the owner's.
#include "AppKit/NSButton.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

class ZAKTextViewInspectorSmallButtonField : public ZAKTextViewInspectorViewField {
    NS_OBJECT(ZAKTextViewInspectorSmallButtonField, ZAKTextViewInspectorViewField)
protected:
    ZAKTextViewInspectorSmallButtonField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorSmallButtonField)

    using ZAKTextViewInspectorViewField::initWithIdentifier;
    // Makes the button, then the view field around it, without placeholder.
    Ref<ZAKTextViewInspectorField> initWithIdentifier(const Ref<NSString>& identifier, const Ref<NSString>& placeholder,
                                                      const Ref<ZAKTextViewInspectorFieldLabel>& label) override;

    Ref<NSButton> button() const { return dynamic_ref_cast<NSButton>(view()); }
    void setImage(const Ref<NSImage>& image);
    void setTarget(const Id& target);
    void setAction(const SEL& action);
};
