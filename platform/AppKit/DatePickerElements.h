#pragma once
// The date a date picker shows, written out by ICU in the current locale's
// order for the picker's elements ("3/14/2024", "14.3.2024"), with the place
// of each element in the text, and the calendar arithmetic the keys do on
// one element: stepping with wrap-round inside the element, and setting a
// typed number. Dates are ICU milliseconds since 1970 in a time zone.
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSGeometry.h"

namespace DatePickerElements {

enum class Element { Year, Month, Day };

struct Field {
    Element element;
    NSRange range;  // in UTF-16 units of the text
};

struct Text {
    std::u16string text;
    std::vector<Field> fields;  // in the order they are written
};

// The elements the flags ask for (year 0x80, month 0x40, day 0x20; the
// platform combines them as 0xC0 and 0xE0), written for the locale.
Text format(double millis, unsigned elementFlags, const std::string& localeID, const std::u16string& zone);

// The smallest and the largest value an element can take at that date (the
// day's maximum is the length of its month).
int minimum(Element element);
int maximum(double millis, Element element, const std::u16string& zone);
int valueOf(double millis, Element element, const std::u16string& zone);

// One step up or down; the element wraps round inside its range and the
// other elements stay (a day of the month past the new month's end is cut
// to it).
double step(double millis, Element element, int delta, const std::u16string& zone);
// The element set to a value in its range; a day past the month's end is
// cut to it. nullopt for a value out of range.
std::optional<double> set(double millis, Element element, int value, const std::u16string& zone);

}
