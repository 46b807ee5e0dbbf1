// The caret, the delete keys and the selection go by the characters users
// see: extended grapheme clusters, as Unicode's segmentation rules (UAX #29)
// define them, with CR LF one character.
#include "WindowingFixture.h"

#include <unicode/ubrk.h>

#include <memory>
#include <random>

#include "AppKit/NSTextStorage.h"
#include "AppKit/NSTextView.h"

namespace {

// A text as the characters a user sees in it.
struct Clusters {
    // Names the segmentation rule the entry illustrates; `characters` holds the expected clusters
    // in order.
    const char* rule;
    std::vector<std::u16string> characters;

    std::u16string text() const
    {
        std::u16string all;
        for (const auto& c : characters) all += c;
        return all;
    }
    // The places the caret stops at, from the start to the end.
    std::vector<NSUInteger> stops() const
    {
        // Each stop is the UTF-16 offset after one more cluster: {"a", CR LF, "b"} gives 0, 1, 3,
        // 4, one stop more than the clusters.
        std::vector<NSUInteger> at{0};
        for (const auto& c : characters) at.push_back(at.back() + c.size());
        return at;
    }
};

// Lines of the kind Unicode's GraphemeBreakTest.txt holds, one or more for
// each rule that joins characters (the rule is named first).
const Clusters kClusters[] = {
    {"GB999 letters stand alone", {u"a", u"b", u" "}},
    {"GB3 CR LF is one character", {u"a", u"\r\n", u"b"}},
    {"GB4 a control takes no mark", {u"\t", u"\u0301", u"\n", u"\u0308"}},
    {"GB5 a break before a control", {u"e\u0301", u"\r"}},
    {"GB6 GB7 GB8 jamo make syllables", {u"\u1100\u1161\u11A8", u"\u1100\u1161", u"\uAC00\u11A8", u"\uAC01\u11A8"}},
    {"GB9 marks and joiners extend", {u"e\u0301\u0327", u"a\u0308\u200D", u"b"}},
    {"GB9 a skin tone modifies its emoji", {u"\U0001F44D\U0001F3FD", u"x"}},
    {"GB9a a spacing mark joins its consonant", {u"\u0915\u093F", u"\u0915"}},
    {"GB9b a prepend joins what follows", {u"\u06001", u"2"}},
    {"GB11 a ZWJ sequence is one emoji", {u"\U0001F468\u200D\U0001F469\u200D\U0001F467", u"\U0001F44B"}},
    {"GB11 a ZWJ after a letter joins no emoji", {u"a\u200D", u"\U0001F6D1"}},
    {"GB12 GB13 indicators pair into flags", {u"\U0001F1EB\U0001F1F7", u"\U0001F1E9\U0001F1EA", u"\U0001F1EE"}},
};

}

class TextViewCharacterTest : public WindowingTest {
protected:
    // Making the text view first responder sends the injected keys to it; the fixed font keeps the
    // layout the same on every host.
    void SetUp() override
    {
        WindowingTest::SetUp();
        window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(100, 100, 400, 300), NSTitledWindowMask,
                                                                  NSBackingStoreBuffered, false);
        textView = NSObject::alloc<NSTextView>();
        textView->initWithFrame(NSMakeRect(10, 10, 380, 280));
        textView->setFont(NSFont::fontWithName("DejaVu Sans"_ns, 12));
        window->contentView()->addSubview(textView);
        window->makeKeyAndOrderFront(nullptr);
        window->makeFirstResponder(textView);
        pump();
    }
    void TearDown() override
    {
        window->orderOut(nullptr);
        WindowingTest::TearDown();
    }
    std::u16string text() const { return textView->string()->utf16(); }
    // Replaces the whole text and collapses the selection to a caret at a UTF-16 offset.
    void show(const std::u16string& text, NSUInteger caret)
    {
        textView->setString(NSString::stringWithUTF16(text));
        textView->setSelectedRange(NSMakeRange(caret, 0));
    }

    Ref<NSWindow> window;
    Ref<NSTextView> textView;
};

TEST_F(TextViewCharacterTest, ArrowsStopOnlyBetweenTheCharactersUsersSee)
{
    for (const Clusters& c : kClusters) {
        SCOPED_TRACE(c.rule);
        const std::vector<NSUInteger> stops = c.stops();
        show(c.text(), 0);
        // Starts at 0 and notes where each right arrow lands, one arrow per cluster, so the list
        // matches stops if no arrow stops inside a cluster.
        std::vector<NSUInteger> right{0};
        for (size_t i = 1; i < stops.size(); ++i) {
            key(kVK_RightArrow);
            right.push_back(textView->selectedRange().location);
        }
        EXPECT_EQ(right, stops);
        std::vector<NSUInteger> left{stops.back()};
        for (size_t i = 1; i < stops.size(); ++i) {
            key(kVK_LeftArrow);
            // Inserting at the front builds the left moves back into ascending order for the same
            // comparison.
            left.insert(left.begin(), textView->selectedRange().location);
        }
        EXPECT_EQ(left, stops);
        // Shift extends the selection by the same characters.
        key(kVK_RightArrow, NSShiftKeyMask);
        key(kVK_RightArrow, NSShiftKeyMask);
        EXPECT_EQ(textView->selectedRange(), NSMakeRange(0, stops[2]));
        key(kVK_LeftArrow, NSShiftKeyMask);
        EXPECT_EQ(textView->selectedRange(), NSMakeRange(0, stops[1]));
    }
}

TEST_F(TextViewCharacterTest, DeleteKeysTakeWholeCharacters)
{
    for (const Clusters& c : kClusters) {
        SCOPED_TRACE(c.rule);
        const std::u16string all = c.text();
        const std::vector<NSUInteger> stops = c.stops();
        show(all, all.size());
        // From the end, each backward delete must remove exactly the last remaining cluster.
        for (size_t k = stops.size() - 1; k > 0; --k) {
            key(kVK_Delete);
            EXPECT_EQ(text(), all.substr(0, stops[k - 1]));
        }
        show(all, 0);
        // From the start, each forward delete removes the first remaining cluster, leaving the
        // text from stops[k] on.
        for (size_t k = 1; k < stops.size(); ++k) {
            key(kVK_ForwardDelete);
            EXPECT_EQ(text(), all.substr(stops[k]));
        }
    }
}

TEST_F(TextViewCharacterTest, MovesInALongMixedTextAgreeWithTheBreaksOfTheWholeText)
{
    // Pieces that join in every way, and alone where they should not.
    const std::u16string pieces[] = {u"a",
                                     u" ",
                                     u"\r",
                                     u"\n",
                                     u"\t",
                                     u"\u0301",
                                     u"\u200D",
                                     u"\U0001F44D",
                                     u"\U0001F3FD",
                                     u"\U0001F468",
                                     u"\U0001F1EB",
                                     u"\U0001F1F7",
                                     u"\u1100",
                                     u"\u1161",
                                     u"\u11A8",
                                     u"\uAC00",
                                     u"\u0600",
                                     u"\u0915",
                                     u"\u093F",
                                     u"\u094D",
                                     std::u16string(1, char16_t(0xD83D)),
                                     std::u16string(1, char16_t(0xDC4D))};
    // A fixed seed gives the same text on every run, so a failure can be reproduced.
    std::mt19937 random(11);
    std::u16string mixed;
    while (mixed.size() < 1500) mixed += pieces[random() % std::size(pieces)];

    UErrorCode status = U_ZERO_ERROR;
    // The iterator is closed on every exit, including the early return of a failed ASSERT.
    std::unique_ptr<UBreakIterator, void (*)(UBreakIterator*)> whole(
        ubrk_open(UBRK_CHARACTER, "en_US", mixed.data(), int32_t(mixed.size()), &status), ubrk_close);
    ASSERT_TRUE(U_SUCCESS(status));
    // For failure messages: prints up to four code units on each side of i as decimal values,
    // marking unit i with "|".
    auto around = [&](NSUInteger i) {
        std::string units;
        for (NSUInteger k = i > 4 ? i - 4 : 0; k < std::min<NSUInteger>(i + 4, mixed.size()); ++k)
            units += (k == i ? "|" : " ") + std::to_string(int(mixed[k]));
        return units;
    };
    textView->setString(NSString::stringWithUTF16(mixed));
    // An edit taken back leaves the storage's gap in the middle, so some
    // characters lie across it.
    auto storage = textView->textStorage();
    storage->replaceCharactersInRange(NSMakeRange(mixed.size() / 2, 0), "x"_ns);
    storage->replaceCharactersInRange(NSMakeRange(mixed.size() / 2, 1), ""_ns);
    // Includes i equal to the length, where a right move has nowhere to go and must stay put.
    for (NSUInteger i = 0; i <= mixed.size(); ++i) {
        textView->setSelectedRange(NSMakeRange(i, 0));
        textView->moveRight(nullptr);
        // ICU's next boundary after i is where a right move from i must land.
        const int32_t next = i < mixed.size() ? ubrk_following(whole.get(), int32_t(i)) : int32_t(i);
        ASSERT_EQ(textView->selectedRange().location, NSUInteger(next)) << "right from " << i << around(i);
        textView->setSelectedRange(NSMakeRange(i, 0));
        textView->moveLeft(nullptr);
        // From inside a surrogate pair the caret goes to the start of the
        // character holding the pair.
        const bool inPair = i > 0 && i < mixed.size() && U16_IS_LEAD(mixed[i - 1]) && U16_IS_TRAIL(mixed[i]);
        // Inside a pair the reference is taken from one unit later, i + 1, so it lands on the
        // start of the cluster holding the pair. At 0 a left move stays at 0.
        const int32_t previous = i > 0 ? ubrk_preceding(whole.get(), int32_t(i + inPair)) : 0;
        ASSERT_EQ(textView->selectedRange().location, NSUInteger(previous)) << "left from " << i << around(i);
    }
}
