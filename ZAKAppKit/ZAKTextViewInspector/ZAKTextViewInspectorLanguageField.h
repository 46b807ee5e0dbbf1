#pragma once
// A pop-up of the languages (locale identifiers), sorted by name in the
// current locale; a value is matched exactly ("de" chooses only "de").
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorLocaleField.h"

class ZAKTextViewInspectorLanguageField : public ZAKTextViewInspectorLocaleField {
    NS_OBJECT(ZAKTextViewInspectorLanguageField, ZAKTextViewInspectorLocaleField)
protected:
    ZAKTextViewInspectorLanguageField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorLanguageField)
    static void describeClass(NSClassMembers<ZAKTextViewInspectorLanguageField>& m);

    Ref<NSArray> languageLocales() const { return locales(); }
    void setLanguageLocales(const Ref<NSArray>& locales) { setLocales(locales); }
    void languagePopUpButtonChanged(const Id& sender) { popUpButtonChanged(sender); }

protected:
    const NSClass& entryClass() const override;
    Ref<NSString> localesKey() const override { return "languageLocales"_ns; }
    SEL popUpAction() const override { return "languagePopUpButtonChanged:"; }
    Ref<NSArray> supportedLocales() const override;
    Ref<NSString> currentLocaleKey() const override;
};
