// How a run ends when its input cannot be opened, read or decoded, when a
// quote stays open and when a field outgrows the limit.
#include <gtest/gtest.h>

#include <cstring>

#include "CSVTranscript.h"
#include "TemporaryFolder.h"

namespace {

// Gives the bytes it was made with, then fails with EIO.
class FailingStream : public NSInputStream {
    NS_OBJECT(FailingStream, NSInputStream)
protected:
    FailingStream() = default;

public:
    std::string bytes;
    // The stream opens without touching any file. Each read copies up to maxLength bytes from the
    // front of bytes and erases them, so successive calls walk through the string. Only once it is
    // empty does a read record EIO as the stream error and return -1, so the failure always comes
    // after every byte has been handed out.
    void open() override { setStreamStatus(NSStreamStatusOpen); }
    NSInteger read(uint8_t* buffer, NSUInteger maxLength) override
    {
        if (bytes.empty()) {
            setStreamError(NSError::errorWithPOSIXCode(EIO));
            return -1;
        }
        NSUInteger n = std::min<NSUInteger>(maxLength, bytes.size());
        std::memcpy(buffer, bytes.data(), n);
        bytes.erase(0, n);
        return static_cast<NSInteger>(n);
    }
};

// An endless field: a quote, then "x" for ever; counts what was read.
class EndlessFieldStream : public NSInputStream {
    NS_OBJECT(EndlessFieldStream, NSInputStream)
protected:
    EndlessFieldStream() = default;

public:
    // Sums maxLength over every read, the first included, so the test can bound how much the
    // parser pulled before it gave up.
    uint64_t delivered = 0;
    void open() override { setStreamStatus(NSStreamStatusOpen); }
    NSInteger read(uint8_t* buffer, NSUInteger maxLength) override
    {
        // The whole buffer is filled on every call and the full maxLength is returned, so the
        // input never ends and holds no line break. Only the first call puts a quote at buffer[0],
        // which opens a quoted field that never closes.
        std::memset(buffer, 'x', maxLength);
        if (delivered == 0) buffer[0] = '"';
        delivered += maxLength;
        return static_cast<NSInteger>(maxLength);
    }
};

// A null string becomes "<nil>", so a missing domain or reason shows up as a readable mismatch
// instead of a null dereference.
std::string text(const Ref<NSString>& s) { return s ? s->UTF8String() : "<nil>"; }

}

NS_CLASS_DEFINE(FailingStream)
NS_CLASS_DEFINE(EndlessFieldStream)

TEST(ZAKCSVParserFailure, AFileThatCannotBeOpenedGivesNoParser)
{
    TemporaryFolder folder;
    // A directory named folder.csv exists but cannot be read as a file. Both it and the missing
    // path must give a null parser and error code 1 in ZAKCSVParserErrorDomain.
    std::filesystem::create_directories(folder / "folder.csv");
    for (const char* name : {"missing.csv", "folder.csv"}) {
        Ref<NSError> error;
        auto parser =
            NSObject::alloc<ZAKCSVParser>()->initWithContentsOfCSVFile(folder.ns(name), NSUTF8StringEncoding, &error);
        EXPECT_FALSE(parser) << name;
        ASSERT_TRUE(error) << name;
        EXPECT_EQ(text(error->domain()), text(ZAKCSVParserErrorDomain()));
        EXPECT_EQ(error->code(), 1);
        EXPECT_EQ(text(error->localizedDescription()), "Unable to open file for reading");
    }
    // With no error out-parameter, the initializer must still return null and not write through
    // the null pointer.
    EXPECT_FALSE(NSObject::alloc<ZAKCSVParser>()->initWithContentsOfCSVFile(folder.ns("missing.csv"),
                                                                            NSUTF8StringEncoding, nullptr));
}

TEST(ZAKCSVParserFailure, AReadFailureComesAfterEverythingReadBeforeIt)
{
    auto stream = NSObject::make<FailingStream>();
    stream->bytes = "a,b\nc";
    auto parser = NSObject::alloc<ZAKCSVParser>()->initWithStream(stream, NSUTF8StringEncoding, nullptr);
    auto transcript = NSObject::make<CSVTranscript>();
    parser->setParserDelegate(transcript);
    parser->setChunkSize(2);
    parser->parse();
    EXPECT_EQ(transcript->text, "<1:[a][b];2:[c];!1");
    ASSERT_TRUE(transcript->error);
    EXPECT_EQ(text(transcript->error->localizedDescription()), "Unable to read from input stream");
    ASSERT_TRUE(transcript->error->underlyingError());
    EXPECT_EQ(transcript->error->underlyingError()->code(), EIO);
}

TEST(ZAKCSVParserFailure, UndecodableBytesNameTheirLineAndOffset)
{
    struct Case {
        std::string input;
        std::string transcript;
        std::string reason;
    };
    const Case cases[] = {
        {"a,b\nc,\xFF,d\n", "<1:[a][b];2:[c];!1",
         "Line 2 cannot be read in the encoding Unicode (UTF-8): the byte "
         "at offset 6 begins no character."},
        {"a\n\xC3", "<1:[a];!1",
         "Line 2 cannot be read in the encoding Unicode (UTF-8): the byte at offset 2 "
         "begins no character."},  // cut short by the end of the input
    };
    for (const auto& c : cases) {
        for (NSUInteger chunk : {1u, 16384u}) {
            auto stream = NSInputStream::inputStreamWithData(NSData::dataWithBytes(c.input.data(), c.input.size()));
            auto parser = NSObject::alloc<ZAKCSVParser>()->initWithStream(stream, NSUTF8StringEncoding, nullptr);
            auto transcript = NSObject::make<CSVTranscript>();
            parser->setParserDelegate(transcript);
            parser->setChunkSize(chunk);
            parser->parse();
            EXPECT_EQ(transcript->text, c.transcript) << c.input << " in chunks of " << chunk;
            EXPECT_TRUE(parser->encodingErrorOccured());
            ASSERT_TRUE(parser->error());
            EXPECT_EQ(text(parser->error()->localizedDescription()), "unable to interpret current chunk as a string");
            EXPECT_EQ(text(parser->error()->localizedFailureReason()), c.reason);
        }
    }
}

TEST(ZAKCSVParserFailure, AQuoteStillOpenAtTheEndNamesTheLineItBeganOn)
{
    Ref<NSError> error;
    EXPECT_EQ(transcriptOf("a\n\"b\nc\nd", NSUTF8StringEncoding, 16384, &error), "<1:[a];2:[\"b\\nc\\nd];!2");
    ASSERT_TRUE(error);
    EXPECT_EQ(text(error->localizedFailureReason()),
              "The quoted field that begins on line 2 is still open at the end of the input.");
}

TEST(ZAKCSVParserFailure, AnEndlessFieldStopsTheReadingAtTheLimit)
{
    auto stream = NSObject::make<EndlessFieldStream>();
    auto parser = NSObject::alloc<ZAKCSVParser>()->initWithStream(stream, NSUTF8StringEncoding, nullptr);
    auto transcript = NSObject::make<CSVTranscript>();
    parser->setParserDelegate(transcript);
    parser->parse();
    EXPECT_EQ(transcript->text, "<1:!4");
    ASSERT_TRUE(transcript->error);
    EXPECT_EQ(text(transcript->error->localizedFailureReason()),
              "The field on line 1 is longer than 16777216 characters.");
    // The parser must stop soon after the limit: no more than the limit plus two default chunks
    // may have been read from the endless stream.
    EXPECT_LE(stream->delivered, ZAKCSVParser::kDefaultMaximumFieldLength + 2 * ZAKCSVParser::kDefaultChunkSize);
}

TEST(ZAKCSVParserFailure, TheFieldLimitCanBeSetAndCountsUTF16Units)
{
    // A limit of 5: a field of exactly 5 units passes, one more fails naming
    // the line the field stands on; a character beyond the BMP counts as two.
    struct Case {
        const char* note;
        std::string input;
        std::string transcript;
        std::string reason;
    };
    const std::string smiley = "\xF0\x9F\x98\x80";
    const Case cases[] = {
        {"at the limit", "ab,cdefg\nx", "<1:[ab][cdefg];2:[x];>", ""},
        {"one over, on line 2", "ab\ncdefgh,x", "<1:[ab];2:!4", "The field on line 2 is longer than 5 characters."},
        {"two surrogate pairs and a letter", smiley + smiley + "x", "<1:[" + smiley + smiley + "x];>", ""},
        {"three surrogate pairs", smiley + smiley + smiley, "<1:!4",
         "The field on line 1 is longer than 5 characters."},
        {"quoted, over the limit", "\"a,b,c,d\"", "<1:!4", "The field on line 1 is longer than 5 characters."},
    };
    for (const auto& c : cases) {
        for (NSUInteger chunk : {1u, 16384u}) {
            Ref<NSError> error;
            // Limit 5. A smiley takes 4 bytes in UTF-8 and 2 UTF-16 units, so two smileys plus "x"
            // make exactly 5 units and pass, while three smileys make 6 and fail. The quoted
            // "a,b,c,d" is 7 units.
            EXPECT_EQ(transcriptOf(c.input, NSUTF8StringEncoding, chunk, &error, 5), c.transcript)
                << c.note << " in chunks of " << chunk;
            // A run with no error is expected to have an empty reason.
            EXPECT_EQ(error ? text(error->localizedFailureReason()) : "", c.reason) << c.note;
        }
    }
}

TEST(ZAKCSVParserFailure, AFieldAtTheLimitIsReadAndOneUnitLongerFails)
{
    // The LF of a CR LF ends the line with the CR and counts for no field.
    const std::pair<std::string, std::string> cases[] = {
        {"abc,de\n", "<1:[abc][de];>"},
        {"ab,cdef,g\n", "<1:[ab]!4"},
        {"abcd\n", "<1:!4"},
        {"a\r\nbcd,e\r\n", "<1:[a];2:[bcd][e];>"},
        {"a\r\nbcde\r\n", "<1:[a];2:!4"},
    };
    for (const auto& [input, expected] : cases) {
        for (NSUInteger chunk : {1u, 16384u})
            EXPECT_EQ(transcriptOf(input, NSUTF8StringEncoding, chunk, nullptr, 3), expected)
                << input << " in chunks of " << chunk;
    }
}
