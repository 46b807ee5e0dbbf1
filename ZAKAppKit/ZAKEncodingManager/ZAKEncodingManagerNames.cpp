// The manager's class operations: IANA names, the encoding of a file and
// the charset detection log.
#include <unicode/ucsdet.h>

#include <algorithm>

#include "AppKit/NSAttributedStringDocumentReading.h"
#include "Foundation/CFStringEncoding.h"
#include "Foundation/NSInputStream.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "ZAKAppKit/ZAKEncodingManager/ZAKEncodingManager.h"

NSStringEncoding ZAKEncodingManager::stringEncodingForMIMEEncoding(const Ref<NSString>& name)
{
    // The name is lowercased before lookup, so "UTF-8" and "utf-8" give the same encoding.
    if (!name) return 0;
    CFStringEncoding encoding = CFStringConvertIANACharSetNameToEncoding(name->lowercaseString());
    if (encoding == kCFStringEncodingInvalidId) return 0;
    NSStringEncoding ns = CFStringConvertEncodingToNSStringEncoding(encoding);
    return ns == kCFStringEncodingInvalidId ? 0 : ns;
}

Ref<NSString> ZAKEncodingManager::MIMEEncodingForStringEncoding(NSStringEncoding encoding)
{
    CFStringEncoding cf = CFStringConvertNSStringEncodingToEncoding(encoding);
    // Nil when the encoding has no CFStringEncoding, or when CoreFoundation knows no IANA name for
    // it.
    return cf == kCFStringEncodingInvalidId ? nullptr : CFStringConvertEncodingToIANACharSetName(cf);
}

namespace {

// The bytes at the end that begin a UTF-8 character and stop before it ends.
NSUInteger cutCharacterLength(const uint8_t* bytes, NSUInteger length)
{
    // Scans at most the last three bytes backwards, skipping continuation bytes (10xxxxxx); the
    // first lead byte found gives the length its character needs. Example: for an ending E2 82, 82
    // is skipped and E2 needs 3 bytes with only 2 present, so 2 are cut. For E2 82 AC, 0 are cut,
    // and an ASCII last byte also gives 0.
    for (NSUInteger back = 1; back <= std::min<NSUInteger>(3, length); ++back) {
        const uint8_t b = bytes[length - back];
        if ((b & 0xC0) == 0x80) continue;
        const NSUInteger needed = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
        return needed > back ? back : 0;
    }
    return 0;
}

}

NSStringEncoding ZAKEncodingManager::encodingForFile(const Ref<NSString>& path)
{
    constexpr NSUInteger kLimit = 1000000;
    Ref<NSInputStream> stream = NSInputStream::inputStreamWithFileAtPath(path);
    // Every failure to open, read or judge the file answers UTF-8 rather than an error.
    if (!stream) return NSUTF8StringEncoding;
    stream->open();
    NSStreamStatus status = stream->streamStatus();
    if (status != NSStreamStatusOpening && status != NSStreamStatusOpen && status != NSStreamStatusReading)
        return NSUTF8StringEncoding;
    auto buffer = NSMutableData::dataWithLength(kLimit);
    NSUInteger filled = 0;
    // read may return fewer bytes than asked, so it loops until the limit, the end (0) or an error
    // (negative); bytes read before an error are still judged.
    while (filled < kLimit) {
        NSInteger n = stream->read(buffer->mutableBytes() + filled, kLimit - filled);
        if (n <= 0) break;
        filled += static_cast<NSUInteger>(n);
    }
    stream->close();
    if (!filled) return NSUTF8StringEncoding;
    // A file longer than the limit may be cut inside a UTF-8 character: the
    // judge sees whole characters only (invalid bytes stay, and still count).
    if (filled == kLimit) filled -= cutCharacterLength(buffer->bytes(), filled);
    buffer->setLength(filled);
    Ref<NSDictionary> attributes;
    // The document reader judges the bytes with no options, and its document attributes carry the
    // encoding it chose.
    if (!NSAttributedStringWithDocumentData(buffer, nullptr, &attributes, nullptr) || !attributes)
        return NSUTF8StringEncoding;
    auto encoding = dynamic_ref_cast<NSNumber>(attributes->objectForKey(NSCharacterEncodingDocumentAttribute()));
    return encoding ? encoding->unsignedIntegerValue() : NSUTF8StringEncoding;
}

NSStringEncoding ZAKEncodingManager::autoDetectedStringEncodingOfData(const Ref<NSData>& data)
{
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open(&status);
    int32_t count = 0;
    const UCharsetMatch** matches = nullptr;
    // Text is set and detection runs only when the detector opened and there is data. ICU reads
    // the bytes in place, and data outlives the detection here.
    if (U_SUCCESS(status) && data) {
        ucsdet_setText(detector, reinterpret_cast<const char*>(data->bytes()), static_cast<int32_t>(data->length()),
                       &status);
        matches = ucsdet_detectAll(detector, &count, &status);
    }
    // On any failure the failure is logged and no candidates are listed.
    if (U_FAILURE(status) || !data) {
        NSLog("TECSniffer - sniff: / Failed to sniff text encoding.");
        count = 0;
    }
    auto names = NSMutableArray::array();
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode nameStatus = U_ZERO_ERROR;
        const char* charset = ucsdet_getName(matches[i], &nameStatus);
        if (U_FAILURE(nameStatus) || !charset) continue;
        // A candidate CoreFoundation knows is logged by its localized name; any other keeps ICU's
        // own name.
        NSStringEncoding encoding = stringEncodingForMIMEEncoding(NSString::stringWithUTF8String(charset));
        Ref<NSString> name =
            encoding ? NSString::localizedNameOfStringEncoding(encoding) : NSString::stringWithUTF8String(charset);
        NSLog("encoding: %@", name);
        names->addObject(name);
    }
    NSLog("result: %@", names);
    if (detector) ucsdet_close(detector);
    // The detector is closed only after the names are read, since the matches belong to it.
    return NSUTF8StringEncoding;
}
