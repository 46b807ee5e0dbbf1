// One spelling of key combinations, the desktop's, for menus, the shortcut
// recorder and the alerts about shortcuts alike.
#include "AppKit/KeyCombinationText.h"

#include <gtest/gtest.h>

#include "AppKit/MenuKeyEquivalents.h"
#include "WindowServer/WSEvent.h"

namespace {

std::string utf8(const Ref<NSString>& s) { return s ? s->UTF8String() : "(nil)"; }

constexpr NSUInteger kShift = NSShiftKeyMask, kCtrl = NSControlKeyMask, kAlt = NSAlternateKeyMask,
                     kSuper = NSCommandKeyMask;

}

// A key comes as a menu's key equivalent names it (a character) or as the
// shortcut recorder names it (a capital, a glyph, a word): both read alike.
TEST(KeyCombinationText, SpellsEveryCombinationTheDesktopsWay)
{
    const struct {
        NSUInteger modifiers;
        std::u16string key;
        const char* spelled;
    } cases[] = {
        {kCtrl | kAlt, u"h", "Ctrl+Alt+H"},
        {kCtrl | kAlt, u"H", "Ctrl+Alt+H"},
        {kShift | kCtrl | kAlt | kSuper, u"a", "Shift+Ctrl+Alt+Super+A"},
        {kSuper, std::u16string(1, char16_t(NSPageUpFunctionKey)), "Super+Page Up"},
        {kSuper, u"\u21DE", "Super+Page Up"},
        {kCtrl, u"\b", "Ctrl+Backspace"},
        {kCtrl, u"\u232B", "Ctrl+Backspace"},
        {kCtrl, std::u16string(1, char16_t(NSDeleteFunctionKey)), "Ctrl+Delete"},
        {kCtrl, u"\u2326", "Ctrl+Delete"},
        {0, u"\x1b", "Esc"},
        {0, u"\u238B", "Esc"},
        {kShift, u"\r", "Shift+Enter"},
        {kShift, u"\u21A9", "Shift+Enter"},
        {kAlt, std::u16string(1, char16_t(NSF1FunctionKey + 3)), "Alt+F4"},
        {kAlt, u"F4", "Alt+F4"},
        {kShift, std::u16string(1, char16_t(NSRightArrowFunctionKey)), "Shift+Right"},
        {kShift, u"\u2192", "Shift+Right"},
        {kCtrl, u" ", "Ctrl+Space"},
        {kCtrl, u"Space", "Ctrl+Space"},
        {0, u"Pad 5", "Pad 5"},
        {kCtrl, u",", "Ctrl+,"},
        // While a recorder waits for the key, the modifiers held; the
        // function-key flag has no word.
        {kCtrl | kAlt | NSFunctionKeyMask, u"", "Ctrl+Alt+"},
        {0, u"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8(KeyCombinationText::text(c.modifiers, NSString::stringWithUTF16(c.key))), c.spelled)
            << c.spelled;
    EXPECT_EQ(utf8(KeyCombinationText::text(kCtrl, nullptr)), "Ctrl+");
}

// A menu shows Command as the Control a desktop user presses for it, and a
// capital letter as Shift: the same text the recorder shows for those keys.
TEST(KeyCombinationText, MenusSpellTheirEquivalentsAsTheKeysPressed)
{
    EXPECT_EQ(utf8(MenuKeyEquivalents::text("q"_ns, kSuper)), utf8(KeyCombinationText::text(kCtrl, "Q"_ns)));
    EXPECT_EQ(utf8(MenuKeyEquivalents::text("Z"_ns, kSuper)), "Shift+Ctrl+Z");
    EXPECT_EQ(utf8(MenuKeyEquivalents::text("n"_ns, kSuper | kCtrl)), "Ctrl+Super+N");
    EXPECT_FALSE(MenuKeyEquivalents::text(""_ns, kSuper));
}
