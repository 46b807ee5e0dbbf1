/*
 * Turns document bytes into an attributed string, read as RTF or as plain text. RTF is chosen when
 * the document-type option names it, or, when no type option is given, when the bytes begin with
 * "{\rtf". Plain text is decoded with the encoding option if one is given. Otherwise the encoding
 * comes from a byte-order mark, from whether all bytes decode as UTF-8, or else from the default C
 * string encoding. Errors and document attributes go back through the optional out-pointers.
 */
#include "AppKit/NSAttributedStringDocumentReading.h"

#include <algorithm>

#include "AppKit/RTFReader.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSStringDecoding.h"

Ref<NSString> NSCharacterEncodingDocumentAttribute() { return "CharacterEncoding"_ns; }
Ref<NSString> NSDocumentTypeDocumentAttribute() { return "DocumentType"_ns; }
Ref<NSString> NSPlainTextDocumentType() { return "NSPlainText"_ns; }
Ref<NSString> NSCharacterEncodingDocumentOption() { return "CharacterEncoding"_ns; }
Ref<NSString> NSDocumentTypeDocumentOption() { return "DocumentType"_ns; }

namespace {

bool looksLikeRTF(const Ref<NSData>& data)
{
    static constexpr char start[] = "{\\rtf";
    // Needs at least five bytes and compares exactly those five, not the string's terminating NUL.
    return data->length() >= 5 && std::equal(start, start + 5, data->bytes());
}

bool isRTFRequested(const Ref<NSData>& data, const Ref<NSDictionary>& options)
{
    auto type = options ? dynamic_ref_cast<NSString>(options->objectForKey(NSDocumentTypeDocumentOption())) : nullptr;
    // An explicit type wins over the bytes. Any type other than RTF reads the data as plain text,
    // even data that begins like RTF.
    if (type) return type->isEqualToString(NSRTFTextDocumentType());
    return looksLikeRTF(data);
}

NSStringEncoding encodingOfBytes(const uint8_t* b, NSUInteger n)
{
    // The four-byte marks are tested first because the little-endian UTF-32 mark FF FE 00 00
    // begins with the UTF-16 mark FF FE.
    if (n >= 4 && ((b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) ||
                   (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0)))
        return NSUTF32StringEncoding;
    if (n >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))) return NSUnicodeStringEncoding;
    // UTF-8 only when every byte decodes: a character cut short at the end
    // of the document is invalid too.
    std::u16string ignored;
    if (NSStringAppendDecodablePrefix(b, n, NSUTF8StringEncoding, ignored).usedLength == n) return NSUTF8StringEncoding;
    return NSString::defaultCStringEncoding();
}

}

Ref<NSAttributedString> NSAttributedStringWithDocumentData(const Ref<NSData>& data, const Ref<NSDictionary>& options,
                                                           Ref<NSDictionary>* documentAttributes, Ref<NSError>* error)
{
    if (!data) return nullptr;
    if (isRTFRequested(data, options)) {
        auto rich = NSAttributedStringWithRTF(data, documentAttributes);
        if (!rich && error)
            *error = NSError::errorWithDomain(NSCocoaErrorDomain(), NSFileReadCorruptFileError, nullptr);
        return rich;
    }
    auto given =
        options ? dynamic_ref_cast<NSNumber>(options->objectForKey(NSCharacterEncodingDocumentOption())) : nullptr;
    // A given encoding is used as it stands, even when the bytes carry a different byte-order
    // mark.
    NSStringEncoding encoding = given ? given->unsignedIntegerValue() : encodingOfBytes(data->bytes(), data->length());
    Ref<NSString> text = NSString::stringWithData(data, encoding);
    if (!text) {
        if (error) *error = NSError::errorWithDomain(NSCocoaErrorDomain(), NSFileReadUnknownError, nullptr);
        return nullptr;
    }
    // On this plain-text path the attributes name the plain-text type and the encoding actually
    // used, whether it was given or detected.
    if (documentAttributes) {
        auto attributes = NSMutableDictionary::dictionary();
        attributes->setObject(NSPlainTextDocumentType(), NSDocumentTypeDocumentAttribute());
        attributes->setObject(NSNumber::numberWithUnsignedInteger(encoding), NSCharacterEncodingDocumentAttribute());
        *documentAttributes = attributes;
    }
    return NSAttributedString::initWithString(text);
}
