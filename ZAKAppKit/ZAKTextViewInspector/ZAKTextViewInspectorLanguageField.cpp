#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorLanguageField.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSLocale.h"
#include "ZAKAppKit/ZAKLocaleLists/ZAKLanguageLocale.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorLanguageField)

using LanguageField = ZAKTextViewInspectorLanguageField;

void ZAKTextViewInspectorLanguageField::describeClass(NSClassMembers<ZAKTextViewInspectorLanguageField>& m)
{
    m.property("languageLocales", &LanguageField::languageLocales, &LanguageField::setLanguageLocales);
    m.action("languagePopUpButtonChanged:", &LanguageField::languagePopUpButtonChanged);
}

const NSClass& ZAKTextViewInspectorLanguageField::entryClass() const { return ZAKLanguageLocale::staticClass(); }

Ref<NSArray> ZAKTextViewInspectorLanguageField::supportedLocales() const
{
    return ZAKLanguageLocale::supportedLanguageLocalesSortedByDisplayName();
}

Ref<NSString> ZAKTextViewInspectorLanguageField::currentLocaleKey() const { return NSLocaleLanguageCode(); }
