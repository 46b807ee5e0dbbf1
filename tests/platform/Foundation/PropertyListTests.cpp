// Property lists in both formats: every value they can hold comes back
// exactly, and what a format cannot hold is refused with an error, never
// changed.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "Foundation/NSArray.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NestingDepth.h"
#include "PropertyListComparison.h"

using PropertyListComparison::difference;
using namespace std::literals;

namespace {

// Short names for the two formats every test writes and expects back.
constexpr NSPropertyListFormat kXML = NSPropertyListXMLFormat_v1_0;
constexpr NSPropertyListFormat kBinary = NSPropertyListBinaryFormat_v1_0;

Ref<NSNumber> real(double value) { return NSNumber::numberWithDouble(value); }
// Builds the double from an exact bit pattern, so NaN sign and payload bits reach the writer
// unchanged.
Ref<NSNumber> realBits(uint64_t bits) { return NSNumber::numberWithDouble(std::bit_cast<double>(bits)); }
Ref<NSDate> date(double seconds) { return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds); }
// Used for strings whose UTF-16 units include U+0000 or unpaired surrogates.
Ref<NSString> utf16(std::u16string s) { return NSString::stringWithUTF16(std::move(s)); }
// Copies exactly s.size() bytes, so embedded zero bytes are kept.
Ref<NSData> bytes(std::string_view s) { return NSData::dataWithBytes(s.data(), s.size()); }

// Seconds since 2001-01-01T00:00:00Z of the first second of the year 0 and
// of the last of the year 9999, the dates XML can hold.
constexpr double kFirstXMLDate = -63145526400;
// kLastXMLDate + 1 and kFirstXMLDate - 1 are used below as the first dates XML must refuse.
constexpr double kLastXMLDate = 252423993599;

// How XML keeps a value: exactly, to the whole second it falls in (a date
// with a fraction), or not at all (only the binary format holds it).
enum class InXML { Exact, WholeSecond, Refused };

// One round-trip case: its label for SCOPED_TRACE, the value, and what XML is expected to do with
// it, Exact unless stated.
struct Extreme {
    const char* name;
    Id value;
    InXML xml = InXML::Exact;
};

std::vector<Extreme> extremes()
{
    // The innermost array holds one string and is wrapped NestingDepth::maximum - 1 more times, so
    // the nesting reaches the maximum itself, which must still round-trip.
    std::vector<Id> deep{"bottom"_ns};
    Id nested = NSArray::arrayWithVector(deep);
    for (size_t depth = 1; depth < NestingDepth::maximum; ++depth) nested = NSArray::arrayWithObject(nested);
    std::vector<Id> many;
    // 300 distinct strings, item 0 to item 299.
    for (int i = 0; i < 300; ++i) many.push_back(NSString::stringWithUTF8String("item " + std::to_string(i)));
    auto twenty = NSMutableDictionary::dictionary();
    // Keys k0 to k19 mapped to their own index.
    for (int i = 0; i < 20; ++i)
        twenty->setObject(NSNumber::numberWithInteger(i), NSString::stringWithUTF8String("k" + std::to_string(i)));
    std::string everyByte;
    // Each byte value from 0 to 255 once, in order.
    for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);

    // Binary must hold each value exactly; XML is marked WholeSecond for dates with a fraction,
    // and Refused for NaNs with a payload or sign, dates outside the years 0 to 9999, and strings
    // with U+0000 or an unpaired surrogate. Integers span from the int64 minimum to the uint64
    // maximum, the values above the int64 maximum needing the unsigned form.
    return {
        {"the smallest integer", NSNumber::numberWithInteger(std::numeric_limits<int64_t>::min())},
        {"-1", NSNumber::numberWithInteger(-1)},
        {"0", NSNumber::numberWithInteger(0)},
        {"the largest signed integer", NSNumber::numberWithInteger(std::numeric_limits<int64_t>::max())},
        {"2^63", NSNumber::numberWithUnsignedInteger(uint64_t(1) << 63)},
        {"the largest unsigned integer", NSNumber::numberWithUnsignedInteger(std::numeric_limits<uint64_t>::max())},
        {"YES", NSNumber::numberWithBool(true)},
        {"NO", NSNumber::numberWithBool(false)},
        {"-0.0", real(-0.0)},
        {"0.0", real(0.0)},
        {"0.1", real(0.1)},
        {"2^89, nearer its lower neighbour", real(std::ldexp(1.0, 89))},
        {"2^-1017", real(std::ldexp(1.0, -1017))},
        {"the smallest subnormal", real(std::numeric_limits<double>::denorm_min())},
        {"the negative smallest subnormal", real(-std::numeric_limits<double>::denorm_min())},
        {"the smallest normal", real(std::numeric_limits<double>::min())},
        {"the largest real", real(std::numeric_limits<double>::max())},
        {"the lowest real", real(std::numeric_limits<double>::lowest())},
        {"infinity", real(std::numeric_limits<double>::infinity())},
        {"-infinity", real(-std::numeric_limits<double>::infinity())},
        {"NaN", real(std::numeric_limits<double>::quiet_NaN())},
        {"a widened float", NSNumber::numberWithFloat(0.56f)},
        {"float -0", NSNumber::numberWithFloat(-0.0f)},
        {"a NaN with a payload", realBits(0x7FF0000000000001), InXML::Refused},
        {"a negative NaN", realBits(0xFFF8000000000000), InXML::Refused},
        {"the first date of the year 0", date(kFirstXMLDate)},
        {"the last date of the year 9999", date(kLastXMLDate)},
        {"2100-06-01T12:00:00Z", date(3137227200)},
        {"1900-06-01T12:00:00Z", date(-3174206400)},
        {"a second before the 32-bit range", date(-2147483649.0)},
        {"a second after the 32-bit range", date(2147483648.0)},
        {"the reference date", date(0)},
        {"a second before the reference date", date(-1)},
        {"the distant past", NSDate::distantPast()},
        {"the distant future", NSDate::distantFuture()},
        {"a fraction of a second", date(0.123456789), InXML::WholeSecond},
        {"a date with its last bit set", date(std::nextafter(7e8, 8e8)), InXML::WholeSecond},
        {"the year 10000", date(kLastXMLDate + 1), InXML::Refused},
        {"a date before the year 0", date(kFirstXMLDate - 1), InXML::Refused},
        {"a far date", date(1e300), InXML::Refused},
        {"the empty string", ""_ns},
        {"text outside ASCII", NSString::stringWithUTF8String("Gr\u00FC\u00DFe \u2192 \U0001D11E")},
        {"markup and controls", NSString::stringWithUTF8String("<&>]]> \"'\t\r\n\x01\x7f")},
        {"a long string", NSString::stringWithUTF8String(std::string(70000, 'x'))},
        {"a string with U+0000", utf16(u"a\0b"s), InXML::Refused},
        {"an unpaired high surrogate", utf16(u"x\xD800"), InXML::Refused},
        {"an unpaired low surrogate", utf16(u"\xDC00x"), InXML::Refused},
        {"no bytes", NSData::data()},
        {"every byte", bytes(everyByte)},
        {"an empty array", NSArray::array()},
        {"an empty dictionary", NSDictionary::dictionary()},
        {"300 elements", NSArray::arrayWithVector(many)},
        {"20 entries", NSDictionary::dictionaryWithDictionary(twenty)},
        {"the deepest nesting", nested},
    };
}

// Writes value, reads it back and checks the reader reported the same format; failure stays empty
// on success and otherwise says which step went wrong. A value that was never written gives
// nullptr, while a format mismatch still returns what was read.
Id roundTrip(const Id& value, NSPropertyListFormat format, std::string& failure)
{
    Ref<NSError> error;
    auto data = NSPropertyListSerialization::dataWithPropertyList(value, format, 0, &error);
    if (!data) {
        failure = "not written: " + error->localizedDescription()->UTF8String();
        return nullptr;
    }
    // Starts at a format neither writer produces, so a reader that never sets it shows up as read
    // as another format.
    NSPropertyListFormat read = NSPropertyListOpenStepFormat;
    Id back = NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable, &read, &error);
    if (!back) failure = "not read: " + error->localizedDescription()->UTF8String();
    else if (read != format) failure = "read as another format";
    return back;
}

// Reads immutably and discards the detected format; error defaults to null for callers that need
// only success.
Id readText(std::string_view text, Ref<NSError>* error = nullptr)
{
    return NSPropertyListSerialization::propertyListWithData(bytes(text), NSPropertyListImmutable, nullptr, error);
}

// Wraps one value fragment in the XML declaration, the plist DOCTYPE and the plist element, so
// each case lists only the value.
std::string xml(std::string_view value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n" +
           std::string(value) + "\n</plist>\n";
}

}

TEST(PropertyList, EveryValueComesBackExactlyOrIsRefused)
{
    // Each value must round-trip in binary with no failure and no difference; difference returns
    // an empty string when the two values match.
    for (const auto& [name, value, inXML] : extremes()) {
        SCOPED_TRACE(name);
        std::string failure;
        Id back = roundTrip(value, kBinary, failure);
        EXPECT_EQ(failure, "") << "binary";
        EXPECT_EQ(difference(value, back), "") << "binary";

        failure.clear();
        back = roundTrip(value, kXML, failure);
        // A refused value must fail both the validity check and the write, with
        // NSPropertyListWriteInvalidError, and is not compared further.
        if (inXML == InXML::Refused) {
            Ref<NSError> error;
            EXPECT_FALSE(NSPropertyListSerialization::propertyListIsValidForFormat(value, kXML));
            EXPECT_FALSE(NSPropertyListSerialization::dataWithPropertyList(value, kXML, 0, &error));
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), NSPropertyListWriteInvalidError);
            continue;
        }
        EXPECT_EQ(failure, "") << "XML";
        Id expected = value;
        // The expected XML result is the floor of the time: 0.123456789 becomes 0, and
        // nextafter(7e8, 8e8) becomes 7e8.
        if (inXML == InXML::WholeSecond)
            expected = date(std::floor(dynamic_ref_cast<NSDate>(value)->timeIntervalSinceReferenceDate()));
        EXPECT_EQ(difference(expected, back), "") << "XML";
    }
}

TEST(PropertyList, XMLDatesCarryTheWholeSecondTheyFallIn)
{
    // Floor, not truncation: -0.5 falls in the second starting at -1, while 0.5 and 7e8 + 0.999
    // keep the second below them.
    for (const auto& [seconds, whole] : {std::pair{0.5, 0.0}, {-0.5, -1.0}, {7e8 + 0.999, 7e8}}) {
        std::string failure;
        auto back = dynamic_ref_cast<NSDate>(roundTrip(date(seconds), kXML, failure));
        ASSERT_TRUE(back) << failure;
        EXPECT_EQ(back->timeIntervalSinceReferenceDate(), whole) << seconds;
    }
}

// What other programs write: XML in its other spellings, and a binary list
// from Python's plistlib.
TEST(PropertyList, ReadsWhatOtherWritersWrite)
{
    // XML spellings and the value each must read as: a signed hex integer with surrounding spaces,
    // infinity and NaN words, year 0000-12-30 as distantPast, a leap day, character and entity
    // references with CDATA kept literal and comments dropped, base64 split over whitespace, and
    // an empty true element.
    const std::pair<std::string, Id> texts[] = {
        {"<integer>18446744073709551615</integer>",
         NSNumber::numberWithUnsignedInteger(std::numeric_limits<uint64_t>::max())},
        {"<integer>-9223372036854775808</integer>", NSNumber::numberWithInteger(std::numeric_limits<int64_t>::min())},
        {"<integer> +0x7FFFFFFFFFFFFFFF </integer>", NSNumber::numberWithInteger(std::numeric_limits<int64_t>::max())},
        {"<real>-0.0</real>", real(-0.0)},
        {"<real>+infinity</real>", real(std::numeric_limits<double>::infinity())},
        {"<real>-inf</real>", real(-std::numeric_limits<double>::infinity())},
        {"<real>NaN</real>", real(std::numeric_limits<double>::quiet_NaN())},
        {"<real>4.9406564584124654e-324</real>", real(std::numeric_limits<double>::denorm_min())},
        {"<date>2100-06-01T12:00:00Z</date>", date(3137227200)},
        {"<date>1900-06-01T12:00:00Z</date>", date(-3174206400)},
        {"<date>0001-01-01T00:00:00Z</date>", date(-63113904000)},
        {"<date>0000-12-30T00:00:00Z</date>", NSDate::distantPast()},
        {"<date>2000-02-29T23:59:59Z</date>", date(-26438401)},
        {"<string>a&#x1D11E;&#233;&lt;&amp;<![CDATA[<b>&amp;]]><!-- note -->&apos;</string>",
         NSString::stringWithUTF8String("a\U0001D11E\u00E9<&<b>&amp;'")},
        {"<data>\n\tAAEC\n\t/w==\n</data>", bytes(std::string_view("\x00\x01\x02\xff", 4))},
        {"<dict><key>a</key><true></true><key>b</key><array/></dict>",
         NSDictionary::dictionaryWithEntries({{"a"_ns, NSNumber::numberWithBool(true)}, {"b"_ns, NSArray::array()}})},
    };
    // On a failed read, the error's description is appended to the message to show why.
    for (const auto& [text, expected] : texts) {
        Ref<NSError> error;
        Id value = readText(xml(text), &error);
        EXPECT_EQ(difference(value, expected), "")
            << text << (error ? error->localizedDescription()->UTF8String() : "");
    }

    // The dictionary these bytes must read as is spelled out in expected below.
    const char plistlib[] =
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xd8\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
        "\x10\x53\x42\x69\x67\x53\x4e\x65\x67\x54\x54\x65\x78\x74\x54\x57\x68\x65\x6e\x54\x5a\x65\x72\x6f"
        "\x54\x44\x61\x74\x61\x52\x4f\x6e\x54\x4c\x69\x73\x74\x14\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff"
        "\xff\xff\xff\xff\xff\xff\x13\xff\xff\xff\xff\xff\xff\xff\xfb\x68\x00\x47\x00\x72\x00\xfc\x00\xdf"
        "\x00\x65\x00\x20\xd8\x34\xdd\x1e\x33\x41\xe7\x5f\xc9\x38\x00\x00\x00\x23\x80\x00\x00\x00\x00\x00"
        "\x00\x00\x42\x00\xff\x09\xa3\x11\x12\x13\x10\x01\x23\x40\x04\x00\x00\x00\x00\x00\x00\x53\x74\x77"
        "\x6f\x08\x19\x1d\x21\x26\x2b\x30\x35\x38\x3d\x4e\x57\x68\x71\x7a\x7d\x7e\x82\x84\x8d\x00\x00\x00"
        "\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x91";
    // Starts as OpenStep so the check below proves the reader itself set the binary format.
    NSPropertyListFormat format = NSPropertyListOpenStepFormat;
    Ref<NSError> error;
    // sizeof plistlib - 1 leaves out the literal's terminating zero byte.
    Id value =
        NSPropertyListSerialization::propertyListWithData(bytes({plistlib, sizeof plistlib - 1}), 0, &format, &error);
    ASSERT_TRUE(value) << error->localizedDescription()->UTF8String();
    EXPECT_EQ(format, kBinary);
    auto expected = NSDictionary::dictionaryWithEntries({
        {"Big"_ns, NSNumber::numberWithUnsignedInteger(std::numeric_limits<uint64_t>::max())},
        {"Neg"_ns, NSNumber::numberWithInteger(-5)},
        {"Text"_ns, NSString::stringWithUTF8String("Gr\u00FC\u00DFe \U0001D11E")},
        {"When"_ns, date(3137227200)},
        {"Zero"_ns, real(-0.0)},
        {"Data"_ns, bytes(std::string_view("\x00\xff", 2))},
        {"On"_ns, NSNumber::numberWithBool(true)},
        {"List"_ns, NSArray::arrayWithObjects({NSNumber::numberWithInteger(1), real(2.5), "two"_ns})},
    });
    EXPECT_EQ(difference(value, expected), "");
}

// Input a reader cannot take whole is refused with an error saying why.
TEST(PropertyList, RefusesWhatItCannotReadWhole)
{
    // Each malformed text is paired with a phrase its error must contain: integers one past the
    // 64-bit range, dates on days that do not exist such as 2019-02-29, a date with a fraction,
    // malformed base64, references that name no character or are undefined, and two values at the
    // root.
    const std::pair<std::string, const char*> texts[] = {
        {xml("<integer>18446744073709551616</integer>"), "out of the 64-bit range"},
        {xml("<integer>-9223372036854775809</integer>"), "out of the 64-bit range"},
        {xml("<integer>12abc</integer>"), "is not an integer"},
        {xml("<integer></integer>"), "is not an integer"},
        {xml("<real>1e400</real>"), "out of range"},
        {xml("<real>1e-400</real>"), "out of range"},
        {xml("<real>one</real>"), "is not a real number"},
        {xml("<date>2020-06-01</date>"), "YYYY-MM-DDTHH:MM:SSZ"},
        {xml("<date>2019-02-29T00:00:00Z</date>"), "YYYY-MM-DDTHH:MM:SSZ"},
        {xml("<date>2020-13-01T00:00:00Z</date>"), "YYYY-MM-DDTHH:MM:SSZ"},
        {xml("<date>2020-06-01T12:00:00.5Z</date>"), "YYYY-MM-DDTHH:MM:SSZ"},
        {xml("<data>AA=</data>"), "not base64"},
        {xml("<string>a&#0;b</string>"), "names no character"},
        {xml("<string>&#xD800;</string>"), "names no character"},
        {xml("<string>&nbsp;</string>"), "not defined"},
        {xml("<string>&\xff;</string>"), "not defined"},
        {xml("<string>&#\xff;</string>"), "names no character"},
        {xml("<string>a<b/></string>"), "holds markup"},
        {xml("<dict><key>a</key></dict>"), "has no value"},
        {xml("<dict><string>a</string></dict>"), "has no <key>"},
        {xml("<array><true/></dict>"), "ends <array>"},
        {xml("<set/>"), "is not a property-list value"},
        {xml("<string>a</string><string>b</string>"), "more than one value"},
        {"<plist><string>unended", "does not end"},
        {std::string("<plist><string>a\0b</string></plist>"sv), "U+0000"},
        {std::string(300, '['), "not an XML property list"},
    };
    // Every refusal must return no value, fill error, use NSPropertyListReadCorruptError and
    // mention the paired phrase.
    for (const auto& [text, why] : texts) {
        Ref<NSError> error;
        EXPECT_FALSE(readText(text, &error)) << text;
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
        EXPECT_NE(error->localizedDescription()->UTF8String().find(why), std::string::npos)
            << text << ": " << error->localizedDescription()->UTF8String();
    }

    // Binary lists of one object (the top) with the given bytes, or broken
    // in their trailer.
    auto one = [](std::string object) {
        // Builds a one-object binary list: the object follows the eight-byte header, then comes a
        // one-entry offset table, then the trailer.
        std::string list = "bplist00" + object;
        // The offset table starts right after the object: a one-byte object gives 9.
        const size_t table = list.size();
        // The table's only entry, 8, is where the object starts, just past "bplist00".
        list += '\x08';
        // The trailer's last byte is the table offset, which fits in one byte because every object
        // here is short.
        list += std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') + "\x01" + std::string(8, '\0') +
                std::string(7, '\0') + static_cast<char>(table);
        return list;
    };
    // Each list breaks one rule and names the phrase its error must contain; the last three damage
    // the trailer, give another version, or stop one byte after the header.
    const std::pair<std::string, const char*> lists[] = {
        {one(std::string("\x14\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0\x05", 17)), "out of the 64-bit range"},
        {one("\x15"), "wider than 128 bits"},
        {one("\x80\x01"), "UID"},
        {one(std::string("\xC0", 1)), "set"},
        {one(std::string("\x00", 1)), "null"},
        {one("\x33\x7f\xf8\0\0\0\0\0\0"s), "not a finite time"},
        {one("\x51\xe9"), "outside ASCII"},
        {one("\x5f\x10\x40"
             "abc"),
         "runs past"},
        {one(std::string("\xa1\x00", 2)), "holds itself"},
        {one("\xa1\x05"), "reference is out of range"},
        {one(std::string("\x21\x00\x00", 3)), "real is malformed"},
        {"bplist00" + std::string(40, '\0'), "trailer is damaged"},
        {"bplist01" + std::string(40, '\0'), "version"},
        {"bplist00\x08", "too short"},
    };
    // Same checks as for text: no value, an error, the corrupt-read code and the phrase.
    for (const auto& [list, why] : lists) {
        Ref<NSError> error;
        EXPECT_FALSE(readText(list, &error)) << why;
        ASSERT_TRUE(error) << why;
        EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
        EXPECT_NE(error->localizedDescription()->UTF8String().find(why), std::string::npos)
            << error->localizedDescription()->UTF8String();
    }
}

// Containers shared by reference (as some writers write them) read once, and
// however often they are referred to, the work stays bounded.
TEST(PropertyList, SharedBinaryContainersStayBounded)
{
    // 64 arrays, each holding the next one twice: 2^64 elements if expanded.
    std::string list = "bplist00";
    // Where each of the 64 arrays starts, written later as the one-byte offset table.
    std::vector<size_t> offsets;
    for (int i = 0; i < 64; ++i) {
        offsets.push_back(list.size());
        // Array i holds two references to array i + 1, and the last array is empty, so expansion
        // doubles at every level.
        list +=
            i == 63 ? std::string("\xa0") : std::string("\xa2") + static_cast<char>(i + 1) + static_cast<char>(i + 1);
    }
    // 8 header bytes, 63 arrays of 3 bytes and 1 empty array put the table at 198, below 256 as
    // each one-byte offset needs.
    const size_t table = list.size();
    for (size_t offset : offsets) list += static_cast<char>(offset);
    // Trailer of one-byte sizes for 64 objects, with the table offset in its last byte.
    list += std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') + "\x40" + std::string(8, '\0') +
            std::string(7, '\0') + static_cast<char>(table);
    EXPECT_TRUE(readText(list));
    Ref<NSError> error;
    // The same bytes that read immutably above are refused when mutable containers are asked for.
    EXPECT_FALSE(NSPropertyListSerialization::propertyListWithData(bytes(list), NSPropertyListMutableContainers,
                                                                   nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_NE(error->localizedDescription()->UTF8String().find("referred to too often"), std::string::npos);
}
