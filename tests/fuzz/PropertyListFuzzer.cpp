// The defaults file and every other property list read from disk: XML and
// binary lists alike reach the reader, which must refuse what it cannot read
// and read back exactly what it writes. Each input is read as a property
// list, and also taken as a recipe for a value of any shape (extreme numbers,
// dates and strings included); either value must come back from both formats
// exactly, or be refused by a format with an error, never changed.
#include <bit>
#include <cstring>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NestingDepth.h"
#include "FuzzSupport.h"
#include "PropertyListComparison.h"

namespace {

using PropertyListComparison::Dates;

// Bytes taken from the front of the input; zeros once it is used up.
class Recipe {
public:
    Recipe(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    { }
    bool done() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint64_t bits(unsigned bytes)
    {
        uint64_t value = 0;
        for (unsigned i = 0; i < bytes; ++i) value = value << 8 | byte();
        return value;
    }

    // A value of any property-list shape; containers nest as deep as the
    // input asks, a little past what a format accepts.
    Id value(size_t depth = 1)
    {
        switch (byte() % 13) {
        case 0: return NSNumber::numberWithBool(byte() & 1);
        case 1: return NSNumber::numberWithInteger(static_cast<int64_t>(bits(1 + byte() % 8)));
        case 2: return NSNumber::numberWithUnsignedInteger(bits(8));
        case 3: return NSNumber::numberWithDouble(std::bit_cast<double>(bits(8)));
        case 4: return NSNumber::numberWithFloat(std::bit_cast<float>(static_cast<uint32_t>(bits(4))));
        case 5: return NSDate::dateWithTimeIntervalSinceReferenceDate(std::bit_cast<double>(bits(8)));
        case 6: {
            // Whole seconds over several thousand years, sometimes a fraction.
            const auto seconds = static_cast<double>(static_cast<int64_t>(bits(5)) - (int64_t(1) << 39));
            return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds + (byte() & 1 ? byte() / 256.0 : 0));
        }
        case 7: {
            std::u16string units(byte() % 24, u'\0');
            for (char16_t& unit : units) unit = static_cast<char16_t>(bits(2));
            return NSString::stringWithUTF16(std::move(units));
        }
        case 8: {
            std::string text(byte() % 24, '\0');
            for (char& c : text) c = static_cast<char>(0x20 + byte() % 0x5F);
            return NSString::stringWithUTF8String(text);
        }
        case 9: {
            std::vector<uint8_t> bytes(byte() % 40);
            for (uint8_t& b : bytes) b = byte();
            return NSData::dataWithVector(std::move(bytes));
        }
        case 10:
        case 11: {
            const size_t count = depth > NestingDepth::maximum + 2 || done() ? 0 : byte() % 6;
            std::vector<Id> elements;
            for (size_t i = 0; i < count; ++i) elements.push_back(value(depth + 1));
            return NSArray::arrayWithVector(std::move(elements));
        }
        default: {
            const size_t count = depth > NestingDepth::maximum + 2 || done() ? 0 : byte() % 6;
            auto entries = NSMutableDictionary::dictionary();
            for (size_t i = 0; i < count; ++i) {
                std::u16string key(byte() % 6, u'a');
                for (char16_t& unit : key) unit = byte() & 0x80 ? static_cast<char16_t>(bits(2)) : u'a' + byte() % 26;
                entries->setObject(value(depth + 1), NSString::stringWithUTF16(std::move(key)));
            }
            return NSDictionary::dictionaryWithDictionary(entries);
        }
        }
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Written in the format, the value reads back the same; or the format says
// beforehand it cannot hold it, and writing it fails with an error.
void roundTrip(const Id& value, NSPropertyListFormat format)
{
    const bool valid = NSPropertyListSerialization::propertyListIsValidForFormat(value, format);
    Ref<NSError> error;
    auto data = NSPropertyListSerialization::dataWithPropertyList(value, format, 0, &error);
    Fuzz::check(valid == (data != nullptr), "validity and writing disagree");
    if (!data) {
        Fuzz::check(error && error->code() == NSPropertyListWriteInvalidError, "a refused write without its error");
        return;
    }
    NSPropertyListFormat read = NSPropertyListOpenStepFormat;
    Id back = NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable, &read, &error);
    Fuzz::check(back != nullptr, "a written list cannot be read",
                back ? std::string_view() : std::string_view(error->localizedDescription()->UTF8String()));
    Fuzz::check(read == format, "a written list reads as another format");
    const std::string why = PropertyListComparison::difference(
        value, back, format == NSPropertyListXMLFormat_v1_0 ? Dates::WholeSecond : Dates::Exact);
    Fuzz::check(why.empty(), "a written list does not read back the same", why);
}

void roundTripInBothFormats(const Id& value)
{
    roundTrip(value, NSPropertyListBinaryFormat_v1_0);
    roundTrip(value, NSPropertyListXMLFormat_v1_0);
    // XML holds less than binary, never more.
    Fuzz::check(!NSPropertyListSerialization::propertyListIsValidForFormat(value, NSPropertyListXMLFormat_v1_0) ||
                    NSPropertyListSerialization::propertyListIsValidForFormat(value, NSPropertyListBinaryFormat_v1_0),
                "XML holds a value binary cannot");
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        Ref<NSError> error;
        Id plist = NSPropertyListSerialization::propertyListWithData(NSData::dataWithBytes(data, size),
                                                                     NSPropertyListImmutable, nullptr, &error);
        Fuzz::check(plist || (error && error->code() == NSPropertyListReadCorruptError),
                    "a refused property list without its error");
        if (plist) {
            Fuzz::check(
                NSPropertyListSerialization::propertyListIsValidForFormat(plist, NSPropertyListBinaryFormat_v1_0),
                "a list that was read cannot be written");
            roundTripInBothFormats(plist);
        }
        Recipe recipe(data, size);
        roundTripInBothFormats(recipe.value());
    }
    NSAutoreleasePool::drain();
    return 0;
}
