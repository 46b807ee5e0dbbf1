// The string utilities: unique names, validators, special characters,
// conversions, snippets, ISBNs, name splitting and the drawing hand-over.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/Clock.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSSet.h"
#include "FoundationExtensions/ZAKNSStringExtension.h"

namespace {

// Makes an NSString from UTF-8 text.
Ref<NSString> str(const std::string& s) { return NSString::stringWithUTF8String(s); }
Ref<NSString> u16(const std::u16string& s) { return NSString::stringWithUTF16(s); }
// A null result prints as "nil", so a missing string fails the comparison with readable output.
std::string utf8(const Ref<NSString>& s) { return s ? s->UTF8String() : "nil"; }

// Turns the taken names of a case into the NSArray the uniqueness helpers search.
Ref<NSArray> list(const std::vector<std::string>& names)
{
    auto array = NSMutableArray::array();
    for (const auto& n : names) array->addObject(str(n));
    return array;
}

}

TEST(StringExtension, UniqueNamesCountUpATrailingNumber)
{
    struct Case {
        std::string name;
        std::vector<std::string> taken;
        std::string expected;
    };
    // The number is the run of trailing digits, which may follow spaces. It is counted up until
    // the name is free, so with "Set 2" and "Set 3" taken the answer is "Set 4". Leading zeros
    // drop out (007 becomes 8), and a space always separates the number in the result, as in
    // "Set9" to "Set 10". In "2024" only "024" counts, giving 24 + 1, so "2 25". The twenty-digit
    // number is beyond a 64-bit integer and still counts up by one.
    const Case cases[] = {
        {"Set 2", {"Set 1"}, "Set 2"},  // not taken: unchanged, digits and all
        {"New Set", {"New Set"}, "New Set 1"},
        {"New Set", {"New Set", "New Set 1"}, "New Set 2"},
        {"Set 2", {"Set 2"}, "Set 3"},
        {"Set 2", {"Set 2", "Set 3"}, "Set 4"},
        {"Set9", {"Set9"}, "Set 10"},
        {"7", {"7"}, "7 1"},  // the first character is never the number
        {"2024", {"2024"}, "2 25"},
        {"Set 007", {"Set 007"}, "Set 8"},
        {"  Guides  3", {"  Guides  3"}, "Guides 4"},  // the rest is trimmed
        {"Run 99999999999999999999", {"Run 99999999999999999999"}, "Run 100000000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8(NSStringFoundationExt::uniqueStringWithString(str(c.name), list(c.taken))), c.expected);
    }
}

TEST(StringExtension, CopyNamesAndUniqueFileNames)
{
    struct Case {
        std::string name;
        std::vector<std::string> taken;
        std::string copyName;
        std::string fileName;
    };
    // A copy name always gains " copy", plus a counter when that is taken, and "Report copy"
    // reuses its suffix as "Report copy 1". The input is trimmed, so "Report " becomes "Report
    // copy 1". A file name stays unchanged unless its stem is taken. When it is, " copy" goes
    // before the extension: "report.txt" becomes "report copy.txt", or "report copy 1.txt" if
    // "report copy" is also taken.
    const Case cases[] = {
        {"Report", {}, "Report copy", "Report"},
        {"Report ", {"Report copy"}, "Report copy 1", "Report "},
        {"Report copy", {"Report copy"}, "Report copy 1", "Report copy 1"},
        {"report.txt", {"report.pdf"}, "report.txt copy", "report copy.txt"},  // extensions are ignored
        {"report.txt", {"report.pdf", "report copy.rtf"}, "report.txt copy", "report copy 1.txt"},
        {"notes", {"notes"}, "notes copy", "notes copy"},
        {"notes", {"other.txt"}, "notes copy", "notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8(NSStringFoundationExt::uniqueCopyStringWithString(str(c.name), list(c.taken))), c.copyName);
        EXPECT_EQ(utf8(NSStringFoundationExt::uniqueFilenameWithString(str(c.name), list(c.taken))), c.fileName);
    }
}

TEST(StringExtension, AddressTests)
{
    struct Case {
        std::string text;
        bool email;
        bool url;
    };
    // Each row checks both validators on the same text. The email check rejects an empty local
    // part, a leading or trailing dot, and a missing domain. The URL check accepts "@a.b", but
    // neither accepts "abc", "ab@", a trailing dot or an empty string.
    const Case cases[] = {
        {"a@b.c", true, true},  {"a.b@c", true, true}, {"@a.b", false, true}, {"a@b.", false, false},
        {".a@b", false, false}, {"ab@", false, false}, {"abc", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSStringFoundationExt::validateEMailAddress(str(c.text)), c.email);
        EXPECT_EQ(NSStringFoundationExt::validateURL(str(c.text)), c.url);
    }
    EXPECT_EQ(utf8(NSStringFoundationExt::completedURLStringForString("example.org"_ns)), "http://example.org");
    EXPECT_EQ(utf8(NSStringFoundationExt::completedURLStringForString("ftp://example.org"_ns)), "ftp://example.org");
}

TEST(StringExtension, PercentEscapes)
{
    // Reserved delimiters are escaped with uppercase hex digits, while the space and the percent
    // sign are left as they are.
    EXPECT_EQ(utf8(NSStringFoundationExt::percentEncodedRfc3986String(str("a b;/?:@&=+$,[]#!'()*%"))),
              "a b%3B%2F%3F%3A%40%26%3D%2B%24%2C%5B%5D%23%21%27%28%29%2A%");
    // Escapes are decoded as UTF-8 bytes, so the pair %C3%A9 becomes the single character é.
    EXPECT_EQ(utf8(NSStringFoundationExt::decodeAllPercentEscapes("a%20b%2Fc%C3%A9"_ns)), "a b/c\u00e9");
    // Spaces become %20, and escapes that are already valid, including a multi-byte one, pass
    // through unchanged.
    EXPECT_EQ(utf8(NSStringFoundationExt::convertToURLConformString("http://x.org/a b%20c/%C3%A9"_ns)),
              "http://x.org/a%20b%20c/%C3%A9");
    // An encoded reserved character is decoded for good.
    EXPECT_EQ(utf8(NSStringFoundationExt::convertToURLConformString("http://x.org/a%2Fb"_ns)), "http://x.org/a/b");
    // A stray percent sign cannot be decoded; it is escaped instead of losing the text.
    EXPECT_EQ(utf8(NSStringFoundationExt::convertToURLConformString("http://x.org/50% off"_ns)),
              "http://x.org/50%25%20off");
}

TEST(StringExtension, SpecialCharactersAndSmallStrings)
{
    struct Case {
        const char* name;
        Ref<NSString> string;
        std::u16string expected;
    };
    // A rating of 0 gives "-", and ratings above five are capped at five stars, so 9 draws five.
    // With all four modifier flags the symbols come out command, option, control, shift, then the
    // key. A negative repeat count gives an empty string, and stringWithStrings stops at the first
    // nullptr, so "c" is dropped. NSBackwardsSearch is ignored, while NSAnchoredSearch removes
    // only the leading run. Case-insensitive replacement catches both "X" and "x".
    const Case cases[] = {
        {"ellipsis", NSStringFoundationExt::horizontalEllipsisString(), u"\u2026"},
        {"left quote", NSStringFoundationExt::leftPointingDoubleAngleQuotationMarkString(), u"\u00AB"},
        {"right quote", NSStringFoundationExt::rightPointingDoubleAngleQuotationMarkString(), u"\u00BB"},
        {"em dash", NSStringFoundationExt::emdashString(), u"\u2014"},
        {"en dash", NSStringFoundationExt::endashString(), u"\u2013"},
        {"command", NSStringFoundationExt::commandKeyIndicatorString(), u"\u2318"},
        {"option", NSStringFoundationExt::alternateKeyIndicatorString(), u"\u2325"},
        {"shift", NSStringFoundationExt::shiftKeyIndicatorString(), u"\u21E7"},
        {"character beyond the BMP", NSStringFoundationExt::stringWithCharacter(0x1F600), u"\U0001F600"},
        {"character", NSStringFoundationExt::stringWithCharacter(0x41), u"A"},
        {"rating 0", NSStringFoundationExt::stringForRating(0), u"-"},
        {"rating 3", NSStringFoundationExt::stringForRating(3), u"\u272D\u272D\u272D"},
        {"rating 9", NSStringFoundationExt::stringForRating(9), u"\u272D\u272D\u272D\u272D\u272D"},
        {"key equivalent",
         NSStringFoundationExt::stringForKeyEquivalent("K"_ns, (1 << 17) | (1 << 18) | (1 << 19) | (1 << 20)),
         u"\u2318\u2325^\u21E7K"},
        {"key equivalent, shift", NSStringFoundationExt::stringForKeyEquivalent("a"_ns, 1 << 17), u"\u21E7a"},
        {"repeat", NSStringFoundationExt::stringWithString("ab"_ns, 3), u"ababab"},
        {"repeat none", NSStringFoundationExt::stringWithString("ab"_ns, -1), u""},
        {"strings up to nil", NSStringFoundationExt::stringWithStrings({"a"_ns, "b"_ns, nullptr, "c"_ns}), u"ab"},
        {"appended ellipsis", NSStringFoundationExt::stringByAppendingEllipsis("More"_ns), u"More\u2026"},
        {"file name", NSStringFoundationExt::stringByReplacNotFilenameConformCharacters("a/b:c\\d"_ns), u"a-b-c-d"},
        {"remove set",
         NSStringFoundationExt::stringByRemovingCharactersInSet(u16(u"a1b22c\U0001F600"),
                                                                NSCharacterSet::decimalDigitCharacterSet()),
         u"abc\U0001F600"},
        {"remove set, backwards ignored",
         NSStringFoundationExt::stringByRemovingCharactersInSet("1a1"_ns, NSCharacterSet::decimalDigitCharacterSet(),
                                                                NSBackwardsSearch),
         u"a"},
        {"remove leading run",
         NSStringFoundationExt::stringByRemovingCharactersInSet("11a1"_ns, NSCharacterSet::decimalDigitCharacterSet(),
                                                                NSAnchoredSearch),
         u"a1"},
        {"remove character", NSStringFoundationExt::stringByRemovingCharacter("a-b-c"_ns, u'-'), u"abc"},
        {"replace occurrences",
         NSStringFoundationExt::stringByReplaceOccurrencesOfString("aXbxc"_ns, "x"_ns, "-"_ns, NSCaseInsensitiveSearch,
                                                                   NSMakeRange(0, 5)),
         u"a-b-c"},
        {"to html", NSStringFoundationExt::stringByConvertCharactersToHTML("<\u00e9>"_ns), u"&lt;&eacute;&gt;"},
        {"to xml", NSStringFoundationExt::stringByConvertCharactersToXML("a'b"_ns), u"a&apos;b"},
        {"from xml", NSStringFoundationExt::stringByConvertXMLToChars("a&lt;b"_ns), u"a<b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A nil factory result stops this case before it is dereferenced.
        ASSERT_TRUE(c.string);
        EXPECT_EQ(c.string->utf16(), c.expected);
    }
    EXPECT_EQ(NSStringFoundationExt::horizontalEllipsisString(), NSStringFoundationExt::horizontalEllipsisString());
    // A nil input to the HTML conversion gives nil rather than an empty string.
    EXPECT_FALSE(NSStringFoundationExt::stringByConvertCharactersToHTML(nullptr));
}

TEST(StringExtension, SpecialCharactersAreMadeOnceEvenFromManyThreads)
{
    // Each thread stores the raw pointer it saw. All eight must equal one later result, so a
    // single string object is created even when the first calls race.
    std::vector<const NSString*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = NSStringFoundationExt::emdashString().get(); });
    for (auto& t : threads) t.join();
    for (const NSString* s : seen) EXPECT_EQ(s, NSStringFoundationExt::emdashString().get());
}

TEST(StringExtension, SnippetAroundARange)
{
    std::u16string hundred;
    // Digit i % 10 sits at position i, so any expected substring shows which positions it covers.
    for (int i = 0; i < 100; ++i) hundred += static_cast<char16_t>(u'0' + i % 10);
    const std::u16string ellipsis = u"\u2026";
    struct Case {
        const char* name;
        std::u16string text;
        NSRange range;
        NSUInteger max;
        std::u16string expected;
    };
    // The window centres the range: for 50..54 with maximum 10, the start is 50 - (10 - 4) / 2 =
    // 47. A window that would pass an end is shifted inside, so 97..99 shows 90..100 with an
    // ellipsis only in front. A range longer than the maximum starts the window at the range
    // itself. NSNotFound returns the whole text. In the last case the window "ab\r\ncd   e" (10
    // units) is cut first and cleaned afterwards, so it shrinks to "ab cd  e".
    const Case cases[] = {
        {"middle", hundred, NSMakeRange(50, 4), 10, ellipsis + hundred.substr(47, 10) + ellipsis},
        {"near the start", hundred, NSMakeRange(3, 4), 10, hundred.substr(0, 10) + ellipsis},
        {"near the end", hundred, NSMakeRange(97, 2), 10, ellipsis + hundred.substr(90)},
        {"range longer than the maximum", hundred, NSMakeRange(20, 30), 10,
         ellipsis + hundred.substr(20, 10) + ellipsis},
        {"not found", hundred, NSMakeRange(NSNotFound, 0), 10, hundred},
        {"maximum covers all", u"short\ntext", NSMakeRange(2, 1), 10, u"short\ntext"},
        {"line breaks and double blanks, one pass", u"ab\r\ncd   efgh", NSMakeRange(3, 2), 10, u"ab cd  e\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NSStringFoundationExt::displayStringForRange(u16(c.text), c.range, c.max)->utf16(), c.expected);
    }
}

TEST(StringExtension, ISBNConversion)
{
    struct Case {
        const char* text;
        const char* isbn13;
        const char* isbn10;
    };
    // Conversion to ISBN-13 puts 978 before the first nine characters and computes a new check
    // digit: 030640615 gives 9780306406157. Neither converter looks at which form the input
    // already has, so a 13-digit input becomes 978 + 978030640 + 3. Conversion to ISBN-10 drops
    // the first three digits and recomputes the check, which can be X. A ten-digit input and a
    // short one give the zero template.
    const Case cases[] = {
        {"0306406152", "9780306406157", "0000000000"}, {"9780306406157", "9789780306403", "0306406152"},
        {"080442957X", "9780804429573", "0000000000"}, {"9780804429573", "9789780804428", "080442957X"},
        {"12345", "9780000000002", "0000000000"},  // too short: the template with its check digit
        {"", "9780000000002", "0000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf8(NSStringFoundationExt::convertISBN10ToISBN13(str(c.text))), c.isbn13);
        EXPECT_EQ(utf8(NSStringFoundationExt::convertISBN13ToISBN10(str(c.text))), c.isbn10);
    }
}

TEST(StringExtension, FirstAndLastNames)
{
    struct Case {
        std::string text;
        std::string first;
        std::string last;
    };
    // A comma or semicolon means last name first. Otherwise the last word is the last name, and a
    // "von" particle of any case joins it. A single word is taken as a last name. The answer
    // always has two strings, empty ones included.
    const Case cases[] = {
        {"", "", ""},
        {"Doe, John", "John", "Doe"},
        {"Doe;John", "John", "Doe"},
        {"Wernher von Braun", "Wernher", "von Braun"},
        {"Ludwig VON Mises", "Ludwig", "VON Mises"},
        {"Anna Maria Schmidt", "Anna Maria", "Schmidt"},
        {"Madonna", "", "Madonna"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ref<NSArray> names = NSStringFoundationExt::firstAndLastNameOfNameString(str(c.text));
        ASSERT_EQ(names->count(), 2u);
        EXPECT_EQ(utf8(static_ref_cast<NSString>(names->objectAtIndex(0))), c.first);
        EXPECT_EQ(utf8(static_ref_cast<NSString>(names->objectAtIndex(1))), c.last);
    }
}

TEST(StringExtension, TimeStampAndUUID)
{
    // 2026-12-10 14:30:05.250 UTC (the tests run with TZ=UTC).
    Clock::useVirtualClock(NSDate::dateWithTimeIntervalSince1970(1796913005.25)->timeIntervalSinceReferenceDate());
    // The fractional 0.25 seconds appears as 250 after the +0000 zone, following the date and time
    // digits.
    EXPECT_EQ(utf8(NSStringFoundationExt::timeStampForFileOperation()), "20261210143005+0000250");
    // The real clock is restored so later tests do not run at the fixed virtual time.
    Clock::useRealClock();

    Ref<NSString> uuid = NSStringFoundationExt::UUID();
    // Thirty-six characters is the hyphenated form. The text must already be uppercase, and two
    // calls must differ.
    EXPECT_EQ(uuid->length(), 36u);
    EXPECT_EQ(utf8(uuid), utf8(uuid->uppercaseString()));
    EXPECT_FALSE(uuid->isEqualToString(NSStringFoundationExt::UUID()));
}

TEST(StringExtension, DrawingIsHandedToTheInstalledFunction)
{
    struct Call {
        std::string text;
        std::vector<std::string> keys;
        NSInteger alignment;
        bool centred;
        NSRect rectangle;
    };
    std::vector<Call> calls;
    // The installed function records each hand-over. The attribute dictionary's entries are
    // flattened to "key=description" for comparison.
    NSStringFoundationExt::setDrawingFunction([&](const Ref<NSString>& text, const Ref<NSDictionary>& attributes,
                                                  NSInteger alignment, bool centred, const NSRect& rectangle) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : attributes->entries())
            keys.push_back(utf8(static_ref_cast<NSString>(key)) + "=" + utf8(value->description()));
        calls.push_back({utf8(text), keys, alignment, centred, rectangle});
    });
    const NSRect box = NSMakeRect(1, 2, 30, 40);
    NSStringFoundationExt::drawWithFont("font and colour"_ns, "Font"_ns, "Red"_ns, 2, true, box);
    // This overload has no centring argument and hands over false. With a nil font only the colour
    // attribute is built.
    NSStringFoundationExt::drawWithFont("colour only"_ns, nullptr, "Red"_ns, 1, box);
    NSStringFoundationExt::drawWithFontAttributes("attributes"_ns,
                                                  NSDictionary::dictionaryWithEntries({{"k"_ns, "v"_ns}}), 0, box);
    // Removing the function matters twice: later drawing must do nothing, and the lambda refers to
    // the local vector, which would otherwise be used after the test returns.
    NSStringFoundationExt::setDrawingFunction(nullptr);
    NSStringFoundationExt::drawWithFont("not drawn"_ns, nullptr, nullptr, 0, box);

    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, "font and colour");
    EXPECT_EQ(calls[0].keys, (std::vector<std::string>{"NSFont=Font", "NSColor=Red"}));
    EXPECT_EQ(calls[0].alignment, 2);
    EXPECT_TRUE(calls[0].centred);
    EXPECT_EQ(calls[0].rectangle, box);
    EXPECT_EQ(calls[1].keys, (std::vector<std::string>{"NSColor=Red"}));
    EXPECT_FALSE(calls[1].centred);
    EXPECT_EQ(calls[2].keys, (std::vector<std::string>{"k=v"}));
}

TEST(StringExtension, ContentTypesOfFilesAndTheirConformance)
{
    // The process id keeps parallel test runs from sharing a folder.
    const std::string folder = ::testing::TempDir() + "/content-types-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/picture.PNG") << "x";
    // The uppercase extension still maps to public.png, so the extension is matched without regard
    // to case.
    EXPECT_EQ(utf8(NSStringFoundationExt::universalTypeForFile(str(folder + "/picture.PNG"))), "public.png");
    EXPECT_EQ(utf8(NSStringFoundationExt::universalTypeForFile(str(folder))), "public.folder");
    // A missing file and a nil path both give nil rather than a guessed type.
    EXPECT_FALSE(NSStringFoundationExt::universalTypeForFile(str(folder + "/absent.png")));
    EXPECT_FALSE(NSStringFoundationExt::universalTypeForFile(nullptr));
    std::filesystem::remove_all(folder);

    // A type conforms to itself and to its parent, but a parent does not conform to its child.
    EXPECT_TRUE(NSStringFoundationExt::UTIConformsTo(str("public.png"), str("public.image")));
    EXPECT_TRUE(NSStringFoundationExt::UTIConformsTo(str("public.png"), str("public.png")));
    EXPECT_FALSE(NSStringFoundationExt::UTIConformsTo(str("public.image"), str("public.png")));
    EXPECT_FALSE(NSStringFoundationExt::UTIConformsTo(nullptr, str("public.data")));
    // The any-of check accepts an array or a set and answers yes if the type conforms to at least
    // one member. Public.png conforms to public.data through its parents, and a nil collection
    // answers no.
    EXPECT_TRUE(NSStringFoundationExt::UTIConformsToUTIOf(str("public.png"), list({"public.text", "public.image"})));
    EXPECT_FALSE(NSStringFoundationExt::UTIConformsToUTIOf(str("public.png"), list({"public.text", "public.movie"})));
    EXPECT_TRUE(NSStringFoundationExt::UTIConformsToUTIOf(str("public.png"), NSSet::setWithObject(str("public.data"))));
    EXPECT_FALSE(NSStringFoundationExt::UTIConformsToUTIOf(str("public.png"), nullptr));
}
