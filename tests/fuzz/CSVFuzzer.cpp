// CSV text: read in chunks of 1, 7 and the default size, every reading
// reports the same; the rows read, written by the CSV writer and read again,
// come back cell for cell. The first byte picks the separator and line end.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSFileHandle.h"
#include "Foundation/NSInputStream.h"
#include "Foundation/NSLog.h"
#include "FuzzSupport.h"
#include "ZAKAppKit/ZAKCSVExport/ZAKCSVExport.h"
#include "ZAKAppKit/ZAKCSVParser/ZAKCSVParser.h"

namespace {

using Rows = std::vector<std::vector<std::u16string>>;

// Collects the parser's reports into rows: each line start opens an empty row and each field
// appends its UTF-16 text to the last row, so a line with no fields leaves an empty row behind; an
// error keeps only its code.
class RowReader : public NSObject, public ZAKCSVParserDelegate {
    NS_OBJECT(RowReader, NSObject)
protected:
    RowReader() = default;

public:
    Rows rows;
    NSInteger failure = 0;
    void parserDidStartDocument(ZAKCSVParser*, const Ref<NSString>&) override { }
    void parserDidStartLine(ZAKCSVParser*, NSUInteger) override { rows.emplace_back(); }
    void parserDidReadField(ZAKCSVParser*, const Ref<NSString>& field) override
    {
        // A field reported before any line start fails the run instead of touching a row that does
        // not exist.
        Fuzz::check(!rows.empty(), "a field outside a line");
        rows.back().push_back(field->utf16());
    }
    void parserDidEndLine(ZAKCSVParser*, NSUInteger) override { }
    void parserDidEndDocument(ZAKCSVParser*, const Ref<NSString>&) override { }
    void parserDidFailWithError(ZAKCSVParser*, const Ref<NSError>& error) override { failure = error->code(); }
};

// Everything one parse yields, compared member by member by the defaulted ==, so two readings
// agree only if their rows, failure code and detected line end all match.
struct Reading {
    Rows rows;
    NSInteger failure = 0;
    NSInteger lineEnd = 0;
    bool operator==(const Reading&) const = default;
};

// Parses the bytes once as UTF-8 with the given separator type and chunk size, then moves the
// reader's rows into the result along with its failure code and the parser's detected line end.
Reading read(const Ref<NSData>& bytes, NSInteger separator, NSUInteger chunk)
{
    auto parser = NSObject::alloc<ZAKCSVParser>()->initWithStream(NSInputStream::inputStreamWithData(bytes),
                                                                  NSUTF8StringEncoding, nullptr);
    Fuzz::check(bool(parser), "a stream of data does not open");
    auto reader = NSObject::make<RowReader>();
    parser->setParserDelegate(reader);
    parser->setSeparatorType(separator);
    parser->setChunkSize(chunk);
    parser->parse();
    return {std::move(reader->rows), reader->failure, parser->detectedLineEnd()};
}

// The path includes the process id, so fuzzer processes running side by side each write their own
// file.
std::filesystem::path g_file;

}

NS_CLASS_DEFINE(RowReader)

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Discards every log line.
    SetLogSink([](const std::string&) {});
    g_file = std::filesystem::temp_directory_path() / ("plumbline-fuzz-csv-" + std::to_string(::getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // The first byte chooses both settings and the rest is the CSV text: a first byte of 7 gives
    // separator 7 % 3 = 1 and line end (7 / 3) % 3 = 2.
    const NSInteger separator = data[0] % 3, lineEnd = (data[0] / 3) % 3;
    {
        auto bytes = NSData::dataWithBytes(data + 1, size - 1);
        const Reading whole = read(bytes, separator, ZAKCSVParser::kDefaultChunkSize);
        // Reading one byte at a time, and in chunks of 7, splits fields, quotes and line breaks
        // across chunk boundaries, and each must still give the default chunk size's reading.
        for (NSUInteger chunk : {1u, 7u})
            Fuzz::check(read(bytes, separator, chunk) == whole, "the chunk size changes what is read");

        // The temporary stream is destroyed at the end of the statement, leaving an empty file for
        // the writer.
        std::ofstream(g_file, std::ios::trunc);
        auto writer = NSObject::alloc<ZAKCSVExport>()->initWithFileHandle(
            NSFileHandle::fileHandleForWritingAtPath(NSString::stringWithUTF8String(g_file.string())));
        writer->setEncoding(NSUTF8StringEncoding);
        writer->setSeparatorType(separator);
        writer->setLineEndType(lineEnd);
        std::vector<Id> rows;
        for (const auto& row : whole.rows) {
            std::vector<Id> cells;
            for (const auto& cell : row) cells.push_back(NSString::stringWithUTF16(cell));
            rows.push_back(NSArray::arrayWithVector(std::move(cells)));
        }
        writer->writeRows(NSArray::arrayWithVector(std::move(rows)));
        writer->setFilehandle(nullptr);
        std::ifstream in(g_file, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

        // Chunk size 7 alone suffices here, because the checks above already tied every chunk size
        // to the same reading.
        const Reading again = read(NSData::dataWithBytes(written.data(), written.size()), separator, 7);
        Fuzz::check(again.failure == 0, "what the writer wrote does not read", written);
        // A row without cells is written as one empty cell.
        Rows expected = whole.rows;
        for (auto& row : expected)
            if (row.empty()) row.emplace_back();
        Fuzz::check(again.rows == expected, "rows do not read back as written", written);
        // The first line break decides, unless a cell holds one first.
        bool breaksInCells = false;
        for (const auto& row : expected)
            for (const auto& cell : row) breaksInCells |= cell.find_first_of(u"\r\n") != std::u16string::npos;
        if (!expected.empty() && !breaksInCells)
            Fuzz::check(again.lineEnd == (lineEnd == 1 ? 1 : lineEnd == 2 ? 2 : 0), "the line end is misread", written);
    }
    // The block above has already ended, so its local references are gone before the pool is
    // drained.
    NSAutoreleasePool::drain();
    return 0;
}
