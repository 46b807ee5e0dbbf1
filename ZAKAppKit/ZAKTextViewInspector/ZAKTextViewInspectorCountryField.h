#pragma once
// A pop-up of the countries, sorted by name in the current locale; the
// value is an ISO country code, matched in upper case ("de" chooses "DE").
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorLocaleField.h"

class ZAKTextViewInspectorCountryField : public ZAKTextViewInspectorLocaleField {
    NS_OBJECT(ZAKTextViewInspectorCountryField, ZAKTextViewInspectorLocaleField)
protected:
    ZAKTextViewInspectorCountryField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorCountryField)
    static void describeClass(NSClassMembers<ZAKTextViewInspectorCountryField>& m);

    Ref<NSArray> countryLocales() const { return locales(); }
    void setCountryLocales(const Ref<NSArray>& locales) { setLocales(locales); }
    void countryPopUpButtonChanged(const Id& sender) { popUpButtonChanged(sender); }

protected:
    const NSClass& entryClass() const override;
    Ref<NSString> localesKey() const override { return "countryLocales"_ns; }
    SEL popUpAction() const override { return "countryPopUpButtonChanged:"; }
    Ref<NSArray> supportedLocales() const override;
    Ref<NSString> matchedCode(const Ref<NSString>& code) const override;
    Ref<NSString> currentLocaleKey() const override;
};
