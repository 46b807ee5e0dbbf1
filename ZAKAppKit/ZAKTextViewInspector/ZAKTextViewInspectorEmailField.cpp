#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorEmailField.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorEmailField)

using EmailField = ZAKTextViewInspectorEmailField;

void ZAKTextViewInspectorEmailField::describeClass(NSClassMembers<ZAKTextViewInspectorEmailField>& m)
{
    m.action("writeEmailAction:", &EmailField::writeEmailAction);
}

void ZAKTextViewInspectorEmailField::writeEmailAction(const Id&) { openAddress(); }

Ref<NSString> ZAKTextViewInspectorEmailField::addressForText(const Ref<NSString>& text) const
{
    std::u16string address = u"mailto:";
    for (char16_t c : text->utf16()) {
        switch (c) {
        case u'%': address += u"%25"; break;
        case u'?': address += u"%3F"; break;
        case u'&': address += u"%26"; break;
        case u'#': address += u"%23"; break;
        default: address.push_back(c);
        }
    }
    return NSString::stringWithUTF16(address);
}
