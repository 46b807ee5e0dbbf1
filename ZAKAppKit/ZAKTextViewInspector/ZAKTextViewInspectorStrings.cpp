#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorStrings.h"

#include "FoundationExtensions/ZAKNSObject.Extension.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorField.h"

namespace {

Ref<NSString> lookUp(const char* key)
{
    return NSObjectFoundationExt::bundle(ZAKTextViewInspectorField::staticClass())
        ->localizedStringForKey(NSString::stringWithUTF8String(key), ""_ns, "ZAKTextViewInspector"_ns);
}

}

Ref<NSString> ZAKTextViewInspectorStrings::multipleValues() { return lookUp("ZAKTextViewInspectorMultipleValues"); }
Ref<NSString> ZAKTextViewInspectorStrings::noSelection() { return lookUp("ZAKTextViewInspectorNoSelection"); }
