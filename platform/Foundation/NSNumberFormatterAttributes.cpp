// NSNumberFormatter: affixes, symbols, digits, rounding and the limits of parsing.
#include <unicode/dcfmtsym.h>

#include "Foundation/NSNumberFormatterInternals.h"

using namespace NumberFormatterInternals;

// --- Affixes and symbols ---

Ref<NSString> NSNumberFormatter::affix(int which) const
{
    std::lock_guard lock(m_lock);
    return nsText(engine().affix[which]);
}

void NSNumberFormatter::setAffix(int which, const Ref<NSString>& text)
{
    std::lock_guard lock(m_lock);
    auto& slot = m_settings->affix[which];
    if (text) slot = utf16Of(text);
    else slot.reset();
    // The digits do not change: only the text around them and the parser.
    if (m_engine && !m_engine->stale) {
        m_engine->affix[which] = slot.value_or(m_engine->patternAffix[which]);
        m_engine->parser.reset();
    }
}

Ref<NSString> NSNumberFormatter::positivePrefix() const { return affix(PositivePrefix); }
void NSNumberFormatter::setPositivePrefix(const Ref<NSString>& text) { setAffix(PositivePrefix, text); }
Ref<NSString> NSNumberFormatter::positiveSuffix() const { return affix(PositiveSuffix); }
void NSNumberFormatter::setPositiveSuffix(const Ref<NSString>& text) { setAffix(PositiveSuffix, text); }
Ref<NSString> NSNumberFormatter::negativePrefix() const { return affix(NegativePrefix); }
void NSNumberFormatter::setNegativePrefix(const Ref<NSString>& text) { setAffix(NegativePrefix, text); }
Ref<NSString> NSNumberFormatter::negativeSuffix() const { return affix(NegativeSuffix); }
void NSNumberFormatter::setNegativeSuffix(const Ref<NSString>& text) { setAffix(NegativeSuffix, text); }

Ref<NSString> NSNumberFormatter::nilSymbol() const
{
    std::lock_guard lock(m_lock);
    return m_settings->nilSymbol ? m_settings->nilSymbol : NSString::string();
}

void NSNumberFormatter::setNilSymbol(const Ref<NSString>& text)
{
    std::lock_guard lock(m_lock);
    m_settings->nilSymbol = text ? static_ref_cast<NSString>(text->copy()) : nullptr;
}

Ref<NSString> NSNumberFormatter::decimalSeparator() const
{
    std::lock_guard lock(m_lock);
    const auto* symbols = engine().core->getDecimalFormatSymbols();
    return nsText(utf16Of(symbols->getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol)));
}

Ref<NSString> NSNumberFormatter::groupingSeparator() const
{
    std::lock_guard lock(m_lock);
    const auto* symbols = engine().core->getDecimalFormatSymbols();
    return nsText(utf16Of(symbols->getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol)));
}

// --- Digits and rounding ---

bool NSNumberFormatter::hasThousandSeparators() const
{
    std::lock_guard lock(m_lock);
    return engine().core->isGroupingUsed();
}

void NSNumberFormatter::setHasThousandSeparators(bool flag)
{
    change([&](Settings& s) { s.grouping = flag; });
}

#define NS_NUMBER_FORMATTER_DIGITS(Getter, Setter, field, icuGetter)                                                   \
    NSUInteger NSNumberFormatter::Getter() const                                                                       \
    {                                                                                                                  \
        std::lock_guard lock(m_lock);                                                                                  \
        return NSUInteger(std::max(0, engine().core->icuGetter()));                                                    \
    }                                                                                                                  \
    void NSNumberFormatter::Setter(NSUInteger n)                                                                       \
    {                                                                                                                  \
        change([&](Settings& s) { s.field = n; });                                                                     \
    }

NS_NUMBER_FORMATTER_DIGITS(minimumIntegerDigits, setMinimumIntegerDigits, minInteger, getMinimumIntegerDigits)
NS_NUMBER_FORMATTER_DIGITS(maximumIntegerDigits, setMaximumIntegerDigits, maxInteger, getMaximumIntegerDigits)
NS_NUMBER_FORMATTER_DIGITS(minimumFractionDigits, setMinimumFractionDigits, minFraction, getMinimumFractionDigits)
NS_NUMBER_FORMATTER_DIGITS(maximumFractionDigits, setMaximumFractionDigits, maxFraction, getMaximumFractionDigits)
NS_NUMBER_FORMATTER_DIGITS(minimumSignificantDigits, setMinimumSignificantDigits, minSignificant,
                           getMinimumSignificantDigits)
NS_NUMBER_FORMATTER_DIGITS(maximumSignificantDigits, setMaximumSignificantDigits, maxSignificant,
                           getMaximumSignificantDigits)
#undef NS_NUMBER_FORMATTER_DIGITS

bool NSNumberFormatter::usesSignificantDigits() const
{
    std::lock_guard lock(m_lock);
    return engine().core->areSignificantDigitsUsed();
}

void NSNumberFormatter::setUsesSignificantDigits(bool flag)
{
    change([&](Settings& s) { s.usesSignificant = flag; });
}

Ref<NSNumber> NSNumberFormatter::roundingIncrement() const
{
    std::lock_guard lock(m_lock);
    if (m_settings->roundingIncrement) return m_settings->roundingIncrement;
    return NSNumber::numberWithDouble(engine().core->getRoundingIncrement());
}

void NSNumberFormatter::setRoundingIncrement(const Ref<NSNumber>& increment)
{
    change([&](Settings& s) { s.roundingIncrement = increment; });
}

NSNumberFormatterRoundingMode NSNumberFormatter::roundingMode() const
{
    std::lock_guard lock(m_lock);
    return m_settings->roundingMode;
}

void NSNumberFormatter::setRoundingMode(NSNumberFormatterRoundingMode mode)
{
    change([&](Settings& s) { s.roundingMode = mode; });
}

// --- Parsing ---

Ref<NSNumber> NSNumberFormatter::minimum() const
{
    std::lock_guard lock(m_lock);
    return m_settings->minimum;
}

void NSNumberFormatter::setMinimum(const Ref<NSNumber>& value)
{
    std::lock_guard lock(m_lock);
    m_settings->minimum = value;
}

Ref<NSNumber> NSNumberFormatter::maximum() const
{
    std::lock_guard lock(m_lock);
    return m_settings->maximum;
}

void NSNumberFormatter::setMaximum(const Ref<NSNumber>& value)
{
    std::lock_guard lock(m_lock);
    m_settings->maximum = value;
}

bool NSNumberFormatter::allowsFloats() const
{
    std::lock_guard lock(m_lock);
    return m_settings->allowsFloats;
}

void NSNumberFormatter::setAllowsFloats(bool flag)
{
    change([&](Settings& s) { s.allowsFloats = flag; });
}

bool NSNumberFormatter::generatesDecimalNumbers() const
{
    std::lock_guard lock(m_lock);
    return m_settings->generatesDecimalNumbers;
}

void NSNumberFormatter::setGeneratesDecimalNumbers(bool flag)
{
    std::lock_guard lock(m_lock);
    m_settings->generatesDecimalNumbers = flag;
}

bool NSNumberFormatter::isLenient() const
{
    std::lock_guard lock(m_lock);
    return m_settings->lenient;
}

void NSNumberFormatter::setLenient(bool flag)
{
    change([&](Settings& s) { s.lenient = flag; });
}
