#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Foundation/GapBuffer.h"
#include "Foundation/NSAttributedString.h"

namespace {

// Letters, line breaks (CR LF among them) and both halves of surrogate pairs,
// so that pieces cut through pairs and breaks.
std::u16string randomText(std::mt19937& random, size_t length)
{
    static const std::u16string alphabet = u"ab \r\n\u00e9\u2029\U0001F600\U00010348";
    std::u16string text;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
}

// A place to edit: the start, the end, at or beside the gap, or anywhere.
size_t randomPlace(std::mt19937& random, size_t size, size_t gap)
{
    switch (random() % 4) {
    case 0: return 0;
    case 1: return size;
    case 2: return std::min(size, gap + random() % 3 - std::min<size_t>(gap, 1));
    default: return random() % (size + 1);
    }
}

// Every way of reading the buffer answers what the plain string holds.
void expectSameReads(const GapBuffer& buffer, const std::u16string& expected, std::mt19937& random)
{
    const UTF16Pieces pieces = buffer.pieces();
    ASSERT_EQ(buffer.size(), expected.size());
    ASSERT_EQ(pieces.size(), expected.size());
    ASSERT_EQ(pieces.substr(0), expected);
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(buffer[i], expected[i]) << "at " << i;
    for (int k = 0; k < 8; ++k) {
        // Ranges around the gap, at both ends, and anywhere.
        const size_t from = randomPlace(random, expected.size(), pieces.head.size());
        const size_t count = random() % (expected.size() - from + 1);
        const std::u16string want = expected.substr(from, count);
        EXPECT_EQ(pieces.substr(from, count), want) << from << "+" << count;
        std::u16string scratch;
        EXPECT_EQ(pieces.contiguous(from, count, scratch), want) << from << "+" << count;
        std::u16string copied(count, u'?');
        pieces.copy(copied.data(), from, count);
        EXPECT_EQ(copied, want);
        EXPECT_EQ(pieces.startsWith(from, want), true);
        std::u16string visited;
        size_t next = from;
        pieces.forEachPiece(from, count, [&](std::u16string_view piece, size_t at) {
            EXPECT_EQ(at, next);
            next += piece.size();
            visited += piece;
        });
        EXPECT_EQ(visited, want);
    }
}

}

TEST(GapBuffer, RandomEditsReadAsAPlainString)
{
    std::mt19937 random(49);
    for (int round = 0; round < 20; ++round) {
        std::u16string expected = randomText(random, random() % 300);
        GapBuffer buffer;
        buffer.assign(expected, round % 2 ? random() % (expected.size() + 1) : std::u16string::npos);
        for (int step = 0; step < 150; ++step) {
            const size_t location = randomPlace(random, expected.size(), buffer.pieces().head.size());
            const size_t length = random() % 4 == 0 ? 0 : random() % (expected.size() - location + 1) % 9;
            // Now and then a long insertion, which widens the gap.
            const std::u16string with = randomText(random, random() % 10 == 0 ? 200 : random() % 5);
            switch (random() % 10) {
            case 0: {
                // Part of the buffer's own text put back into it.
                const std::u16string_view own = buffer.flat();
                const size_t from = random() % (own.size() + 1);
                const std::u16string copied(own.substr(from, 20));
                buffer.replace(location, length, own.substr(from, 20));
                expected.replace(location, length, copied);
                break;
            }
            case 1: ASSERT_EQ(buffer.flat(), expected); break;
            case 2: buffer = GapBuffer(buffer); break;
            default: buffer.replace(location, length, with); expected.replace(location, length, with);
            }
            expectSameReads(buffer, expected, random);
            if (testing::Test::HasFatalFailure()) return;
        }
        EXPECT_EQ(buffer.flat(), expected);
    }
}

TEST(GapBuffer, EditedAttributedTextReadsAsAPlainString)
{
    // Shared at first, then edited: every reading answers the same text,
    // however edits and whole reads alternate.
    std::mt19937 random(7);
    std::u16string expected = randomText(random, 500);
    auto text = NSMutableAttributedString::initWithString(NSString::stringWithUTF16(expected));
    for (int step = 0; step < 300; ++step) {
        const size_t location = random() % (expected.size() + 1);
        const size_t length = random() % (expected.size() - location + 1) % 6;
        const std::u16string with = randomText(random, random() % 4);
        text->replaceCharactersInRange(NSMakeRange(location, length), NSString::stringWithUTF16(with));
        expected.replace(location, length, with);
        if (step % 3 == 0) {
            // The text put into itself.
            text->insertAttributedString(text->attributedSubstringFromRange(NSMakeRange(0, 3)), location);
            expected.insert(location, expected.substr(0, 3));
        }
        ASSERT_EQ(text->length(), expected.size());
        ASSERT_EQ(text->utf16Pieces().substr(0), expected);
        ASSERT_EQ(text->string()->utf16(), expected);
        if (step % 7 == 0) {
            ASSERT_EQ(text->utf16(), expected);
        }
        if (step == 150) {
            text->appendAttributedString(text);
            expected += expected;
        }
    }
    EXPECT_TRUE(text->isEqual(NSAttributedString::initWithString(NSString::stringWithUTF16(expected)).get()));
}
