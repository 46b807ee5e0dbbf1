// NSNumberFormatter: copying and keyed coding of its settings.
#include "Foundation/NSCoder.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumberFormatterInternals.h"

using namespace NumberFormatterInternals;

// --- Copying and coding ---

void NSNumberFormatter::copySettingsFrom(const NSFormatter& other)
{
    NSFormatter::copySettingsFrom(other);
    auto* source = dynamic_cast<const NSNumberFormatter*>(&other);
    if (!source || source == this) return;
    Settings copied;
    {
        std::lock_guard lock(source->m_lock);
        copied = *source->m_settings;
    }
    change([&](Settings& s) { s = std::move(copied); });
}

namespace {

// The archive keys, in the order they are written.
constexpr const char* kStyle = "NSNumberStyle";
constexpr const char* kBehavior = "NSFormatterBehavior";
constexpr const char* kLocale = "NSLocaleIdentifier";
constexpr const char* kFormat = "NSFormat";
constexpr const char* kPositiveFormat = "NSPositiveFormat";
constexpr const char* kNegativeFormat = "NSNegativeFormat";
constexpr const char* kLocalizesFormat = "NSLocalizesFormat";
constexpr const char* kAffix[AffixCount] = {"NSPositivePrefix", "NSPositiveSuffix", "NSNegativePrefix",
                                            "NSNegativeSuffix"};
constexpr const char* kNilSymbol = "NSNilSymbol";
constexpr const char* kGrouping = "NSHasThousandSeparators";
constexpr const char* kMinInteger = "NSMinimumIntegerDigits";
constexpr const char* kMaxInteger = "NSMaximumIntegerDigits";
constexpr const char* kMinFraction = "NSMinimumFractionDigits";
constexpr const char* kMaxFraction = "NSMaximumFractionDigits";
constexpr const char* kUsesSignificant = "NSUsesSignificantDigits";
constexpr const char* kMinSignificant = "NSMinimumSignificantDigits";
constexpr const char* kMaxSignificant = "NSMaximumSignificantDigits";
constexpr const char* kRoundingIncrement = "NSRoundingIncrement";
constexpr const char* kRoundingMode = "NSRoundingMode";
constexpr const char* kMinimum = "NSMinimum";
constexpr const char* kMaximum = "NSMaximum";
constexpr const char* kAllowsFloats = "NSAllowsFloats";
constexpr const char* kGeneratesDecimalNumbers = "NSGeneratesDecimalNumbers";
constexpr const char* kLenient = "NSLenient";

constexpr const char* kAllKeys[] = {kStyle,
                                    kBehavior,
                                    kLocale,
                                    kFormat,
                                    kPositiveFormat,
                                    kNegativeFormat,
                                    kLocalizesFormat,
                                    kAffix[0],
                                    kAffix[1],
                                    kAffix[2],
                                    kAffix[3],
                                    kNilSymbol,
                                    kGrouping,
                                    kMinInteger,
                                    kMaxInteger,
                                    kMinFraction,
                                    kMaxFraction,
                                    kUsesSignificant,
                                    kMinSignificant,
                                    kMaxSignificant,
                                    kRoundingIncrement,
                                    kRoundingMode,
                                    kMinimum,
                                    kMaximum,
                                    kAllowsFloats,
                                    kGeneratesDecimalNumbers,
                                    kLenient};

Ref<NSString> key(const char* name) { return NSString::stringWithUTF8String(name); }

}  // namespace

Ref<NSMutableDictionary> NSNumberFormatter::settingsDictionary() const
{
    std::lock_guard lock(m_lock);
    const Settings& s = *m_settings;
    auto d = NSMutableDictionary::dictionary();
    auto put = [&](const char* name, const Id& value) {
        if (value) d->setObject(value, key(name));
    };
    auto putCount = [&](const char* name, const std::optional<NSUInteger>& n) {
        if (n) put(name, NSNumber::numberWithUnsignedInteger(*n));
    };
    put(kStyle, NSNumber::numberWithUnsignedInteger(s.style));
    put(kBehavior, NSNumber::numberWithUnsignedInteger(s.behavior));
    if (s.locale) put(kLocale, s.locale->localeIdentifier());
    if (s.format) put(kFormat, s.format);
    else if (s.positivePattern) put(kPositiveFormat, nsText(*s.positivePattern));
    if (!s.format && s.negativePattern) put(kNegativeFormat, nsText(*s.negativePattern));
    put(kLocalizesFormat, NSNumber::numberWithBool(s.localizesFormat));
    for (int i = 0; i < AffixCount; ++i)
        if (s.affix[i]) put(kAffix[i], nsText(*s.affix[i]));
    put(kNilSymbol, s.nilSymbol);
    if (s.grouping) put(kGrouping, NSNumber::numberWithBool(*s.grouping));
    putCount(kMinInteger, s.minInteger);
    putCount(kMaxInteger, s.maxInteger);
    putCount(kMinFraction, s.minFraction);
    putCount(kMaxFraction, s.maxFraction);
    if (s.usesSignificant) put(kUsesSignificant, NSNumber::numberWithBool(*s.usesSignificant));
    putCount(kMinSignificant, s.minSignificant);
    putCount(kMaxSignificant, s.maxSignificant);
    put(kRoundingIncrement, s.roundingIncrement);
    put(kRoundingMode, NSNumber::numberWithUnsignedInteger(s.roundingMode));
    put(kMinimum, s.minimum);
    put(kMaximum, s.maximum);
    put(kAllowsFloats, NSNumber::numberWithBool(s.allowsFloats));
    put(kGeneratesDecimalNumbers, NSNumber::numberWithBool(s.generatesDecimalNumbers));
    put(kLenient, NSNumber::numberWithBool(s.lenient));
    return d;
}

void NSNumberFormatter::applySettingsDictionary(const Ref<NSDictionary>& values)
{
    if (!values) return;
    auto number = [&](const char* name) { return dynamic_ref_cast<NSNumber>(values->objectForKey(key(name))); };
    auto text = [&](const char* name) { return dynamic_ref_cast<NSString>(values->objectForKey(key(name))); };
    auto count = [&](const char* name) -> std::optional<NSUInteger> {
        auto n = number(name);
        if (!n || n->integerValue() < 0) return std::nullopt;
        return NSUInteger(n->integerValue());
    };
    auto flag = [&](const char* name) -> std::optional<bool> {
        auto n = number(name);
        return n ? std::optional<bool>(n->boolValue()) : std::nullopt;
    };
    // Each setter in the order a caller would use them: the style first, then
    // the format, then what refines it.
    if (auto n = number(kStyle))
        setNumberStyle(NSNumberFormatterStyle(std::min<NSUInteger>(n->unsignedIntegerValue(), 4)));
    if (auto n = number(kBehavior)) setFormatterBehavior(NSNumberFormatterBehavior(n->unsignedIntegerValue()));
    if (auto s = text(kLocale)) setLocale(NSLocale::localeWithLocaleIdentifier(s));
    if (auto f = flag(kLocalizesFormat)) setLocalizesFormat(*f);
    if (auto s = text(kFormat)) setFormat(s);
    if (auto s = text(kPositiveFormat)) setPositiveFormat(s);
    if (auto s = text(kNegativeFormat)) setNegativeFormat(s);
    if (auto f = flag(kGrouping)) setHasThousandSeparators(*f);
    change([&](Settings& s) {
        if (auto n = count(kMinInteger)) s.minInteger = n;
        if (auto n = count(kMaxInteger)) s.maxInteger = n;
        if (auto n = count(kMinFraction)) s.minFraction = n;
        if (auto n = count(kMaxFraction)) s.maxFraction = n;
        if (auto f = flag(kUsesSignificant)) s.usesSignificant = f;
        if (auto n = count(kMinSignificant)) s.minSignificant = n;
        if (auto n = count(kMaxSignificant)) s.maxSignificant = n;
        if (auto n = number(kRoundingIncrement)) s.roundingIncrement = n;
        if (auto n = number(kRoundingMode))
            s.roundingMode = NSNumberFormatterRoundingMode(std::min<NSUInteger>(n->unsignedIntegerValue(), 6));
        if (auto f = flag(kAllowsFloats)) s.allowsFloats = *f;
        if (auto f = flag(kGeneratesDecimalNumbers)) s.generatesDecimalNumbers = *f;
        if (auto f = flag(kLenient)) s.lenient = *f;
        s.minimum = number(kMinimum);
        s.maximum = number(kMaximum);
        if (auto t = text(kNilSymbol)) s.nilSymbol = t;
    });
    for (int i = 0; i < AffixCount; ++i)
        if (auto s = text(kAffix[i])) setAffix(i, s);
}

void NSNumberFormatter::encodeWithCoder(NSCoder* coder) const
{
    NSFormatter::encodeWithCoder(coder);
    auto values = settingsDictionary();
    if (!coder->allowsKeyedCoding()) return coder->encodeObject(values);
    for (const char* name : kAllKeys)
        if (auto value = values->objectForKey(key(name))) coder->encodeObject(value, key(name));
}

Id NSNumberFormatter::initWithCoder(NSCoder* coder)
{
    NSFormatter::initWithCoder(coder);
    if (!m_settings) m_settings = std::make_unique<Settings>();
    if (!coder->allowsKeyedCoding()) {
        applySettingsDictionary(dynamic_ref_cast<NSDictionary>(coder->decodeObject()));
        return this;
    }
    auto values = NSMutableDictionary::dictionary();
    for (const char* name : kAllKeys)
        if (auto value = coder->decodeObjectForKey(key(name))) values->setObject(value, key(name));
    applySettingsDictionary(values);
    return this;
}
