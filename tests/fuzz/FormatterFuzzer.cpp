// Text read by the formatters that parse: ordinals in several locales
// (Arabic and Bengali digits and a prefixed Chinese indicator among them)
// and lists: the text written for what was read is a fixed point, read and
// written again. The first byte picks the locale and the settings.
#include "FormatKit/FMTArrayFormatter.h"
#include "FormatKit/FMTOrdinalNumberFormatter.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "FuzzSupport.h"

namespace {

// Eight identifiers. The first input byte modulo 8 picks one of them.
const char* const kLocales[] = {"en_US", "ar_EG", "fr_FR", "zh_Hans_CN", "bn_BD", "ja_JP", "es_ES", "de_DE"};

// Turns a null string into "(nil)". The checks can then compare and report output even when a
// formatter writes nothing, and two null results compare equal.
std::string utf8(const Ref<NSString>& text) { return text ? text->UTF8String() : "(nil)"; }

// If the text doesn't read as an ordinal, nothing is checked. Otherwise the number is written,
// read back and written again. Both the integer and the text must survive that second round.
void checkOrdinal(const Ref<NSLocale>& locale, uint8_t settings, const Ref<NSString>& text)
{
    auto f = NSObject::make<FMTOrdinalNumberFormatter>();
    f->setLocale(locale);
    // The gender is settings % 3 (0–2) and the grammatical number is (settings / 3) % 7 (0–6). For
    // example, settings 10 gives gender 1 and number 3.
    f->setGrammaticalGender(settings % 3);
    f->setGrammaticalNumber((settings / 3) % 7);
    Id value;
    if (!f->getObjectValue(&value, text, nullptr)) return;
    auto number = dynamic_ref_cast<NSNumber>(value);
    Fuzz::check(bool(number), "an ordinal read as no number");
    Ref<NSString> written = f->stringFromNumber(number);
    Id again;
    Fuzz::check(f->getObjectValue(&again, written, nullptr), "a written ordinal does not read", utf8(written));
    Fuzz::check(dynamic_ref_cast<NSNumber>(again)->integerValue() == number->integerValue(),
                "a written ordinal reads as another number", utf8(written));
    Fuzz::check(utf8(f->stringFromNumber(dynamic_ref_cast<NSNumber>(again))) == utf8(written),
                "an ordinal is written differently the second time", utf8(written));
}

// The three low bits of settings pick the style, the serial delimiter and the abbreviated
// conjunction. Only the written text must be a fixed point; the array read first need not equal
// the one read back.
void checkList(uint8_t settings, const Ref<NSString>& text)
{
    auto f = NSObject::make<FMTArrayFormatter>();
    f->setArrayStyle(settings & 1 ? FMTArrayPlainStyle : FMTArraySentenceStyle);
    f->setUsesSerialDelimiter(settings & 2);
    f->setUsesAbbreviatedConjunction(settings & 4);
    Ref<NSArray> read = f->arrayFromString(text);
    if (!read) return;
    Ref<NSString> written = f->stringFromArray(read);
    Ref<NSArray> again = f->arrayFromString(written);
    Fuzz::check(bool(again), "a written list does not read", utf8(written));
    Fuzz::check(utf8(f->stringFromArray(again)) == utf8(written), "a list is written differently the second time",
                utf8(written));
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // The text is everything after the first byte, read as UTF-8. Input that doesn't convert gives
    // null, and the run is skipped.
    auto text = NSString::stringWithUTF8String(std::string(Fuzz::text(data + 1, size - 1)));
    if (!text) return 0;
    {
        auto locale = NSLocale::localeWithLocaleIdentifier(
            NSString::stringWithUTF8String(kLocales[data[0] % std::size(kLocales)]));
        // The settings are the first byte divided by 8, so 0–31. For example, byte 21 picks index
        // 5 ("ja_JP") with settings 2: gender 2, number 0, sentence style and a serial delimiter.
        const uint8_t settings = data[0] / std::size(kLocales);
        checkOrdinal(locale, settings, text);
        checkList(settings, text);
    }
    // Drained after the scope, once the formatters and results of the run are out of scope.
    NSAutoreleasePool::drain();
    return 0;
}
