#include "Foundation/NSPropertyListSerialization.h"

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NestingDepth.h"
#include "Foundation/PropertyListBinary.h"
#include "Foundation/PropertyListXML.h"

NS_CLASS_DEFINE(NSPropertyListSerialization)

namespace {

// Texts quote the input, which need not be UTF-8: such bytes show as U+FFFD.
Ref<NSError> plistError(NSInteger code, const std::string& text)
{
    return NSError::errorWithDomain(
        NSCocoaErrorDomain(), code,
        NSDictionary::dictionaryWithObjectForKey(NSString::stringWithUTF16(ConvertUTF8ToUTF16Replacing(text)),
                                                 NSLocalizedDescriptionKey()));
}

bool isWritableFormat(NSPropertyListFormat format)
{
    return format == NSPropertyListXMLFormat_v1_0 || format == NSPropertyListBinaryFormat_v1_0;
}

// Why XML text cannot hold the string, or "" when it can: XML has no U+0000,
// and UTF-8 no unpaired surrogate.
std::string xmlStringProblem(const NSString& s)
{
    const StringChars chars(s);
    for (size_t i = 0; i < chars.size(); ++i) {
        const char16_t c = chars[i];
        if (c == 0) return "a string holding U+0000 cannot be written to an XML property list";
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < chars.size() && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            return "a string holding an unpaired surrogate cannot be written to an XML property list";
    }
    return "";
}

// Why the value cannot go into a property list of the format, or "" when it
// can. Whatever is written reads back as the same value, so a value the
// format would change is refused here. Containers deeper than a reader
// accepts are refused too.
std::string invalidReason(const NSObject* value, NSPropertyListFormat format, size_t depth = 1)
{
    const bool xml = format == NSPropertyListXMLFormat_v1_0;
    if (!value) return "nil is not a property-list value";
    const bool container = dynamic_cast<const NSArray*>(value) || dynamic_cast<const NSDictionary*>(value);
    if (container && depth > NestingDepth::maximum)
        return "containers nested more than " + std::to_string(NestingDepth::maximum) + " deep cannot be written";
    if (auto* s = dynamic_cast<const NSString*>(value)) return xml ? xmlStringProblem(*s) : "";
    if (auto* n = dynamic_cast<const NSNumber*>(value)) {
        // The text "nan" stands for one NaN only; other payloads need the
        // binary format.
        const double d = n->doubleValue();
        if (xml && n->isFloatingPoint() && std::isnan(d) &&
            std::bit_cast<uint64_t>(d) != std::bit_cast<uint64_t>(std::numeric_limits<double>::quiet_NaN()))
            return "a NaN with a sign or payload cannot be written to an XML property list";
        return "";
    }
    if (auto* d = dynamic_cast<const NSDate*>(value)) {
        const double t = d->timeIntervalSinceReferenceDate();
        if (!std::isfinite(t)) return "a date must be a finite time";
        if (xml && !PropertyListXML::dateText(t))
            return "a date outside the years 0 to 9999 cannot be written to an XML property list";
        return "";
    }
    if (dynamic_cast<const NSData*>(value)) return "";
    if (auto* array = dynamic_cast<const NSArray*>(value)) {
        for (const Id& element : array->objects())
            if (std::string why = invalidReason(element.get(), format, depth + 1); !why.empty()) return why;
        return "";
    }
    if (auto* dictionary = dynamic_cast<const NSDictionary*>(value)) {
        for (const auto& [key, object] : dictionary->entries()) {
            auto* keyString = dynamic_cast<const NSString*>(key.get());
            if (!keyString) return "dictionary keys must be strings, not " + key->realClass().name();
            if (std::string why = invalidReason(keyString, format); !why.empty()) return why;
            if (std::string why = invalidReason(object.get(), format, depth + 1); !why.empty()) return why;
        }
        return "";
    }
    return "values of class " + value->realClass().name() + " are not property-list values";
}

}

bool NSPropertyListSerialization::propertyListIsValidForFormat(const Id& plist, NSPropertyListFormat format)
{
    return isWritableFormat(format) && invalidReason(plist.get(), format).empty();
}

Ref<NSData> NSPropertyListSerialization::dataWithPropertyList(const Id& plist, NSPropertyListFormat format, NSUInteger,
                                                              Ref<NSError>* error)
{
    if (!isWritableFormat(format)) {
        if (error)
            *error = plistError(NSPropertyListWriteInvalidError, "Only XML and binary property lists can be written.");
        return nullptr;
    }
    if (std::string why = invalidReason(plist.get(), format); !why.empty()) {
        if (error)
            *error = plistError(NSPropertyListWriteInvalidError, "Property list invalid for format: " + why + ".");
        return nullptr;
    }
    const std::string bytes = format == NSPropertyListXMLFormat_v1_0 ? PropertyListXML::write(plist.get())
                                                                     : PropertyListBinary::write(plist.get());
    return NSData::dataWithBytes(bytes.data(), bytes.size());
}

Id NSPropertyListSerialization::propertyListWithData(const Ref<NSData>& data, NSUInteger options,
                                                     NSPropertyListFormat* format, Ref<NSError>* error)
{
    std::string why = "it is empty";
    Id result;
    const bool binary = data && PropertyListBinary::isBinary(data->view());
    if (data && data->length() > 0)
        result = binary ? PropertyListBinary::read(data->view(), options, why)
                        : PropertyListXML::read(data->view(), options, why);
    if (!result) {
        if (error) *error = plistError(NSPropertyListReadCorruptError, "The data couldn\u2019t be read: " + why + ".");
        return nullptr;
    }
    if (format) *format = binary ? NSPropertyListBinaryFormat_v1_0 : NSPropertyListXMLFormat_v1_0;
    return result;
}
