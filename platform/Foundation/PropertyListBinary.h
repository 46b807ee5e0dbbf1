#pragma once
// Binary property lists ("bplist00"): a header, the objects, a table of
// their offsets and a trailer saying where the table and the top object are.
// The reader checks every offset, count and reference against the bytes
// there are, refuses what a property list cannot hold (null, sets, UIDs, an
// integer beyond 64 bits, a date that is not finite, an object inside
// itself) and keeps every bit of what it can: reals, dates and UTF-16 text
// exactly as stored.
#include <string>
#include <string_view>

#include "Foundation/NSObject.h"

namespace PropertyListBinary {

inline bool isBinary(std::string_view bytes) { return bytes.starts_with("bplist"); }

// The bytes of a value that NSPropertyListSerialization has checked.
std::string write(const NSObject* root);
// The value, or nil with `failure` saying why.
Id read(std::string_view bytes, NSUInteger options, std::string& failure);

}
