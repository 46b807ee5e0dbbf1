/*
 * Stores colours in user defaults as archived data and reads them back. Reading limits unarchiving
 * to colour and string classes, and logs instead of throwing when the data cannot be read or is
 * not a colour.
 */
#include "AppKitExtensions/NSUserDefaults+KQAppKitExtensions.h"

#include "Foundation/NSArchiver.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSUnarchiver.h"

namespace NSUserDefaultsAppKitExt {

void setColor(const Ref<NSUserDefaults>& defaults, const Ref<NSColor>& color, const Ref<NSString>& key)
{
    if (!defaults) return;
    // A nil colour is stored as nil rather than as archived data.
    defaults->setObject(color ? Id(NSArchiver::archivedDataWithRootObject(color)) : nullptr, key);
}

Ref<NSColor> colorForKey(const Ref<NSUserDefaults>& defaults, const Ref<NSString>& key)
{
    auto data = defaults ? defaults->dataForKey(key) : nullptr;
    if (!data) return nullptr;
    // Only a colour and the strings it names may be made from stored data.
    try {
        // The class list restricts what the unarchiver will create, so data holding other classes
        // fails rather than producing those objects.
        Id object = NSUnarchiver::unarchiveObjectWithData(data, {&NSColor::classRecord(), &NSString::classRecord()});
        auto color = dynamic_ref_cast<NSColor>(object);
        if (!color) NSLog("colorForKey: the data under %@ is not a colour", key);
        return color;
    } catch (const NSException& e) {
        NSLog("colorForKey: the data under %@ cannot be read: %@", key, e.reason());
        return nullptr;
    }
}

}
