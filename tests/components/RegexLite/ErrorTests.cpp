/*
 * Tests how the regex extension reports failures and that its shared cache lock stays usable
 * afterwards. The lockIsFree helper runs a small match on another thread with a bounded wait, and
 * it is called after each failure path. ICU failures surface as RXLICURegexException carrying
 * details in userInfo. Argument, range and capture errors are checked against their exact
 * exception names and reasons. Failed internal checks go through the abort hook, which the tests
 * swap for a counter and then restore. Further tests cover lock recovery after an exception
 * escapes a locked RXLLockScope, and the match time limit, which applies to each match on its own.
 */
#include <chrono>
#include <future>
#include <thread>

#include "Foundation/NSAssertionHandler.h"
#include "Foundation/NSNumber.h"
#include "LogCapture.h"
#include "RegexLite/RXLCacheTesting.h"
#include "RegexLite/RXLPrivate.h"
#include "RegexLite/RegexLite.h"
#include "RegexTestSupport.h"
#include "WaitUntil.h"

using namespace NSStringRegexLiteExt;

namespace {

// A regular-expression call from another thread finishes (it would wait for
// ever for a lock left held).
bool lockIsFree()
{
    // The subject contains "b", so a call that finishes returns true; both the finish and the
    // result are required.
    auto done = std::async(std::launch::async, [] { return isMatchedByRegex(ns("abc"), ns("b")); });
    // get() runs only when the future is ready, because calling it earlier would block without
    // limit.
    return done.wait_for(test_support::scaled(test_support::kHangLimit)) == std::future_status::ready && done.get();
}

}  // namespace

TEST(RegexErrors, IcuFailureDuringAnOperationRaises)
{
    Ref<NSDictionary> userInfo;
    std::string reason;
    try {
        // "$9" names group 9, but the pattern has one group, so the replacement fails inside ICU;
        // FAIL() ends the test if nothing is raised.
        stringByReplacingOccurrencesOfRegex(ns("ab"), ns("(a)"), ns("$9"));
        FAIL() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.nameUTF8(), "RXLICURegexException");
        reason = e.reasonUTF8();
        userInfo = e.userInfo();
    }
    EXPECT_EQ(reason,
              "*** -[NSString stringByReplacingOccurrencesOfRegex:withString:]: ICU regular expression error #8, "
              "U_INDEX_OUTOFBOUNDS_ERROR.");
    ASSERT_TRUE(userInfo);
    // userInfo carries the replacement template and the numeric code, which matches the "#8" in
    // the reason text.
    EXPECT_EQ(str(static_ref_cast<NSString>(userInfo->objectForKey(ns("RXLICURegexReplacementString")))), "$9");
    EXPECT_EQ(static_ref_cast<NSNumber>(userInfo->objectForKey(ns("RXLICURegexErrorCode")))->integerValue(), 8);
    EXPECT_TRUE(lockIsFree());
}

TEST(RegexErrors, ArgumentRangeAndCaptureErrorsLeaveTheLockFree)
{
    const Ref<NSString> s = ns("abc");
    // A default-constructed Ref is nil and stands for the null-argument cases.
    const Ref<NSString> nil;
    // Capture 3 lies outside 0..2 for a pattern with two groups, so the reason reports capture 1
    // of 1 for key 'k'.
    const RXLKeyCapture badCapture[] = {{ns("k"), 3}};
    // The second key is null, which the reason reports as "key 2 of 2".
    const Id keysWithHole[] = {ns("k"), nullptr};
    const int32_t captures[] = {0, 0};
    // Whole reasons are compared, so each overload must name its own selector, for example
    // "rangeOfRegex:inRange:". A nil subject raises NSInternalInconsistencyException with
    // "+[<NULL> ...]", unlike the other null arguments.
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* name;
        const char* reason;
    } cases[] = {
        {"nil pattern", [&] { rangeOfRegex(s, nil); }, NSInvalidArgumentException,
         "*** -[NSString rangeOfRegex:]: The regular expression argument is NULL."},
        {"nil subject", [&] { rangeOfRegex(nil, ns("a")); }, NSInternalInconsistencyException,
         "*** +[<NULL> rangeOfRegex:]: The match string argument is NULL."},
        {"nil replacement", [&] { stringByReplacingOccurrencesOfRegex(s, ns("a"), nil); }, NSInvalidArgumentException,
         "*** -[NSString stringByReplacingOccurrencesOfRegex:withString:]: The replacement string argument is NULL."},
        {"range past the end", [&] { rangeOfRegex(s, ns("a"), NSMakeRange(2, 2)); }, NSRangeException,
         "*** -[NSString rangeOfRegex:inRange:]: Range or index out of bounds."},
        {"location past the end", [&] { componentsSeparatedByRegex(s, ns("a"), NSMakeRange(4, NSUIntegerMax)); },
         NSRangeException, "*** -[NSString componentsSeparatedByRegex:range:]: Range or index out of bounds."},
        {"capture above the count", [&] { rangeOfRegex(s, ns("(a)"), 2); }, NSInvalidArgumentException,
         "*** -[NSString rangeOfRegex:capture:]: The capture argument is not valid."},
        {"negative capture", [&] { componentsMatchedByRegex(s, ns("(a)"), -1); }, NSInvalidArgumentException,
         "*** -[NSString componentsMatchedByRegex:capture:]: The capture argument is not valid."},
        {"keyed capture above the count", [&] { dictionaryByMatchingRegex(s, ns("(a)(b)"), badCapture); },
         NSInvalidArgumentException,
         "*** -[NSString dictionaryByMatchingRegex:withKeysAndCaptures:]: The capture argument 3 (capture 1 of 1) for "
         "key 'k' is not valid."},
        {"null key",
         [&] { dictionaryByMatchingRegex(s, ns("(a)"), 0, RXLWholeRange, nullptr, keysWithHole, captures, 2); },
         NSInvalidArgumentException,
         "*** -[NSString dictionaryByMatchingRegex:options:range:error:withKeys:forCaptures:count:]: The capture key "
         "(key 2 of 2) is NULL."},
        {"no keys",
         [&] { arrayOfDictionariesByMatchingRegex(s, ns("(a)"), 0, RXLWholeRange, nullptr, nullptr, captures, 1); },
         NSInvalidArgumentException,
         "*** -[NSString arrayOfDictionariesByMatchingRegex:options:range:error:withKeys:forCaptures:count:]: The keys "
         "argument is NULL."},
        {"class method", [&] { captureCountForRegex(nil); }, NSInvalidArgumentException,
         "*** +[NSString captureCountForRegex:]: The regular expression argument is NULL."},
        {"in place",
         [&] {
             // Range (1,5) ends at 6 on the three-unit "abc"; the mutable form names
             // NSMutableString in its reason.
             NSMutableStringRegexLiteExt::replaceOccurrencesOfRegex(NSMutableString::stringWithString(s), ns("a"),
                                                                    ns("b"), NSMakeRange(1, 5));
         },
         NSRangeException,
         "*** -[NSMutableString replaceOccurrencesOfRegex:withString:range:]: Range or index out of bounds."},
        {"ICU failure in place",
         [&] {
             // "$2" with a single group fails the same way in place as when building a new string.
             NSMutableStringRegexLiteExt::replaceOccurrencesOfRegex(NSMutableString::stringWithString(s), ns("(a)"),
                                                                    ns("$2"));
         },
         "RXLICURegexException",
         "*** -[NSMutableString replaceOccurrencesOfRegex:withString:]: ICU regular expression error #8, "
         "U_INDEX_OUTOFBOUNDS_ERROR."},
    };
    for (const auto& c : cases) {
        auto [name, reason] = raised(c.run);
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        // The lock is probed after every case, so any error path that leaves it held shows up as a
        // timeout.
        EXPECT_TRUE(lockIsFree()) << c.what;
    }
}

TEST(RegexErrors, BrokenLruWordStopsThroughTheAbortHook)
{
    int stops = 0;
    // SetAbortHook returns the hook it replaces; restoring it before stops goes out of scope keeps
    // a later abort from calling a lambda with a dangling reference.
    AbortHook previous = SetAbortHook([&] { ++stops; });
    LogCapture log;
    // A word without a zero nibble orders no way last.
    RXLCacheTesting::leastRecentWay(0xFFFF);
    SetAbortHook(previous);
    EXPECT_EQ(stops, 1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Invalid parameter not satisfying:"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("RXLCache.cpp:"), std::string::npos);
}

TEST(RegexErrors, LockIsSharedAcrossThreads)
{
    // Many threads through the one cache give the same answers as one.
    // One pattern object shared by all threads takes the cached-match path
    // whenever the previous operation used it too. Its text is its own, so
    // the cache entry is compiled from this very object.
    const Ref<NSString> digits = ns("\\d+(?#shared)");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // For example t=3, i=42 gives "x3y42"; splitting on [xy] yields "", "3", "42", so
                // the piece at index 2 is i.
                auto subject = NSString::stringWithFormat("x%dy%d", t, i);
                auto pieces = componentsSeparatedByRegex(subject, ns("[xy]"));
                if (pieces->count() != 3 ||
                    str(static_ref_cast<NSString>(pieces->objectAtIndex(2))) != std::to_string(i))
                    ++wrong;
                // t is one digit from 0 to 7, so the first digit run always starts at index 1.
                if (rangeOfRegex(subject, ns("\\d+")).location != 1) ++wrong;
                // Eight lookups per subject with the one shared pattern object make back-to-back
                // use of the same object frequent across threads.
                for (int k = 0; k < 8; ++k) {
                    if (rangeOfRegex(subject, digits) != NSMakeRange(1, 1)) ++wrong;
                    // Range (2, length-2) starts at "y", so the next digit run begins at index 3.
                    if (rangeOfRegex(subject, digits, NSMakeRange(2, subject->length() - 2)).location != 3) ++wrong;
                }
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    // Checked only after every thread has joined, when no operation can still hold the lock.
    EXPECT_FALSE(RXLCacheTesting::lockIsHeld());
}

TEST(RegexErrors, LockLeftHeldByAnExceptionIsReleasedAndReportedOnce)
{
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        try {
            // The scope is locked and then left by an exception; the scope must release the lock
            // on the way out.
            RXLLockScope lock;
            lock.lock();
            throw std::runtime_error("escaped while locked");
        } catch (const std::runtime_error&) { }
        EXPECT_FALSE(RXLCacheTesting::lockIsHeld());
    }
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 tests only whether the line starts with the message.
    EXPECT_EQ(
        log.lines()[0].rfind("[RegexLite] Unusual condition detected: Recorded that rxl_cacheSpinLock was locked, "
                             "but for some reason it was not unlocked.  Forcibly unlocking",
                             0),
        0u);
    EXPECT_TRUE(lockIsFree());
}

TEST(RegexErrors, IncompleteAssertionRecordStopsThroughTheAbortHook)
{
    int stops = 0;
    AbortHook previous = SetAbortHook([&] { ++stops; });
    LogCapture log;
    // A record with only a description is incomplete, so it logs a parameter failure and calls the
    // abort hook instead of raising.
    rxl_reportAssertion(NSDictionary::dictionaryWithEntries({{ns("description"), ns("x")}}));
    SetAbortHook(previous);
    EXPECT_EQ(stops, 1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Invalid parameter not satisfying:"), std::string::npos);

    // A complete record raises NSInternalInconsistencyException with its text.
    auto [name, reason] = raised([] { rxl_reportAssertion(rxl_assertionInfo("f()", "file.cpp", 7, "a != b")); });
    EXPECT_EQ(name, NSInternalInconsistencyException);
    EXPECT_EQ(reason, "Invalid parameter not satisfying: a != b");
}

TEST(RegexErrors, ACatastrophicPatternStopsWithinItsTimeLimit)
{
    // (a+)+b against a run of "a" backtracks through every way of splitting
    // the run; without a limit 26 characters take seconds, each more twice as long.
    const Ref<NSString> subject = ns("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!");
    // The test assumes the default limit at the start; the end of this test restores it for the
    // tests that follow.
    EXPECT_EQ(regexMatchTimeLimit(), RXLDefaultMatchTimeLimit);
    const auto start = std::chrono::steady_clock::now();
    Ref<NSDictionary> userInfo;
    try {
        // The subject has no "b", so the match can only fail after backtracking; the limit turns
        // that into RXLICURegexException with U_REGEX_TIME_OUT.
        rangeOfRegex(subject, ns("(a+)+b"));
        ADD_FAILURE() << "the match ran to its end";
    } catch (const NSException& e) {
        EXPECT_EQ(e.nameUTF8(), "RXLICURegexException");
        EXPECT_NE(e.reasonUTF8().find("U_REGEX_TIME_OUT"), std::string::npos) << e.reasonUTF8();
        userInfo = e.userInfo();
    }
    // The limit counts the matcher's steps, a fraction of a second of them;
    // without it the match would run for days.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    ASSERT_TRUE(userInfo);
    // Besides the reason text, the ICU error name is stored under its own userInfo key.
    EXPECT_EQ(str(static_ref_cast<NSString>(userInfo->objectForKey(ns("RXLICURegexErrorName")))), "U_REGEX_TIME_OUT");
    EXPECT_TRUE(lockIsFree());

    // A caller who needs longer says so; ordinary matches never meet the limit.
    setRegexMatchTimeLimit(0);
    // A ten-character run needs little backtracking, so it matches with a limit of 0.
    EXPECT_TRUE(isMatchedByRegex(ns("aaaaaaaaab"), ns("(a+)+b")));
    // Restores the default so that later tests, which check for it, start from it.
    setRegexMatchTimeLimit(RXLDefaultMatchTimeLimit);
}

TEST(RegexErrors, TheTimeLimitHoldsForEachMatchNotForAllMatchesOfALongText)
{
    // 5 MB of short words: hundreds of thousands of quick matches, which
    // together take far more steps than one match may.
    std::u16string text;
    while (text.size() < 5u << 20) text += u"lorem ipsum 12345 dolor ";
    // The text is built from whole 24-unit repeats of four words each, so words = size / 24 * 4;
    // one word per repeat is numeric, hence words / 4 at the end.
    const auto words = static_cast<NSUInteger>(text.size() / 24 * 4);
    const Ref<NSString> subject = NSString::stringWithUTF16(text);
    EXPECT_EQ(regexMatchTimeLimit(), RXLDefaultMatchTimeLimit);

    Ref<NSString> replaced = stringByReplacingOccurrencesOfRegex(subject, ns("(\\w+)"), ns("[[$1]]"));
    ASSERT_TRUE(replaced);
    // Each word gains "[[" and "]]", four units, so the length grows by 4 per word.
    EXPECT_EQ(replaced->length(), subject->length() + 4 * words);
    EXPECT_EQ(str(replaced->substringToIndex(29)), "[[lorem]] [[ipsum]] [[12345]]");

    NSUInteger found = 0;
    Ref<NSError> error;
    // If the limit counted all matches together, this long enumeration would time out and set
    // error; one quick match at a time keeps it nil.
    EXPECT_TRUE(enumerateStringsMatchedByRegex(
        subject, ns("\\w+"), 0, RXLWholeRange, &error, RXLRegexEnumerationCapturedStringsNotRequired,
        [&](NSInteger, const Ref<NSString>*, const NSRange*, bool*) { ++found; }));
    EXPECT_FALSE(error);
    EXPECT_EQ(found, words);
    EXPECT_EQ(componentsMatchedByRegex(subject, ns("[0-9]+"))->count(), words / 4);
}
