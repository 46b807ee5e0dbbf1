/*
 * Converts lengths between points, meters, centimeters, millimeters and inches, and supplies each
 * unit's type identifier and localized long and short names. Every conversion goes through points:
 * the source value is turned into points, then into the target unit, and the rect, point and size
 * helpers apply that to each coordinate on its own. Names come from one table row per unit, and
 * parsing a short name compares the typed letters with each unit's localized short name in turn.
 */
#include "ZAKAppKit/ZAKMeasurement/ZAKMeasurementUnits.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSCharacterSet.h"
#include "FoundationExtensions/ZAKNSStringExtension.h"

namespace {

struct UnitNames {
    const char* identifier;
    const char* longNameKey;
    const char* shortNameKey;
};

// namesOf reads the row whose index is the unit value, so the rows must stay in the order of the
// unit constants from ZAKUnitPoint to ZAKUnitInch.
constexpr UnitNames kUnits[] = {
    {"ZAKUnitPointType", "ZAKMeasurementLibPoint", "ZAKMeasurementLibSCPoint"},
    {"ZAKUnitMeterType", "ZAKMeasurementLibMeter", "ZAKMeasurementLibSCMeter"},
    {"ZAKUnitCentimeterType", "ZAKMeasurementLibCentimeter", "ZAKMeasurementLibSCCentimeter"},
    {"ZAKUnitMillimeterType", "ZAKMeasurementLibMillimeter", "ZAKMeasurementLibSCMillimeter"},
    {"ZAKUnitInchType", "ZAKMeasurementLibInch", "ZAKMeasurementLibSCInch"},
};

const UnitNames* namesOf(NSInteger unit)
{
    // Values outside the ZAKUnitPoint..ZAKUnitInch range give no row, and the three name functions
    // then return null.
    if (unit < ZAKUnitPoint || unit > ZAKUnitInch) return nullptr;
    return &kUnits[unit];
}

Ref<NSString> measurementText(const char* key)
{
    return NSBundle::bundleForClassNamed("ZAKMeasurementNumberFormatter")
        ->localizedStringForKey(NSString::stringWithUTF8String(key), ""_ns, "ZAKMeasurementLib"_ns);
}

double toPoints(NSInteger unit, double value)
{
    switch (unit) {
    // Each divisor is the per-point factor that fromPoints multiplies by, 0.0254 / 72 for meters,
    // so the two directions undo each other.
    case ZAKUnitMeter: return value / 0.00035277777777777776;
    case ZAKUnitCentimeter: return value / 0.035277777777777776;
    case ZAKUnitMillimeter: return value / 0.35277777777777775;
    case ZAKUnitInch: return value * 72;
    // Points, and any unit not listed, pass through unchanged.
    default: return value;
    }
}

double fromPoints(NSInteger unit, double points)
{
    switch (unit) {
    case ZAKUnitPoint: return points;
    case ZAKUnitMeter: return points * 0.0254 / 72;
    case ZAKUnitCentimeter: return points * 2.54 / 72;
    case ZAKUnitMillimeter: return points * 25.4 / 72;
    case ZAKUnitInch: return points / 72;
    // An unknown target unit yields 0, whatever the input.
    default: return 0;
    }
}

}  // namespace

double ZAKConvertUnitValue(NSInteger sourceUnit, NSInteger targetUnit, double value)
{
    if (value == 0) return 0;
    // Example, 1 inch to centimeters: toPoints gives 72, fromPoints gives 72 × 2.54 / 72, about
    // 2.54; the result is rounded to float precision before it is returned as a double.
    return static_cast<float>(fromPoints(targetUnit, toPoints(sourceUnit, value)));
}

NSRect ZAKConvertUnitRect(NSInteger sourceUnit, NSInteger targetUnit, const NSRect& rect)
{
    return NSMakeRect(ZAKConvertUnitValue(sourceUnit, targetUnit, rect.origin.x),
                      ZAKConvertUnitValue(sourceUnit, targetUnit, rect.origin.y),
                      ZAKConvertUnitValue(sourceUnit, targetUnit, rect.size.width),
                      ZAKConvertUnitValue(sourceUnit, targetUnit, rect.size.height));
}

NSPoint ZAKConvertUnitPoint(NSInteger sourceUnit, NSInteger targetUnit, NSPoint point)
{
    return NSMakePoint(ZAKConvertUnitValue(sourceUnit, targetUnit, point.x),
                       ZAKConvertUnitValue(sourceUnit, targetUnit, point.y));
}

NSSize ZAKConvertUnitSize(NSInteger sourceUnit, NSInteger targetUnit, NSSize size)
{
    return NSMakeSize(ZAKConvertUnitValue(sourceUnit, targetUnit, size.width),
                      ZAKConvertUnitValue(sourceUnit, targetUnit, size.height));
}

Ref<NSString> ZAKUnitTypeIdentifier(NSInteger unit)
{
    const UnitNames* names = namesOf(unit);
    return names ? NSString::stringWithUTF8String(names->identifier) : nullptr;
}

Ref<NSString> ZAKLocalizedUnitName(NSInteger unit)
{
    const UnitNames* names = namesOf(unit);
    return names ? measurementText(names->longNameKey) : nullptr;
}

Ref<NSString> ZAKLocalizedUnitShortName(NSInteger unit)
{
    const UnitNames* names = namesOf(unit);
    return names ? measurementText(names->shortNameKey) : nullptr;
}

bool ZAKUnitTypeFromShortName(const Ref<NSString>& string, NSInteger* unit)
{
    // A null string, or one whose letters match no short name, returns false and leaves *unit
    // untouched.
    if (!string) return false;
    static const Ref<NSCharacterSet> noise = [] {
        auto set = NSMutableCharacterSet::characterSetWithSet(NSCharacterSet::decimalDigitCharacterSet());
        set->formUnionWithCharacterSet(NSCharacterSet::whitespaceAndNewlineCharacterSet());
        set->formUnionWithCharacterSet(NSCharacterSet::punctuationCharacterSet());
        return Ref<NSCharacterSet>(set);
    }();
    // Digits, white space and punctuation are dropped, so a typed value such as "12.5 x" is
    // compared as "x".
    const Ref<NSString> letters = NSStringFoundationExt::stringByRemovingCharactersInSet(string, noise);
    for (NSInteger candidate = ZAKUnitPoint; candidate <= ZAKUnitInch; ++candidate) {
        // Comparison is exact and case-sensitive against the localized short names, tried from
        // ZAKUnitPoint upwards; the first equal one wins, and a null unit pointer only skips
        // storing it.
        if (!letters->isEqualToString(ZAKLocalizedUnitShortName(candidate))) continue;
        if (unit) *unit = candidate;
        return true;
    }
    return false;
}
