#include "AppKit/DatePickerElements.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/ufieldpositer.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace DatePickerElements {

namespace {

struct CalendarCloser {
    void operator()(UCalendar* c) const { ucal_close(c); }
};
using Calendar = std::unique_ptr<UCalendar, CalendarCloser>;

Calendar calendarAt(double millis, const std::u16string& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    Calendar cal(ucal_open(reinterpret_cast<const UChar*>(zone.data()), int32_t(zone.size()), "en_US_POSIX",
                           UCAL_GREGORIAN, &status));
    if (U_FAILURE(status)) return nullptr;
    // Proleptic Gregorian, like the platform's pickers.
    ucal_setGregorianChange(cal.get(), -8.64e15, &status);
    ucal_setMillis(cal.get(), millis, &status);
    return cal;
}

UCalendarDateFields fieldOf(Element e)
{
    switch (e) {
    case Element::Year: return UCAL_EXTENDED_YEAR;
    case Element::Month: return UCAL_MONTH;
    case Element::Day: return UCAL_DATE;
    }
    return UCAL_DATE;
}

// The date moved to a year and month with its day of the month cut to that
// month's length.
double withDayKept(double millis, const std::u16string& zone, int year, int month0)
{
    auto cal = calendarAt(millis, zone);
    if (!cal) return millis;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t day = ucal_get(cal.get(), UCAL_DATE, &status);
    ucal_set(cal.get(), UCAL_DATE, 1);
    ucal_set(cal.get(), UCAL_EXTENDED_YEAR, year);
    ucal_set(cal.get(), UCAL_MONTH, month0);
    const int32_t last = ucal_getLimit(cal.get(), UCAL_DATE, UCAL_ACTUAL_MAXIMUM, &status);
    ucal_set(cal.get(), UCAL_DATE, std::min(day, last));
    const double result = ucal_getMillis(cal.get(), &status);
    return U_FAILURE(status) ? millis : result;
}

std::u16string skeletonFor(unsigned flags)
{
    std::u16string skeleton;
    if (flags & 0x80) skeleton += u"y";
    if (flags & 0x40) skeleton += u"M";
    if (flags & 0x20) skeleton += u"d";
    return skeleton;
}

std::u16string bestPattern(const std::u16string& skeleton, const std::string& localeID)
{
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(localeID.c_str(), &status);
    if (U_FAILURE(status)) return u"y-MM-dd";
    UChar buffer[64];
    const int32_t length = udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(skeleton.data()),
                                                 int32_t(skeleton.size()), buffer, 64, &status);
    udatpg_close(generator);
    if (U_FAILURE(status) || length <= 0) return u"y-MM-dd";
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), size_t(length));
}

// Making a pattern generator loads the locale's data: every picker draws its
// date, so each pattern is made once per thread.
const std::u16string& patternFor(const std::u16string& skeleton, const std::string& localeID)
{
    thread_local std::map<std::pair<std::u16string, std::string>, std::u16string> patterns;
    auto key = std::make_pair(skeleton, localeID);
    auto it = patterns.find(key);
    if (it == patterns.end()) it = patterns.emplace(key, bestPattern(skeleton, localeID)).first;
    return it->second;
}

struct FormatCloser {
    void operator()(UDateFormat* f) const { udat_close(f); }
};

// A formatter of the pattern, kept per thread like the patterns (the caller
// sets its calendar before each use); null when ICU cannot make one.
UDateFormat* formatterFor(const std::u16string& pattern, const std::string& localeID, const std::u16string& zone)
{
    thread_local std::map<std::tuple<std::u16string, std::string, std::u16string>,
                          std::unique_ptr<UDateFormat, FormatCloser>>
        formatters;
    auto key = std::make_tuple(pattern, localeID, zone);
    auto it = formatters.find(key);
    if (it != formatters.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* formatter = udat_open(
        UDAT_PATTERN, UDAT_PATTERN, localeID.c_str(), reinterpret_cast<const UChar*>(zone.data()), int32_t(zone.size()),
        reinterpret_cast<const UChar*>(pattern.data()), int32_t(pattern.size()), &status);
    if (U_FAILURE(status)) {
        udat_close(formatter);
        return nullptr;
    }
    formatters.emplace(key, std::unique_ptr<UDateFormat, FormatCloser>(formatter));
    return formatter;
}

}  // namespace

namespace {

Text formatAnew(double millis, unsigned flags, const std::string& localeID, const std::u16string& zone)
{
    Text out;
    const std::u16string skeleton = skeletonFor(flags);
    if (skeleton.empty()) return out;
    UDateFormat* formatter = formatterFor(patternFor(skeleton, localeID), localeID, zone);
    if (!formatter) return out;
    UErrorCode status = U_ZERO_ERROR;
    if (auto cal = calendarAt(millis, zone)) udat_setCalendar(formatter, cal.get());
    UFieldPositionIterator* positions = ufieldpositer_open(&status);
    UChar buffer[128];
    const int32_t length = udat_formatForFields(formatter, millis, buffer, 128, positions, &status);
    if (U_SUCCESS(status) && length > 0) {
        out.text.assign(reinterpret_cast<const char16_t*>(buffer), size_t(std::min(length, 128)));
        int32_t begin = 0, end = 0;
        for (int32_t field; (field = ufieldpositer_next(positions, &begin, &end)) >= 0;) {
            std::optional<Element> element;
            if (field == UDAT_YEAR_FIELD || field == UDAT_EXTENDED_YEAR_FIELD) element = Element::Year;
            else if (field == UDAT_MONTH_FIELD || field == UDAT_STANDALONE_MONTH_FIELD) element = Element::Month;
            else if (field == UDAT_DATE_FIELD) element = Element::Day;
            if (element) out.fields.push_back({*element, NSMakeRange(NSUInteger(begin), NSUInteger(end - begin))});
        }
    }
    ufieldpositer_close(positions);
    std::sort(out.fields.begin(), out.fields.end(),
              [](const Field& a, const Field& b) { return a.range.location < b.range.location; });
    return out;
}

}  // namespace

Text format(double millis, unsigned flags, const std::string& localeID, const std::u16string& zone)
{
    // Pickers draw their dates often and change them seldom: the texts made
    // lately are kept per thread.
    thread_local std::map<std::tuple<double, unsigned, std::string, std::u16string>, Text> made;
    auto key = std::make_tuple(millis, flags, localeID, zone);
    if (auto it = made.find(key); it != made.end()) return it->second;
    if (made.size() >= 256) made.clear();
    return made.emplace(std::move(key), formatAnew(millis, flags, localeID, zone)).first->second;
}

int minimum(Element) { return 1; }

int maximum(double millis, Element element, const std::u16string& zone)
{
    if (element == Element::Year) return 9999;
    if (element == Element::Month) return 12;
    auto cal = calendarAt(millis, zone);
    if (!cal) return 31;
    UErrorCode status = U_ZERO_ERROR;
    return ucal_getLimit(cal.get(), UCAL_DATE, UCAL_ACTUAL_MAXIMUM, &status);
}

int valueOf(double millis, Element element, const std::u16string& zone)
{
    auto cal = calendarAt(millis, zone);
    if (!cal) return 0;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t v = ucal_get(cal.get(), fieldOf(element), &status);
    return element == Element::Month ? v + 1 : v;
}

double step(double millis, Element element, int delta, const std::u16string& zone)
{
    const int lo = minimum(element), hi = maximum(millis, element, zone);
    const int span = hi - lo + 1;
    const int next = lo + ((valueOf(millis, element, zone) - lo + delta) % span + span) % span;
    return set(millis, element, next, zone).value_or(millis);
}

std::optional<double> set(double millis, Element element, int value, const std::u16string& zone)
{
    if (value < minimum(element) || value > maximum(millis, element, zone)) return std::nullopt;
    const int year = valueOf(millis, Element::Year, zone), month = valueOf(millis, Element::Month, zone);
    if (element == Element::Year) return withDayKept(millis, zone, value, month - 1);
    if (element == Element::Month) return withDayKept(millis, zone, year, value - 1);
    auto cal = calendarAt(millis, zone);
    if (!cal) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    ucal_set(cal.get(), UCAL_DATE, value);
    const double result = ucal_getMillis(cal.get(), &status);
    if (U_FAILURE(status)) return std::nullopt;
    return result;
}

}
