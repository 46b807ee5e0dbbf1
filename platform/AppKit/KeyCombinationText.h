#pragma once
// How the desktop spells a key combination: "Ctrl+Alt+H", "Shift+Ctrl+Z",
// "Super+Page Up". Menus, the shortcut recorder and the alerts about
// shortcuts all show combinations through this one function, so the same
// keys read the same wherever the user meets them.
#include "Foundation/NSString.h"

namespace KeyCombinationText {

// The modifiers (event flags; Command is the Super key) in the desktop's
// order Shift, Ctrl, Alt, Super, each followed by "+", then the key's name:
// a letter in capitals; a key a menu equivalent names by its character
// (NSPageUpFunctionKey, '\b') or a shortcut recorder by its glyph (the
// Page Up arrow, the erase sign) by its word ("Page Up", "Backspace"); any
// other name as it stands. Without a key, the modifiers alone ("Ctrl+Alt+").
Ref<NSString> text(NSUInteger modifiers, const Ref<NSString>& key);

// The word for a key given as one character (above); the character itself
// when it has none.
std::u16string keyName(char16_t key);

}
