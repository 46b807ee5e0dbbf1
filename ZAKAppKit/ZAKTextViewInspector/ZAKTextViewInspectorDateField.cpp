#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorDateField.h"

#include "AppKit/NSFont.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorDateField)

using DateField = ZAKTextViewInspectorDateField;

void ZAKTextViewInspectorDateField::describeClass(NSClassMembers<ZAKTextViewInspectorDateField>& m)
{
    m.action("dateChanged:", &DateField::dateChanged);
}

Ref<NSView> ZAKTextViewInspectorDateField::viewForField()
{
    auto picker = static_ref_cast<NSDatePicker>(alloc<NSDatePicker>()->initWithFrame(NSMakeRect(0, 0, 68, 18)));
    picker->setDatePickerStyle(NSTextFieldDatePickerStyle);
    picker->setDatePickerMode(NSSingleDateMode);
    picker->setDatePickerElements(NSYearMonthDayDatePickerElementFlag);
    picker->setControlSize(NSControlSizeSmall);
    picker->cell()->setFont(NSFont::systemFontOfSize(NSFont::systemFontSizeForControlSize(NSControlSizeSmall)));
    picker->setFocusRingType(NSFocusRingTypeNone);
    picker->setTarget(Ref<DateField>(this));
    picker->setAction("dateChanged:");
    return picker;
}

void ZAKTextViewInspectorDateField::setValue(const Id& value)
{
    if (auto picker = datePicker()) {
        auto date = dynamic_ref_cast<NSDate>(value);
        auto shown = picker->dateValue();
        if (!date) picker->setDateValue(nullptr);
        else if (!shown || !shown->isEqual(date.get())) picker->setDateValue(date);
    }
    ZAKTextViewInspectorViewField::setValue(value);
}

void ZAKTextViewInspectorDateField::dateChanged(const Id&)
{
    if (auto picker = datePicker()) userChangedValue(picker->dateValue());
}
