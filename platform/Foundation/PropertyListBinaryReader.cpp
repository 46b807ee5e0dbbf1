/*
 * Decodes a binary property list into objects. document() checks the 32-byte trailer. object()
 * then follows references through the offset table, and make() turns the marker at each offset
 * into a value, recursing through array() and dictionary() for containers. Every read is bounded
 * by m_table, the start of the offset table, so objects must lie between the header and that
 * table. A reference already read is shared from m_made when the options allow it. m_open holds
 * the references still being made, so a container that reaches itself is refused. The first
 * failure's reason is kept, and each caller returns nil up the stack.
 */
#include "Foundation/PropertyListBinary.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "Foundation/NSDate.h"
#include "Foundation/NSNumber.h"
#include "Foundation/PropertyListCoding.h"

namespace PropertyListBinary {

namespace {

using namespace PropertyListCoding;

class Reader {
public:
    Reader(std::string_view bytes, NSUInteger options)
        : m_bytes(bytes)
        , m_options(options)
    { }

    Id document();
    std::string& failure() { return m_failure; }

private:
    // Only the first reason is kept, so the failures reported while the stack unwinds after it do
    // not replace the one that explains the input.
    Id fail(std::string why)
    {
        if (m_failure.empty()) m_failure = std::move(why);
        return nullptr;
    }
    bool failed(std::string why)
    {
        fail(std::move(why));
        return false;
    }
    // Reads `width` bytes at `at` as one unsigned big-endian number, so 0x01 0x2C at width 2 gives
    // 300. Callers check the range first.
    uint64_t bigEndian(size_t at, size_t width) const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) value = value << 8 | static_cast<uint8_t>(m_bytes[at + i]);
        return value;
    }
    // Whether `length` bytes at `at` lie among the objects.
    bool holds(size_t at, uint64_t length) const { return at <= m_table && length <= m_table - at; }
    bool count(size_t& at, uint8_t marker, uint64_t& n);
    Id object(uint64_t reference);
    Id make(size_t at);
    Id integer(size_t at, unsigned sizeCode);
    Id real(size_t at, unsigned sizeCode);
    Id array(size_t at, uint64_t n);
    Id dictionary(size_t at, uint64_t n);

    std::string_view m_bytes;
    NSUInteger m_options;
    std::string m_failure;
    // Bytes per offset-table entry and per object reference, each 1 to 8 as the trailer gives
    // them.
    size_t m_offsetSize = 0;
    size_t m_referenceSize = 0;
    // Number of entries in the offset table; every reference must be below it.
    uint64_t m_objects = 0;
    // Offset of the offset table, which is also the end of the object bytes that holds() allows.
    size_t m_table = 0;
    // Current container nesting, counted by Level in array() and dictionary().
    size_t m_depth = 0;
    // Objects read, shared wherever they are referred to again; mutable
    // containers are made afresh for each reference, within a bound.
    std::unordered_map<uint64_t, Id> m_made;
    // References whose objects are still being made; meeting one again before it is done means a
    // cycle.
    std::unordered_set<uint64_t> m_open;
    // Count of objects made without being cached, bounded in object().
    uint64_t m_madeAfresh = 0;
};

Id Reader::document()
{
    const size_t size = m_bytes.size();
    // The smallest list is the 8-byte magic, one object byte and the 32-byte trailer, 41 bytes in
    // all, so the trailer reads below are in range.
    if (size < kMagic.size() + 1 + kTrailerSize) return fail("it is too short for a binary property list");
    if (!m_bytes.starts_with(kMagic))
        return fail("it is a binary property list of a version this reader does not know");
    const size_t trailer = size - kTrailerSize;
    // Trailer layout: six unused bytes, the offset width, the reference width, then three 8-byte
    // big-endian numbers: object count, top object and table offset.
    m_offsetSize = static_cast<uint8_t>(m_bytes[trailer + 6]);
    m_referenceSize = static_cast<uint8_t>(m_bytes[trailer + 7]);
    m_objects = bigEndian(trailer + 8, 8);
    const uint64_t top = bigEndian(trailer + 16, 8);
    const uint64_t table = bigEndian(trailer + 24, 8);
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_referenceSize < 1 || m_referenceSize > 8)
        return fail("its trailer is damaged");
    // The table must start after the magic, end before the trailer and hold m_objects entries of
    // m_offsetSize bytes. Dividing rather than multiplying keeps a huge count from overflowing: a
    // 10-byte gap with 2-byte offsets allows at most 5 objects.
    if (table <= kMagic.size() || table >= trailer || m_objects == 0 || top >= m_objects ||
        m_objects > (trailer - table) / m_offsetSize)
        return fail("its trailer is damaged");
    // From here the table offset bounds every object read, and reading any table entry stays
    // inside the table because of the count check above.
    m_table = static_cast<size_t>(table);
    return object(top);
}

// The count in the marker's low nibble, or the integer object after it.
bool Reader::count(size_t& at, uint8_t marker, uint64_t& n)
{
    // Counts 0 to 14 sit in the marker itself; 15 means the real count follows as an integer
    // object.
    if ((marker & 0x0F) != 0x0F) {
        n = marker & 0x0F;
        return true;
    }
    if (!holds(at, 1)) return failed("an object runs past the objects");
    const uint8_t intMarker = static_cast<uint8_t>(m_bytes[at]);
    // The count must be an integer of 1, 2, 4 or 8 bytes; for instance 0x5F 0x10 0x14 is an ASCII
    // string of 20 characters.
    if ((intMarker & 0xF0) != kInteger || (intMarker & 0x0F) > 3) return failed("an object's count is malformed");
    const size_t width = size_t(1) << (intMarker & 0x0F);
    if (!holds(at + 1, width)) return failed("an object runs past the objects");
    n = bigEndian(at + 1, width);
    // Leaves `at` on the first byte of the object's contents, which callers read from.
    at += 1 + width;
    return true;
}

Id Reader::object(uint64_t reference)
{
    // Checked before the table is read, since the table holds exactly m_objects entries.
    if (reference >= m_objects) return fail("an object reference is out of range");
    // The cache lookup comes before the cycle check because only completed objects are cached.
    if (auto made = m_made.find(reference); made != m_made.end()) return made->second;
    const uint64_t offset = bigEndian(m_table + reference * m_offsetSize, m_offsetSize);
    // The offset must point past the magic and before the table, so make() can read at least its
    // marker byte.
    if (offset < kMagic.size() || offset >= m_table) return fail("an object offset is out of range");
    if (m_open.contains(reference)) return fail("a container holds itself");
    m_open.insert(reference);
    // The reference stays in m_open while its contents are read, so any path back to it fails
    // instead of recursing forever.
    Id result = make(static_cast<size_t>(offset));
    m_open.erase(reference);
    if (!result) return nullptr;
    const bool container = dynamic_cast<NSArray*>(result.get()) || dynamic_cast<NSDictionary*>(result.get());
    // Immutable lists share every object. With mutable containers only leaves are shared, so each
    // reference to an array or dictionary gets its own mutable object. Under any other options
    // nothing is shared. Objects not cached count toward the bound below.
    if (m_options == NSPropertyListImmutable || (!container && m_options == NSPropertyListMutableContainers)) {
        m_made.emplace(reference, result);
    } else if (++m_madeAfresh > 2 * m_table + 4096) {
        // Each reference takes a byte at least, so a list whose objects are
        // made afresh for every reference makes about as many as it has
        // bytes; containers referred to again and again would otherwise grow
        // without bound.
        return fail("its objects are referred to too often");
    }
    return result;
}

Id Reader::make(size_t at)
{
    // The offset is below m_table, so the marker byte is in range; `at` then points just past it.
    const uint8_t marker = static_cast<uint8_t>(m_bytes[at++]);
    const uint8_t low = marker & 0x0F;
    uint64_t n = 0;
    switch (marker & 0xF0) {
    // High nibble 0 holds only false and true as values; every other marker there is refused.
    case 0x00:
        if (marker == kFalse || marker == kTrue) return NSNumber::numberWithBool(marker == kTrue);
        return fail("it holds a null or fill object, which is not a property-list value");
    case kInteger: return integer(at, low);
    case kReal: return real(at, low);
    // Dates use the single marker 0x33, followed by an 8-byte big-endian double of seconds since
    // the reference date, whose bits are kept exactly.
    case kDate & 0xF0: {
        if (marker != kDate || !holds(at, 8)) return fail("a date is malformed");
        const double seconds = std::bit_cast<double>(bigEndian(at, 8));
        if (!std::isfinite(seconds)) return fail("a date is not a finite time");
        return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds);
    }
    case kData: {
        if (!count(at, marker, n)) return nullptr;
        if (!holds(at, n)) return fail("a data object runs past the objects");
        const auto* bytes = reinterpret_cast<const uint8_t*>(m_bytes.data() + at);
        return makeData(std::vector<uint8_t>(bytes, bytes + n), m_options);
    }
    case kASCIIString: {
        if (!count(at, marker, n)) return nullptr;
        if (!holds(at, n)) return fail("a string runs past the objects");
        std::u16string chars;
        chars.reserve(n);
        // Each byte must be below 0x80 and becomes one UTF-16 unit.
        for (char c : m_bytes.substr(at, n)) {
            if (static_cast<uint8_t>(c) >= 0x80) return fail("an ASCII string holds a byte outside ASCII");
            chars += static_cast<char16_t>(c);
        }
        return makeString(std::move(chars), m_options);
    }
    case kUTF16String: {
        if (!count(at, marker, n)) return nullptr;
        // The count is in 2-byte units, so it is compared with half the bytes left; dividing keeps
        // 2 * n from overflowing.
        if (n > (m_table - at) / 2) return fail("a string runs past the objects");
        std::u16string chars(n, u'\0');
        // Units are taken as stored, unpaired surrogates included.
        for (uint64_t i = 0; i < n; ++i) chars[i] = static_cast<char16_t>(bigEndian(at + 2 * i, 2));
        return makeString(std::move(chars), m_options);
    }
    case kUID: return fail("it holds a UID, which is not a property-list value");
    case kArray:
        if (!count(at, marker, n)) return nullptr;
        return array(at, n);
    case kSet: return fail("it holds a set, which is not a property-list value");
    case kDictionary:
        if (!count(at, marker, n)) return nullptr;
        return dictionary(at, n);
    default: return fail("it holds an object of an unknown type");
    }
}

// 1, 2 and 4 bytes are unsigned, 8 bytes signed; 16 bytes carry the
// unsigned values above the signed range (or a negative one sign-extended).
Id Reader::integer(size_t at, unsigned sizeCode)
{
    // Size codes 0 to 4 give widths of 1, 2, 4, 8 and 16 bytes.
    if (sizeCode > 4) return fail("an integer is wider than 128 bits");
    const size_t width = size_t(1) << sizeCode;
    if (!holds(at, width)) return fail("an integer runs past the objects");
    if (width < 8) return NSNumber::numberWithInteger(static_cast<int64_t>(bigEndian(at, width)));
    if (width == 8) return NSNumber::numberWithInteger(static_cast<int64_t>(bigEndian(at, 8)));
    const uint64_t high = bigEndian(at, 8), low = bigEndian(at + 8, 8);
    // A 16-byte integer is read as two 64-bit halves. High 0 with low 0x8000000000000000 is the
    // unsigned 2^63, while high all ones with the same low is -2^63.
    const bool negative = low >> 63;
    if (high == 0 && negative) return NSNumber::numberWithUnsignedInteger(low);
    if ((high == 0 && !negative) || (high == UINT64_MAX && negative))
        return NSNumber::numberWithInteger(static_cast<int64_t>(low));
    return fail("an integer is out of the 64-bit range");
}

Id Reader::real(size_t at, unsigned sizeCode)
{
    // Only 4-byte floats and 8-byte doubles are read, and bit_cast keeps every bit, NaN payloads
    // included.
    if (sizeCode == 2 && holds(at, 4))
        return NSNumber::numberWithFloat(std::bit_cast<float>(static_cast<uint32_t>(bigEndian(at, 4))));
    if (sizeCode == 3 && holds(at, 8)) return NSNumber::numberWithDouble(std::bit_cast<double>(bigEndian(at, 8)));
    return fail("a real is malformed");
}

Id Reader::array(size_t at, uint64_t n)
{
    // The Level lives for the whole call, so the containers read inside see the deeper count.
    Level level(m_depth);
    if (level.tooDeep()) return fail(tooDeepReason());
    // All n references must lie before the table; the division keeps n * m_referenceSize from
    // overflowing.
    if (n > (m_table - at) / m_referenceSize) return fail("an array runs past the objects");
    std::vector<Id> elements;
    elements.reserve(n);
    for (uint64_t i = 0; i < n; ++i) {
        Id element = object(bigEndian(at + i * m_referenceSize, m_referenceSize));
        if (!element) return nullptr;
        elements.push_back(std::move(element));
    }
    return makeArray(std::move(elements), m_options);
}

Id Reader::dictionary(size_t at, uint64_t n)
{
    Level level(m_depth);
    if (level.tooDeep()) return fail(tooDeepReason());
    // A dictionary holds n key references followed by n value references, so 2n references must
    // fit.
    if (n > (m_table - at) / m_referenceSize / 2) return fail("a dictionary runs past the objects");
    auto entries = NSMutableDictionary::dictionary();
    for (uint64_t i = 0; i < n; ++i) {
        // Key i is in reference slot i and its value in slot n + i.
        Id key = object(bigEndian(at + i * m_referenceSize, m_referenceSize));
        if (!key) return nullptr;
        auto keyString = dynamic_ref_cast<NSString>(key);
        if (!keyString) return fail("a dictionary key is not a string");
        Id element = object(bigEndian(at + (n + i) * m_referenceSize, m_referenceSize));
        if (!element) return nullptr;
        // Keys stay immutable whatever the options ask.
        entries->setObject(element, NSString::stringWithString(keyString));
    }
    return makeDictionary(entries, m_options);
}

}

Id read(std::string_view bytes, NSUInteger options, std::string& failure)
{
    Reader reader(bytes, options);
    Id result = reader.document();
    // The reason is moved out only on failure; when a value comes back, `failure` is left as the
    // caller passed it.
    if (!result) failure = std::move(reader.failure());
    return result;
}

}
