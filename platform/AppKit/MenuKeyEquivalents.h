#pragma once
// What a menu item's key equivalent means on a Linux desktop. Menus are
// described with the platform's Command modifier, which the events carry for
// the Super key; desktop menus answer Control instead. An equivalent with
// Command and without Control answers to Control in Command's place (and to
// Super, as written); one with both answers to Control+Super. Only matching
// and the text a menu shows follow this: events keep their true modifiers.
#include "Foundation/NSString.h"

namespace MenuKeyEquivalents {

// The modifiers that take part in matching: Shift, Control, Option, Command.
NSUInteger keyModifiers(NSUInteger flags);

// Whether keys pressed with `pressed` reach an equivalent whose modifiers are
// `wanted` (both compared over the key modifiers alone).
bool answers(NSUInteger wanted, NSUInteger pressed);

// The modifiers a user presses for the equivalent, as the menu shows them.
NSUInteger shownModifiers(NSUInteger wanted);

// The equivalent as a menu shows it (KeyCombinationText): "Ctrl+,",
// "Shift+Ctrl+Z", "Alt+F4"; a capital letter implies Shift; nil for none.
Ref<NSString> text(const Ref<NSString>& key, NSUInteger mask);

}
