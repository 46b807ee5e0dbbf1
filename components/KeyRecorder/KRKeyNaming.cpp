/*
 * Turns key codes and modifier flags into display text. It produces single key names through a
 * shared key-code transformer, glyph strings, localised spelled-out combinations, the desktop's
 * combination text, and the character a key types in the current keyboard layout. The Cocoa and
 * Carbon variants of each function differ only by a call to KRModifiersToCarbon or
 * KRModifiersFromCarbon, so every rendering sees the same modifiers.
 */
#include "KeyRecorder/KRKeyNaming.h"

#include "AppKit/KeyCombinationText.h"
#include "Carbon/TISInputSource.h"
#include "Carbon/UCKeyboardLayout.h"
#include "Foundation/NSData.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSNumber.h"
#include "KeyRecorder/KRDummyClass.h"
#include "KeyRecorder/KRKeyCodeTransformer.h"

namespace {

// Bit values for both flag schemes; kFunction is shared, so the function-key bit passes through
// conversion unchanged.
enum : NSUInteger {
    kShift = 0x20000,
    kControl = 0x40000,
    kOption = 0x80000,
    kCommand = 0x100000,
    kFunction = 0x800000,
    kCarbonCommand = 0x100,
    kCarbonShift = 0x200,
    kCarbonOption = 0x800,
    kCarbonControl = 0x1000,
};

Ref<NSString> glyphIf(bool set, char16_t glyph)
{
    return set ? NSString::stringWithCharacters(&glyph, 1) : NSString::string();
}

// Each word is localised through KRLocalizedString before the words are joined.
Ref<NSString> wordIf(bool set, const char* word) { return set ? KRLocalizedString(word) : NSString::string(); }

// Empty rather than nil, so a key without a name adds nothing to the formatted combination instead
// of "(null)".
Ref<NSString> nameOrEmpty(int64_t keyCode)
{
    const Ref<NSString> name = KRKeyNameForCode(keyCode);
    return name ? name : NSString::string();
}

}

// The code is narrowed to a 16-bit signed number before lookup, so -1 stays -1 but a code above
// 32767 wraps (32768 becomes -32768).
Ref<NSString> KRKeyNameForCode(int64_t keyCode)
{
    // Kept for the life of the process.
    static auto* shared = new Ref<KRKeyCodeTransformer>(NSObject::make<KRKeyCodeTransformer>());
    return dynamic_ref_cast<NSString>((*shared)->transformedValue(NSNumber::numberWithShort(int16_t(keyCode))));
}

// Each set flag adds its glyph, and each unset flag adds an empty string.
Ref<NSString> KRGlyphsForCarbonModifiers(NSUInteger f)
{
    return NSString::stringWithFormat("%@%@%@%@", glyphIf(f & kCarbonControl, 0x2303),
                                      glyphIf(f & kCarbonOption, 0x2325), glyphIf(f & kCarbonShift, 0x21E7),
                                      glyphIf(f & kCarbonCommand, 0x2318));
}

Ref<NSString> KRGlyphsForCocoaModifiers(NSUInteger f) { return KRGlyphsForCarbonModifiers(KRModifiersToCarbon(f)); }

Ref<NSString> KRGlyphComboForCarbon(NSUInteger f, int64_t keyCode)
{
    return NSString::stringWithFormat("%@%@", KRGlyphsForCarbonModifiers(f), nameOrEmpty(keyCode));
}

Ref<NSString> KRGlyphComboForCocoa(NSUInteger f, int64_t keyCode)
{
    return KRGlyphComboForCarbon(KRModifiersToCarbon(f), keyCode);
}

Ref<NSString> KRSpelledComboForCarbon(NSUInteger f, int64_t keyCode)
{
    return NSString::stringWithFormat("%@%@%@%@%@", wordIf(f & kCarbonCommand, "Command + "),
                                      wordIf(f & kCarbonOption, "Option + "), wordIf(f & kCarbonControl, "Control + "),
                                      wordIf(f & kCarbonShift, "Shift + "), nameOrEmpty(keyCode));
}

Ref<NSString> KRSpelledComboForCocoa(NSUInteger f, int64_t keyCode)
{
    return KRSpelledComboForCarbon(KRModifiersToCarbon(f), keyCode);
}

Ref<NSString> KRShownComboForCocoa(NSUInteger f, int64_t keyCode)
{
    // A negative code passes nil, so only the modifiers are shown.
    return KeyCombinationText::text(f, keyCode >= 0 ? KRKeyNameForCode(keyCode) : nullptr);
}

Ref<NSString> KRShownComboForCarbon(NSUInteger f, int64_t keyCode)
{
    return KRShownComboForCocoa(KRModifiersFromCarbon(f), keyCode);
}

// Only the four modifiers and the function bit survive; any other bit is dropped. For example,
// Carbon 0x300 (command and shift) becomes 0x120000.
NSUInteger KRModifiersFromCarbon(NSUInteger f)
{
    NSUInteger result = f & kFunction;
    if (f & kCarbonCommand) result |= kCommand;
    if (f & kCarbonOption) result |= kOption;
    if (f & kCarbonControl) result |= kControl;
    if (f & kCarbonShift) result |= kShift;
    return result;
}

NSUInteger KRModifiersToCarbon(NSUInteger f)
{
    NSUInteger result = f & kFunction;
    if (f & kCommand) result |= kCarbonCommand;
    if (f & kOption) result |= kCarbonOption;
    if (f & kControl) result |= kCarbonControl;
    if (f & kShift) result |= kCarbonShift;
    return result;
}

// The Cocoa flags are ignored: the key is translated with no modifiers held, for display. It falls
// back to the key's name when there is no current input source, the source has no Unicode layout,
// the code is negative, or translation fails or yields nothing.
Ref<NSString> KRKeyCharacterForCocoaFlags(int64_t keyCode, NSUInteger)
{
    const TISInputSourceRef source = TISCopyCurrentKeyboardInputSource();
    const auto data =
        source ? dynamic_ref_cast<NSData>(TISGetInputSourceProperty(source, kTISPropertyUnicodeKeyLayoutData))
               : nullptr;
    if (!data || keyCode < 0) return KRKeyNameForCode(keyCode);
    UInt32 deadKeyState = 0;
    UniChar chars[4] = {};
    UniCharCount length = 0;
    if (UCKeyTranslate(reinterpret_cast<const UCKeyboardLayout*>(data->bytes()), uint16_t(keyCode), kUCKeyActionDisplay,
                       0, LMGetKbdType(), 0, &deadKeyState, 4, &length, chars) != noErr ||
        length == 0)
        return KRKeyNameForCode(keyCode);
    // Keeps two UTF-16 units only when the first is a high surrogate, so a character outside the
    // basic plane is not cut in half; any further units are dropped.
    const bool pair = length > 1 && chars[0] >= 0xD800 && chars[0] < 0xDC00;
    return NSString::stringWithCharacters(chars, pair ? 2 : 1)->capitalizedStringWithLocale(NSLocale::currentLocale());
}

Ref<NSString> KRKeyCharacterForCarbonFlags(int64_t keyCode, NSUInteger carbonFlags)
{
    return KRKeyCharacterForCocoaFlags(keyCode, KRModifiersFromCarbon(carbonFlags));
}
