/*
 * The display ID of a screen and its physical resolution. The ID from the device description
 * selects the display whose pixel counts and millimetre size give dots per inch. For example, 2560
 * pixels across 597 mm is 2560 / 23.5 in ≈ 108.9 dpi, and a scale factor of about 1.51.
 */
#include "AppKitExtensions/NSScreen+ZAKExtension.h"

#include "AppKit/CGDirectDisplay.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"

namespace {

constexpr CGFloat kMillimetresPerInch = 25.4;
constexpr CGFloat kPointsPerInch = 72;

}

namespace NSScreenAppKitExt {

NSUInteger displayID(const Ref<NSScreen>& screen)
{
    // A nil screen, or one without a number, gives display 0.
    if (!screen) return 0;
    auto number = dynamic_ref_cast<NSNumber>(screen->deviceDescription()->objectForKey("NSScreenNumber"_ns));
    return number ? number->unsignedIntegerValue() : 0;
}

NSSize effectiveScreenResolution(const Ref<NSScreen>& screen)
{
    const auto display = static_cast<CGDirectDisplayID>(displayID(screen));
    const CGSize millimetres = CGDisplayScreenSize(display);
    // An unknown size is reported as 0 x 0.
    if (!(millimetres.width > 0) || !(millimetres.height > 0)) return NSMakeSize(kPointsPerInch, kPointsPerInch);
    return NSMakeSize(static_cast<CGFloat>(CGDisplayPixelsWide(display)) / (millimetres.width / kMillimetresPerInch),
                      static_cast<CGFloat>(CGDisplayPixelsHigh(display)) / (millimetres.height / kMillimetresPerInch));
}

NSSize effectiveScreenResolutionScaleFactor(const Ref<NSScreen>& screen)
{
    const NSSize dpi = effectiveScreenResolution(screen);
    return NSMakeSize(dpi.width / kPointsPerInch, dpi.height / kPointsPerInch);
}

}
