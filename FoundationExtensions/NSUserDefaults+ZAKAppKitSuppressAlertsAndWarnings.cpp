/*
 * Keeps a show-or-suppress flag per identifier in one user-defaults dictionary. Readers look the
 * identifier up; writers copy the dictionary, change one entry and store the whole dictionary
 * back.
 */
#include "FoundationExtensions/NSUserDefaults+ZAKAppKitSuppressAlertsAndWarnings.h"

#include "Foundation/NSNumber.h"

namespace NSUserDefaultsFoundationExt {

Ref<NSString> suppressedAlertsKey() { return "HSKAppKitSuppressedAlertsIdentifierDictionary"_ns; }

bool shouldShowAlertWithIdentifier(const Ref<NSUserDefaults>& defaults, const Ref<NSString>& identifier)
{
    Ref<NSDictionary> flags = defaults->dictionaryForKey(suppressedAlertsKey());
    if (!flags || !identifier) return true;
    Id flag = flags->objectForKey(identifier);
    // A stored number or string is read with boolValue; a value of any other kind counts as show.
    if (auto number = dynamic_ref_cast<NSNumber>(flag)) return number->boolValue();
    if (auto text = dynamic_ref_cast<NSString>(flag)) return text->boolValue();
    return true;
}

void setShowState(const Ref<NSUserDefaults>& defaults, bool show, const Ref<NSString>& identifier)
{
    // The stored dictionary is copied into a mutable one, so the other identifiers' flags survive
    // the write.
    auto flags = NSMutableDictionary::dictionary();
    if (Ref<NSDictionary> stored = defaults->dictionaryForKey(suppressedAlertsKey()))
        flags->addEntriesFromDictionary(stored);
    flags->setObject(NSNumber::numberWithBool(show), identifier);
    defaults->setObject(flags, suppressedAlertsKey());
}

void resetAlertsAndWarnings(const Ref<NSUserDefaults>& defaults)
{
    // Storing an empty dictionary, rather than removing the key, still reads as show for every
    // identifier.
    defaults->setObject(NSDictionary::dictionary(), suppressedAlertsKey());
}

}
