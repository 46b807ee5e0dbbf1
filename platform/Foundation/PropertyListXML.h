#pragma once
// XML property lists, read and written by the grammar of their document type
// (plist, dict, array, key, string, integer, real, true, false, date, data).
// The reader takes UTF-8, the predefined entities and character references,
// CDATA sections, comments and processing instructions; a document type
// declaration is skipped and never expanded. Every leaf must read whole:
// an integer out of the 64-bit range, a real that is not a number or does not
// fit a double, a date not written as YYYY-MM-DDTHH:MM:SSZ, or data that is
// not base64 is refused, never rounded or cut.
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/NSObject.h"

namespace PropertyListXML {

// The document of a value that NSPropertyListSerialization has checked.
std::string write(const NSObject* root);
// The value, or nil with `failure` saying why.
Id read(std::string_view text, NSUInteger options, std::string& failure);

// The text of a date in the format, for a time since the reference date in
// whole seconds within the years 0 to 9999 (nullopt outside).
std::optional<std::string> dateText(double secondsSinceReferenceDate);

}
