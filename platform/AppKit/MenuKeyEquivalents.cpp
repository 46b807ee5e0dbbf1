/*
 * Matches and spells menu equivalents the desktop's way. answers and text both go through
 * shownModifiers, which puts Control in Command's place when Control is absent.
 */
#include "AppKit/MenuKeyEquivalents.h"

#include "AppKit/KeyCombinationText.h"
#include "AppKit/NSEvent.h"

namespace MenuKeyEquivalents {

NSUInteger keyModifiers(NSUInteger flags)
{
    return flags & (NSShiftKeyMask | NSControlKeyMask | NSAlternateKeyMask | NSCommandKeyMask);
}

bool answers(NSUInteger wanted, NSUInteger pressed)
{
    wanted = keyModifiers(wanted);
    pressed = keyModifiers(pressed);
    // The written modifiers still match, so Command+Q answers both Super+Q and Ctrl+Q.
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
    const std::u16string name = key->utf16();
    // A capital letter adds Shift: "Z" with Command shows "Shift+Ctrl+Z".
    if (name.size() == 1 && name[0] >= u'A' && name[0] <= u'Z') mask |= NSShiftKeyMask;
    return KeyCombinationText::text(shownModifiers(mask), key);
}

}
