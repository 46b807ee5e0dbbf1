#pragma once
// A compact date picker (year, month and day in a text field) for a date
// property; anything but one date shows an empty picker.
#include "AppKit/NSDatePicker.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

class ZAKTextViewInspectorDateField : public ZAKTextViewInspectorViewField {
    NS_OBJECT(ZAKTextViewInspectorDateField, ZAKTextViewInspectorViewField)
protected:
    ZAKTextViewInspectorDateField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorDateField)
    static void describeClass(NSClassMembers<ZAKTextViewInspectorDateField>& m);

    Ref<NSDatePicker> datePicker() const { return dynamic_ref_cast<NSDatePicker>(view()); }
    // A date the picker already shows is not set again.
    void setValue(const Id& value) override;
    void dateChanged(const Id& sender);

protected:
    Ref<NSView> viewForField() override;
};
