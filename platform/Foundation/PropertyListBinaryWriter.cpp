/*
 * Encodes an already checked property list as a binary list in two passes. flatten() walks the
 * tree depth first, giving each object an index in the order met (the root gets 0) and recording
 * the indexes of its children. An object reached twice is written twice. write() then picks the
 * reference width from the object count and calls encode() on each entry in index order, noting
 * its offset. Last it appends the offset table and the 32-byte trailer.
 */
#include "Foundation/PropertyListBinary.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSNumber.h"
#include "Foundation/PropertyListCoding.h"

namespace PropertyListBinary {

namespace {

// Every object once, in the order met, no sharing.
class Writer {
public:
    std::string write(const NSObject* root);

private:
    // One object to write and the indexes of its children, in the order encode() writes their
    // references.
    struct Entry {
        const NSObject* object;
        std::vector<uint64_t> references;  // a dictionary's keys, then its values
    };
    uint64_t flatten(const NSObject* object);
    void encode(const Entry& entry);
    void marker(uint8_t type, uint64_t count);
    void unsignedInteger(uint64_t value);
    void bigEndian(uint64_t value, unsigned width)
    {
        for (unsigned i = width; i-- > 0;) m_out += static_cast<char>(value >> (8 * i));
    }

    std::vector<Entry> m_entries;
    std::string m_out;
    unsigned m_referenceSize = 1;
};

uint64_t Writer::flatten(const NSObject* object)
{
    // The entry is pushed before its children are walked, so a parent always precedes its children
    // and the root gets index 0.
    const uint64_t index = m_entries.size();
    m_entries.push_back({object, {}});
    std::vector<uint64_t> references;
    if (auto* array = dynamic_cast<const NSArray*>(object)) {
        for (const Id& element : array->objects()) references.push_back(flatten(element.get()));
    } else if (auto* dictionary = dynamic_cast<const NSDictionary*>(object)) {
        const auto entries = dictionary->entries();
        // All keys are flattened before all values, matching the layout of n key references
        // followed by n value references.
        for (const auto& entry : entries) references.push_back(flatten(entry.first.get()));
        for (const auto& entry : entries) references.push_back(flatten(entry.second.get()));
    }
    // Stored through the index rather than a reference taken earlier, since the recursive
    // push_back calls may have moved m_entries.
    m_entries[index].references = std::move(references);
    return index;
}

void Writer::marker(uint8_t type, uint64_t count)
{
    // Counts below 15 fit the low nibble; larger ones write 0xF and then an integer object, so 20
    // elements of an array become 0xAF 0x10 0x14.
    if (count < 15) {
        m_out += static_cast<char>(type | count);
        return;
    }
    m_out += static_cast<char>(type | 0x0F);
    unsignedInteger(count);
}

void Writer::unsignedInteger(uint64_t value)
{
    const unsigned width = widthFor(value);
    // The size code is log2 of the width, so widths 1, 2, 4 and 8 give 0 to 3. For example 300
    // needs 2 bytes and is written 0x11 0x01 0x2C.
    m_out += static_cast<char>(kInteger | std::countr_zero(width));
    bigEndian(value, width);
}

void Writer::encode(const Entry& entry)
{
    const NSObject* object = entry.object;
    if (auto* s = dynamic_cast<const NSString*>(object)) {
        const StringChars chars(*s);
        // A string takes one byte per unit when every UTF-16 unit is below 0x80, otherwise two
        // big-endian bytes per unit, with the count in units either way.
        const bool ascii = std::all_of(chars.view().begin(), chars.view().end(), [](char16_t c) { return c < 0x80; });
        marker(ascii ? kASCIIString : kUTF16String, chars.size());
        for (char16_t c : chars.view()) bigEndian(c, ascii ? 1 : 2);
    } else if (auto* n = dynamic_cast<const NSNumber*>(object)) {
        switch (n->kind()) {
        case NSNumber::Kind::Bool: m_out += static_cast<char>(n->boolValue() ? kTrue : kFalse); break;
        case NSNumber::Kind::Float:
            m_out += static_cast<char>(kReal | 2);
            bigEndian(std::bit_cast<uint32_t>(n->floatValue()), 4);
            break;
        case NSNumber::Kind::Double:
            m_out += static_cast<char>(kReal | 3);
            bigEndian(std::bit_cast<uint64_t>(n->doubleValue()), 8);
            break;
        case NSNumber::Kind::Unsigned:
            // Unsigned values above the signed 64-bit range take the 16-byte form with a zero high
            // half, which the reader turns back into an unsigned number.
            if (n->unsignedIntegerValue() > uint64_t(std::numeric_limits<int64_t>::max())) {
                m_out += static_cast<char>(kInteger | 4);
                bigEndian(0, 8);
                bigEndian(n->unsignedIntegerValue(), 8);
            } else {
                unsignedInteger(n->unsignedIntegerValue());
            }
            break;
        default:
            // Negative integers take the 8-byte form, the only width read as signed; non-negative
            // ones take the narrowest unsigned width.
            if (n->integerValue() < 0) {
                m_out += static_cast<char>(kInteger | 3);
                bigEndian(static_cast<uint64_t>(n->integerValue()), 8);
            } else {
                unsignedInteger(static_cast<uint64_t>(n->integerValue()));
            }
        }
    } else if (auto* d = dynamic_cast<const NSData*>(object)) {
        marker(kData, d->length());
        m_out.append(d->view());
    } else if (auto* d = dynamic_cast<const NSDate*>(object)) {
        m_out += static_cast<char>(kDate);
        bigEndian(std::bit_cast<uint64_t>(d->timeIntervalSinceReferenceDate()), 8);
    } else {
        const bool array = dynamic_cast<const NSArray*>(object);
        // A dictionary's references hold keys then values, so its count is half their number.
        marker(array ? kArray : kDictionary, array ? entry.references.size() : entry.references.size() / 2);
        for (uint64_t reference : entry.references) bigEndian(reference, m_referenceSize);
    }
}

std::string Writer::write(const NSObject* root)
{
    flatten(root);
    // References name indexes up to the last one, so 300 objects need indexes up to 299 and 2-byte
    // references.
    m_referenceSize = widthFor(m_entries.size() - 1);
    m_out = kMagic;
    std::vector<uint64_t> offsets;
    offsets.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        offsets.push_back(m_out.size());
        encode(entry);
    }
    const uint64_t table = m_out.size();
    // Offsets only grow, so the last one sets the width for all of them.
    const unsigned offsetSize = widthFor(offsets.back());
    for (uint64_t offset : offsets) bigEndian(offset, offsetSize);
    // The 32-byte trailer: 6 zero bytes, the two widths, then the object count, top object and
    // table offset as 8-byte big-endian numbers.
    m_out.append(6, '\0');
    m_out += static_cast<char>(offsetSize);
    m_out += static_cast<char>(m_referenceSize);
    bigEndian(m_entries.size(), 8);
    bigEndian(0, 8);  // the top object comes first
    bigEndian(table, 8);
    return std::move(m_out);
}

}

// A fresh Writer per call, since write() moves its output out and leaves its entries behind.
std::string write(const NSObject* root) { return Writer().write(root); }

}
