#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCheckboxField.h"

#include "AppKit/NSFont.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNull.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorCheckboxField)

using Checkbox = ZAKTextViewInspectorCheckboxField;

void ZAKTextViewInspectorCheckboxField::describeClass(NSClassMembers<ZAKTextViewInspectorCheckboxField>& m)
{
    m.action("checkboxStateChanged:", &Checkbox::checkboxStateChanged);
}

Ref<ZAKTextViewInspectorField> ZAKTextViewInspectorCheckboxField::initWithIdentifier(
    const Ref<NSString>& identifier, const Ref<NSView>& view, const Ref<NSString>& placeholder,
    const Ref<ZAKTextViewInspectorFieldLabel>& label)
{
    ZAKTextViewInspectorViewField::initWithIdentifier(identifier, view, placeholder, label);
    setViewWidthShouldBeAdjusted(true);
    m_ONValue = NSNumber::numberWithBool(true);
    return Ref<ZAKTextViewInspectorField>(this);
}

Ref<NSView> ZAKTextViewInspectorCheckboxField::viewForField()
{
    auto box = static_ref_cast<NSButton>(alloc<NSButton>()->initWithFrame(NSMakeRect(0, 0, 126, 21)));
    box->setButtonType(NSSwitchButton);
    box->setControlSize(NSControlSizeSmall);
    box->cell()->setFont(NSFont::systemFontOfSize(NSFont::systemFontSizeForControlSize(NSControlSizeSmall)));
    box->setTitle(""_ns);
    box->setTarget(Ref<Checkbox>(this));
    box->setAction("checkboxStateChanged:");
    return box;
}

void ZAKTextViewInspectorCheckboxField::setValue(const Id& value)
{
    if (auto box = button()) {
        box->setAllowsMixedState(false);
        box->setEnabled(value != nullptr);
        auto isOn = [&](const Id& v) { return m_ONValue && v && m_ONValue->isEqual(v.get()); };
        if (auto number = dynamic_ref_cast<NSNumber>(value)) {
            box->setState(isOn(number) ? NSOnState : NSOffState);
        } else if (auto values = dynamic_ref_cast<NSArray>(value)) {
            auto distinct = distinctValues(values);
            if (distinct->count() >= 2) {
                box->setAllowsMixedState(true);
                box->setState(NSMixedState);
            } else if (distinct->count() == 1) {
                box->setState(isOn(distinct->objectAtIndex(0)) ? NSOnState : NSOffState);
            } else {
                box->setState(NSOffState);
                box->setEnabled(false);
            }
        } else if (!value || value->isEqual(NSNull::null().get())) {
            // No value: unchecked, not the state of whatever was shown before.
            box->setState(NSOffState);
        }
    }
    ZAKTextViewInspectorViewField::setValue(value);
}

Ref<NSString> ZAKTextViewInspectorCheckboxField::notEditableReplacementString() const
{
    if (auto own = ZAKTextViewInspectorViewField::notEditableReplacementString()) return own;
    auto box = button();
    if (!box || box->state() == NSOffState) return nullptr;
    auto key = box->state() == NSMixedState ? "MultipleValues"_ns : "YES"_ns;
    return NSBundle::mainBundle()->localizedStringForKey(key, ""_ns, nullptr);
}

void ZAKTextViewInspectorCheckboxField::checkboxStateChanged(const Id&)
{
    auto box = button();
    if (!box) return;
    box->setAllowsMixedState(false);
    Id value;
    if (box->state() == NSOnState) value = m_ONValue;
    else if (box->state() == NSOffState) value = NSNumber::numberWithInt(0);
    userChangedValue(value);
}
