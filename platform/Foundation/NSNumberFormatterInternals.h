#pragma once
// What NSNumberFormatter's topic files share: the settings as set, the ICU
// engine made from them, and the conversions between our strings and ICU's.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include <unicode/decimfmt.h>
#include <unicode/unistr.h>

#include "Foundation/NSNumberFormatter.h"
#include "Foundation/NSString.h"

namespace NumberFormatterInternals {

enum Affix { PositivePrefix, PositiveSuffix, NegativePrefix, NegativeSuffix, AffixCount };

// The behaviour new formatters start with.
extern std::atomic<NSNumberFormatterBehavior> g_defaultBehavior;

inline icu::UnicodeString icuText(const Ref<NSString>& s)
{
    if (!s) return {};
    StringChars chars(*s);
    return icu::UnicodeString(chars.view().data(), int32_t(chars.size()));
}

inline std::u16string utf16Of(const Ref<NSString>& s) { return s ? std::u16string(StringChars(*s).view()) : u""; }

inline std::u16string utf16Of(const icu::UnicodeString& s) { return std::u16string(s.getBuffer(), size_t(s.length())); }

inline Ref<NSString> nsText(const std::u16string& s) { return NSString::stringWithUTF16(s); }

}  // namespace NumberFormatterInternals

struct NSNumberFormatter::Settings {
    NSNumberFormatterStyle style = NSNumberFormatterNoStyle;
    NSNumberFormatterBehavior behavior = NumberFormatterInternals::g_defaultBehavior.load();
    Ref<NSLocale> locale;
    // The older format as set, and the ICU patterns (from it or set directly).
    Ref<NSString> format;
    std::optional<std::u16string> positivePattern;
    std::optional<std::u16string> negativePattern;
    bool localizesFormat = true;
    std::optional<std::u16string> affix[NumberFormatterInternals::AffixCount];
    Ref<NSString> nilSymbol;
    std::optional<bool> grouping;
    std::optional<NSUInteger> minInteger, maxInteger, minFraction, maxFraction;
    std::optional<bool> usesSignificant;
    std::optional<NSUInteger> minSignificant, maxSignificant;
    Ref<NSNumber> roundingIncrement;
    NSNumberFormatterRoundingMode roundingMode = NSNumberFormatterRoundHalfEven;
    Ref<NSNumber> minimum, maximum;
    bool allowsFloats = true;
    bool generatesDecimalNumbers = false;
    bool lenient = false;

    // What a pattern decides; a new pattern or style clears them.
    void clearPatternOverrides()
    {
        for (auto& a : affix) a.reset();
        minInteger.reset();
        maxInteger.reset();
        minFraction.reset();
        maxFraction.reset();
        usesSignificant.reset();
        minSignificant.reset();
        maxSignificant.reset();
    }
};

struct NSNumberFormatter::Engine {
    // Formats the digits only: every affix is empty.
    std::unique_ptr<icu::DecimalFormat> core;
    // The same with the affixes, for parsing; made on first use.
    std::unique_ptr<icu::DecimalFormat> parser;
    Ref<NSLocale> locale;
    std::u16string patternAffix[NumberFormatterInternals::AffixCount];
    std::u16string affix[NumberFormatterInternals::AffixCount];
    bool stale = false;

    icu::DecimalFormat& parsing()
    {
        using namespace NumberFormatterInternals;
        if (parser) return *parser;
        parser.reset(core->clone());
        auto text = [this](Affix which) {
            return icu::UnicodeString(affix[which].data(), int32_t(affix[which].size()));
        };
        parser->setPositivePrefix(text(PositivePrefix));
        parser->setPositiveSuffix(text(PositiveSuffix));
        parser->setNegativePrefix(text(NegativePrefix));
        parser->setNegativeSuffix(text(NegativeSuffix));
        return *parser;
    }
};

template <class F> void NSNumberFormatter::change(F&& edit)
{
    std::lock_guard lock(m_lock);
    edit(*m_settings);
    if (m_engine) m_engine->stale = true;
}
