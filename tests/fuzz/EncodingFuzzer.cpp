// Encoding detection: bytes read as a plain-text document report an
// encoding that reads them whole (UTF-8 only for valid UTF-8), the text
// written back in that encoding gives the same bytes, and the same bytes in
// a file are judged the same by the encoding manager.
#include <unicode/ucnv.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AppKit/NSAttributedStringDocumentReading.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "FuzzSupport.h"
#include "ZAKAppKit/ZAKEncodingManager/ZAKEncodingManager.h"

namespace {

std::filesystem::path g_file;

bool isValidUTF8(const uint8_t* data, size_t size)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("UTF-8", &status);
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::vector<UChar> out(size + 1);
    ucnv_toUChars(converter, out.data(), int32_t(out.size()), reinterpret_cast<const char*>(data), int32_t(size),
                  &status);
    ucnv_close(converter);
    return U_SUCCESS(status);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogSink([](const std::string&) {});
    g_file = std::filesystem::temp_directory_path() / ("plumbline-fuzz-encoding-" + std::to_string(::getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Not RTF: the document reader would take it for rich text.
    if (size >= 5 && std::string_view(reinterpret_cast<const char*>(data), 5) == "{\\rtf") return 0;
    {
        auto bytes = NSData::dataWithBytes(data, size);
        Ref<NSDictionary> attributes;
        auto text = NSAttributedStringWithDocumentData(bytes, nullptr, &attributes, nullptr);
        // Only 16- and 32-bit Unicode (after a byte-order mark) may fail.
        if (!text) {
            const bool unicode =
                size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF) ||
                              (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0xFE));
            Fuzz::check(unicode, "plain text does not read");
            return 0;
        }
        Fuzz::check(bool(attributes), "no document attributes");
        auto number = dynamic_ref_cast<NSNumber>(attributes->objectForKey(NSCharacterEncodingDocumentAttribute()));
        Fuzz::check(bool(number), "no encoding reported");
        const NSStringEncoding encoding = number->unsignedIntegerValue();
        if (encoding == NSUTF8StringEncoding) Fuzz::check(isValidUTF8(data, size), "invalid UTF-8 reported as UTF-8");
        // Without a byte-order mark the text writes back as it was read.
        if (encoding != NSUnicodeStringEncoding && encoding != NSUTF32StringEncoding) {
            auto written = text->string()->dataUsingEncoding(encoding);
            Fuzz::check(written && written->isEqualToData(bytes), "the text does not write back as its bytes");
        }

        std::ofstream(g_file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), std::streamsize(size));
        const NSStringEncoding judged =
            ZAKEncodingManager::encodingForFile(NSString::stringWithUTF8String(g_file.string()));
        Fuzz::check(judged == (size ? encoding : NSUTF8StringEncoding), "a file is judged unlike its bytes");
    }
    NSAutoreleasePool::drain();
    return 0;
}
