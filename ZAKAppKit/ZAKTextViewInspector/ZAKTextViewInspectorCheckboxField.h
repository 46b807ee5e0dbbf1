#pragma once
// A check box for a yes/no property. It is on while the value equals
// ONValue; a multiple selection of different values shows the mixed state,
// an empty selection or no value an unchecked, disabled box. A click writes
// ONValue or the number 0, never a mixed value.
#include "AppKit/NSButton.h"
#include "Foundation/NSNumber.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

class ZAKTextViewInspectorCheckboxField : public ZAKTextViewInspectorViewField {
    NS_OBJECT(ZAKTextViewInspectorCheckboxField, ZAKTextViewInspectorViewField)
protected:
    ZAKTextViewInspectorCheckboxField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorCheckboxField)
    static void describeClass(NSClassMembers<ZAKTextViewInspectorCheckboxField>& m);

    using ZAKTextViewInspectorViewField::initWithIdentifier;
    Ref<ZAKTextViewInspectorField> initWithIdentifier(const Ref<NSString>& identifier, const Ref<NSView>& view,
                                                      const Ref<NSString>& placeholder,
                                                      const Ref<ZAKTextViewInspectorFieldLabel>& label) override;

    // The model value that means "on" (the number YES unless set); kept as a copy.
    Ref<NSNumber> ONValue() const { return m_ONValue; }
    void setONValue(const Ref<NSNumber>& value) { m_ONValue = value; }
    Ref<NSButton> button() const { return dynamic_ref_cast<NSButton>(view()); }

    void setValue(const Id& value) override;
    // "Yes" while on and "Multiple Values" while mixed (the default string
    // table's "YES" and "MultipleValues"); nothing while off.
    Ref<NSString> notEditableReplacementString() const override;
    void checkboxStateChanged(const Id& sender);

protected:
    Ref<NSView> viewForField() override;

private:
    Ref<NSNumber> m_ONValue = NSNumber::numberWithBool(true);
};
