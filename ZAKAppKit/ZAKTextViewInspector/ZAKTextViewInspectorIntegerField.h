#pragma once
// A text field for whole numbers: its formatter is a copy of one shared
// formatter (decimal, no fractions, format "#0", lenient), so a value shows
// without grouping or decimals and a text with a fraction is refused.
#include "Foundation/NSNumberFormatter.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTextField.h"

class ZAKTextViewInspectorIntegerField : public ZAKTextViewInspectorTextField {
    NS_OBJECT(ZAKTextViewInspectorIntegerField, ZAKTextViewInspectorTextField)
protected:
    ZAKTextViewInspectorIntegerField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorIntegerField)

    using ZAKTextViewInspectorTextField::initWithIdentifier;
    Ref<ZAKTextViewInspectorField> initWithIdentifier(const Ref<NSString>& identifier, const Ref<NSString>& placeholder,
                                                      const Ref<ZAKTextViewInspectorFieldLabel>& label) override;

    // The formatter every integer field copies, made once.
    static Ref<NSNumberFormatter> sharedFormatter();
};
