/*
 * Formats a number as decimal, as bijective base-26 letters or as roman numerals. The letter and
 * roman forms are built as std::string by the helpers and wrapped as an NSString at the end.
 */
#include "FoundationExtensions/NSNumber+ZAKNSNumberExtensions.h"

#include <string>

namespace {

std::string letters(uint64_t value, char first)
{
    std::string text;
    while (value != 0) {
        // Decrementing before each digit makes the base bijective. 27 becomes 26, written "A",
        // leaving 1; that becomes 0, another "A", giving "AA". 26 becomes 25, "Z", and stops.
        --value;
        text.insert(text.begin(), static_cast<char>(first + value % 26));
        value /= 26;
    }
    return text;
}

// One decimal place: the digit written with the place's one, five and ten
// letters. The thousands place has no five or ten letter and only ever holds
// 1-4, written as that many ones.
std::string romanDigit(unsigned digit, char one, char five, char ten)
{
    if (digit <= 3) return std::string(digit, one);
    if (digit == 4) return five ? std::string{one, five} : std::string(4, one);
    if (digit <= 8) return std::string(1, five) + std::string(digit - 5, one);
    return std::string{one, ten};
}

std::string roman(uint64_t value, bool lower)
{
    const char* letterSet = lower ? "ivxlcdm" : "IVXLCDM";
    auto digit = [&](uint64_t place) { return static_cast<unsigned>(value / place % 10); };
    // Each decimal place is written on its own, thousands first. 1994 has the digits 1, 9, 9, 4,
    // giving "M" + "CM" + "XC" + "IV".
    return romanDigit(digit(1000), letterSet[6], 0, 0) +
           romanDigit(digit(100), letterSet[4], letterSet[5], letterSet[6]) +
           romanDigit(digit(10), letterSet[2], letterSet[3], letterSet[4]) +
           romanDigit(digit(1), letterSet[0], letterSet[1], letterSet[2]);
}

}

namespace NSNumberFoundationExt {

Ref<NSString> numberToStringWithType(const Ref<NSNumber>& number, NSInteger type)
{
    const uint64_t value = number->unsignedLongValue();
    if (value == 0) return "NUL"_ns;
    switch (type) {
    case 0: return NSString::stringWithFormat("%lu", value);
    case 1:
    case 2: return NSString::stringWithUTF8String(letters(value, type == 1 ? 'A' : 'a'));
    case 3:
    case 4:
        // The thousands place can only repeat its one letter, up to four times, so 4999 is the
        // largest value that can be written.
        if (value > 4999) return "NUL"_ns;
        return NSString::stringWithUTF8String(roman(value, type == 4));
    default: return nullptr;
    }
}

}
