#include "AppKit/MenuKeyEquivalents.h"

#include "AppKit/NSEvent.h"

namespace MenuKeyEquivalents {

namespace {

std::u16string keyName(char16_t c)
{
    if (c >= u'a' && c <= u'z') return std::u16string(1, char16_t(c - u'a' + u'A'));
    if (c >= NSF1FunctionKey && c < NSF1FunctionKey + 35) {
        const std::string f = "F" + std::to_string(c - NSF1FunctionKey + 1);
        return std::u16string(f.begin(), f.end());
    }
    switch (c) {
    case u' ': return u"Space";
    case u'\r':
    case u'\n':
    case u'\x03': return u"Enter";
    case u'\t': return u"Tab";
    case u'\x1b': return u"Esc";
    case u'\b':
    case u'\x7f': return u"Backspace";
    case NSDeleteFunctionKey: return u"Delete";
    case NSUpArrowFunctionKey: return u"Up";
    case NSDownArrowFunctionKey: return u"Down";
    case NSLeftArrowFunctionKey: return u"Left";
    case NSRightArrowFunctionKey: return u"Right";
    case NSHomeFunctionKey: return u"Home";
    case NSEndFunctionKey: return u"End";
    case NSPageUpFunctionKey: return u"Page Up";
    case NSPageDownFunctionKey: return u"Page Down";
    default: return std::u16string(1, c);
    }
}

}

NSUInteger keyModifiers(NSUInteger flags)
{
    return flags & (NSShiftKeyMask | NSControlKeyMask | NSAlternateKeyMask | NSCommandKeyMask);
}

bool answers(NSUInteger wanted, NSUInteger pressed)
{
    wanted = keyModifiers(wanted);
    pressed = keyModifiers(pressed);
    return pressed == wanted || pressed == shownModifiers(wanted);
}

NSUInteger shownModifiers(NSUInteger wanted)
{
    wanted = keyModifiers(wanted);
    if ((wanted & NSCommandKeyMask) && !(wanted & NSControlKeyMask))
        return (wanted & ~NSUInteger(NSCommandKeyMask)) | NSControlKeyMask;
    return wanted;
}

Ref<NSString> text(const Ref<NSString>& key, NSUInteger mask)
{
    if (!key || !key->length()) return nullptr;
    std::u16string name = key->utf16();
    if (name.size() == 1) {
        if (name[0] >= u'A' && name[0] <= u'Z') mask |= NSShiftKeyMask;
        name = keyName(name[0]);
    }
    const NSUInteger shown = shownModifiers(mask);
    std::u16string label;
    if (shown & NSShiftKeyMask) label += u"Shift+";
    if (shown & NSControlKeyMask) label += u"Ctrl+";
    if (shown & NSAlternateKeyMask) label += u"Alt+";
    if (shown & NSCommandKeyMask) label += u"Super+";
    return NSString::stringWithUTF16(label + name);
}

}
