#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCountryField.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSLocale.h"
#include "ZAKAppKit/ZAKLocaleLists/ZAKCountryLocale.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorCountryField)

using CountryField = ZAKTextViewInspectorCountryField;

void ZAKTextViewInspectorCountryField::describeClass(NSClassMembers<ZAKTextViewInspectorCountryField>& m)
{
    m.property("countryLocales", &CountryField::countryLocales, &CountryField::setCountryLocales);
    m.action("countryPopUpButtonChanged:", &CountryField::countryPopUpButtonChanged);
}

const NSClass& ZAKTextViewInspectorCountryField::entryClass() const { return ZAKCountryLocale::staticClass(); }

Ref<NSArray> ZAKTextViewInspectorCountryField::supportedLocales() const
{
    return ZAKCountryLocale::supportedCountryLocalesSortedByDisplayName();
}

Ref<NSString> ZAKTextViewInspectorCountryField::matchedCode(const Ref<NSString>& code) const
{
    return code ? code->uppercaseString() : nullptr;
}

Ref<NSString> ZAKTextViewInspectorCountryField::currentLocaleKey() const { return NSLocaleCountryCode(); }
