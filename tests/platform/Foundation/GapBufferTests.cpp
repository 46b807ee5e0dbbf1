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
        const size_t from = randomPlace(random, expected.size(), pieces.pieces[0].size());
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
        // Every third buffer reads the text it starts with in place.
        const std::u16string borrowed = expected;
        GapBuffer buffer;
        if (round % 3 == 2) buffer.borrow(borrowed);
        else buffer.assign(expected, round % 3 ? random() % (expected.size() + 1) : std::u16string::npos);
        for (int step = 0; step < 150; ++step) {
            const size_t location = randomPlace(random, expected.size(), buffer.pieces().pieces[0].size());
            const size_t length = random() % 4 == 0 ? 0 : random() % (expected.size() - location + 1) % 9;
            // Now and then a long insertion, which widens the gap.
            const std::u16string with = randomText(random, random() % 10 == 0 ? 200 : random() % 5);
            switch (random() % 20) {
            case 0:
            case 1: {
                // Part of the buffer's text, its own or borrowed, put back
                // into it.
                const UTF16Pieces pieces = buffer.pieces();
                const std::u16string_view piece = pieces.pieces[random() % UTF16Pieces::kMostPieces];
                const std::u16string_view part = piece.substr(random() % (piece.size() + 1), 20);
                const std::u16string copied(part);
                buffer.replace(location, length, part);
                expected.replace(location, length, copied);
                break;
            }
            case 2: ASSERT_EQ(buffer.flat(), expected); break;
            case 3:
            case 4: buffer = GapBuffer(buffer); break;
            default: buffer.replace(location, length, with); expected.replace(location, length, with);
            }
            expectSameReads(buffer, expected, random);
            if (testing::Test::HasFatalFailure()) return;
        }
        EXPECT_EQ(buffer.flat(), expected);
    }
}

TEST(GapBuffer, ABorrowedTextIsReadInPlaceAndEditsCopyOnlyWhatTheyReach)
{
    const std::u16string text(100000, u'a');
    GapBuffer buffer;
    buffer.borrow(text);
    EXPECT_TRUE(buffer.isBorrowedUnchanged());
    auto piece = [&](size_t k) { return buffer.pieces().pieces[k]; };
    // A letter typed in the middle: the text either side is still the one
    // borrowed.
    buffer.replace(50000, 0, u"x");
    EXPECT_EQ(piece(0).data(), text.data());
    EXPECT_EQ(piece(0).size(), 50000u);
    EXPECT_EQ(piece(1), u"x");
    EXPECT_EQ(piece(2).data(), text.data() + 50000);
    // Typed on and taken back, it is the borrowed text again.
    buffer.replace(50001, 0, u"y");
    buffer.replace(50000, 2, u"");
    EXPECT_TRUE(buffer.isBorrowedUnchanged());
    // An edit further on copies the stretch between the two places.
    buffer.replace(50000, 1, u"b");
    buffer.replace(50100, 0, u"c");
    EXPECT_EQ(piece(0).size(), 50000u);
    EXPECT_EQ(piece(2).data(), text.data() + 50100);
    EXPECT_EQ(buffer.size(), 100001u);
    // A copy reads the same text in place; neither sees the other's edits.
    GapBuffer copy(buffer);
    copy.replace(0, 1, u"z");
    EXPECT_EQ(buffer[0], u'a');
    EXPECT_EQ(copy[0], u'z');
    // Read whole, nothing is borrowed any more.
    EXPECT_EQ(buffer.flat().size(), 100001u);
    EXPECT_FALSE(buffer.borrows());
    EXPECT_EQ(buffer.flat().substr(49999, 3), u"aba");
    EXPECT_EQ(buffer.flat().substr(50099, 3), u"aca");
}

TEST(GapBuffer, TheFirstEditOfALongAttributedTextCopiesNothingOfIt)
{
    auto text = NSString::stringWithUTF16(std::u16string(200000, u'a'));
    auto attributed = NSMutableAttributedString::initWithString(text);
    attributed->replaceCharactersInRange(NSMakeRange(100000, 0), "x"_ns);
    const UTF16Pieces pieces = attributed->utf16Pieces();
    EXPECT_EQ(pieces.pieces[0].data(), text->utf16().data());
    EXPECT_EQ(pieces.pieces[0].size(), 100000u);
    EXPECT_EQ(attributed->length(), 200001u);
    EXPECT_EQ(text->length(), 200000u);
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
