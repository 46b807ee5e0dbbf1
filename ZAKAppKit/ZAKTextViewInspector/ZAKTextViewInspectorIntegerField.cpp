#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorIntegerField.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorIntegerField)

Ref<NSNumberFormatter> ZAKTextViewInspectorIntegerField::sharedFormatter()
{
    static auto* shared = new Ref<NSNumberFormatter>([] {
        auto formatter = make<NSNumberFormatter>();
        formatter->setNumberStyle(NSNumberFormatterDecimalStyle);
        formatter->setAllowsFloats(false);
        formatter->setLocalizesFormat(true);
        formatter->setFormat("#0"_ns);
        formatter->setLenient(true);
        return formatter;
    }());
    return *shared;
}

Ref<ZAKTextViewInspectorField> ZAKTextViewInspectorIntegerField::initWithIdentifier(
    const Ref<NSString>& identifier, const Ref<NSString>& placeholder, const Ref<ZAKTextViewInspectorFieldLabel>& label)
{
    auto formatter = sharedFormatter();
    ZAKTextViewInspectorTextField::initWithIdentifier(identifier, placeholder, label);
    setFormatter(formatter);
    return Ref<ZAKTextViewInspectorField>(this);
}
