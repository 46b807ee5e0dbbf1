#pragma once
// Property lists: strings, numbers (integers, reals, booleans), data, dates,
// arrays and dictionaries with string keys, read and written as XML or binary
// (PropertyListXML.h, PropertyListBinary.h); a reader tells the two apart by
// the binary header. What is written reads back as the same value: a boolean
// as a Bool NSNumber, never as 1; an integer over its whole signed and
// unsigned 64-bit range; a real with every bit of its double, -0.0 included
// (so a float widened to double reads back as that float); a date to the
// bit, except that XML dates carry the whole second they fall in. A value a
// format cannot hold is refused with an error instead of being changed: in
// XML, a string with U+0000 or an unpaired surrogate, a NaN other than the
// plain one, a date outside the years 0 to 9999; in either, a date that is
// not finite. Reading refuses what it cannot take whole in the same way.
#include "Foundation/NSData.h"
#include "Foundation/NSError.h"

enum NSPropertyListFormat : NSUInteger {
    NSPropertyListOpenStepFormat = 1,
    NSPropertyListXMLFormat_v1_0 = 100,
    NSPropertyListBinaryFormat_v1_0 = 200,
};

enum NSPropertyListMutabilityOptions : NSUInteger {
    NSPropertyListImmutable = 0,
    NSPropertyListMutableContainers = 1,
    NSPropertyListMutableContainersAndLeaves = 2,
};

// Error codes in NSCocoaErrorDomain.
inline constexpr NSInteger NSPropertyListReadCorruptError = 3840;
inline constexpr NSInteger NSPropertyListWriteInvalidError = 3852;

class NSPropertyListSerialization : public NSObject {
    NS_OBJECT(NSPropertyListSerialization, NSObject)
protected:
    NSPropertyListSerialization() = default;

public:
    // Whether every value in the tree is a property-list value the format
    // can hold (XML or binary).
    static bool propertyListIsValidForFormat(const Id& plist, NSPropertyListFormat format);

    // The XML text or binary bytes of the property list, or nil with an error
    // when a value is not one the format can hold.
    static Ref<NSData> dataWithPropertyList(const Id& plist, NSPropertyListFormat format, NSUInteger options,
                                            Ref<NSError>* error);
    // The property list in the XML or binary data, or nil with an error
    // saying why it could not be read. Containers are immutable unless the
    // options ask for mutable ones.
    static Id propertyListWithData(const Ref<NSData>& data, NSUInteger options, NSPropertyListFormat* format,
                                   Ref<NSError>* error);
};
