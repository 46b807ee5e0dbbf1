// Index paths, index sets, sets, numbering, standard folders, entity
// escaping, truncation and the byte hash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSPathUtilities.h"
#include "FoundationExtensions/NSFileManager+ZAKNSFileManagerExtension.h"
#include "FoundationExtensions/NSIndexPath+ZAKNSIndexPath_Extensions.h"
#include "FoundationExtensions/NSIndexSet+ZAKNSIndexSet_Extension.h"
#include "FoundationExtensions/NSMutableString+ZAKMutableStringExtension.h"
#include "FoundationExtensions/NSNumber+ZAKNSNumberExtensions.h"
#include "FoundationExtensions/NSSet+ZAKExtensions.h"
#include "FoundationExtensions/NSString+ZAKTruncation.h"
#include "FoundationExtensions/ZAKHashBytes.h"

namespace {

// Builds an NSString from UTF-16, so cases can hold characters beyond the BMP as surrogate pairs.
Ref<NSString> u16(const std::u16string& s) { return NSString::stringWithUTF16(s); }
// Gives the UTF-8 text of a string for comparisons and trace messages. A null reference becomes
// the text "nil", which is how the cases spell an expected nil result.
std::string utf8(const Ref<NSString>& s) { return s ? s->UTF8String() : "nil"; }

// Collects a set's indexes in the order enumerateIndexesUsingBlock visits them, so the result can
// be compared with a vector. The stop flag is never set, so every index is collected.
std::vector<NSUInteger> indexesOf(const Ref<NSIndexSet>& set)
{
    std::vector<NSUInteger> out;
    set->enumerateIndexesUsingBlock([&](NSUInteger i, bool*) { out.push_back(i); });
    return out;
}

// Sets an environment variable for the object's lifetime.
class ScopedEnv {
public:
    // Keeps any earlier value before overwriting it, so the destructor can restore exactly what
    // was there.
    ScopedEnv(const char* name, const char* value)
        : m_name(name)
    {
        // The old value is copied into a std::string at once, because the pointer from getenv may
        // not survive the following setenv.
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        // A variable that did not exist is removed again rather than set to an empty value, so the
        // environment ends as it began.
        if (m_old) setenv(m_name, m_old->c_str(), 1);
        else unsetenv(m_name);
    }

private:
    // Only the pointer is stored, so the name passed in must outlive the object. The string
    // literals used here do.
    const char* m_name;
    // Empty when the variable was unset before construction. This decides between restoring the
    // old value and unsetting.
    std::optional<std::string> m_old;
};

}

TEST(NumberExtension, WritesDecimalLettersAndRomanNumerals)
{
    struct Case {
        NSInteger type;
        uint64_t value;
        const char* expected;  // null: nil
    };
    // Type 0 is decimal; 1 and 2 are upper and lower letters; 3 and 4 are upper and lower Roman
    // numerals. Letters run A to Z and then two letters, so 27 is AA, and the 676 two-letter names
    // end at 702, which makes 703 AAA. Zero gives "NUL" for every type tried, Roman stops at 4999
    // with four Ms, and types 5 and -1 give nil.
    const Case cases[] = {
        {0, 42, "42"},
        {0, 0, "NUL"},
        {1, 0, "NUL"},
        {3, 0, "NUL"},
        {7, 0, "NUL"},
        {1, 1, "A"},
        {1, 26, "Z"},
        {1, 27, "AA"},
        {1, 28, "AB"},
        {1, 52, "AZ"},
        {1, 53, "BA"},
        {1, 702, "ZZ"},
        {1, 703, "AAA"},
        {2, 1, "a"},
        {2, 27, "aa"},
        {3, 4, "IV"},
        {3, 9, "IX"},
        {3, 14, "XIV"},
        {3, 1994, "MCMXCIV"},
        {3, 3888, "MMMDCCCLXXXVIII"},
        {3, 4999, "MMMMCMXCIX"},
        {3, 5000, "NUL"},
        {4, 14, "xiv"},
        {4, 4000, "mmmm"},
        {5, 3, nullptr},
        {-1, 3, nullptr},
    };
    for (const Case& c : cases) {
        // The type and value are traced so that a failing row can be found among the cases.
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.value));
        Ref<NSString> text =
            NSNumberFoundationExt::numberToStringWithType(NSNumber::numberWithUnsignedInteger(c.value), c.type);
        EXPECT_EQ(utf8(text), c.expected ? c.expected : "nil");
    }
}

TEST(TruncationExtension, CutsToTheLengthWithAnEllipsis)
{
    struct Case {
        std::u16string text;
        NSUInteger length;
        std::u16string expected;
    };
    // The length counts UTF-16 units including the ellipsis, so "abcdefgh" at 5 keeps four
    // characters plus the ellipsis. "a\U0001F600b" is four units, so at 3 the cut would fall
    // inside the pair and drops back to "a".
    const Case cases[] = {
        {u"abcdefgh", 5, u"abcd\u2026"},
        {u"abc", 5, u"abc"},
        {u"abcde", 5, u"abcde"},
        {u"ab", 1, u"\u2026"},
        {u"abc", 0, u"abc"},               // nothing sensible fits: unchanged
        {u"a\U0001F600b", 3, u"a\u2026"},  // the pair is not split
        {u"a\U0001F600b", 4, u"a\U0001F600b"},
        {u"ab\U0001F600c", 4, u"ab\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(u16(c.text)) + " " + std::to_string(c.length));
        EXPECT_EQ(NSStringFoundationExt::stringWithEllipsisByTruncatingToLength(u16(c.text), c.length)->utf16(),
                  c.expected);
    }
    EXPECT_EQ(NSStringFoundationExt::ellipsis()->utf16(), u"\u2026");
    // A mutable string is answered as a copy.
    auto changing = NSMutableString::stringWithString("abc"_ns);
    Ref<NSString> copy = NSStringFoundationExt::stringWithEllipsisByTruncatingToLength(changing, 5);
    changing->appendString("d"_ns);
    EXPECT_EQ(utf8(copy), "abc");
}

TEST(MutableStringExtension, EscapesAndUnescapesEntities)
{
    struct Case {
        const char* name;
        void (*convert)(const Ref<NSMutableString>&);
        std::u16string text;
        std::u16string expected;
    };
    // The three converters share one function-pointer type, so each case names its converter and
    // one loop runs them all.
    const auto html = NSMutableStringFoundationExt::HTMLEntities;
    const auto xml = NSMutableStringFoundationExt::XMLEntities;
    const auto toChars = NSMutableStringFoundationExt::XMLEntitiesToChars;
    // HTML escaping turns a newline into <br>, uses named entities for the Latin-1 characters
    // shown, and numeric references for others. A character beyond the BMP gets one reference for
    // its code point, not one per surrogate. Text that the escaping inserts is not scanned again.
    // XMLEntitiesToChars decodes only the five lowercase entities ending in a semicolon, in a
    // single pass, so "&amp;lt;" ends as "&lt;".
    const Case cases[] = {
        {"html markup", html, u"<a>\n\"&", u"&lt;a&gt;<br>&quot;&amp;"},
        {"html keeps ASCII", html, u"it's\tok~", u"it's\tok~"},
        {"html latin-1 names", html, u"\u00A0\u00E9\u00FF", u"&nbsp;&eacute;&yuml;"},
        {"html numeric", html, u"\u20AC\u0100", u"&#8364;&#256;"},
        {"html keeps specials", html, u"\uFFF0\uFFFD", u"\uFFF0\uFFFD"},
        {"html character beyond the BMP", html, u"x\U0001F600y", u"x&#128512;y"},
        {"html inserted text not escaped again", html, u"&amp;", u"&amp;amp;"},
        {"xml", xml, u"<'\"&>", u"&lt;&apos;&quot;&amp;&gt;"},
        {"xml keeps the rest", xml, u"\u00E9\n", u"\u00E9\n"},
        {"to chars", toChars, u"&lt;&gt;&amp;&quot;&apos;", u"<>&\"'"},
        {"to chars keeps other entities", toChars, u"&eacute; &LT; &amp x", u"&eacute; &LT; &amp x"},
        {"to chars unescapes once", toChars, u"&amp;lt;b&amp;gt;", u"&lt;b&gt;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto string = NSMutableString::stringWithString(u16(c.text));
        c.convert(string);
        EXPECT_EQ(string->utf16(), c.expected);
    }
}

TEST(IndexExtensions, IndexPathsAndInvertedIndexSets)
{
    // The path is checked as unchanged at the end, so every helper must answer a new path rather
    // than alter this one.
    auto path = NSIndexPath::indexPathWithIndexes({1, 4, 2});
    auto empty = NSIndexPath::indexPath();
    EXPECT_EQ(NSIndexPathFoundationExt::firstIndex(path), 1u);
    EXPECT_EQ(NSIndexPathFoundationExt::lastIndex(path), 2u);
    // An empty path answers NSNotFound for both ends, and incrementing it gives another empty path
    // instead of failing.
    EXPECT_EQ(NSIndexPathFoundationExt::firstIndex(empty), static_cast<NSUInteger>(NSNotFound));
    EXPECT_EQ(NSIndexPathFoundationExt::lastIndex(empty), static_cast<NSUInteger>(NSNotFound));
    EXPECT_EQ(NSIndexPathFoundationExt::indexPathByIncrementingLastIndex(path)->indexes(),
              (std::vector<NSUInteger>{1, 4, 3}));
    EXPECT_EQ(NSIndexPathFoundationExt::indexPathByIncrementingLastIndex(empty)->length(), 0u);
    EXPECT_EQ(NSIndexPathFoundationExt::indexPathByReplacingIndexAtPosition(path, 1, 9)->indexes(),
              (std::vector<NSUInteger>{1, 9, 2}));
    // Position 3 is past the last index of a three-index path, so the same path comes back
    // unchanged.
    EXPECT_EQ(NSIndexPathFoundationExt::indexPathByReplacingIndexAtPosition(path, 3, 9), path);
    EXPECT_EQ(path->indexes(), (std::vector<NSUInteger>{1, 4, 2}));

    struct Case {
        const char* name;
        NSRange range;
        std::vector<NSUInteger> expected;
    };
    // The inverted set holds the indexes inside the range that are not in the set: with 1 and 3
    // present, range 0..4 gives 0, 2, 4. A range whose end overflows NSUInteger gives an empty
    // result instead of wrapping around.
    const Case cases[] = {
        {"whole range", NSMakeRange(0, 5), {0, 2, 4}},
        {"part", NSMakeRange(2, 2), {2}},
        {"empty range", NSMakeRange(2, 0), {}},
        {"end overflows", NSMakeRange(10, NSUIntegerMax), {}},
    };
    auto set = NSMutableIndexSet::indexSet();
    set->addIndex(1);
    set->addIndex(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(indexesOf(NSIndexSetFoundationExt::invertedIndexSetForRange(set, c.range)), c.expected);
    }
}

TEST(SetExtension, MembersOfClass)
{
    // Two strings and one number go into the set, so filtering by NSString must keep exactly "a"
    // and "b". Filtering by a class with no members gives an empty set, not nil.
    auto set = NSSet::setWithObjects({"a"_ns, NSNumber::numberWithInt(1), "b"_ns});
    EXPECT_TRUE(NSSetFoundationExt::hasMembersOfClass(set, NSString::staticClass()));
    EXPECT_FALSE(NSSetFoundationExt::hasMembersOfClass(set, NSDate::staticClass()));
    auto strings = NSSetFoundationExt::membersOfClass(set, NSString::staticClass());
    EXPECT_EQ(utf8(strings->componentsJoinedByString(","_ns)), "a,b");
    EXPECT_EQ(NSSetFoundationExt::membersOfClass(set, NSDate::staticClass())->count(), 0u);
}

TEST(FileManagerExtension, StandardFoldersOfTheUser)
{
    // Each folder is read from an environment variable, so the test points them at fixed paths,
    // and ScopedEnv restores them on exit. Preferences and application support both come from
    // XDG_DATA_HOME, the temporary folder gains a trailing slash, and the users directory is
    // always "/home".
    ScopedEnv documents("XDG_DOCUMENTS_DIR", "/tmp/fext-documents");
    ScopedEnv data("XDG_DATA_HOME", "/tmp/fext-data");
    ScopedEnv temporary("TMPDIR", "/tmp/fext-tmp");
    EXPECT_EQ(utf8(NSFileManagerFoundationExt::documentsDirectory()), "/tmp/fext-documents");
    EXPECT_EQ(utf8(NSFileManagerFoundationExt::preferencesDirectory()), "/tmp/fext-data");
    EXPECT_EQ(utf8(NSFileManagerFoundationExt::applicationSupportDirectory()), "/tmp/fext-data");
    EXPECT_EQ(utf8(NSFileManagerFoundationExt::usersDirectory()), "/home");
    EXPECT_EQ(utf8(NSFileManagerFoundationExt::temporaryFolder()), "/tmp/fext-tmp/");
}

TEST(ByteHash, FoldsHighBitsWithoutClearingThem)
{
    struct Case {
        std::string bytes;
        uint64_t expected;
    };
    // For short inputs the expected values match shifting the hash four bits left and adding each
    // byte: "a" gives 0x61, and "ab" gives 0x610 + 0x62 = 0x672. The longer rows check how bits
    // above the fold are kept. An empty input hashes to 0.
    const Case cases[] = {
        {"", 0},
        {"a", 0x61},
        {"ab", 0x672},
        {"abcdefgh", 0x6789abaa8},
        {std::string(9, '\xff'), 0x11000010fef},  // grows past 32 bits
        {"Plumbline guidelines", 0x9797b57c6d1798a3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ZAKHashBytes(c.bytes.data(), c.bytes.size()), c.expected);
    }
}
