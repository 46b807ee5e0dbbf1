#include "Foundation/NSNumberFormatter.h"

#include <cmath>

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/parsepos.h>

#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSDecimalNumber.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumberFormatterInternals.h"

using namespace NumberFormatterInternals;

NS_CLASS_DEFINE(NSNumberFormatter)

std::atomic<NSNumberFormatterBehavior> NumberFormatterInternals::g_defaultBehavior{NSNumberFormatterBehavior10_4};

namespace {

// One part of the older format ("#,##0.00 mm") as an ICU pattern: the run of
// number characters stays, the text around it becomes quoted literal text.
std::u16string patternFromFormatPart(std::u16string_view part)
{
    auto isNumberChar = [](char16_t c) {
        return c == u'#' || c == u'@' || c == u'.' || c == u',' || (c >= u'0' && c <= u'9');
    };
    auto isStart = [](char16_t c) { return c == u'#' || c == u'@' || (c >= u'0' && c <= u'9'); };
    size_t begin = 0;
    while (begin < part.size() && !isStart(part[begin])) ++begin;
    size_t end = begin;
    while (end < part.size() && isNumberChar(part[end])) ++end;
    auto quoted = [](std::u16string_view text) {
        if (text.empty()) return std::u16string();
        std::u16string out = u"'";
        for (char16_t c : text) {
            if (c == u'\'') out += u'\'';
            out += c;
        }
        return out + u"'";
    };
    std::u16string number(part.substr(begin, end - begin));
    if (number.empty()) number = u"#";
    return quoted(part.substr(0, begin)) + number + quoted(part.substr(end));
}

icu::DecimalFormat::ERoundingMode icuRounding(NSNumberFormatterRoundingMode mode)
{
    switch (mode) {
    case NSNumberFormatterRoundCeiling: return icu::DecimalFormat::kRoundCeiling;
    case NSNumberFormatterRoundFloor: return icu::DecimalFormat::kRoundFloor;
    case NSNumberFormatterRoundDown: return icu::DecimalFormat::kRoundDown;
    case NSNumberFormatterRoundUp: return icu::DecimalFormat::kRoundUp;
    case NSNumberFormatterRoundHalfDown: return icu::DecimalFormat::kRoundHalfDown;
    case NSNumberFormatterRoundHalfUp: return icu::DecimalFormat::kRoundHalfUp;
    default: return icu::DecimalFormat::kRoundHalfEven;
    }
}

// A float increment as the decimal it was written as (0.01f is 0.01).
double incrementValue(const Ref<NSNumber>& n)
{
    if (!n) return 0;
    if (n->kind() == NSNumber::Kind::Float) return ParseDecimal(ShortestDecimalText(n->doubleValue(), true));
    return n->doubleValue();
}

}  // namespace
NSNumberFormatter::NSNumberFormatter()
    : m_settings(std::make_unique<Settings>())
{ }

NSNumberFormatter::~NSNumberFormatter() = default;

NSNumberFormatter::Engine& NSNumberFormatter::engine() const
{
    const Settings& s = *m_settings;
    Ref<NSLocale> locale = s.locale ? s.locale : NSLocale::currentLocale();
    if (m_engine && !m_engine->stale && m_engine->locale.get() == locale.get()) return *m_engine;

    auto fresh = std::make_unique<Engine>();
    fresh->locale = locale;
    const icu::Locale icuLocale(locale->icuLocaleID().c_str());
    UErrorCode status = U_ZERO_ERROR;
    if (s.positivePattern) {
        auto symbols = std::make_unique<icu::DecimalFormatSymbols>(icuLocale, status);
        if (!s.localizesFormat && U_SUCCESS(status)) {
            symbols->setSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol, u".");
            symbols->setSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, u",");
            symbols->setSymbol(icu::DecimalFormatSymbols::kMonetarySeparatorSymbol, u".");
            symbols->setSymbol(icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol, u",");
        }
        std::u16string pattern = *s.positivePattern;
        if (s.negativePattern) pattern += u";" + *s.negativePattern;
        if (U_SUCCESS(status))
            fresh->core = std::make_unique<icu::DecimalFormat>(
                icu::UnicodeString(pattern.data(), int32_t(pattern.size())), symbols.release(), status);
        if (U_FAILURE(status)) fresh->core.reset();
        status = U_ZERO_ERROR;
    }
    if (!fresh->core) {
        UNumberFormatStyle style = UNUM_DECIMAL;
        if (s.style == NSNumberFormatterCurrencyStyle) style = UNUM_CURRENCY;
        else if (s.style == NSNumberFormatterPercentStyle) style = UNUM_PERCENT;
        else if (s.style == NSNumberFormatterScientificStyle) style = UNUM_SCIENTIFIC;
        std::unique_ptr<icu::NumberFormat> made(icu::NumberFormat::createInstance(icuLocale, style, status));
        if (U_FAILURE(status) || !dynamic_cast<icu::DecimalFormat*>(made.get())) {
            status = U_ZERO_ERROR;
            made.reset(icu::NumberFormat::createInstance(icu::Locale::getRoot(), UNUM_DECIMAL, status));
        }
        fresh->core.reset(static_cast<icu::DecimalFormat*>(made.release()));
        if (s.style == NSNumberFormatterNoStyle && !s.positivePattern) {
            fresh->core->setGroupingUsed(false);
            fresh->core->setMaximumFractionDigits(0);
        }
    }
    icu::DecimalFormat& f = *fresh->core;
    if (s.grouping) f.setGroupingUsed(*s.grouping);
    if (s.minInteger) f.setMinimumIntegerDigits(int32_t(std::min<NSUInteger>(*s.minInteger, 999)));
    if (s.maxInteger) f.setMaximumIntegerDigits(int32_t(std::min<NSUInteger>(*s.maxInteger, 999)));
    if (s.minFraction) f.setMinimumFractionDigits(int32_t(std::min<NSUInteger>(*s.minFraction, 999)));
    if (s.maxFraction) f.setMaximumFractionDigits(int32_t(std::min<NSUInteger>(*s.maxFraction, 999)));
    if (s.usesSignificant) f.setSignificantDigitsUsed(*s.usesSignificant);
    if (s.minSignificant) f.setMinimumSignificantDigits(int32_t(std::clamp<NSUInteger>(*s.minSignificant, 1, 999)));
    if (s.maxSignificant) f.setMaximumSignificantDigits(int32_t(std::clamp<NSUInteger>(*s.maxSignificant, 1, 999)));
    const double increment = incrementValue(s.roundingIncrement);
    if (increment > 0 && std::isfinite(increment)) f.setRoundingIncrement(increment);
    f.setRoundingMode(icuRounding(s.roundingMode));
    f.setLenient(s.lenient);
    f.setParseIntegerOnly(!s.allowsFloats);

    icu::UnicodeString text;
    fresh->patternAffix[PositivePrefix] = utf16Of(f.getPositivePrefix(text));
    fresh->patternAffix[PositiveSuffix] = utf16Of(f.getPositiveSuffix(text));
    fresh->patternAffix[NegativePrefix] = utf16Of(f.getNegativePrefix(text));
    fresh->patternAffix[NegativeSuffix] = utf16Of(f.getNegativeSuffix(text));
    for (int i = 0; i < AffixCount; ++i) fresh->affix[i] = s.affix[i].value_or(fresh->patternAffix[i]);
    f.setPositivePrefix(icu::UnicodeString());
    f.setPositiveSuffix(icu::UnicodeString());
    f.setNegativePrefix(icu::UnicodeString());
    f.setNegativeSuffix(icu::UnicodeString());
    m_engine = std::move(fresh);
    return *m_engine;
}

// --- Formatting and parsing ---

Ref<NSString> NSNumberFormatter::localizedStringFromNumber(const Ref<NSNumber>& number, NSNumberFormatterStyle style)
{
    auto formatter = make<NSNumberFormatter>();
    formatter->setNumberStyle(style);
    return formatter->stringFromNumber(number);
}

Ref<NSString> NSNumberFormatter::stringFromNumber(const Ref<NSNumber>& number)
{
    if (!number) return nullptr;
    std::lock_guard lock(m_lock);
    Engine& e = engine();
    icu::UnicodeString digits;
    // ICU writes NaN with the positive affixes and -0 with the negative ones.
    bool negative = false;
    UErrorCode status = U_ZERO_ERROR;
    auto decimal = dynamic_ref_cast<NSDecimalNumber>(number);
    if (decimal && !decimal->isNotANumber()) {
        const std::string text = decimal->stringValue()->UTF8String();
        negative = !text.empty() && text[0] == '-';
        e.core->format(icu::StringPiece(text.c_str()), digits, nullptr, status);
    } else if (number->isFloatingPoint()) {
        const double v = number->doubleValue();
        negative = !std::isnan(v) && std::signbit(v);
        e.core->format(v, digits);
    } else if (number->kind() == NSNumber::Kind::Unsigned && number->unsignedIntegerValue() > uint64_t(INT64_MAX)) {
        const std::string text = std::to_string(number->unsignedIntegerValue());
        e.core->format(icu::StringPiece(text.c_str()), digits, nullptr, status);
    } else {
        const int64_t v = number->integerValue();
        negative = v < 0;
        e.core->format(v, digits);
    }
    if (U_FAILURE(status)) return nullptr;
    const std::u16string& prefix = e.affix[negative ? NegativePrefix : PositivePrefix];
    const std::u16string& suffix = e.affix[negative ? NegativeSuffix : PositiveSuffix];
    std::u16string out;
    out.reserve(prefix.size() + size_t(digits.length()) + suffix.size());
    out += prefix;
    out.append(digits.getBuffer(), size_t(digits.length()));
    out += suffix;
    return nsText(out);
}

Ref<NSNumber> NSNumberFormatter::numberFromString(const Ref<NSString>& string)
{
    Id value;
    if (!getObjectValue(&value, string, nullptr)) return nullptr;
    return dynamic_ref_cast<NSNumber>(value);
}

Ref<NSString> NSNumberFormatter::stringForObjectValue(const Id& object)
{
    if (!object) return nilSymbol();
    auto number = dynamic_ref_cast<NSNumber>(object);
    return number ? stringFromNumber(number) : nullptr;
}

bool NSNumberFormatter::getObjectValue(Id* object, const Ref<NSString>& string, Ref<NSString>* error)
{
    auto fail = [&](const char* why) {
        if (object) *object = nullptr;
        if (error) *error = NSString::stringWithUTF8String(why);
        return false;
    };
    if (error) *error = nullptr;
    if (!string) return fail("Invalid number");
    if (string->length() == 0) {
        if (object) *object = nullptr;
        return true;
    }
    const icu::UnicodeString text = icuText(string);
    icu::Formattable result;
    Ref<NSNumber> minimum, maximum;
    bool decimal = false;
    {
        std::lock_guard lock(m_lock);
        icu::ParsePosition position(0);
        engine().parsing().parse(text, result, position);
        if (position.getIndex() != text.length() || position.getErrorIndex() >= 0) return fail("Invalid number");
        minimum = m_settings->minimum;
        maximum = m_settings->maximum;
        decimal = m_settings->generatesDecimalNumbers;
    }
    UErrorCode status = U_ZERO_ERROR;
    Ref<NSNumber> number;
    if (decimal) {
        icu::StringPiece digits = result.getDecimalNumber(status);
        if (U_FAILURE(status)) return fail("Invalid number");
        number = NSDecimalNumber::decimalNumberWithString(
            NSString::stringWithUTF8String(std::string_view(digits.data(), size_t(digits.size()))));
    } else if (result.getType() == icu::Formattable::kLong || result.getType() == icu::Formattable::kInt64) {
        number = NSNumber::numberWithInteger(result.getInt64(status));
    } else {
        number = NSNumber::numberWithDouble(result.getDouble(status));
    }
    if (!number || U_FAILURE(status)) return fail("Invalid number");
    if (minimum && number->compare(minimum) < 0) return fail("The number is less than the minimum");
    if (maximum && number->compare(maximum) > 0) return fail("The number is greater than the maximum");
    if (object) *object = number;
    return true;
}

// --- Style, behaviour and locale ---

NSNumberFormatterStyle NSNumberFormatter::numberStyle() const
{
    std::lock_guard lock(m_lock);
    return m_settings->style;
}

void NSNumberFormatter::setNumberStyle(NSNumberFormatterStyle style)
{
    change([&](Settings& s) {
        s.style = style;
        s.format = nullptr;
        s.positivePattern.reset();
        s.negativePattern.reset();
        s.grouping.reset();
        s.clearPatternOverrides();
    });
}

NSNumberFormatterBehavior NSNumberFormatter::formatterBehavior() const
{
    std::lock_guard lock(m_lock);
    return m_settings->behavior;
}

void NSNumberFormatter::setFormatterBehavior(NSNumberFormatterBehavior behavior)
{
    std::lock_guard lock(m_lock);
    m_settings->behavior = behavior == NSNumberFormatterBehaviorDefault ? g_defaultBehavior.load() : behavior;
}

void NSNumberFormatter::setDefaultFormatterBehavior(NSNumberFormatterBehavior behavior)
{
    g_defaultBehavior = behavior == NSNumberFormatterBehaviorDefault ? NSNumberFormatterBehavior10_4 : behavior;
}

Ref<NSLocale> NSNumberFormatter::locale() const
{
    std::lock_guard lock(m_lock);
    return m_settings->locale ? m_settings->locale : NSLocale::currentLocale();
}

void NSNumberFormatter::setLocale(const Ref<NSLocale>& locale)
{
    change([&](Settings& s) { s.locale = locale; });
}

// --- Formats ---

Ref<NSString> NSNumberFormatter::format() const
{
    std::lock_guard lock(m_lock);
    if (m_settings->format) return m_settings->format;
    Engine& e = engine();
    icu::DecimalFormat full(*e.core);
    full.setPositivePrefix(icu::UnicodeString(e.affix[PositivePrefix].data(), int32_t(e.affix[PositivePrefix].size())));
    full.setPositiveSuffix(icu::UnicodeString(e.affix[PositiveSuffix].data(), int32_t(e.affix[PositiveSuffix].size())));
    icu::UnicodeString pattern;
    full.toPattern(pattern);
    return nsText(utf16Of(pattern));
}

void NSNumberFormatter::setFormat(const Ref<NSString>& format)
{
    change([&](Settings& s) {
        s.clearPatternOverrides();
        s.format = format ? static_ref_cast<NSString>(format->copy()) : nullptr;
        s.positivePattern.reset();
        s.negativePattern.reset();
        if (!format) return;
        const std::u16string text = utf16Of(format);
        std::vector<std::u16string_view> parts;
        size_t start = 0;
        for (size_t semicolon; (semicolon = text.find(u';', start)) != std::u16string::npos; start = semicolon + 1)
            parts.push_back(std::u16string_view(text).substr(start, semicolon - start));
        parts.push_back(std::u16string_view(text).substr(start));
        // "positive;zero;negative": the zero part has no ICU counterpart.
        s.positivePattern = patternFromFormatPart(parts.front());
        if (parts.size() > 1) s.negativePattern = patternFromFormatPart(parts.back());
    });
}

bool NSNumberFormatter::localizesFormat() const
{
    std::lock_guard lock(m_lock);
    return m_settings->localizesFormat;
}

void NSNumberFormatter::setLocalizesFormat(bool flag)
{
    change([&](Settings& s) { s.localizesFormat = flag; });
}

namespace {

std::u16string corePositivePattern(const icu::DecimalFormat& core)
{
    icu::UnicodeString pattern;
    core.toPattern(pattern);
    const std::u16string text = utf16Of(pattern);
    return text.substr(0, text.find(u';'));
}

}  // namespace

Ref<NSString> NSNumberFormatter::positiveFormat() const
{
    std::lock_guard lock(m_lock);
    if (m_settings->positivePattern) return nsText(*m_settings->positivePattern);
    return nsText(corePositivePattern(*engine().core));
}

void NSNumberFormatter::setPositiveFormat(const Ref<NSString>& pattern)
{
    change([&](Settings& s) {
        s.clearPatternOverrides();
        s.format = nullptr;
        if (pattern) s.positivePattern = utf16Of(pattern);
        else s.positivePattern.reset();
    });
}

Ref<NSString> NSNumberFormatter::negativeFormat() const
{
    std::lock_guard lock(m_lock);
    if (m_settings->negativePattern) return nsText(*m_settings->negativePattern);
    Engine& e = engine();
    const std::u16string positive = m_settings->positivePattern.value_or(corePositivePattern(*e.core));
    return nsText(e.affix[NegativePrefix] + positive + e.affix[NegativeSuffix]);
}

void NSNumberFormatter::setNegativeFormat(const Ref<NSString>& pattern)
{
    std::lock_guard lock(m_lock);
    Settings& s = *m_settings;
    // The negative pattern goes with a positive one: the style's, if none was set.
    if (!s.positivePattern) s.positivePattern = corePositivePattern(*engine().core);
    s.format = nullptr;
    if (pattern) s.negativePattern = utf16Of(pattern);
    else s.negativePattern.reset();
    m_engine->stale = true;
}
