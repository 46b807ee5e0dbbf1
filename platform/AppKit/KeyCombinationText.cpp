/*
 * Spells a set of modifier flags and a key as text. text writes the modifier prefixes in a fixed
 * order, then names the key through keyName when it is one UTF-16 unit; longer key strings are
 * appended as they stand.
 */
#include "AppKit/KeyCombinationText.h"

#include <string>

#include "WindowServer/WSEvent.h"

namespace KeyCombinationText {

std::u16string keyName(char16_t c)
{
    // Lower-case letters are capitalised, so 'h' gives "H"; capitals fall through to the default
    // and come back unchanged.
    if (c >= u'a' && c <= u'z') return std::u16string(1, char16_t(c - u'a' + u'A'));
    // Covers F1 to F35: NSF1FunctionKey + 4 gives "F5". The narrow ASCII string is widened one
    // char at a time.
    if (c >= NSF1FunctionKey && c < NSF1FunctionKey + 35) {
        const std::string f = "F" + std::to_string(c - NSF1FunctionKey + 1);
        return std::u16string(f.begin(), f.end());
    }
    // Each word is reached both by a control character or function-key constant and by a glyph
    // character.
    switch (c) {
    case u' ': return u"Space";
    case u'\r':
    case u'\n':
    case u'\x03':
    case u'\u21A9':  // return
    case u'\u2305':  // keypad enter
        return u"Enter";
    case u'\t':
    case u'\u21E5': return u"Tab";
    case u'\x1b':
    case u'\u238B': return u"Esc";
    case u'\b':
    case u'\x7f':
    case u'\u232B': return u"Backspace";
    case NSDeleteFunctionKey:
    case u'\u2326': return u"Delete";
    case u'\u2327': return u"Clear";
    case NSUpArrowFunctionKey:
    case u'\u2191': return u"Up";
    case NSDownArrowFunctionKey:
    case u'\u2193': return u"Down";
    case NSLeftArrowFunctionKey:
    case u'\u2190': return u"Left";
    case NSRightArrowFunctionKey:
    case u'\u2192': return u"Right";
    case NSHomeFunctionKey:
    case u'\u2196': return u"Home";
    case NSEndFunctionKey:
    case u'\u2198': return u"End";
    case NSPageUpFunctionKey:
    case u'\u21DE': return u"Page Up";
    case NSPageDownFunctionKey:
    case u'\u21DF': return u"Page Down";
    default: return std::u16string(1, c);
    }
}

Ref<NSString> text(NSUInteger modifiers, const Ref<NSString>& key)
{
    std::u16string spelled;
    // The order is fixed whatever the flags: Shift+Ctrl+Alt+Super.
    if (modifiers & NSShiftKeyMask) spelled += u"Shift+";
    if (modifiers & NSControlKeyMask) spelled += u"Ctrl+";
    if (modifiers & NSAlternateKeyMask) spelled += u"Alt+";
    if (modifiers & NSCommandKeyMask) spelled += u"Super+";
    // A nil or empty key leaves the prefixes alone, ending in "+".
    if (key && key->length()) {
        const std::u16string name = key->utf16();
        // Only single-unit keys are translated; a key such as "Page Up" is appended as given.
        spelled += name.size() == 1 ? keyName(name[0]) : name;
    }
    return NSString::stringWithUTF16(spelled);
}

}
