#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorRatingField.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorRatingField)

using RatingField = ZAKTextViewInspectorRatingField;

void ZAKTextViewInspectorRatingField::describeClass(NSClassMembers<ZAKTextViewInspectorRatingField>& m)
{
    m.action("ratingChanged:", &RatingField::ratingChanged);
}

Ref<ZAKTextViewInspectorField> ZAKTextViewInspectorRatingField::initWithIdentifier(
    const Ref<NSString>& identifier, const Ref<NSView>& view, const Ref<NSString>& placeholder,
    const Ref<ZAKTextViewInspectorFieldLabel>& label)
{
    ZAKTextViewInspectorViewField::initWithIdentifier(identifier, view, placeholder, label);
    setViewShouldAlwaysBeVisible(true);
    return Ref<ZAKTextViewInspectorField>(this);
}

Ref<NSView> ZAKTextViewInspectorRatingField::viewForField()
{
    auto stars = static_ref_cast<NSLevelIndicator>(alloc<NSLevelIndicator>()->initWithFrame(NSMakeRect(0, 0, 96, 14)));
    stars->setControlSize(NSControlSizeRegular);
    stars->setMinValue(0);
    stars->setMaxValue(5);
    stars->cell()->setEditable(true);
    stars->setLevelIndicatorStyle(NSRatingLevelIndicatorStyle);
    stars->setTarget(Ref<RatingField>(this));
    stars->setAction("ratingChanged:");
    return stars;
}

void ZAKTextViewInspectorRatingField::setValue(const Id& value)
{
    if (auto stars = levelIndicator()) {
        if (auto number = dynamic_ref_cast<NSNumber>(value)) {
            stars->setIntegerValue(static_cast<NSInteger>(number->unsignedIntegerValue()));
        } else if (auto values = dynamic_ref_cast<NSArray>(value)) {
            auto distinct = distinctValues(values);
            auto one = distinct->count() == 1 ? dynamic_ref_cast<NSNumber>(distinct->objectAtIndex(0)) : nullptr;
            stars->setIntegerValue(one ? static_cast<NSInteger>(one->unsignedIntegerValue()) : 0);
        } else if (!value || value->isEqual(NSNull::null().get())) {
            // No value: no star, not the rating shown before.
            stars->setIntegerValue(0);
        }
    }
    ZAKTextViewInspectorViewField::setValue(value);
}

void ZAKTextViewInspectorRatingField::setIsEditable(bool flag)
{
    if (auto stars = levelIndicator()) stars->cell()->setEditable(flag);
    setEditable(flag);
}

void ZAKTextViewInspectorRatingField::ratingChanged(const Id&)
{
    if (auto stars = levelIndicator()) userChangedValue(NSNumber::numberWithInteger(stars->integerValue()));
}
