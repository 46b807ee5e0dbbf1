/*
 * Checks the string class on UTF-16 indexing, numeric parsing, printf-style formatting, splitting,
 * trimming, line ranges, hashing and mutation counting. The anonymous-namespace helpers support
 * the tests. utf8 turns a possibly-nil result into a comparable std::string.
 * StringTestsScatteredString gives text only through length, characterAtIndex and getCharacters.
 * cFormat produces the C library's output as the reference for the format checks. One test
 * switches the process-wide LC_NUMERIC locale and restores it before asserting, so later tests see
 * the original setting.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Foundation/NSArray.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSData.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSScanner.h"
#include "Foundation/NSString.h"

namespace {

// Maps a nil string to the literal "<nil>", so a missing result shows up as a readable mismatch
// instead of a null dereference.
std::string utf8(const Ref<NSString>& s) { return s ? s->UTF8String() : std::string("<nil>"); }

// A string that keeps its text elsewhere and offers no contiguous buffer:
// every method must read it through length and getCharacters.
class StringTestsScatteredString : public NSString {
    NS_OBJECT(StringTestsScatteredString, NSString)
protected:
    StringTestsScatteredString() = default;

public:
    static Ref<StringTestsScatteredString> with(std::u16string text)
    {
        Ref<StringTestsScatteredString> s = alloc<StringTestsScatteredString>();
        // with builds through alloc and then fills m_text, since the constructor is protected and
        // takes no text.
        s->m_text = std::move(text);
        return s;
    }
    // The length counts UTF-16 code units, matching how indices work everywhere else in these
    // tests.
    NSUInteger length() const override { return m_text.size(); }
    unichar characterAtIndex(NSUInteger index) const override { return m_text.at(index); }
    void getCharacters(unichar* buffer, NSRange range) const override
    {
        // The range is checked before copy_n, which copies range.length units starting at
        // range.location into the caller's buffer.
        checkRange(range, "getCharacters:range:");
        std::copy_n(m_text.data() + range.location, range.length, buffer);
    }
    // Returning null is what marks the string as having no buffer, which the scattered-string test
    // asserts first.
    const unichar* characters() const override { return nullptr; }

private:
    std::u16string m_text;
};
NS_CLASS_DEFINE(StringTestsScatteredString)

template <class T> std::string cFormat(const char* format, T value)
{
    char buffer[256];
    // snprintf with the same format and value gives the C library's result, used as the expected
    // text; output longer than 255 characters would be cut.
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}

TEST(String, RangesCountUTF16UnitsAcrossSurrogatePairs)
{
    // U+1F600 takes two units, so "b" sits at index 3.
    Ref<NSString> s = u"a\U0001F600b"_ns;
    // The length is four code units: one each for a and b, plus two for the surrogate pair.
    EXPECT_EQ(s->length(), 4u);
    EXPECT_EQ(s->characterAtIndex(1), 0xD83D);
    EXPECT_EQ(s->characterAtIndex(2), 0xDE00);
    EXPECT_EQ(utf8(s->substringWithRange(NSMakeRange(1, 2))), "\U0001F600");
    EXPECT_EQ(utf8(s->substringFromIndex(3)), "b");
    EXPECT_EQ(utf8(s->substringToIndex(3)), "a\U0001F600");
    EXPECT_EQ(s->rangeOfString(u"\U0001F600"_ns), NSMakeRange(1, 2));
    EXPECT_EQ(s->rangeOfString("b"_ns), NSMakeRange(3, 1));
    EXPECT_EQ(s->rangeOfString("b"_ns, NSBackwardsSearch), NSMakeRange(3, 1));
    // Index 2 is the low surrogate, so the composed-sequence range widens back to the high
    // surrogate at 1, giving (1, 2).
    EXPECT_EQ(s->rangeOfComposedCharacterSequenceAtIndex(2), NSMakeRange(1, 2));
    // A set built from the emoji matches the whole pair, not a lone surrogate.
    EXPECT_EQ(s->rangeOfCharacterFromSet(NSCharacterSet::characterSetWithCharactersInString(u"\U0001F600"_ns)),
              NSMakeRange(1, 2));
    EXPECT_EQ(s->rangeOfCharacterFromSet(NSCharacterSet::letterCharacterSet(), NSBackwardsSearch), NSMakeRange(3, 1));
    // Deseret capitals are outside the BMP; case mapping keeps the pair whole.
    EXPECT_EQ(utf8(u"\U00010428x"_ns->uppercaseString()), "\U00010400X");
    // Location 3 plus length 2 ends at 5, past the length of 4, so this raises.
    EXPECT_THROW(s->substringWithRange(NSMakeRange(3, 2)), NSException);
    EXPECT_THROW(s->substringFromIndex(5), NSException);
    // Index 4 equals the length and is already out of range.
    EXPECT_THROW(s->characterAtIndex(4), NSException);
}

TEST(String, NumericConversionsFollowThePlatformRules)
{
    // Each row gives every accessor's expected result for one input. intValue clamps to 32 bits,
    // integerValue and longLongValue clamp to 64 bits, and doubleValue parses a decimal with an
    // optional exponent.
    struct Case {
        const char* text;
        int32_t intValue;
        NSInteger integerValue;
        double doubleValue;
        bool boolValue;
    };
    // Traced rows: "300H" stops at the first non-digit, giving 300. "1e3" is 1 as an integer but
    // 1000 as a double. ".5" and "-0.5e-1" are false for boolValue because no nonzero digit leads.
    // "9999999999" clamps intValue to INT32_MAX while integerValue keeps it. "7e" drops the
    // incomplete exponent. nan, inf and "0x" are not recognised, and "0x1A" stops at the x, giving
    // 0.
    const Case cases[] = {
        {"42", 42, 42, 42, true},
        {"300H", 300, 300, 300, true},
        {"  \t\n-17abc", -17, -17, -17, true},
        {"+5", 5, 5, 5, true},
        {"", 0, 0, 0, false},
        {"abc", 0, 0, 0, false},
        {"-", 0, 0, 0, false},
        {"3.75", 3, 3, 3.75, true},
        {".5", 0, 0, 0.5, false},
        {"1e3", 1, 1, 1000, true},
        {"2.5E-2x", 2, 2, 0.025, true},
        {"-0.5e-1", 0, 0, -0.05, false},
        {"7e", 7, 7, 7, true},
        {"nan", 0, 0, 0, false},
        {"inf", 0, 0, 0, false},
        {"-infinity", 0, 0, 0, false},
        {"0x1A", 0, 0, 0, false},
        {"00012", 12, 12, 12, true},
        {"0", 0, 0, 0, false},
        {"-000", 0, 0, 0, false},
        {"YES", 0, 0, 0, true},
        {"yes", 0, 0, 0, true},
        {"true", 0, 0, 0, true},
        {"T", 0, 0, 0, true},
        {"no", 0, 0, 0, false},
        {" +0009", 9, 9, 9, true},
        {"\xC2\xA0"
         "5",
         5, 5, 5, true},  // no-break space is white space
        {"\xE2\x80\x94"
         "5",
         0, 0, 0, false},  // an em dash is no sign
        {"9999999999", INT32_MAX, 9999999999, 9999999999.0, true},
        {"-9999999999", INT32_MIN, -9999999999, -9999999999.0, true},
        {"99999999999999999999", INT32_MAX, INT64_MAX, 1e20, true},
        {"-99999999999999999999", INT32_MIN, INT64_MIN, -1e20, true},
        {"1 2", 1, 1, 1, true},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure with the input text, since one loop covers all rows.
        SCOPED_TRACE(c.text);
        Ref<NSString> s = NSString::stringWithUTF8String(c.text);
        EXPECT_EQ(s->intValue(), c.intValue);
        EXPECT_EQ(s->integerValue(), c.integerValue);
        EXPECT_EQ(s->longLongValue(), c.integerValue);
        EXPECT_EQ(s->doubleValue(), c.doubleValue);
        // floatValue is expected to equal the double result narrowed to float.
        EXPECT_EQ(s->floatValue(), static_cast<float>(c.doubleValue));
        EXPECT_EQ(s->boolValue(), c.boolValue);
    }
    // Overflow gives infinity of the matching sign, and underflow gives zero rather than failing.
    EXPECT_EQ("1e999"_ns->doubleValue(), HUGE_VAL);
    EXPECT_EQ("-1e999"_ns->doubleValue(), -HUGE_VAL);
    EXPECT_EQ("1e-999"_ns->doubleValue(), 0.0);
    // 0.1 must round to the same double the compiler gives the literal.
    EXPECT_EQ("0.1"_ns->doubleValue(), 0.1);
}

// Switches LC_NUMERIC to German (decimal comma), compiling the locale into a
// temporary folder when the system has none installed.
bool useGermanNumbers()
{
    // First tries an installed German locale; success leaves LC_NUMERIC switched.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
    std::string folder = testing::TempDir() + "locales";
    // localedef compiles the German definition into the temporary folder; its output is discarded
    // and only the exit status matters.
    std::string command =
        "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    // LOCPATH points setlocale at the compiled folder for this one call and is removed again
    // afterwards; the locale already set stays in place.
    setenv("LOCPATH", folder.c_str(), 1);
    bool ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    return ok;
}

TEST(String, NumericConversionsIgnoreTheCLocale)
{
    // The previous name is copied into saved because a later setlocale call may overwrite the
    // buffer it points to.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    if (!useGermanNumbers()) GTEST_SKIP() << "no locale with a decimal comma available";
    // The C library's own output shows whether the switch really took effect: with a decimal
    // comma, 1.5 prints as "1,5".
    std::string cPrinted = cFormat("%.1f", 1.5);
    double parsed = "1.5"_ns->doubleValue();
    Ref<NSString> printed = NSString::stringWithFormat("%.2f %g", 1.5, 0.25);
    // The locale is restored before any assertion, so a failing ASSERT that returns early cannot
    // leave later tests in the German locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_EQ(cPrinted, "1,5");  // the C library does follow it
    EXPECT_EQ(parsed, 1.5);
    EXPECT_EQ(utf8(printed), "1.50 0.25");
}

TEST(String, FormatMatchesCForNumbers)
{
    // The values span zero, negatives, and small and large magnitudes where %g switches between
    // fixed and exponent notation.
    const double doubles[] = {0,      1,       -1.5,        1e-5, 0.1,       3.14159265358979,
                              100000, 1000000, 123456789.0, 1e21, -2.5e-300, 0.0001};
    for (const char* format :
         {"%g", "%f", "%.2f", "%e", "%E", "%G", "%10.3f", "%-12g|", "%+.3e", "%.0f", "%#g", "%.10g"}) {
        for (double v : doubles) {
            SCOPED_TRACE(std::string(format) + " " + std::to_string(v));
            EXPECT_EQ(utf8(NSString::stringWithFormat(format, v)), cFormat(format, v));
        }
    }
    // 0xDEADBEEF cast to int is negative, so %x, %o and %u must print the unsigned bits while %d
    // prints the signed value.
    const int ints[] = {0, 1, 255, -1, 0x7FFFFFFF, static_cast<int>(0xDEADBEEF), 42};
    for (const char* format :
         {"%x", "%X", "%.4x", "%o", "%#x", "%08X", "%d", "%i", "%u", "%5d", "%-5d|", "%+d", "%02d"}) {
        for (int v : ints) {
            SCOPED_TRACE(std::string(format) + " " + std::to_string(v));
            EXPECT_EQ(utf8(NSString::stringWithFormat(format, v)), cFormat(format, v));
        }
    }
    // A float passed through varargs is promoted to double, so the expected text promotes it
    // explicitly too.
    EXPECT_EQ(utf8(NSString::stringWithFormat("%g", 0.56f)), cFormat("%g", static_cast<double>(0.56f)));
}

TEST(String, FormatDirectives)
{
    struct Case {
        Ref<NSString> result;
        const char* expected;
    };
    Ref<NSString> nilString;
    const char16_t wide[] = u"h\u00E9llo";
    // Traced results: %hu of 65537 keeps the low 16 bits, giving 1, and %hd of 65535 reads them
    // signed, giving -1. %d of 2^32 + 5 keeps the low 32 bits, giving 5. %c of 0x142 keeps the low
    // byte 0x42, giving B. A negative * width of -3 left-justifies in 3 columns. A negative *
    // precision falls back to the default of 6 digits. %.2@ cuts an object's text to two
    // characters.
    const Case cases[] = {
        {NSString::stringWithFormat("%@", nilString), "(null)"},
        {NSString::stringWithFormat("[%@]", nullptr), "[(null)]"},
        {NSString::stringWithFormat("%@ and %@", "one"_ns, NSNumber::numberWithInt(2)), "one and 2"},
        {NSString::stringWithFormat("%ld %li %lu", NSInteger(-3), NSInteger(4), NSUInteger(5)), "-3 4 5"},
        {NSString::stringWithFormat("%lld %qd %qu", -1LL << 40, int64_t(7), uint64_t(1) << 63),
         "-1099511627776 7 9223372036854775808"},
        {NSString::stringWithFormat("%hu %hd", 65537, 65535), "1 -1"},
        {NSString::stringWithFormat("%d", int64_t(1) << 32 | 5), "5"},
        {NSString::stringWithFormat("%c%c", 'A', 0x142), "AB"},
        {NSString::stringWithFormat("%C", 0x263A), "\u263A"},
        {NSString::stringWithFormat("%s|%5s|%-4s|", "abc", "de", "f"), "abc|   de|f   |"},
        {NSString::stringWithFormat("%S", wide), "h\u00E9llo"},
        {NSString::stringWithFormat("%-10s|", "ab"), "ab        |"},
        {NSString::stringWithFormat("%-4@|%4@|%.2@", u"\u00E9"_ns, "ab"_ns, "xyz"_ns), "\u00E9   |  ab|xy"},
        {NSString::stringWithFormat("%02ld:%02ld", NSInteger(5), NSInteger(30)), "05:30"},
        {NSString::stringWithFormat("%*d|%-*d|%*d|", 5, 42, 4, 7, -3, 1), "   42|7   |1  |"},
        {NSString::stringWithFormat("%.*f|%.*f", 2, 3.14159, -1, 0.5), "3.14|0.500000"},
        {NSString::stringWithFormat("100%%"), "100%"},
        {NSString::stringWithFormat("%2$@ %1$@", "world"_ns, "hello"_ns), "hello world"},
        {NSString::stringWithFormat("%1$@-%1$@", "x"_ns), "x-x"},
        {NSString::stringWithFormat("%p|%5p", nullptr, nullptr), "0x0|  0x0"},
        {NSString::stringWithFormat("%d", 1, 2, 3), "1"},  // extra arguments are fine
        {NSString::stringWithFormat("#0%@%@%@", "a"_ns, "b"_ns, "c"_ns), "#0abc"},
        {NSString::stringWithFormat(u"\u00FC%d\u2026"_ns, 3), "\u00FC3\u2026"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8(c.result), c.expected);
    // %c takes its argument as a signed byte.
    EXPECT_EQ(NSString::stringWithFormat("%c", 0x141)->characterAtIndex(0), u'A');
}

TEST(String, FormatRaisesInsteadOfReadingMissingOrMismatchedArguments)
{
    // raises is true only for an NSException named NSInvalidArgumentException; another NSException
    // gives false, and other exception types propagate out of the test.
    auto raises = [](auto make) {
        try {
            make();
        } catch (const NSException& e) {
            return e.nameUTF8() == NSInvalidArgumentException;
        }
        return false;
    };
    EXPECT_TRUE(raises([] { return NSString::stringWithFormat("%d"); }));
    EXPECT_TRUE(raises([] { return NSString::stringWithFormat("%@ %@", "one"_ns); }));
    // Position 3 names an argument beyond the two given.
    EXPECT_TRUE(raises([] { return NSString::stringWithFormat("%3$@", "one"_ns, "two"_ns); }));
    // The * width consumes the 5, leaving nothing for %d.
    EXPECT_TRUE(raises([] { return NSString::stringWithFormat("%*d", 5); }));
    EXPECT_TRUE(raises([] { return NSString::stringWithFormat("%d", "text"_ns); }));
    EXPECT_TRUE(raises([] { return NSString::stringWithFormat("%f", 3); }));
    EXPECT_TRUE(raises([] { return NSString::stringWithFormat("%s", "text"_ns); }));
    EXPECT_TRUE(raises([] { return NSString::stringWithFormat("%@", 42); }));
    EXPECT_TRUE(raises([] { return NSString::stringWithFormat("%x", 1.5); }));
    // %n is refused even though an argument is present.
    EXPECT_TRUE(raises([] { return NSString::stringWithFormat("%n", 1); }));
    // A lone % at the end is an incomplete directive.
    EXPECT_TRUE(raises([] { return NSString::stringWithFormat("50%"); }));
    // A width this large is rejected rather than padded.
    EXPECT_TRUE(raises([] { return NSString::stringWithFormat("%999999999d", 1); }));
}

TEST(String, StringsWithoutAContiguousBufferWorkEverywhere)
{
    // Indices used below: "Welt" starts at 7 after "Grüße, ", and "1.5" starts at 12, in a 15-unit
    // string.
    std::u16string text = u"Gr\u00FC\u00DFe, Welt 1.5";
    Ref<NSString> scattered = StringTestsScatteredString::with(text);
    Ref<NSString> plain = NSString::stringWithUTF16(text);
    // This confirms the scattered string really has no buffer, so every later call must go through
    // getCharacters.
    ASSERT_EQ(scattered->characters(), nullptr);
    // Equality and hash must agree in both directions between the two representations.
    EXPECT_TRUE(scattered->isEqual(plain.get()));
    EXPECT_TRUE(plain->isEqualToString(scattered));
    EXPECT_EQ(scattered->hash(), plain->hash());
    EXPECT_EQ(scattered->UTF8String(), plain->UTF8String());
    EXPECT_EQ(scattered->rangeOfString("WELT"_ns, NSCaseInsensitiveSearch), NSMakeRange(7, 4));
    EXPECT_TRUE(scattered->uppercaseString()->isEqualToString(plain->uppercaseString()));
    EXPECT_TRUE(scattered->substringFromIndex(12)->isEqualToString("1.5"_ns));
    EXPECT_EQ(scattered->substringFromIndex(12)->doubleValue(), 1.5);
    EXPECT_EQ(scattered->componentsSeparatedByString(", "_ns)->count(), 2u);
    EXPECT_EQ(scattered->compare(plain), NSOrderedSame);
    EXPECT_TRUE(NSString::stringWithFormat("%@", scattered)->isEqualToString(plain));
    // The scattered string also serves as the format itself.
    EXPECT_TRUE(NSString::stringWithFormat(scattered)->isEqualToString(plain));
    EXPECT_TRUE(scattered->dataUsingEncoding(NSUTF8StringEncoding)
                    ->isEqualToData(plain->dataUsingEncoding(NSUTF8StringEncoding)));
    Ref<NSMutableString> m = NSMutableString::stringWithString(scattered);
    // Appending to a mutable copy reads the scattered source again, doubling the length to 30.
    m->appendString(scattered);
    EXPECT_EQ(m->length(), 2 * text.size());
    auto scanner = NSScanner::scannerWithString(scattered);
    // The scanner skips "Grüße, Welt " up to the 1, leaving "1.5" for scanDouble.
    EXPECT_TRUE(scanner->scanUpToString("1"_ns, nullptr));
    double value = 0;
    EXPECT_TRUE(scanner->scanDouble(&value));
    EXPECT_EQ(value, 1.5);
}

TEST(String, HashAndCopy)
{
    Ref<NSString> a = u"Gr\u00FC\u00DFe"_ns;
    Ref<NSMutableString> m = NSMutableString::stringWithString(a);
    EXPECT_TRUE(a->isEqual(m.get()));
    EXPECT_EQ(a->hash(), m->hash());
    // Copying an immutable string returns the same object.
    EXPECT_EQ(a->copy().get(), a.get());
    // Copying the mutable one yields a distinct object that is not mutable.
    Id frozen = m->copy();
    EXPECT_NE(frozen.get(), m.get());
    EXPECT_FALSE(dynamic_cast<NSMutableString*>(frozen.get()));
    // The mutable string's hash follows its content; the copy keeps the old one.
    NSUInteger before = m->hash();
    // Replacing G with g changes the content, so the mutable string's hash must move.
    m->replaceCharactersInRange(NSMakeRange(0, 1), "g"_ns);
    EXPECT_NE(m->hash(), before);
    EXPECT_EQ(frozen->hash(), before);
}

TEST(String, EveryMutationBumpsTheMutationCount)
{
    Ref<NSMutableString> m = NSMutableString::stringWithString("abc"_ns);
    uint64_t count = m->mutationCount();
    // bumped reports whether the count rose since the last check and then records the new value,
    // so each mutation is judged on its own.
    auto bumped = [&] {
        bool changed = m->mutationCount() > count;
        count = m->mutationCount();
        return changed;
    };
    m->appendString("d"_ns);
    EXPECT_TRUE(bumped());
    m->insertString("x"_ns, 0);
    EXPECT_TRUE(bumped());
    m->deleteCharactersInRange(NSMakeRange(0, 1));
    EXPECT_TRUE(bumped());
    // Even a replacement that keeps the length must count as a mutation.
    m->replaceCharactersInRange(NSMakeRange(0, 1), "A"_ns);  // same length
    EXPECT_TRUE(bumped());
    m->setString("abab"_ns);
    EXPECT_TRUE(bumped());
    m->appendFormat("%d", 7);
    EXPECT_TRUE(bumped());
    // Trace: "abc" becomes "abcd", "xabcd", "abcd", "Abcd", then "abab" and "abab7". The
    // case-insensitive replace finds ab twice, giving "cc7".
    EXPECT_EQ(m->replaceOccurrencesOfString("AB"_ns, "c"_ns, NSCaseInsensitiveSearch, NSMakeRange(0, m->length())), 2u);
    EXPECT_TRUE(bumped());
    EXPECT_EQ(utf8(m), "cc7");
    m->appendString(m);  // appending itself copies first
    EXPECT_EQ(utf8(m), "cc7cc7");
}

TEST(String, SplittingTrimmingAndPadding)
{
    // texts turns an array of strings into std::string values, so whole results compare at once.
    auto texts = [](const Ref<NSArray>& parts) {
        std::vector<std::string> out;
        for (const Id& p : *parts) out.push_back(utf8(static_ref_cast<NSString>(p)));
        return out;
    };
    using V = std::vector<std::string>;
    // Adjacent separators yield an empty component between them.
    EXPECT_EQ(texts("a,b,,c"_ns->componentsSeparatedByString(","_ns)), (V{"a", "b", "", "c"}));
    EXPECT_EQ(texts("a::b"_ns->componentsSeparatedByString("::"_ns)), (V{"a", "b"}));
    // An empty string splits into one empty component, and a string without the separator gives
    // the whole string.
    EXPECT_EQ(texts(""_ns->componentsSeparatedByString(","_ns)), (V{""}));
    EXPECT_EQ(texts("abc"_ns->componentsSeparatedByString(";"_ns)), (V{"abc"}));
    // U+2028 counts as a separator in the whitespace-and-newline set.
    EXPECT_EQ(texts(u"a b\tc\u2028d"_ns->componentsSeparatedByCharactersInSet(
                  NSCharacterSet::whitespaceAndNewlineCharacterSet())),
              (V{"a", "b", "c", "d"}));

    struct Trim {
        Ref<NSString> text;
        Ref<NSCharacterSet> set;
        const char* expected;
    };
    // Traced: the whitespace-only set stops at the trailing newline, keeping " \n". Ideographic
    // space, no-break space and U+2029 all trim. An all-space string trims to empty. The emoji set
    // removes whole pairs from both ends. Inner dots survive, since trimming only works at the
    // ends.
    const Trim trims[] = {
        {u"  \t hi there \n"_ns, NSCharacterSet::whitespaceAndNewlineCharacterSet(), "hi there"},
        {u"  \t hi there \n"_ns, NSCharacterSet::whitespaceCharacterSet(), "hi there \n"},
        {u"\u3000\u00A0x\u2029"_ns, NSCharacterSet::whitespaceAndNewlineCharacterSet(), "x"},
        {" \n "_ns, NSCharacterSet::whitespaceAndNewlineCharacterSet(), ""},
        {u"\U0001F600ok\U0001F600"_ns, NSCharacterSet::characterSetWithCharactersInString(u"\U0001F600"_ns), "ok"},
        {"..a.b.."_ns, NSCharacterSet::punctuationCharacterSet(), "a.b"},
    };
    for (const Trim& t : trims) EXPECT_EQ(utf8(t.text->stringByTrimmingCharactersInSet(t.set)), t.expected);

    // Padding starts at index 1 of "12", so the four added units are 2, 1, 2, 1.
    EXPECT_EQ(utf8("abc"_ns->stringByPaddingToLength(7, "12"_ns, 1)), "abc2121");
    // A shorter target length truncates instead of padding.
    EXPECT_EQ(utf8("abc"_ns->stringByPaddingToLength(2, "12"_ns, 0)), "ab");
}

TEST(String, LineAndParagraphRanges)
{
    // Indices: CR at 3, LF at 4, "two" at 5 to 7, LF at 8, "three" at 9 to 13, length 14.
    Ref<NSString> s = u"one\r\ntwo\nthree"_ns;
    EXPECT_EQ(s->lineRangeForRange(NSMakeRange(0, 0)), NSMakeRange(0, 5));
    EXPECT_EQ(s->lineRangeForRange(NSMakeRange(4, 0)), NSMakeRange(0, 5));  // the LF of CR LF
    EXPECT_EQ(s->lineRangeForRange(NSMakeRange(5, 1)), NSMakeRange(5, 4));
    // A range spanning the first break extends to cover both whole lines, 0 up to 9.
    EXPECT_EQ(s->lineRangeForRange(NSMakeRange(2, 5)), NSMakeRange(0, 9));
    EXPECT_EQ(s->lineRangeForRange(NSMakeRange(10, 2)), NSMakeRange(9, 5));
    NSUInteger start = 99, end = 99, contentsEnd = 99;
    // For the first line the CR LF pair is inside end (5) but not inside contentsEnd (3).
    s->getLineStart(&start, &end, &contentsEnd, NSMakeRange(1, 0));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(contentsEnd, 3u);
    // At the very end with no terminator, contentsEnd equals the length; null pointers skip the
    // outputs not wanted.
    s->getLineStart(nullptr, nullptr, &contentsEnd, NSMakeRange(14, 0));
    EXPECT_EQ(contentsEnd, 14u);
    // The same on characters held outside a string, in range only.
    NSString::getLineStart(u"one\r\ntwo\nthree", &start, &end, &contentsEnd, NSMakeRange(6, 1));
    EXPECT_EQ(start, 5u);
    EXPECT_EQ(end, 9u);
    EXPECT_EQ(contentsEnd, 8u);
    // Location 4 lies past the three characters of "one".
    EXPECT_THROW(NSString::getLineStart(u"one", nullptr, &end, nullptr, NSMakeRange(4, 0)), NSException);
    // A range of 2 plus 2 ends at 4, also past the end.
    EXPECT_THROW(NSString::getLineStart(u"one", nullptr, &end, nullptr, NSMakeRange(2, 2)), NSException);

    Ref<NSString> p = u"a\u2028b\u2029c"_ns;
    // U+2028 ends a line but not a paragraph, so the line is (0, 2) while the paragraph runs
    // through U+2029 to (0, 4).
    EXPECT_EQ(p->lineRangeForRange(NSMakeRange(0, 0)), NSMakeRange(0, 2));
    EXPECT_EQ(p->paragraphRangeForRange(NSMakeRange(0, 0)), NSMakeRange(0, 4));
    // The last paragraph has no terminator and is just "c".
    EXPECT_EQ(p->paragraphRangeForRange(NSMakeRange(4, 1)), NSMakeRange(4, 1));
}
