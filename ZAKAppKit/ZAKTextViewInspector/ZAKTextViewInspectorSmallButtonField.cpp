#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorSmallButtonField.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorSmallButtonField)

Ref<ZAKTextViewInspectorField> ZAKTextViewInspectorSmallButtonField::initWithIdentifier(
    const Ref<NSString>& identifier, const Ref<NSString>&, const Ref<ZAKTextViewInspectorFieldLabel>& label)
{
    auto button = static_ref_cast<NSButton>(alloc<NSButton>()->initWithFrame(NSMakeRect(0, 0, 14, 18)));
    button->setBezelStyle(NSRegularSquareBezelStyle);
    button->setButtonType(NSMomentaryPushInButton);
    button->setImagePosition(NSImageOnly);
    button->setBordered(false);
    button->setControlSize(NSControlSizeRegular);
    return ZAKTextViewInspectorViewField::initWithIdentifier(identifier, button, nullptr, label);
}

void ZAKTextViewInspectorSmallButtonField::setImage(const Ref<NSImage>& image)
{
    if (auto b = button()) b->setImage(image);
}

void ZAKTextViewInspectorSmallButtonField::setTarget(const Id& target)
{
    if (auto b = button()) b->setTarget(target);
}

void ZAKTextViewInspectorSmallButtonField::setAction(const SEL& action)
{
    if (auto b = button()) b->setAction(action);
}
