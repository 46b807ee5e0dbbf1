// Appending, rewriting matched ranges and attribute runs, and link detection
// on mutable attributed strings.
#include <gtest/gtest.h>

#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSURL.h"
#include "FoundationExtensions/ZAKNSMutableAttributedStringExtensions.h"

namespace {

// Tests three string helpers: appending text, rewriting matched ranges or attribute runs through a
// callback, and marking web addresses as links. CountingString counts beginEditing and endEditing
// calls, so a test can check that mutateRanges wraps its changes in a single editing pair only
// when something changed. bracket and leave are the callbacks. Both take an int counter through
// the context pointer. bracket replaces each range it is given, and leave returns nullptr and
// changes nothing.
class CountingString : public NSMutableAttributedString {
    NS_OBJECT(CountingString, NSMutableAttributedString)
protected:
    CountingString() = default;

public:
    void beginEditing() override { ++begins; }
    void endEditing() override { ++ends; }
    int begins = 0, ends = 0;
};

// Builds a one-entry attribute set ("B" set to true) that is easy to recognise in comparisons.
Ref<NSDictionary> bold() { return NSDictionary::dictionaryWithObjectForKey(NSNumber::numberWithBool(true), "B"_ns); }

Ref<CountingString> counting(const char* text)
{
    auto s = NSObject::alloc<CountingString>();
    // Inserting at the empty range {0, 0} fills the new string. The test then expects both
    // counters to read zero before mutateRanges runs.
    s->replaceCharactersInRange(NSMakeRange(0, 0), NSString::stringWithUTF8String(text));
    return s;
}

// Replaces every target by "<" target ">".
Ref<NSAttributedString> bracket(const Ref<NSMutableAttributedString>& s, const Ref<NSDictionary>&, NSRange target,
                                NSRange, bool*, void* context)
{
    // The context is the caller's int counter, incremented on each call.
    ++*static_cast<int*>(context);
    Ref<NSString> inner = s->string()->substringWithRange(target);
    // The returned string has no attributes and replaces the target range. For example, the target
    // "-" in "a-b-c" becomes "<->".
    return NSAttributedString::initWithString(NSString::stringWithFormat("<%@>", inner));
}

Ref<NSAttributedString> leave(const Ref<NSMutableAttributedString>&, const Ref<NSDictionary>&, NSRange, NSRange, bool*,
                              void* context)
{
    ++*static_cast<int*>(context);
    // A nullptr result leaves the range as it is, so mutateRanges reports no change.
    return nullptr;
}

}

NS_CLASS_DEFINE(CountingString)

TEST(MutableAttributedStringExtensions, AppendTakesTheLastCharactersAttributes)
{
    auto s = NSMutableAttributedString::initWithString("a"_ns, bold());
    // The appended text takes the attributes of the last character, so "bc" becomes bold like "a".
    NSMutableAttributedStringFoundationExt::appendString(s, "bc"_ns);
    EXPECT_EQ(s->string()->UTF8String(), "abc");
    EXPECT_TRUE(s->attributesAtIndex(2, nullptr)->isEqual(bold().get()));
    // An empty string has no last character, so the appended "x" gets no attributes.
    auto empty = NSMutableAttributedString::initWithString(""_ns);
    NSMutableAttributedStringFoundationExt::appendString(empty, "x"_ns);
    EXPECT_EQ(empty->attributesAtIndex(0, nullptr)->count(), 0u);
}

TEST(MutableAttributedStringExtensions, MutateRangesRewritesMatchesAndRuns)
{
    struct Case {
        const char* text;
        NSRange range;
        // Worked example: {"a-b-c", {2, 3}, "-"} searches only "b-c", so only the second dash is
        // bracketed, giving 1 call. An empty range {0, 0} gives no calls. With no match string,
        // {1, 2} of "abc" is the single run "bc", which becomes "a<bc>".
        const char* match;  // nullptr: by attribute runs
        const char* result;
        int calls;
    } cases[] = {
        {"a-b-c", {0, 5}, "-", "a<->b<->c", 2}, {"a-b-c", {2, 3}, "-", "a-b<->c", 1},
        {"--", {0, 2}, "-", "<-><->", 2},       {"abc", {0, 3}, "x", "abc", 0},
        {"abc", {0, 0}, "a", "abc", 0},         {"abc", {1, 2}, nullptr, "a<bc>", 1},
    };
    for (const auto& c : cases) {
        auto s = counting(c.text);
        int calls = 0;
        bool changed = NSMutableAttributedStringFoundationExt::mutateRanges(
            s, bracket, c.range, c.match ? NSString::stringWithUTF8String(c.match) : nullptr, &calls);
        EXPECT_EQ(s->string()->UTF8String(), c.result) << c.text;
        EXPECT_EQ(calls, c.calls) << c.text;
        // bracket always replaces what it gets, so the string changed exactly when there was at
        // least one call.
        EXPECT_EQ(changed, c.calls > 0) << c.text;
        // A changed string gets one editing pair; an unchanged string gets none.
        EXPECT_EQ(s->begins, changed ? 1 : 0);
        EXPECT_EQ(s->ends, changed ? 1 : 0);
    }
    // Runs: one call per attribute run, nothing replaced.
    auto runs = NSMutableAttributedString::initWithString("ab"_ns);
    runs->addAttribute("B"_ns, NSNumber::numberWithBool(true), NSMakeRange(1, 1));
    int calls = 0;
    // This overload takes no range, and the nullptr match means it walks the attribute runs. Bold
    // on index 1 splits "ab" into two runs, so leave is called twice, and leave changes nothing,
    // so the result is false.
    EXPECT_FALSE(NSMutableAttributedStringFoundationExt::mutateRanges(runs, leave, nullptr, &calls));
    EXPECT_EQ(calls, 2);
}

TEST(MutableAttributedStringExtensions, DetectURLsLinksWholeWordsThatAreAddresses)
{
    auto s = NSMutableAttributedString::initWithString(
        "see www.example.org. or ftp.example.org and mailto:a@b.invalid, xwww.no file:///tmp/x"_ns);
    // The test checks only that linked words also get an underline and a colour attribute.
    NSMutableAttributedStringFoundationExt::detectURLs(s, "red"_ns);
    struct Case {
        const char* word;
        const char* url;  // nullptr: no link
    } cases[] = {{"see", nullptr},
                 {"www.example.org.", "http://www.example.org."},
                 {"ftp.example.org", "ftp://ftp.example.org"},
                 {"mailto:a@b.invalid,", "mailto:a@b.invalid,"},
                 {"xwww.no", nullptr},
                 {"file:///tmp/x", "file:///tmp/x"}};
    for (const auto& c : cases) {
        // rangeOfString finds the first occurrence of the text. Each word is chosen so that its
        // first occurrence is the word itself.
        NSRange word = s->string()->rangeOfString(NSString::stringWithUTF8String(c.word));
        ASSERT_NE(word.location, NSNotFound) << c.word;
        NSRange effective{0, 0};
        auto link = dynamic_ref_cast<NSURL>(s->attributeAtIndex("NSLink"_ns, word.location, &effective));
        if (!c.url) {
            EXPECT_EQ(link, nullptr) << c.word;
            continue;
        }
        ASSERT_NE(link, nullptr) << c.word;
        EXPECT_EQ(link->absoluteString()->UTF8String(), c.url);
        // The effective range is the run that carries the link. Its being equal to the word range
        // shows that the link covers exactly the word.
        EXPECT_EQ(effective.location, word.location);
        EXPECT_EQ(effective.length, word.length) << c.word;
        EXPECT_NE(s->attributeAtIndex("NSUnderline"_ns, word.location, nullptr), nullptr);
        EXPECT_NE(s->attributeAtIndex("NSColor"_ns, word.location, nullptr), nullptr);
    }
}
