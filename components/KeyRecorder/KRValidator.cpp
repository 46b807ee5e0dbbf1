/*
 * Checks whether a key code and Carbon modifier flags may be recorded as a shortcut, asking three
 * sources in turn: the delegate, the system's symbolic hot keys, then every item of the main menu
 * and its submenus. The first source that claims the combination ends the search with true, and if
 * the caller passed an error slot it gets an NSError built by takenError. Every refusal carries a
 * recovery suggestion naming the combination, and the single recovery option "OK". Only the
 * delegate is stored on the object; the other checks read live system and menu state on each call.
 */
#include "KeyRecorder/KRValidator.h"

#include "AppKit/MenuKeyEquivalents.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSMenuItem.h"
#include "Carbon/SymbolicHotKeys.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "KeyRecorder/KRDummyClass.h"
#include "KeyRecorder/KRKeyNaming.h"

NS_CLASS_DEFINE(KRValidator)

namespace {

// Only the bits in this mask are compared against a system shortcut's modifiers; any other bits in
// either value are ignored.
constexpr NSUInteger kModifierBits = 0x100 | 0x200 | 0x800 | 0x1000;

// Builds the refusal: a localized headline naming the combination, the given suggestion as
// recovery text, and "OK" as the only recovery option.
Ref<NSError> takenError(NSUInteger carbonFlags, int64_t keyCode, const Ref<NSString>& suggestion)
{
    auto info = NSMutableDictionary::dictionary();
    info->setObject(NSString::stringWithFormat(KRLocalizedString("The key combination %@ can't be used!"),
                                               KRShownComboForCarbon(carbonFlags, keyCode)),
                    NSLocalizedDescriptionKey());
    info->setObject(suggestion, NSLocalizedRecoverySuggestionErrorKey());
    info->setObject(NSArray::arrayWithObject("OK"_ns), NSLocalizedRecoveryOptionsErrorKey());
    return NSError::errorWithDomain(NSCocoaErrorDomain(), 0, info);
}

// Localizes the format and fills its single %@ with the combination as shown to the user.
Ref<NSString> suggestion(const char* format, NSUInteger carbonFlags, int64_t keyCode)
{
    return NSString::stringWithFormat(KRLocalizedString(format), KRShownComboForCarbon(carbonFlags, keyCode));
}

// Reads a dictionary value as an unsigned number; a missing or non-number value gives 0.
NSUInteger number(const Id& value)
{
    const auto n = dynamic_ref_cast<NSNumber>(value);
    return n ? n->unsignedIntegerValue() : 0;
}

}

Ref<KRValidator> KRValidator::initWithDelegate(const Id& delegate)
{
    m_delegate = delegate;
    return this;
}

bool KRValidator::isKeyCodeAndFlagsTaken(int64_t keyCode, NSUInteger carbonFlags, Ref<NSError>* error)
{
    // 1. The application.
    const Id delegateObject = m_delegate.get();
    // Skipped when the delegate is null or does not implement KRValidatorDelegate; the delegate
    // gets Cocoa-style modifiers, not the Carbon flags.
    if (auto* asked = dynamic_cast<KRValidatorDelegate*>(delegateObject.get())) {
        Ref<NSString> reason = NSString::string();
        if (asked->shortcutValidatorIsKeyCodeAndFlagsTakenReason(this, keyCode, KRModifiersFromCarbon(carbonFlags),
                                                                 &reason)) {
            if (error) {
                // A delegate that claims the combination but leaves the reason empty or null still
                // yields a full sentence.
                const Ref<NSString> why = reason && reason->length() > 0 ? reason : "it's already used"_ns;
                *error = takenError(carbonFlags, keyCode,
                                    NSString::stringWithFormat(
                                        KRLocalizedString("The key combination \"%@\" can't be used because %@."),
                                        KRShownComboForCarbon(carbonFlags, keyCode), why));
            }
            return true;
        }
    }

    // 2. The system's shortcuts. A refusal always explains itself, so that
    // the alert the recorder shows is never empty.
    Ref<NSArray> symbolic;
    // Failing to read the system list refuses the combination rather than letting a possible clash
    // through.
    if (CopySymbolicHotKeys(&symbolic) != noErr || !symbolic) {
        if (error)
            *error = takenError(carbonFlags, keyCode,
                                suggestion("The key combination \"%@\" can't be used because the system's keyboard "
                                           "shortcuts could not be checked.",
                                           carbonFlags, keyCode));
        return true;
    }
    for (const Id& entryObject : symbolic->snapshot()) {
        const auto entry = dynamic_ref_cast<NSDictionary>(entryObject);
        // Entries that are not dictionaries, and disabled shortcuts, are passed over.
        if (!entry) continue;
        const auto enabled =
            dynamic_ref_cast<NSNumber>(entry->objectForKey(NSString::stringWithUTF8String(kHISymbolicHotKeyEnabled)));
        if (!enabled || !enabled->boolValue()) continue;
        // The code and modifiers are read as 0 when absent, so such an entry matches only key code
        // 0 with none of the masked modifiers.
        const auto code = uint16_t(number(entry->objectForKey(NSString::stringWithUTF8String(kHISymbolicHotKeyCode))));
        const auto modifiers =
            uint32_t(number(entry->objectForKey(NSString::stringWithUTF8String(kHISymbolicHotKeyModifiers))));
        const Ref<NSString> name = KRKeyNameForCode(keyCode);
        // This test sits inside the loop, so it is reached only once an enabled system shortcut
        // exists.
        if (!name || name->length() == 0) {
            if (error)
                *error = takenError(carbonFlags, keyCode,
                                    suggestion("The key combination \"%@\" can't be used because the key has no "
                                               "name in the current keyboard layout.",
                                               carbonFlags, keyCode));
            return true;
        }
        // Both the key and the masked modifiers must match; e.g. a system entry with an extra bit
        // outside kModifierBits still matches.
        if (keyCode == code && (modifiers & kModifierBits) == (carbonFlags & kModifierBits)) {
            if (error)
                *error = takenError(
                    carbonFlags, keyCode,
                    suggestion("The key combination \"%@\" can't be used because it's already used by a system-wide "
                               "keyboard shortcut. (If you really want to use this key combination, most shortcuts "
                               "can be changed in the Keyboard & Mouse panel in System Preferences.)",
                               carbonFlags, keyCode));
            return true;
        }
    }

    // 3. The main menu.
    return isKeyCodeAndFlagsTakenInMenu(keyCode, carbonFlags, NSMenu::mainMenu(), error);
}

// Walks the menu depth-first: an item's submenu is searched before the item's own key equivalent,
// and the first hit anywhere stops the walk.
bool KRValidator::isKeyCodeAndFlagsTakenInMenu(int64_t keyCode, NSUInteger carbonFlags, const Ref<NSMenu>& menu,
                                               Ref<NSError>* error)
{
    // A null menu, such as an absent main menu, claims nothing.
    if (!menu) return false;
    for (NSInteger i = 0; i < menu->numberOfItems(); ++i) {
        const Ref<NSMenuItem> item = menu->itemAtIndex(i);
        if (item->hasSubmenu() && isKeyCodeAndFlagsTakenInMenu(keyCode, carbonFlags, item->submenu(), error))
            return true;
        const Ref<NSString> equivalent = item->keyEquivalent();
        if (!equivalent || equivalent->length() == 0) continue;
        const Ref<NSString> name = KRKeyNameForCode(keyCode);
        // The equivalent is upper-cased before comparing with the key's name, so only the key, not
        // its case, must agree here.
        if (!name || !equivalent->uppercaseString()->isEqualToString(name)) continue;
        // What the menu answers to, as it matches keys: a capital letter asks
        // for Shift, Command answers to Control as well.
        NSUInteger mask = item->keyEquivalentModifierMask();
        if (equivalent->length() == 1 && equivalent->characterAtIndex(0) >= u'A' &&
            equivalent->characterAtIndex(0) <= u'Z')
            mask |= NSShiftKeyMask;
        // Reaches here only when the key matches; the modifiers decide whether this item really
        // takes the combination.
        if (!MenuKeyEquivalents::answers(mask, KRModifiersFromCarbon(carbonFlags))) continue;
        if (error) {
            const Ref<NSString> title = item->title();
            *error = takenError(
                carbonFlags, keyCode,
                NSString::stringWithFormat(
                    KRLocalizedString(
                        "The key combination \"%@\" can't be used because it's already used by the menu item \"%@\"."),
                    KRShownComboForCarbon(carbonFlags, keyCode), title ? title : NSString::string()));
        }
        return true;
    }
    return false;
}
