#pragma once
// Binary property lists ("bplist00"): a header, the objects, a table of
// their offsets and a trailer saying where the table and the top object are.
// The reader checks every offset, count and reference against the bytes
// there are, refuses what a property list cannot hold (null, sets, UIDs, an
// integer beyond 64 bits, a date that is not finite, an object inside
// itself) and keeps every bit of what it can: reals, dates and UTF-16 text
// exactly as stored.
#include <cstdint>
#include <string>
#include <string_view>

#include "Foundation/NSObject.h"

namespace PropertyListBinary {

inline bool isBinary(std::string_view bytes) { return bytes.starts_with("bplist"); }

// The layout the reader and the writer share.
inline constexpr std::string_view kMagic = "bplist00";
inline constexpr size_t kTrailerSize = 32;

// Object markers: the type in the high nibble, a count or size in the low.
enum Marker : uint8_t {
    kFalse = 0x08,
    kTrue = 0x09,
    kInteger = 0x10,
    kReal = 0x20,
    kDate = 0x33,
    kData = 0x40,
    kASCIIString = 0x50,
    kUTF16String = 0x60,
    kUID = 0x80,
    kArray = 0xA0,
    kSet = 0xC0,
    kDictionary = 0xD0,
};

// How many bytes an unsigned value needs: 1, 2, 4 or 8.
inline unsigned widthFor(uint64_t value)
{
    if (value <= 0xFF) return 1;
    if (value <= 0xFFFF) return 2;
    if (value <= 0xFFFFFFFF) return 4;
    return 8;
}

// The bytes of a value that NSPropertyListSerialization has checked.
std::string write(const NSObject* root);
// The value, or nil with `failure` saying why.
Id read(std::string_view bytes, NSUInteger options, std::string& failure);

}
