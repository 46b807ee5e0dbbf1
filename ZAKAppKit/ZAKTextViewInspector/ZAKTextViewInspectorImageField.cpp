#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorImageField.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorImageField)

Ref<ZAKTextViewInspectorField> ZAKTextViewInspectorImageField::initWithIdentifier(
    const Ref<NSString>& identifier, const Ref<NSView>& view, const Ref<NSString>& placeholder,
    const Ref<ZAKTextViewInspectorFieldLabel>& label)
{
    ZAKTextViewInspectorViewField::initWithIdentifier(identifier, view, placeholder, label);
    setMinimumHeight(120);
    return Ref<ZAKTextViewInspectorField>(this);
}

Ref<NSView> ZAKTextViewInspectorImageField::viewForField()
{
    auto well = static_ref_cast<ZAKImageView>(alloc<ZAKImageView>()->initWithFrame(NSMakeRect(0, 0, 120, 120)));
    well->setInfoText(nullptr);
    return well;
}

void ZAKTextViewInspectorImageField::setValue(const Id& value)
{
    if (auto well = imageView()) well->setImage(dynamic_ref_cast<NSImage>(value));
    ZAKTextViewInspectorViewField::setValue(value);
}

void ZAKTextViewInspectorImageField::setTarget(const Id& target)
{
    if (auto well = imageView()) well->setTarget(target);
}

void ZAKTextViewInspectorImageField::setAction(const SEL& action)
{
    if (auto well = imageView()) well->setAction(action);
}
