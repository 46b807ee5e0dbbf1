// The CSV writer's lines, and rows written and read back by the reader.
#include <gtest/gtest.h>

#include <random>

#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNumber.h"
#include "TemporaryFolder.h"
#include "ZAKAppKit/ZAKCSVExport/ZAKCSVExport.h"
#include "ZAKAppKit/ZAKCSVParser/ZAKCSVParser.h"

namespace {

// A cell that is no string but says how it reads.
class InspectorCell : public NSObject {
    // Stands in for a non-string cell; the writer must take its text from stringRepresentation.
    NS_OBJECT(InspectorCell, NSObject)
protected:
    InspectorCell() = default;

public:
    Ref<NSString> stringRepresentation() { return "in spector"_ns; }
    static void describeClass(NSClassMembers<InspectorCell>& m)
    {
        // Registering the method by name lets the writer send stringRepresentation as a selector.
        // An NSNumber has no such entry, and the writer raises for it below.
        m.action("stringRepresentation", &InspectorCell::stringRepresentation);
    }
};

using Rows = std::vector<std::vector<std::string>>;

// Converts nested string vectors into an NSArray of NSArray rows of NSString cells, the shape
// writeRows takes.
Ref<NSArray> arrayOf(const Rows& rows)
{
    std::vector<Id> out;
    for (const auto& row : rows) {
        std::vector<Id> cells;
        for (const auto& cell : row) cells.push_back(NSString::stringWithUTF8String(cell));
        out.push_back(NSArray::arrayWithVector(std::move(cells)));
    }
    return NSArray::arrayWithVector(std::move(out));
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps CR and LF bytes exactly as they were written.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes with a fresh writer configured by `setUp`, answers the file.
class WriterFixture : public ::testing::Test {
protected:
    Ref<ZAKCSVExport> writer()
    {
        // Truncates the file before opening the handle, so each writer starts on an empty file
        // even when a test makes several.
        writeFile(m_folder / "out.csv", "");
        auto handle = NSFileHandle::fileHandleForWritingAtPath(m_folder.ns("out.csv"));
        auto writer = NSObject::alloc<ZAKCSVExport>()->initWithFileHandle(handle);
        // UTF-8 is the default here; the encoding tests change it afterwards.
        writer->setEncoding(NSUTF8StringEncoding);
        return writer;
    }
    std::string written() { return readFile(m_folder / "out.csv"); }
    TemporaryFolder m_folder;
};

// Collects the rows the reader reports.
class RowCollector : public NSObject, public ZAKCSVParserDelegate {
    NS_OBJECT(RowCollector, NSObject)
protected:
    RowCollector() = default;

public:
    Rows rows;
    bool failed = false;
    void parserDidStartDocument(ZAKCSVParser*, const Ref<NSString>&) override { }
    // Starting a row on each line start means an empty line still produces an empty row to
    // compare.
    void parserDidStartLine(ZAKCSVParser*, NSUInteger) override { rows.emplace_back(); }
    void parserDidReadField(ZAKCSVParser*, const Ref<NSString>& field) override
    {
        // Fields go into the row opened by the latest line start.
        rows.back().push_back(field->UTF8String());
    }
    void parserDidEndLine(ZAKCSVParser*, NSUInteger) override { }
    void parserDidEndDocument(ZAKCSVParser*, const Ref<NSString>&) override { }
    void parserDidFailWithError(ZAKCSVParser*, const Ref<NSError>&) override { failed = true; }
};

}

NS_CLASS_DEFINE(InspectorCell)
NS_CLASS_DEFINE(RowCollector)

using ZAKCSVExportTest = WriterFixture;

TEST_F(ZAKCSVExportTest, QuotesOnlyTheCellsThatNeedIt)
{
    struct Case {
        const char* note;
        Rows rows;
        NSInteger separator;
        NSInteger lineEnd;
        bool force;
        std::string written;
    };
    // Separator 0 is comma, 1 semicolon and 2 tab; line end 0 is CRLF, 1 CR and 2 LF; 7 falls back
    // to comma and CRLF. A cell is quoted when it holds a space, any of the three separators, a
    // quote, CR or LF, or a trailing backslash. A leading # or U+FEFF triggers quotes only in the
    // first cell. An empty row is written like one empty cell.
    const Case cases[] = {
        {"defaults", {{"a", "b", "c"}}, 0, 0, false, "a,b,c\r\n"},
        {"quotes doubled", {{"\"word\""}}, 0, 0, false, "\"\"\"word\"\"\"\r\n"},
        {"space", {{"a b", "ab"}}, 0, 0, false, "\"a b\",ab\r\n"},
        {"forced", {{"ab", "c"}}, 0, 0, true, "\"ab\",\"c\"\r\n"},
        {"any separator", {{"a;b", "c\td", "e,f"}}, 0, 0, false, "\"a;b\",\"c\td\",\"e,f\"\r\n"},
        {"tab and LF", {{"a", "b"}}, 2, 2, false, "a\tb\n"},
        {"semicolon and CR", {{"a", "b"}}, 1, 1, false, "a;b\r"},
        {"unknown types", {{"a", "b"}}, 7, 7, false, "a,b\r\n"},
        {"line breaks", {{"a\nb", "c\rd"}}, 0, 2, false, "\"a\nb\",\"c\rd\"\n"},
        {"a first cell with #", {{"#a", "#b"}}, 0, 2, false, "\"#a\",#b\n"},
        {"a lone empty cell", {{""}, {"", ""}, {}}, 0, 2, false, "\"\"\n,\n\"\"\n"},
        {"backslashes", {{"a\\", "b\\c"}}, 0, 2, false, "\"a\\\",\"b\\c\"\n"},
        {"a first cell with U+FEFF",
         {{"\xEF\xBB\xBFx", "\xEF\xBB\xBFy"}},
         0,
         2,
         false,
         "\"\xEF\xBB\xBFx\",\xEF\xBB\xBFy\n"},
    };
    for (const auto& c : cases) {
        // A new writer per case, so every case's file holds only its own rows.
        auto w = writer();
        w->setSeparatorType(c.separator);
        w->setLineEndType(c.lineEnd);
        w->setForceQuotes(c.force);
        w->writeRows(arrayOf(c.rows));
        EXPECT_EQ(written(), c.written) << c.note;
    }
}

TEST_F(ZAKCSVExportTest, AFreshWriterEndsSingleRowsWithCR)
{
    auto w = writer();
    w->writeRow(NSArray::arrayWithObjects({"a"_ns, NSObject::make<InspectorCell>()}));
    // With no line-end type set, writeRow ends the row with CR, while writeRows on such a writer
    // ends with CRLF, as the encoding test shows. The inspector's text is quoted because it has a
    // space.
    EXPECT_EQ(written(), "a,\"in spector\"\r");
}

TEST_F(ZAKCSVExportTest, RowsThatCannotBeEncodedRaiseBeforeAnythingIsWritten)
{
    auto w = writer();
    // Encoding 0 means none, so the very first row is refused, and the message counts rows from 1.
    w->setEncoding(0);
    try {
        w->writeRows(arrayOf({{"a"}}));
        ADD_FAILURE() << "no encoding accepted";
    } catch (const NSException& e) {
        EXPECT_EQ(e.nameUTF8(), NSInvalidArgumentException);
        EXPECT_EQ(e.reasonUTF8(), "Row 1 cannot be written: no encoding is set");
    }
    w->setEncoding(NSISOLatin1StringEncoding);
    try {
        // Rows are checked one at a time: the first row is written in Latin 1, and the second
        // raises with its row number.
        w->writeRows(arrayOf({{"caf\xC3\xA9"}, {"\xE6\x97\xA5"}}));
        ADD_FAILURE() << "an unencodable row accepted";
    } catch (const NSException& e) {
        EXPECT_EQ(e.nameUTF8(), NSInvalidArgumentException);
        EXPECT_EQ(e.reasonUTF8(), "Row 2 cannot be encoded in Western (ISO Latin 1)");
    }
    // The file holds only the first row, in its one-byte Latin 1 form with CRLF.
    EXPECT_EQ(written(), "caf\xE9\r\n");
    try {
        w->writeRow(NSArray::arrayWithObject(NSNumber::numberWithInt(1)));
        ADD_FAILURE() << "a cell without stringRepresentation accepted";
    } catch (const NSException& e) {
        EXPECT_EQ(e.nameUTF8(), NSInvalidArgumentException);
        // Only the unrecognized-selector part of the message is checked, since the rest names the
        // receiver.
        EXPECT_NE(e.reasonUTF8().find("stringRepresentation]: unrecognized selector"), std::string::npos);
    }
}

TEST_F(ZAKCSVExportTest, CellsThatLookLikeSyntaxReadBack)
{
    // CR LF ends (the default), trailing backslashes, a leading U+FEFF,
    // characters other than CR and LF that end lines elsewhere, and cells
    // that end in a prefix (U+0600) or begin with a mark.
    const Rows rows = {{"a\\", "b"},
                       {"\xEF\xBB\xBF"
                        "c",
                        "d\\"},
                       {"e\ff", "g\xC2\x85h", "\xE2\x80\xA9"},
                       {"\\"},
                       {"x\xD8\x80", "\xCC\x81y", "\xD8\x80"}};
    auto w = writer();
    w->writeRows(arrayOf(rows));
    // The parser is built without a separator, so this relies on the writer's default comma
    // matching the parser's default.
    auto parser = NSObject::alloc<ZAKCSVParser>()->initWithContentsOfCSVFile(m_folder.ns("out.csv"),
                                                                             NSUTF8StringEncoding, nullptr);
    auto collector = NSObject::make<RowCollector>();
    parser->setParserDelegate(collector);
    parser->parse();
    EXPECT_FALSE(collector->failed);
    EXPECT_EQ(collector->rows, rows) << written();
}

TEST_F(ZAKCSVExportTest, RowsInUnicodeWithAMarkReadBack)
{
    // One byte-order mark at the start of the file, none before later rows.
    for (NSStringEncoding encoding : {NSUnicodeStringEncoding, NSUTF32StringEncoding}) {
        const Rows rows = {{"a", "b"}, {"c"}, {"d\xC3\xA9"}};
        auto w = writer();
        w->setEncoding(encoding);
        w->writeRows(arrayOf(rows));
        // The parser is given the same encoding; with a single byte-order mark at the start, each
        // row must still come back unchanged.
        auto parser =
            NSObject::alloc<ZAKCSVParser>()->initWithContentsOfCSVFile(m_folder.ns("out.csv"), encoding, nullptr);
        auto collector = NSObject::make<RowCollector>();
        parser->setParserDelegate(collector);
        parser->parse();
        EXPECT_FALSE(collector->failed) << encoding;
        EXPECT_EQ(collector->rows, rows) << encoding;
    }
}

TEST_F(ZAKCSVExportTest, RowsReadBackAsTheyWereWritten)
{
    // Cells of the characters that matter to the format, and of those that
    // look like line breaks or a byte-order mark but are text.
    const std::string alphabet[] = {"a",
                                    "Z",
                                    "7",
                                    " ",
                                    "\t",
                                    ",",
                                    ";",
                                    "\r",
                                    "\n",
                                    "\"",
                                    "#",
                                    "\\",
                                    "\xEF\xBB\xBF",
                                    "\f",
                                    "\v",
                                    "\xC2\x85",
                                    "\xE2\x80\xA8",
                                    "\xD8\x80",
                                    "\xCC\x81"};
    // The fixed seed makes every run produce the same 3000 cases, so a reported case number can be
    // reproduced.
    std::mt19937 random(19);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    int lost = 0;
    constexpr int kCases = 3000;
    for (int n = 0; n < kCases; ++n) {
        // Each case has 1 to 4 rows of 1 to 4 cells. Each cell joins 0 to 5 pieces of the
        // alphabet, so empty cells occur too.
        Rows rows(1 + pick(4));
        for (auto& row : rows) {
            row.resize(1 + pick(4));
            for (auto& cell : row)
                for (int k = pick(6); k > 0; --k) cell += alphabet[pick(std::size(alphabet))];
        }
        NSInteger separator = n % 3;
        // Separator cycles every case and line end every three, so all nine combinations repeat
        // every nine cases.
        NSInteger lineEnd = (n / 3) % 3;
        auto w = writer();
        w->setSeparatorType(separator);
        w->setLineEndType(lineEnd);
        w->writeRows(arrayOf(rows));

        auto parser = NSObject::alloc<ZAKCSVParser>()->initWithContentsOfCSVFile(m_folder.ns("out.csv"),
                                                                                 NSUTF8StringEncoding, nullptr);
        // The parser is told only the separator; it must find any of the three line ends by
        // itself.
        parser->setSeparatorType(separator);
        auto collector = NSObject::make<RowCollector>();
        parser->setParserDelegate(collector);
        parser->parse();
        if (collector->failed || collector->rows != rows) {
            // Only the first three mismatches are printed with the file's content, to keep the
            // output short; the total is checked below.
            if (++lost <= 3) ADD_FAILURE() << "case " << n << " read back differently:\n" << written();
        }
    }
    EXPECT_EQ(lost, 0) << "of " << kCases;
}
