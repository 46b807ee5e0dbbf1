/*
 * Extends the number formatter so that each integer it writes carries an ordinal indicator chosen
 * from the locale's language, the grammatical gender and the grammatical number; reading takes the
 * leading integer and ignores the indicator. stringFromNumber picks the indicator (the fixed one
 * if set, otherwise the per-language method), installs it as the positive prefix for Chinese and
 * as the positive suffix otherwise, and lets the base formatter write the digits. getObjectValue
 * strips the Chinese prefix, parses digits with leadingInteger and applies the minimum and
 * maximum. The language code is cached against the locale object it came from.
 */
#include "FormatKit/FMTOrdinalNumberFormatter.h"

#include <unicode/uchar.h>

#include <limits>
#include <optional>
#include <string_view>

#include "FormatKit/FMTFormatKit.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"

NS_CLASS_DEFINE(FMTOrdinalNumberFormatter)

Id FMTOrdinalNumberFormatter::init()
{
    // Whole numbers only: floats are refused, rounding goes toward negative infinity, and the
    // minimum of 0 makes getObjectValue reject negative input.
    setNumberStyle(NSNumberFormatterNoStyle);
    setAllowsFloats(false);
    setGeneratesDecimalNumbers(false);
    setRoundingMode(NSNumberFormatterRoundFloor);
    setMinimum(NSNumber::numberWithInteger(0));
    setLenient(true);
    return this;
}

const std::u16string& FMTOrdinalNumberFormatter::languageCode()
{
    Ref<NSLocale> current = locale();
    // The cache is keyed on object identity, so a different locale object with the same language
    // still refreshes it. A locale without a language code yields an empty code, which matches no
    // rule below.
    if (current.get() != m_languageLocale.get()) {
        auto code = dynamic_ref_cast<NSString>(current->objectForKey(NSLocaleLanguageCode()));
        m_languageCode = code ? code->utf16() : u"";
        m_languageLocale = current;
    }
    return m_languageCode;
}

Ref<NSString> FMTOrdinalNumberFormatter::stringFromNumber(const Ref<NSNumber>& number)
{
    // A fixed indicator takes the place of the language rules for every number.
    Ref<NSString> indicator =
        m_ordinalIndicator ? m_ordinalIndicator : localizedOrdinalIndicatorStringFromNumber(number);
    // Both affixes are cleared first so that an indicator from a previous call, possibly on the
    // other side, does not linger when the language changes.
    setPositivePrefix(""_ns);
    setPositiveSuffix(""_ns);
    // In English, 22 gets the suffix "nd" and writes "22nd"; in Chinese, 3 gets the prefix and
    // writes "第3".
    if (languageCode() == u"zh") setPositivePrefix(indicator);
    else setPositiveSuffix(indicator);
    return NSNumberFormatter::stringFromNumber(number);
}

Ref<NSString> FMTOrdinalNumberFormatter::stringForObjectValue(const Id& object)
{
    auto number = dynamic_ref_cast<NSNumber>(object);
    return number ? stringFromNumber(number) : nullptr;
}

namespace {

// Marks that keep a sign with its number in right-to-left text.
bool isDirectionMark(char16_t c) { return c == 0x061C || c == 0x200E || c == 0x200F; }

// The integer at the start of the text, in the digits of any script (the
// formatter writes the locale's own), after an optional sign; nullopt when
// there is none or it does not fit.
std::optional<NSInteger> leadingInteger(std::u16string_view text)
{
    // Example: " −42nd" skips the space, takes U+2212 as a minus, and reads 4 then 2 as value goes
    // 0, -4, -42. Since the sign is negative, -42 is returned and the trailing "nd" is ignored.
    size_t i = 0;
    auto skip = [&](auto&& what) {
        while (i < text.size() && what(text[i])) ++i;
    };
    skip([](char16_t c) { return u_isUWhiteSpace(c) || isDirectionMark(c); });
    bool negative = false;
    // Three sign characters are accepted: ASCII plus, ASCII minus and the Unicode minus sign.
    // Direction marks may sit between the sign and the digits.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+' || text[i] == 0x2212)) {
        negative = text[i] != u'+';
        ++i;
        skip(isDirectionMark);
    }
    const size_t first = i;
    // Accumulated as a negative number, which reaches the most negative value.
    NSInteger value = 0;
    // u_charDigitValue gives each script's decimal digit its value from 0 to 9, so Arabic-Indic or
    // fullwidth digits read like ASCII ones.
    for (; i < text.size() && u_charType(text[i]) == U_DECIMAL_DIGIT_NUMBER; ++i) {
        const NSInteger digit = u_charDigitValue(text[i]);
        // The check comes before multiplying, so value * 10 - digit never goes below the minimum.
        // With a 64-bit NSInteger and digit 8, the bound is -922337203685477580; reaching it gives
        // exactly the minimum, so the most negative number is accepted.
        if (value < (std::numeric_limits<NSInteger>::min() + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    // No digits after the optional whitespace and sign means there is no number; an empty string
    // fails here too.
    if (i == first) return std::nullopt;
    if (negative) return value;
    // The most negative value has no positive counterpart, so a positive text of that size is
    // rejected.
    if (value == std::numeric_limits<NSInteger>::min()) return std::nullopt;
    return -value;
}

}

bool FMTOrdinalNumberFormatter::getObjectValue(Id* object, const Ref<NSString>& string, Ref<NSString>* error)
{
    if (object) *object = nullptr;
    if (error) *error = nullptr;
    // A null string reads as empty text and fails below with the invalid-ordinal error.
    std::u16string_view text = string ? std::u16string_view(string->utf16()) : std::u16string_view();
    // Chinese writes its indicator before the number.
    if (string && languageCode() == u"zh") {
        Ref<NSString> indicator =
            m_ordinalIndicator ? m_ordinalIndicator : zhHansOrdinalIndicatorStringFromNumber(nullptr);
        std::u16string_view prefix = indicator->utf16();
        // Only spaces and tabs are skipped before the prefix. If the indicator is not there, the
        // text is left as is and leadingInteger parses it directly.
        size_t start = text.find_first_not_of(u" \t");
        if (start != std::u16string_view::npos && !prefix.empty() && text.substr(start).starts_with(prefix))
            text.remove_prefix(start + prefix.size());
    }
    const std::optional<NSInteger> value = leadingInteger(text);
    if (!value) {
        if (error) *error = FMTLocalizedString("String did not contain a valid ordinal number");
        return false;
    }
    // The limits are compared as numbers, so with init's minimum of 0 the text "-1" is rejected.
    auto number = NSNumber::numberWithInteger(*value);
    // The limits hold for what is read as for what is written.
    if (Ref<NSNumber> low = minimum(); low && number->compare(low) < 0) {
        if (error) *error = FMTLocalizedString("The number is less than the minimum");
        return false;
    }
    if (Ref<NSNumber> high = maximum(); high && number->compare(high) > 0) {
        if (error) *error = FMTLocalizedString("The number is greater than the maximum");
        return false;
    }
    if (object) *object = number;
    return true;
}

Ref<NSString> FMTOrdinalNumberFormatter::localizedOrdinalIndicatorStringFromNumber(const Ref<NSNumber>& number)
{
    // Languages are matched by their code alone, so regional variants share a rule; any other
    // language, German included, gets ".".
    const std::u16string& language = languageCode();
    if (language == u"en") return enOrdinalIndicatorStringFromNumber(number);
    if (language == u"fr") return frOrdinalIndicatorStringFromNumber(number);
    if (language == u"nl") return nlOrdinalIndicatorStringFromNumber(number);
    if (language == u"it") return itOrdinalIndicatorStringFromNumber(number);
    if (language == u"pt") return ptOrdinalIndicatorStringFromNumber(number);
    if (language == u"es") return esOrdinalIndicatorStringFromNumber(number);
    if (language == u"ga") return gaOrdinalIndicatorStringFromNumber(number);
    if (language == u"ja") return jaOrdinalIndicatorStringFromNumber(number);
    if (language == u"zh") return zhHansOrdinalIndicatorStringFromNumber(number);
    return "."_ns;
}

Ref<NSString> FMTOrdinalNumberFormatter::enOrdinalIndicatorStringFromNumber(const Ref<NSNumber>& number) const
{
    // Remainders keep the sign of n, so negative numbers end in "th".
    const NSInteger n = number ? number->integerValue() : 0;
    // Example: 112 gives hundreds 12, so "th"; 21 gives 21 % 10 = 1, so "st"; 0 falls through to
    // "th".
    const NSInteger hundreds = n % 100;
    if (hundreds == 11 || hundreds == 12 || hundreds == 13) return "th"_ns;
    switch (n % 10) {
    case 1: return "st"_ns;
    case 2: return "nd"_ns;
    case 3: return "rd"_ns;
    default: return "th"_ns;
    }
}

Ref<NSString> FMTOrdinalNumberFormatter::frOrdinalIndicatorStringFromNumber(const Ref<NSNumber>& number) const
{
    const NSInteger n = number ? number->integerValue() : 0;
    // Only 1 takes a gendered form; any gender other than feminine, including the default 0, gives
    // the masculine form. Example: feminine, number 1 and grammatical number 2 write "1res".
    std::u16string indicator = n == 1 ? (m_grammaticalGender == FMTFeminineGender ? u"re" : u"er") : u"e";
    const int32_t plural = m_grammaticalNumber;
    if (plural == 2 || plural == 3 || plural == 4 || plural == 6) indicator += u's';
    return NSString::stringWithUTF16(std::move(indicator));
}

Ref<NSString> FMTOrdinalNumberFormatter::nlOrdinalIndicatorStringFromNumber(const Ref<NSNumber>&) const
{
    return "e"_ns;
}

Ref<NSString> FMTOrdinalNumberFormatter::genderedIndicator() const
{
    // Gender 0, or any value other than the two defined ones, gives the plain ".".
    if (m_grammaticalGender == FMTMasculineGender) return u"\u00BA"_ns;
    if (m_grammaticalGender == FMTFeminineGender) return u"\u00AA"_ns;
    return "."_ns;
}

Ref<NSString> FMTOrdinalNumberFormatter::itOrdinalIndicatorStringFromNumber(const Ref<NSNumber>&) const
{
    return genderedIndicator();
}

Ref<NSString> FMTOrdinalNumberFormatter::ptOrdinalIndicatorStringFromNumber(const Ref<NSNumber>&) const
{
    return genderedIndicator();
}

Ref<NSString> FMTOrdinalNumberFormatter::esOrdinalIndicatorStringFromNumber(const Ref<NSNumber>&) const
{
    return genderedIndicator();
}

Ref<NSString> FMTOrdinalNumberFormatter::gaOrdinalIndicatorStringFromNumber(const Ref<NSNumber>&) const
{
    return u"\u00FA"_ns;
}

Ref<NSString> FMTOrdinalNumberFormatter::jaOrdinalIndicatorStringFromNumber(const Ref<NSNumber>&) const
{
    return u"\u756A"_ns;
}

Ref<NSString> FMTOrdinalNumberFormatter::zhHansOrdinalIndicatorStringFromNumber(const Ref<NSNumber>&) const
{
    return u"\u7B2C"_ns;
}

Ref<NSString> FMTOrdinalNumberFormatter::deOrdinalIndicatorStringFromNumber(const Ref<NSNumber>&) const
{
    return "."_ns;
}

void FMTOrdinalNumberFormatter::copySettingsFrom(const NSFormatter& other)
{
    NSNumberFormatter::copySettingsFrom(other);
    // Settings are taken only from another ordinal formatter. The cached language code is not
    // copied; it is rebuilt on first use because the locale no longer matches.
    auto* source = dynamic_cast<const FMTOrdinalNumberFormatter*>(&other);
    if (!source) return;
    m_ordinalIndicator = source->m_ordinalIndicator;
    m_grammaticalGender = source->m_grammaticalGender;
    m_grammaticalNumber = source->m_grammaticalNumber;
}

void FMTOrdinalNumberFormatter::encodeWithCoder(NSCoder* coder) const
{
    NSNumberFormatter::encodeWithCoder(coder);
    // The unkeyed form is positional: initWithCoder reads the indicator, gender and number in this
    // same order after the base fields.
    if (!coder->allowsKeyedCoding()) {
        coder->encodeObject(m_ordinalIndicator);
        coder->encodeInt(m_grammaticalGender);
        coder->encodeInt(m_grammaticalNumber);
        return;
    }
    coder->encodeObject(m_ordinalIndicator, "ordinalIndicator"_ns);
    coder->encodeInt32(m_grammaticalGender, "grammaticalGender"_ns);
    coder->encodeInt32(m_grammaticalNumber, "grammaticalNumber"_ns);
}

Id FMTOrdinalNumberFormatter::initWithCoder(NSCoder* coder)
{
    NSNumberFormatter::initWithCoder(coder);
    if (!coder->allowsKeyedCoding()) {
        // A decoded object that is not a string leaves no fixed indicator, so the language rules
        // apply.
        m_ordinalIndicator = dynamic_ref_cast<NSString>(coder->decodeObject());
        m_grammaticalGender = coder->decodeInt();
        m_grammaticalNumber = coder->decodeInt();
        return this;
    }
    m_ordinalIndicator = dynamic_ref_cast<NSString>(coder->decodeObjectForKey("ordinalIndicator"_ns));
    m_grammaticalGender = coder->decodeInt32ForKey("grammaticalGender"_ns);
    m_grammaticalNumber = coder->decodeInt32ForKey("grammaticalNumber"_ns);
    return this;
}
