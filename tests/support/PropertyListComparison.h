#pragma once
// Compares two property lists in every bit a reader must keep: reals and
// their sign, NaN payloads included; integers by value, unsigned ones above
// the signed range apart from negative ones; booleans apart from numbers;
// strings by UTF-16 unit; dates by time. Shared by the property-list tests
// and their fuzz harness.
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"

namespace PropertyListComparison {

inline std::string numberText(const NSNumber& n)
{
    if (n.kind() == NSNumber::Kind::Bool) return n.boolValue() ? "YES" : "NO";
    if (n.isFloatingPoint()) {
        char bits[40];
        std::snprintf(bits, sizeof bits, "real 0x%016llx",
                      static_cast<unsigned long long>(std::bit_cast<uint64_t>(n.doubleValue())));
        return bits;
    }
    if (n.kind() == NSNumber::Kind::Unsigned) return std::to_string(n.unsignedIntegerValue()) + "u";
    return std::to_string(n.integerValue());
}

// How dates must match: to the bit, or (XML keeps whole seconds) `b` at the
// whole second `a` falls in.
enum class Dates { Exact, WholeSecond };

// "" when the two are the same, or where and how they differ.
inline std::string difference(const Id& a, const Id& b, Dates dates = Dates::Exact, const std::string& path = "root")
{
    if (!a || !b) return a || b ? path + ": one is nil" : "";
    auto na = dynamic_ref_cast<NSNumber>(a), nb = dynamic_ref_cast<NSNumber>(b);
    if (na || nb) {
        if (!na || !nb) return path + ": a number against another class";
        // Integers by value: a small unsigned number reads back as an integer.
        auto value = [](const NSNumber& n) -> std::tuple<int, bool, uint64_t> {
            if (n.kind() == NSNumber::Kind::Bool) return {0, false, n.boolValue()};
            if (n.isFloatingPoint()) return {1, false, std::bit_cast<uint64_t>(n.doubleValue())};
            if (n.kind() == NSNumber::Kind::Unsigned) return {2, false, n.unsignedIntegerValue()};
            return {2, n.integerValue() < 0, static_cast<uint64_t>(n.integerValue())};
        };
        if (value(*na) == value(*nb)) return "";
        return path + ": " + numberText(*na) + " against " + numberText(*nb);
    }
    if (auto da = dynamic_ref_cast<NSDate>(a)) {
        auto db = dynamic_ref_cast<NSDate>(b);
        if (!db) return path + ": a date against another class";
        double x = da->timeIntervalSinceReferenceDate();
        if (dates == Dates::WholeSecond) x = std::floor(x);
        const double y = db->timeIntervalSinceReferenceDate();
        return x == y ? "" : path + ": date " + std::to_string(x) + " against " + std::to_string(y);
    }
    if (auto sa = dynamic_ref_cast<NSString>(a)) {
        auto sb = dynamic_ref_cast<NSString>(b);
        if (!sb) return path + ": a string against another class";
        return StringChars(*sa).view() == StringChars(*sb).view() ? "" : path + ": the strings differ";
    }
    if (auto da = dynamic_ref_cast<NSData>(a)) {
        auto db = dynamic_ref_cast<NSData>(b);
        if (!db) return path + ": data against another class";
        return da->vector() == db->vector() ? "" : path + ": the data differ";
    }
    if (auto aa = dynamic_ref_cast<NSArray>(a)) {
        auto ab = dynamic_ref_cast<NSArray>(b);
        if (!ab) return path + ": an array against another class";
        if (aa->count() != ab->count()) return path + ": arrays of different lengths";
        for (NSUInteger i = 0; i < aa->count(); ++i)
            if (std::string why =
                    difference(aa->objectAtIndex(i), ab->objectAtIndex(i), dates, path + "[" + std::to_string(i) + "]");
                !why.empty())
                return why;
        return "";
    }
    if (auto xa = dynamic_ref_cast<NSDictionary>(a)) {
        auto xb = dynamic_ref_cast<NSDictionary>(b);
        if (!xb) return path + ": a dictionary against another class";
        if (xa->count() != xb->count()) return path + ": dictionaries of different sizes";
        for (const auto& [key, value] : xa->entries()) {
            auto name = dynamic_ref_cast<NSString>(key);
            const std::string keyPath = path + "." + (name ? name->UTF8String() : std::string("?"));
            if (std::string why = difference(value, xb->objectForKey(key), dates, keyPath); !why.empty()) return why;
        }
        return "";
    }
    return path + ": not a property-list class";
}

}
