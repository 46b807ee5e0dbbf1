// Rich text: whatever the bytes hold, the reader answers a string or nil;
// the text it read, written again as RTF (plain ASCII as it is, every other
// unit as \uN), reads back as the same text.
#include "AppKit/RTFReader.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "FuzzSupport.h"

namespace {

std::string asRTF(const std::u16string& text)
{
    std::string rtf = "{\\rtf1\\ansi\\uc0 ";
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}') rtf += char(c);
        else rtf += "\\u" + std::to_string(c < 0x8000 ? int(c) : int(c) - 65536) + " ";
    }
    return rtf + "}";
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        auto read = NSAttributedStringWithRTF(NSData::dataWithBytes(data, size), nullptr);
        if (read) {
            const std::u16string text = read->string()->utf16();
            const std::string rtf = asRTF(text);
            auto again = NSAttributedStringWithRTF(NSData::dataWithBytes(rtf.data(), rtf.size()), nullptr);
            Fuzz::check(bool(again), "written text does not read", rtf);
            Fuzz::check(again->string()->utf16() == text, "written text reads back differently", rtf);
        }
    }
    NSAutoreleasePool::drain();
    return 0;
}
