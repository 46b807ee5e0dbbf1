/*
 * Tests the block-based enumeration and replacement functions of the regex extension. Each block
 * call gets a capture count plus parallel arrays of captured strings and ranges, and the recorder
 * helper copies them into Call records that the tests check once enumeration ends. The tests cover
 * matches against separated pieces, options that drop or reuse the captured strings, option and
 * range validation, and replacement by block into a new string and in place. They also cover regex
 * calls made from inside a block, eight threads enumerating at once, and an exception thrown from
 * a block. Work that could hang runs on another thread with a bounded wait, so a call that never
 * returns fails an assertion instead of stalling the run.
 */
#include <chrono>
#include <future>
#include <thread>

#include "RegexLite/RXLCacheTesting.h"
#include "RegexLite/RegexLite.h"
#include "RegexTestSupport.h"
#include "WaitUntil.h"

using namespace NSStringRegexLiteExt;

namespace {

// NSNotFound is cast to NSUInteger so it compares directly with NSRange::location, which is
// unsigned; a group that took no part in a match reports this location.
constexpr NSUInteger kNotFound = static_cast<NSUInteger>(NSNotFound);

// One block call as the recorder saw it: strings and ranges each hold count entries in capture
// order, and index 0 is the whole match.
struct Call {
    NSInteger count;
    std::vector<std::string> strings;
    std::vector<NSRange> ranges;
};

// Records every block call.
RXLMatchBlock recorder(std::vector<Call>& calls)
{
    // The lambda holds calls by reference, so the vector must outlive the enumeration; the stop
    // flag is ignored, so every match is recorded.
    return [&calls](NSInteger count, const Ref<NSString>* strings, const NSRange* ranges, bool*) {
        Call call{count, {}, {}};
        for (NSInteger i = 0; i < count; ++i) {
            call.strings.push_back(strings ? str(strings[i]) : "<none>");
            call.ranges.push_back(ranges[i]);
        }
        calls.push_back(std::move(call));
    };
}

}  // namespace

TEST(RegexEnumeration, MatchesPassEveryCapture)
{
    std::vector<Call> calls;
    // Two groups give a count of 3 per call; "a1 b c3" matches "a1" at (0,2), "b" at (3,1) and
    // "c3" at (5,2).
    EXPECT_TRUE(enumerateStringsMatchedByRegex(ns("a1 b c3"), ns("([a-z])(\\d)?"), recorder(calls)));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].count, 3);
    EXPECT_EQ(calls[0].strings, (std::vector<std::string>{"a1", "a", "1"}));
    // The optional digit group did not match in "b", so its string is empty and its range location
    // is kNotFound.
    EXPECT_EQ(calls[1].strings, (std::vector<std::string>{"b", "b", ""}));
    EXPECT_EQ(calls[1].ranges[2].location, kNotFound);  // took no part
    EXPECT_EQ(calls[2].ranges[0], NSMakeRange(5, 2));
}

TEST(RegexEnumeration, PiecesPassOneString)
{
    std::vector<Call> calls;
    // The leading comma yields an empty first piece and adjacent commas yield an empty middle
    // piece, but the final comma yields no trailing piece, so four calls result.
    EXPECT_TRUE(enumerateStringsSeparatedByRegex(ns(",a,,b,"), ns(","), recorder(calls)));
    std::vector<std::string> pieces;
    for (const auto& c : calls) {
        EXPECT_EQ(c.count, 1);
        pieces.push_back(c.strings[0]);
    }
    EXPECT_EQ(pieces, (std::vector<std::string>{"", "a", "", "b"}));
}

TEST(RegexEnumeration, OptionsShapeTheStrings)
{
    std::vector<Call> calls;
    // With captured strings not required, the block gets a null strings array but still gets
    // ranges; "2" in "x1y2" sits at (3,1).
    EXPECT_TRUE(enumerateStringsMatchedByRegex(ns("x1y2"), ns("\\d"), 0, RXLWholeRange, nullptr,
                                               RXLRegexEnumerationCapturedStringsNotRequired, recorder(calls)));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].strings[0], "<none>");
    EXPECT_EQ(calls[1].ranges[0], NSMakeRange(3, 1));

    // Reused strings stay readable after the call and after the enumeration.
    std::vector<Ref<NSString>> kept;
    // With reusable captured strings, each Ref kept from a call must still read correctly after
    // the call returns and after the whole enumeration ends.
    EXPECT_TRUE(enumerateStringsMatchedByRegex(ns("ab12cd345"), ns("\\d+"), 0, RXLWholeRange, nullptr,
                                               RXLRegexEnumerationReusableCapturedStrings,
                                               [&](NSInteger, const Ref<NSString>* strings, const NSRange*, bool*) {
                                                   kept.push_back(strings[0]);
                                                   // kept.size() is already 1 during the first call
                                                   // because of the push_back above, so the first call
                                                   // expects "12" and the second "345".
                                                   EXPECT_EQ(str(strings[0]), kept.size() == 1 ? "12" : "345");
                                               }));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(str(kept[1]), "345");
    EXPECT_EQ(kept[1]->length(), 3u);
}

TEST(RegexEnumeration, InvalidOptionsRaise)
{
    const Ref<NSString> s = ns("abc");
    auto noop = [](NSInteger, const Ref<NSString>*, const NSRange*, bool*) {};
    // Returning the whole match makes a replacement leave the text as it was, which the accepted
    // 0x400 check below relies on.
    auto same = [](NSInteger, const Ref<NSString>* strings, const NSRange*, bool*) { return strings[0]; };
    // Each reason must begin with "*** -" and end with this text; the size check requires some
    // text, the method name, to come between them.
    const std::string reasonEnd = ": The RXLRegexEnumerationOptions argument is not valid.";
    struct Case {
        const char* what;
        std::function<void()> run;
    } invalid[] = {
        {"0x200 with 0x800",
         [&] { enumerateStringsMatchedByRegex(s, ns("b"), 0, RXLWholeRange, nullptr, 0xA00, noop); }},
        {"0x400 in a match enumeration",
         [&] { enumerateStringsSeparatedByRegex(s, ns("b"), 0, RXLWholeRange, nullptr, 0x400, noop); }},
        {"unknown bit", [&] { stringByReplacingOccurrencesOfRegex(s, ns("b"), 0, RXLWholeRange, nullptr, 0x1, same); }},
    };
    for (const auto& c : invalid) {
        auto [name, reason] = raised(c.run);
        EXPECT_EQ(name, NSInvalidArgumentException) << c.what;
        EXPECT_EQ(reason.substr(0, 5), "*** -") << c.what;
        EXPECT_TRUE(reason.size() > reasonEnd.size() && reason.ends_with(reasonEnd)) << reason;
    }
    // 0x400 is accepted by a replace enumeration and changes nothing.
    EXPECT_EQ(str(stringByReplacingOccurrencesOfRegex(s, ns("b"), 0, RXLWholeRange, nullptr, 0x400, same)), "abc");
    // Range (2,2) on the three-unit "abc" ends at 4, past the end; the reason names the full
    // selector of the enumeration method.
    EXPECT_EQ(
        raised([&] { enumerateStringsMatchedByRegex(s, ns("b"), 0, NSMakeRange(2, 2), nullptr, 0, noop); }).second,
        "*** -[NSString enumerateStringsMatchedByRegex:options:inRange:error:enumerationOptions:usingBlock:]: "
        "Range or index out of bounds.");
}

TEST(RegexEnumeration, ReplaceByBlock)
{
    auto upper = [](NSInteger, const Ref<NSString>* strings, const NSRange*, bool*) {
        // strings[1] is the first group, so each digit run is wrapped in angle brackets.
        return NSString::stringWithFormat("<%@>", strings[1]);
    };
    EXPECT_EQ(str(stringByReplacingOccurrencesOfRegex(ns("a1b22c"), ns("(\\d+)"), upper)), "a<1>b<22>c");
    // A nil answer removes the match.
    auto drop = [](NSInteger, const Ref<NSString>*, const NSRange*, bool*) { return Ref<NSString>(); };
    // The nil Ref from drop deletes each match, so "a1b22c" becomes "abc".
    EXPECT_EQ(str(stringByReplacingOccurrencesOfRegex(ns("a1b22c"), ns("\\d+"), drop)), "abc");
    // No match: the range's text unchanged.
    EXPECT_EQ(str(stringByReplacingOccurrencesOfRegex(ns("abc"), ns("\\d"), 0, NSMakeRange(1, 2), nullptr, 0, drop)),
              "bc");
    // A stop in the first call still appends the rest of the text.
    auto stopAtOnce = [](NSInteger, const Ref<NSString>*, const NSRange*, bool* stop) {
        *stop = true;
        // The "#" returned by the stopping call is still used; only the later matches stay as they
        // are.
        return ns("#");
    };
    EXPECT_EQ(str(stringByReplacingOccurrencesOfRegex(ns("a1b2c3"), ns("\\d"), stopAtOnce)), "a#b2c3");
}

TEST(RegexEnumeration, ReplaceInPlaceByBlock)
{
    auto hash = [](NSInteger, const Ref<NSString>*, const NSRange*, bool*) { return ns("#"); };
    auto text = NSMutableString::stringWithString(ns("x1y2z3"));
    // The in-place form returns the number of replacements made, here 3.
    EXPECT_EQ(NSMutableStringRegexLiteExt::replaceOccurrencesOfRegex(text, ns("\\d"), hash), 3);
    EXPECT_EQ(str(text), "x#y#z#");
    auto ranged = NSMutableString::stringWithString(ns("x1y2z3"));
    // Range (2,2) covers "y2", so only one digit is replaced; the text outside the range stays in
    // the mutable string.
    EXPECT_EQ(NSMutableStringRegexLiteExt::replaceOccurrencesOfRegex(ranged, ns("\\d"), 0, NSMakeRange(2, 2), nullptr,
                                                                     0, hash),
              1);
    EXPECT_EQ(str(ranged), "x1y#z3");
}

TEST(RegexEnumeration, BlocksMayUseRegularExpressions)
{
    std::vector<std::string> inner;
    auto run = [&] {
        return enumerateStringsMatchedByRegex(
            ns("a,b c,d"), ns("\\S+"), [&](NSInteger, const Ref<NSString>* strings, const NSRange*, bool*) {
                // joined concatenates the pieces with "|", so "a,b" is recorded as "a|b".
                inner.push_back(joined(componentsSeparatedByRegex(strings[0], ns(","))));
            });
    };
    // The enumeration runs on its own thread so that a nested call that never returns ends as a
    // failed wait instead of a hung test.
    auto done = std::async(std::launch::async, run);
    ASSERT_EQ(done.wait_for(test_support::scaled(test_support::kHangLimit)), std::future_status::ready);
    EXPECT_TRUE(done.get());
    EXPECT_EQ(inner, (std::vector<std::string>{"a|b", "c|d"}));
}

TEST(RegexEnumeration, ManyThreadsEnumerateAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // Eight threads each split 50 subjects; for example t=2, i=3 gives "2-3-5" and expects the
    // pieces "2", "3", "5".
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                auto subject = NSString::stringWithFormat("%d-%d-%d", t, i, t + i);
                std::vector<std::string> seen;
                enumerateStringsSeparatedByRegex(subject, ns("-"),
                                                 [&](NSInteger, const Ref<NSString>* strings, const NSRange*, bool*) {
                                                     seen.push_back(str(strings[0]));
                                                     // Every thread runs a nested match inside its block
                                                     // at the same time; wrong is atomic because all
                                                     // threads increment it.
                                                     if (!isMatchedByRegex(strings[0], ns("^\\d+$"))) ++wrong;
                                                 });
                if (seen != std::vector<std::string>{std::to_string(t), std::to_string(i), std::to_string(t + i)})
                    ++wrong;
            }
        });
    // All threads are joined before wrong is read, so every increment is counted.
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(RegexEnumeration, AnExceptionFromABlockReachesTheCaller)
{
    auto [name, reason] = raised([] {
        enumerateStringsMatchedByRegex(ns("a1b2"), ns("\\d"),
                                       [](NSInteger, const Ref<NSString>*, const NSRange*, bool*) {
                                           // The block raises on the first match; the exception
                                           // must come out of the enumeration with its name and
                                           // reason unchanged.
                                           NSException::raise(NSGenericException, "from the block");
                                       });
    });
    EXPECT_EQ(name, NSGenericException);
    EXPECT_EQ(reason, "from the block");
    // After the exception has unwound through the enumeration, the lock must be free and a match
    // on another thread must finish within the bounded wait.
    EXPECT_FALSE(RXLCacheTesting::lockIsHeld());
    auto other = std::async(std::launch::async, [] { return isMatchedByRegex(ns("abc"), ns("c")); });
    ASSERT_EQ(other.wait_for(test_support::scaled(test_support::kHangLimit)), std::future_status::ready);
    EXPECT_TRUE(other.get());
}
