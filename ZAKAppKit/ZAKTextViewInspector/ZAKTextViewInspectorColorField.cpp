#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorColorField.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorColorField)

using ColorField = ZAKTextViewInspectorColorField;

void ZAKTextViewInspectorColorField::describeClass(NSClassMembers<ZAKTextViewInspectorColorField>& m)
{
    m.action("colorWellChanged:", &ColorField::colorWellChanged);
}

Ref<NSView> ZAKTextViewInspectorColorField::viewForField()
{
    auto well = static_ref_cast<NSColorWell>(alloc<NSColorWell>()->initWithFrame(NSMakeRect(0, 0, 100, 24)));
    well->setTarget(Ref<ColorField>(this));
    well->setAction("colorWellChanged:");
    return well;
}

void ZAKTextViewInspectorColorField::setValue(const Id& value)
{
    if (auto well = colorWell()) {
        if (auto colour = dynamic_ref_cast<NSColor>(value)) {
            well->setColor(colour);
        } else if (auto values = dynamic_ref_cast<NSArray>(value)) {
            auto distinct = distinctValues(values);
            auto one = distinct->count() == 1 ? dynamic_ref_cast<NSColor>(distinct->objectAtIndex(0)) : nullptr;
            well->setColor(one ? one : NSColor::clearColor());
        } else {
            well->setColor(NSColor::blackColor());
        }
    }
    ZAKTextViewInspectorViewField::setValue(value);
}

void ZAKTextViewInspectorColorField::colorWellChanged(const Id&)
{
    if (auto well = colorWell()) userChangedValue(well->color());
}
