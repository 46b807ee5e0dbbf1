/*
 * Reads app settings from the standard user defaults. A missing colour falls back to black. A hot
 * key code that is negative or above 0xFFFF becomes -1, meaning no hot key.
 */
#include "AppDefaults.h"

#include "AppKitExtensions/NSUserDefaults+KQAppKitExtensions.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"

namespace AppDefaults {
Ref<NSColor> colorForKey(const char* key)
{
    auto color = NSUserDefaultsAppKitExt::colorForKey(NSUserDefaults::standardUserDefaults(),
                                                      NSString::stringWithUTF8String(key));
    return color ? color : NSColor::blackColor();
}

NSInteger hotKeyCode()
{
    const NSInteger code = NSUserDefaults::standardUserDefaults()->integerForKey("GuidelineKeyCode"_ns);
    if (code < 0) return -1;  // no hot key
    // For example, a stored 70000 is logged and yields -1.
    if (code <= 0xFFFF) return code;
    NSLog("The stored hot key code %ld is not a key code; no hot key is used", static_cast<long>(code));
    return -1;
}
}  // namespace AppDefaults
