#pragma once
// What the readers and writers of XML and binary property lists share: the
// calendar of dates, the objects a reader makes, mutable or not as the caller
// asked, and the bound on how deep containers nest.
#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"
#include "Foundation/NestingDepth.h"

namespace PropertyListCoding {

// Seconds between the reference date (2001-01-01T00:00:00Z) and the epoch.
inline constexpr int64_t kSecondsFrom1970To2001 = 978307200;

// Days since 1970-01-01 in the proleptic Gregorian calendar, and back
// (Howard Hinnant's algorithms, exact for every year).
constexpr int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month, day;
};

constexpr Civil civilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// The dates the four-digit years of XML hold, in seconds since the reference
// date.
inline constexpr int64_t kFirstXMLDate = daysFromCivil(0, 1, 1) * 86400 - kSecondsFrom1970To2001;
inline constexpr int64_t kLastXMLDate = daysFromCivil(9999, 12, 31) * 86400 + 86399 - kSecondsFrom1970To2001;

constexpr unsigned daysInMonth(int64_t year, unsigned month)
{
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : days[month - 1];
}

inline Id makeString(std::u16string chars, NSUInteger options)
{
    auto s = NSString::stringWithUTF16(std::move(chars));
    if (options == NSPropertyListMutableContainersAndLeaves) return s->mutableCopy();
    return s;
}

inline Id makeData(std::vector<uint8_t> bytes, NSUInteger options)
{
    auto data = NSData::dataWithVector(std::move(bytes));
    if (options == NSPropertyListMutableContainersAndLeaves) return data->mutableCopy();
    return data;
}

inline Id makeArray(std::vector<Id> elements, NSUInteger options)
{
    auto array = NSArray::arrayWithVector(std::move(elements));
    if (options != NSPropertyListImmutable) return NSMutableArray::arrayWithArray(array);
    return array;
}

inline Id makeDictionary(const Ref<NSMutableDictionary>& entries, NSUInteger options)
{
    if (options != NSPropertyListImmutable) return entries;
    return NSDictionary::dictionaryWithDictionary(entries);
}

// Counts one container level for as long as it lives; past the maximum the
// reader refuses the input, so that no input runs the stack out.
class Level {
public:
    explicit Level(size_t& depth)
        : m_depth(++depth)
    { }
    ~Level() { --m_depth; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    bool tooDeep() const { return m_depth > NestingDepth::maximum; }

private:
    size_t& m_depth;
};

inline std::string tooDeepReason()
{
    return "its containers are nested more than " + std::to_string(NestingDepth::maximum) + " deep";
}

}
