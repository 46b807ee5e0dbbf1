// What the reader reports for each kind of input: the format as it stands,
// its quirks (kept, as files in the field rely on them) and the repairs.
#include <gtest/gtest.h>

#include <random>

#include "CSVTranscript.h"
#include "Foundation/NSException.h"
#include "TemporaryFolder.h"

// The header declares CSVTranscript with NS_OBJECT only; this line gives the class its definition
// for the test program.
NS_CLASS_DEFINE(CSVTranscript)

namespace {

// The note labels a failing case. The transcript is the exact text a CSVTranscript must build for
// the input.
struct Case {
    const char* note;
    std::string input;
    std::string transcript;
};

}

TEST(ZAKCSVParser, ReportsLinesAndFieldsAsTheFormatReadsThem)
{
    using namespace std::string_literals;
    const Case cases[] = {
        {"two LF lines", "a,b,c\nd,e,f\n", "<1:[a][b][c];2:[d][e][f];>"},
        {"separator before LF", "a,b,\n", "<1:[a][b][];>"},
        {"separator at the very end", "a,b,", "<1:[a][b];>"},
        {"CR LF ends a line once", "a,b\r\nc,d\r\n", "<1:[a][b];2:[c][d];>"},
        {"empty CR LF lines merge", "a\r\n\r\nb\r\n", "<1:[a];2:[b];>"},
        {"only CR and LF break lines", "a\fb,\vc\xC2\x85\xE2\x80\xA8\xE2\x80\xA9\n",
         "<1:[a\fb][\vc\xC2\x85\xE2\x80\xA8\xE2\x80\xA9];>"},
        {"quotes keep a form feed", "\"\f\",\"a\fb\f\"\n", "<1:[\f][a\fb\f];>"},
        {"inside quotes a backslash is text", "\"a\\\",\"\\\"\n", "<1:[a\\][\\];>"},
        {"CR lines", "a\rb\r", "<1:[a];2:[b];>"},
        {"LF lines", "a\nb\n", "<1:[a];2:[b];>"},
        {"LF and an empty last line", "a\n\n", "<1:[a];2:[];>"},
        {"quoted with doubled quotes", "\"x,\"\"y\"\"\"", "<1:[x,\"y\"];>"},
        {"stray quote joins lines", "a\"b,\nc\",d", "<1:[a\"b,\\nc\"][d];>"},
        {"backslash escape stays", "a\\,b", "<1:[a\\,b];>"},
        {"escaped quote", "a\\\"b,c", "<1:[a\\\"b][c];>"},
        {"comment line", "#note\na,b\n", "<1:[a][b];>"},
        {"# after CR LF is a comment", "a\r\n#b\r\nc", "<1:[a];2:[c];>"},
        {"# after LF is a comment", "a\n#b\nc", "<1:[a];2:[c];>"},
        {"leading line break", "\na", "<1:[];2:[a];>"},
        {"pairs of quotes collapse anywhere", "a\"\"b", "<1:[a\"b];>"},
        {"empty lines merge", "a\n\nb\n", "<1:[a];2:[b];>"},
        {"empty fields", "a,,b", "<1:[a][][b];>"},
        {"mixed line ends", "a\r\nb\nc\rd\n", "<1:[a];2:[b];3:[c];4:[d];>"},
        {"quoted line breaks", "\"a\r\nb\",c\n", "<1:[a\\r\\nb][c];>"},
        {"a mark after a separator begins the next field", "ab,\xCC\x81x,y\n", "<1:[ab][\xCC\x81x][y];>"},
        {"a quote after a prefix closes its field", "\"a\xD8\x80\",\xD8\x80,b\n", "<1:[a\xD8\x80][\xD8\x80][b];>"},
        {"a field cut by the end of the input", "a,bc", "<1:[a][bc];>"},
        // Repairs.
        {"quoted field keeps a leading separator", "\",x\",y", "<1:[,x][y];>"},
        {"a lone quote holds the quote", "\"", "<1:[\"];!2"},
        {"quote open at the end", "a,\"b\nc", "<1:[a][\"b\\nc];!2"},
        {"UTF-8 mark dropped",
         "\xEF\xBB\xBF"
         "a,b",
         "<1:[a][b];>"},
        {"a later U+FEFF stays",
         "a,\xEF\xBB\xBF"
         "b",
         "<1:[a][\xEF\xBB\xBF"
         "b];>"},
        {"no input", "", "<>"},
    };
    // Each input is read as UTF-8 in default chunks, with the default field limit.
    for (const auto& c : cases) EXPECT_EQ(transcriptOf(c.input), c.transcript) << c.note;
}

TEST(ZAKCSVParser, TrimsSpacesOnlyWhenAsked)
{
    // Each call builds a fresh stream and parser, so the untrimmed and trimmed reads of one input
    // do not affect each other.
    auto parse = [](const std::string& input, bool trim) {
        auto stream = NSInputStream::inputStreamWithData(NSData::dataWithBytes(input.data(), input.size()));
        auto parser = NSObject::alloc<ZAKCSVParser>()->initWithStream(stream, NSUTF8StringEncoding, nullptr);
        auto transcript = NSObject::make<CSVTranscript>();
        parser->setParserDelegate(transcript);
        parser->setTrimSpaces(trim);
        parser->parse();
        return transcript->text;
    };
    // Spaces inside quotes go too, and so do other spaces than ASCII's
    // (U+00A0, U+3000).
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {" a , b \n", "<1:[ a ][ b ];>", "<1:[a][b];>"},
        {"\" a \",\"\"\" b\"\" \"\r\n", "<1:[ a ][\" b\" ];>", "<1:[a][\" b\"];>"},
        {"\xC2\xA0x\xE3\x80\x80,y\n", "<1:[\xC2\xA0x\xE3\x80\x80][y];>", "<1:[x][y];>"},
    };
    // Trimming removes leading and trailing spaces even inside quotes, and this includes U+00A0
    // and U+3000. In the second input the quotes that belong to the field stay ([" b"]); only the
    // outer spaces go.
    for (const auto& [input, kept, trimmed] : cases) {
        EXPECT_EQ(parse(input, false), kept) << input;
        EXPECT_EQ(parse(input, true), trimmed) << input;
    }
}

TEST(ZAKCSVParser, DetectsTheFirstLineEndConvention)
{
    // Expected codes: 0 for CR LF, 1 for CR, 2 for LF, and NSNotFound when no CR or LF appears.
    // Only the first line end counts: "a\nb\r\n" gives 2. "ab\r" gives 1 with nothing after the
    // CR. In "\"x\r\n\"\r" the CR LF inside quotes decides, giving 0.
    const std::pair<std::string, NSInteger> cases[] = {
        {"a\r\n", 0},
        {"a\rb", 1},
        {"a\n", 2},
        {"abc", NSNotFound},
        {"a\r\nb\nc\rd\n", 0},
        {"a\nb\r\n", 2},
        {"ab\r", 1},
        {"a,b\rc,d\r", 1},
        {"a\rb\n", 1},
        {"\"x\r\n\"\r", 0},
        {"a\f\xC2\x85", NSNotFound},
    };
    for (const auto& [input, expected] : cases) {
        // Small chunk sizes cut between a CR and its LF. A CR at the end of a chunk must give the
        // same answer as when the next byte is visible.
        for (NSUInteger chunk : {1u, 2u, 3u, 4u, 5u, 7u, 16384u}) {
            auto stream = NSInputStream::inputStreamWithData(NSData::dataWithBytes(input.data(), input.size()));
            auto parser = NSObject::alloc<ZAKCSVParser>()->initWithStream(stream, NSUTF8StringEncoding, nullptr);
            parser->setChunkSize(chunk);
            parser->parse();
            EXPECT_EQ(parser->detectedLineEnd(), expected) << input << " in chunks of " << chunk;
        }
    }
}

TEST(ZAKCSVParser, ChunkSizesDoNotChangeWhatIsRead)
{
    // One- to four-byte characters, a combining accent (also after a run of
    // ASCII), a flag of two regional indicators, delimiters inside quotes and
    // CR LF, cut everywhere by the chunk sizes.
    const std::string input = "na\xC3\xAFve,\xE6\x97\xA5\xE6\x9C\xAC,\xF0\x9F\x98\x80\r\n"
                              "e\xCC\x81t\xC3\xA9,\"q,\xE2\x82\xAC\"\"\",\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\r\n"
                              "\"ab, cd, ef\",xye\xCC\x81z,plain text\r\n"
                              "#x,\xC3\xA9\r\nlast";
    const std::string expected = transcriptOf(input, NSUTF8StringEncoding, 16384);
    EXPECT_EQ(expected, "<1:[na\xC3\xAFve][\xE6\x97\xA5\xE6\x9C\xAC][\xF0\x9F\x98\x80];"
                        "2:[e\xCC\x81t\xC3\xA9][q,\xE2\x82\xAC\"][\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA];"
                        "3:[ab, cd, ef][xye\xCC\x81z][plain text];4:[last];>");
    for (NSUInteger chunk : {1u, 2u, 3u, 7u})
        EXPECT_EQ(transcriptOf(input, NSUTF8StringEncoding, chunk), expected) << "chunks of " << chunk;
}

TEST(ZAKCSVParser, RandomTextReadsTheSameInChunksOfOneByteAsInLargeChunks)
{
    // In large chunks whole fields are taken at once; one byte at a time the
    // reader goes character by character. Pieces that decide where a field
    // ends: quotes, pairs of quotes, escapes, separators, line breaks, "#",
    // spaces, marks (also after a separator), Latin, CJK and Hangul text, and
    // a prefix that joins what follows it (U+0600).
    const char* pieces[] = {"a",        "bc",       "12",       "\"",        "\"\"",     "\\",           ",",
                            ",",        ",",        ";",        "\r",        "\n",       "\r\n",         "#",
                            " ",        "\xC2\xA0", "\xC3\xA9", "e\xCC\x81", "\xCC\x81", "\xE6\x97\xA5", "\xED\x95\x9C",
                            "\xD8\x80", "\t"};
    // The seed is fixed, so the same 400 documents of 0 to 59 pieces are generated on every run.
    // "," is listed three times, which makes it three times as likely as any single other piece.
    std::mt19937 random(11);
    for (int document = 0; document < 400; ++document) {
        std::string input;
        const size_t count = random() % 60;
        for (size_t k = 0; k < count; ++k) input += pieces[random() % std::size(pieces)];
        for (bool trim : {false, true}) {
            std::string transcripts[2];
            for (int large = 0; large < 2; ++large) {
                auto stream = NSInputStream::inputStreamWithData(NSData::dataWithBytes(input.data(), input.size()));
                auto parser = NSObject::alloc<ZAKCSVParser>()->initWithStream(stream, NSUTF8StringEncoding, nullptr);
                auto transcript = NSObject::make<CSVTranscript>();
                parser->setParserDelegate(transcript);
                parser->setChunkSize(large ? ZAKCSVParser::kDefaultChunkSize : 1);
                parser->setTrimSpaces(trim);
                parser->parse();
                transcripts[large] = transcript->text;
            }
            // ASSERT stops at the first difference and prints the input that caused it.
            ASSERT_EQ(transcripts[1], transcripts[0]) << input << (trim ? " trimmed" : "");
        }
    }
}

TEST(ZAKCSVParser, ReadsByteOrderMarksOnlyForDeclaredUnicode)
{
    using namespace std::string_literals;
    struct MarkCase {
        const char* note;
        std::string bytes;
        NSStringEncoding declared;
        std::string transcript;
    };
    const MarkCase cases[] = {
        {"UTF-16 LE mark",
         "\xFF\xFE"
         "a\0,\0b\0"s,
         NSUnicodeStringEncoding, "<1:[a][b];>"},
        {"UTF-16 BE mark", "\xFE\xFF\0a\0,\0b"s, NSUnicodeStringEncoding, "<1:[a][b];>"},
        {"UTF-16 without a mark is big-endian", "\0a\0,\0b"s, NSUnicodeStringEncoding, "<1:[a][b];>"},
        {"UTF-32 BE mark", "\0\0\xFE\xFF\0\0\0a"s, NSUTF32StringEncoding, "<1:[a];>"},
        {"UTF-32 LE mark", "\xFF\xFE\0\0a\0\0\0"s, NSUTF32StringEncoding, "<1:[a];>"},
        {"a UTF-16 mark read in chunks of one byte",
         "\xFF\xFE"
         "a\0"s,
         NSUnicodeStringEncoding, "<1:[a];>"},
        {"Windows Latin 1 looks for no mark",
         "\xEF\xBB\xBF"
         "a",
         NSWindowsCP1252StringEncoding,
         "<1:[\xC3\xAF\xC2\xBB\xC2\xBF"
         "a];>"},
    };
    // Each case is also read one byte at a time, so a byte order mark split across reads must
    // still be recognised. The UTF-16 case without a mark is read big-endian, and under Windows
    // Latin 1 the three mark bytes stay as three characters.
    for (const auto& c : cases) {
        EXPECT_EQ(transcriptOf(c.bytes, c.declared), c.transcript) << c.note;
        EXPECT_EQ(transcriptOf(c.bytes, c.declared, 1), c.transcript) << c.note << " in chunks of 1";
    }
}

TEST(ZAKCSVParser, DelimitersAreOneOrdinaryCharacter)
{
    auto parser = NSObject::alloc<ZAKCSVParser>()->initWithCSVString("a|b;c"_ns, NSUTF8StringEncoding, nullptr);
    // Each bad delimiter is rejected: empty, longer than one character, or one of "#", the quote,
    // the backslash, LF or CR. Each raises NSInvalidArgumentException with the reason "<text>
    // cannot be used as a delimiter".
    for (const char* bad : {"", ";;", "#", "\"", "\\", "\n", "\r"}) {
        try {
            parser->setDelimiter(NSString::stringWithUTF8String(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const NSException& e) {
            EXPECT_EQ(e.nameUTF8(), NSInvalidArgumentException);
            EXPECT_EQ(e.reasonUTF8(), std::string(bad) + " cannot be used as a delimiter");
        }
    }
    EXPECT_THROW(parser->setDelimiter(nullptr), NSException);
    parser->setDelimiter("|"_ns);
    // A delimiter set directly has no separator type.
    EXPECT_EQ(parser->separatorType(), NSNotFound);
    auto transcript = NSObject::make<CSVTranscript>();
    parser->setParserDelegate(transcript);
    // Not while a run reads.
    transcript->onField = [](ZAKCSVParser* p, const std::string&) {
        EXPECT_THROW(p->setDelimiter(","_ns), NSException);
    };
    parser->parse();
    EXPECT_EQ(transcript->text, "<1:[a][b;c];>");

    // The types map 0 to ",", 1 to ";" and 2 to tab, and setting a type also sets the delimiter.
    const std::pair<NSInteger, const char*> types[] = {{0, ","}, {1, ";"}, {2, "\t"}};
    for (const auto& [type, text] : types) {
        parser->setSeparatorType(type);
        EXPECT_EQ(parser->delimiter()->UTF8String(), text);
        EXPECT_EQ(parser->separatorType(), type);
    }
    // The loop left type 2 in place, and an out-of-range type must keep it.
    parser->setSeparatorType(3);
    EXPECT_EQ(parser->separatorType(), 2) << "an unknown type changes nothing";
}

TEST(ZAKCSVParser, AutodetectsTheSeparatorOfTheFirstLine)
{
    TemporaryFolder folder;
    // Only the first line is looked at: "abc\nd,e" gives NSNotFound. The earliest of ",", ";" and
    // tab decides, and a comma inside quotes still counts ("\"x,y\";z" gives 0). A line of 3000
    // characters with no separator gives NSNotFound, and so does input with a NUL byte before its
    // comma.
    const std::pair<std::string, NSInteger> cases[] = {
        {"a;b,c\n", 1},
        {"a,b;c", 0},
        {"a\tb", 2},
        {"\"x,y\";z", 0},
        {"abc\nd,e", NSNotFound},
        {std::string(3000, 'x'), NSNotFound},
        {std::string("a\0,b", 4), NSNotFound},
    };
    int n = 0;
    for (const auto& [contents, expected] : cases) {
        std::string name = "f" + std::to_string(n++) + ".csv";
        writeFile(folder / name, contents);
        EXPECT_EQ(ZAKCSVParser::autodetectSeparatorForCSVFile(folder.ns(name)), expected) << contents;
    }
    // A missing file gives NSNotFound as well, and nothing throws.
    EXPECT_EQ(ZAKCSVParser::autodetectSeparatorForCSVFile(folder.ns("missing.csv")), NSNotFound);
}

TEST(ZAKCSVParser, CancellingEndsTheRunAfterTheCharacterAtHand)
{
    // The callback cancels when field "a" arrives. If a separator ended it, the transcript stops
    // at once with "!3". If a line break ended it, ";" still comes first. Neither case reaches
    // ">".
    const std::pair<std::string, std::string> cases[] = {
        {"a,b,c\nd", "<1:[a]!3"},    // ended by a separator: nothing more
        {"a\nb,c\nd", "<1:[a];!3"},  // ended by a line break: its line still ends
    };
    for (const auto& [input, expected] : cases) {
        auto parser = NSObject::alloc<ZAKCSVParser>()->initWithCSVString(NSString::stringWithUTF8String(input),
                                                                         NSUTF8StringEncoding, nullptr);
        auto transcript = NSObject::make<CSVTranscript>();
        transcript->onField = [](ZAKCSVParser* p, const std::string& field) {
            if (field == "a") p->cancelParsing();
        };
        parser->setParserDelegate(transcript);
        parser->parse();
        EXPECT_EQ(transcript->text, expected);
        ASSERT_TRUE(parser->error());
        // The cancellation error is expected to carry an empty userInfo.
        EXPECT_EQ(parser->error()->userInfo()->count(), 0u);
    }
}

TEST(ZAKCSVParser, ARepeatedRunStartsOverFromTheFile)
{
    TemporaryFolder folder;
    writeFile(folder / "a.csv", "a,b\n");
    auto parser =
        NSObject::alloc<ZAKCSVParser>()->initWithContentsOfCSVFile(folder.ns("a.csv"), NSUTF8StringEncoding, nullptr);
    ASSERT_TRUE(parser);
    auto transcript = NSObject::make<CSVTranscript>();
    parser->setParserDelegate(transcript);
    // A parser made from a file reads it again from the start, so the second run repeats the whole
    // transcript.
    parser->parse();
    parser->parse();
    EXPECT_EQ(transcript->text, "<1:[a][b];><1:[a][b];>");

    auto fromString = NSObject::alloc<ZAKCSVParser>()->initWithCSVString("a,b"_ns, NSUTF8StringEncoding, nullptr);
    fromString->setParserDelegate(transcript);
    transcript->text.clear();
    // The second run of a parser made from a string is expected to report only an empty document,
    // "<>".
    fromString->parse();
    fromString->parse();
    EXPECT_EQ(transcript->text, "<1:[a][b];><>");
}
