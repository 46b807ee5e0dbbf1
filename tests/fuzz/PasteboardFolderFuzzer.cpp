// A shared pasteboard's folder as another process may leave it: a "types"
// file of a generation token and any lines, and data files in the folder the
// token names (the input's pieces between NUL bytes: the types, then the
// data of each line in turn). What the pasteboard offers is data of the
// folder's files, each type once, and written back through a pasteboard of
// this process it reads the same in the next process.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AppKit/NSPasteboard.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

fs::path g_runtime;
fs::path g_folder;
unsigned long g_run = 0;

// Each type's bytes, in order, as a fresh process reads them.
std::vector<std::pair<std::string, std::string>> contents()
{
    NSPasteboard::resetForTesting();
    auto board = NSPasteboard::pasteboardWithName("fuzz"_ns);
    std::vector<std::pair<std::string, std::string>> read;
    Ref<NSArray> types = board->types();
    for (NSUInteger i = 0; types && i < types->count(); ++i) {
        auto type = static_ref_cast<NSString>(types->objectAtIndex(i));
        auto data = board->dataForType(type);
        Fuzz::check(bool(data), "an offered type has no data", type->UTF8String());
        read.emplace_back(type->UTF8String(),
                          std::string(reinterpret_cast<const char*>(data->bytes()), data->length()));
    }
    return read;
}

bool isPlainName(const std::string& name)
{
    return !name.empty() && name.size() < 200 && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogSink([](const std::string&) {});
    g_runtime = fs::temp_directory_path() / ("plumbline-fuzz-pasteboard-" + std::to_string(::getpid()));
    fs::create_directories(g_runtime);
    setenv("XDG_RUNTIME_DIR", g_runtime.c_str(), 1);
    g_folder = g_runtime / "plumbline-ipc" / "pasteboards" / "fuzz";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::error_code error;
    fs::remove_all(g_folder, error);
    const std::string token = "1-" + std::to_string(++g_run);
    fs::create_directories(g_folder / token);
    const auto pieces = Fuzz::split(Fuzz::text(data, size), std::string_view("\0", 1), 32);
    // What the other process wrote, by the name of each file.
    std::vector<std::pair<std::string, std::string>> files;
    const auto lines = Fuzz::split(pieces[0], "\n", 32);
    for (size_t i = 0; i < lines.size() && i + 1 < pieces.size(); ++i) {
        const std::string name = "data-" + lines[i];
        if (!isPlainName(lines[i])) continue;
        std::ofstream(g_folder / token / name, std::ios::binary)
            .write(pieces[i + 1].data(), std::streamsize(pieces[i + 1].size()));
        files.emplace_back(name, pieces[i + 1]);
    }
    std::ofstream(g_folder / "types", std::ios::binary) << token << "\n" << pieces[0];
    {
        const auto offered = contents();
        for (size_t i = 0; i < offered.size(); ++i) {
            bool fromFile = false;
            for (const auto& [name, bytes] : files) fromFile |= bytes == offered[i].second;
            Fuzz::check(fromFile, "offered data comes from no file of the folder", offered[i].first);
            for (size_t j = 0; j < i; ++j)
                Fuzz::check(offered[j].first != offered[i].first, "a type is offered twice", offered[i].first);
        }

        // This process writes what it read; the next one reads the same.
        NSPasteboard::resetForTesting();
        auto board = NSPasteboard::pasteboardWithName("fuzz"_ns);
        std::vector<Id> types;
        for (const auto& [type, bytes] : offered) types.push_back(NSString::stringWithUTF8String(type));
        board->declareTypes(NSArray::arrayWithVector(std::move(types)), nullptr);
        for (const auto& [type, bytes] : offered)
            board->setData(NSData::dataWithBytes(bytes.data(), bytes.size()), NSString::stringWithUTF8String(type));
        Fuzz::check(contents() == offered, "a pasteboard written back reads differently in the next process");
    }
    NSPasteboard::resetForTesting();
    NSAutoreleasePool::drain();
    return 0;
}
