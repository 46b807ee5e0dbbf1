/*
 * Checks how the regex calls report a pattern that fails to compile. The NSError carries an ICU
 * domain, a code, and user-info entries for the error name, pattern, line, offset and context,
 * plus a failure reason with a <<HERE>> marker. Each kind of call returns its empty value instead
 * of raising. A stale error is cleared on success, and options reach ICU. A global environment
 * empties the compiled-pattern cache once, after every test has run.
 */
#include "Foundation/NSNumber.h"
#include "RegexLite/RegexLite.h"
#include "RegexTestSupport.h"

using namespace NSStringRegexLiteExt;

namespace {

// Empties the cache once every test ran, so nothing compiled outlives ICU's
// cleanup at exit.
class ClearCacheAtEnd : public testing::Environment {
public:
    // Runs once after all tests in the program have finished.
    void TearDown() override { clearStringCache(); }
};
// The pointer is kept only so that registration happens during static initialization. The test
// framework owns the environment from then on.
const auto* const g_clearAtEnd = testing::AddGlobalTestEnvironment(new ClearCacheAtEnd);

// Expects a non-null error; each caller asserts that before reading entries.
Id info(const Ref<NSError>& error, const char* key) { return error->userInfo()->objectForKey(ns(key)); }

}  // namespace

// "abc)" is both the subject and the pattern. Offset 4 points just past "abc" at the stray
// parenthesis, which is where the failure reason places <<HERE>>.
TEST(RegexCompileError, MismatchedParenDescribesWhereAndNeverRaises)
{
    Ref<NSError> error;
    Ref<NSString> result;
    EXPECT_NO_THROW(result = stringByMatching(ns("abc)"), ns("abc)"), 0, RXLWholeRange, 0, &error));
    EXPECT_FALSE(result);
    ASSERT_TRUE(error);
    EXPECT_EQ(str(error->domain()), "RXLICURegexErrorDomain");
    EXPECT_EQ(error->code(), 66310);
    EXPECT_EQ(str(static_ref_cast<NSString>(info(error, "RXLICURegexErrorName"))), "U_REGEX_MISMATCHED_PAREN");
    EXPECT_EQ(str(static_ref_cast<NSString>(info(error, "RXLICURegexRegex"))), "abc)");
    EXPECT_EQ(static_ref_cast<NSNumber>(info(error, "RXLICURegexLine"))->integerValue(), 1);
    EXPECT_EQ(static_ref_cast<NSNumber>(info(error, "RXLICURegexOffset"))->integerValue(), 4);
    EXPECT_EQ(str(error->localizedFailureReason()),
              "The error U_REGEX_MISMATCHED_PAREN occurred at line 1, column 4: abc<<HERE>>)");
    EXPECT_EQ(str(error->localizedDescription()), "There was an error compiling the regular expression.");
}

TEST(RegexCompileError, EveryResultKindAnswersItsEmptyValue)
{
    const Ref<NSString> bad = ns("(");
    const Ref<NSString> subject = ns("abc");
    // Counts answer -1, ranges answer NSNotFound, and the other calls answer false or null. The
    // mutable replace returns -1 and leaves its subject unchanged, and the enumeration block never
    // runs.
    EXPECT_EQ(captureCount(bad), -1);
    EXPECT_EQ(captureCountForRegex(bad), -1);
    EXPECT_FALSE(isRegexValid(bad));
    EXPECT_EQ(rangeOfRegex(subject, bad).location, static_cast<NSUInteger>(NSNotFound));
    EXPECT_FALSE(isMatchedByRegex(subject, bad));
    EXPECT_FALSE(componentsSeparatedByRegex(subject, bad));
    EXPECT_FALSE(stringByReplacingOccurrencesOfRegex(subject, bad, ns("x")));
    EXPECT_FALSE(captureComponentsMatchedByRegex(subject, bad));
    auto mutableSubject = NSMutableString::stringWithString(subject);
    EXPECT_EQ(NSMutableStringRegexLiteExt::replaceOccurrencesOfRegex(mutableSubject, bad, ns("x")), -1);
    EXPECT_EQ(str(mutableSubject), "abc");
    bool called = false;
    EXPECT_FALSE(enumerateStringsMatchedByRegex(
        subject, bad, [&](NSInteger, const Ref<NSString>*, const NSRange*, bool*) { called = true; }));
    EXPECT_FALSE(called);

    Ref<NSError> error;
    EXPECT_FALSE(isRegexValidWithOptions(bad, 0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(str(error->domain()), "RXLICURegexErrorDomain");
}

TEST(RegexCompileError, ErrorOutPointerIsClearedOnSuccess)
{
    // A stale error is set first, so success must actively reset it to null rather than leave it
    // untouched.
    Ref<NSError> error = NSError::errorWithDomain(ns("stale"), 1, nullptr);
    EXPECT_EQ(str(stringByMatching(ns("a1b"), ns("[0-9]"), 0, RXLWholeRange, 0, &error)), "1");
    EXPECT_FALSE(error);
    error = NSError::errorWithDomain(ns("stale"), 1, nullptr);
    EXPECT_EQ(captureCountWithOptions(ns("(a)(b)"), 0, &error), 2);
    EXPECT_FALSE(error);
}

TEST(RegexCompileError, OptionsGoToIcu)
{
    EXPECT_TRUE(isMatchedByRegex(ns("ABC"), ns("abc"), RXLCaseless, RXLWholeRange, nullptr));
    EXPECT_FALSE(isMatchedByRegex(ns("ABC"), ns("abc")));
    // The same pattern with other options is another expression.
    EXPECT_EQ(captureCountWithOptions(ns("(a) # (b)"), RXLComments, nullptr), 1);
    EXPECT_EQ(captureCount(ns("(a) # (b)")), 2);
}

TEST(RegexCompileError, ContextEndingInsideASurrogatePairIsReadWithinItsBuffer)
{
    // ICU fills all 16 units of the context without a terminating NUL when
    // its window ends inside a surrogate pair.
    Ref<NSError> error;
    // The last character lies outside the basic plane and is encoded as a surrogate pair, placed
    // so that the context window ends inside it.
    EXPECT_FALSE(isRegexValidWithOptions(ns("{bcdefghijklmn\U0001F600"), 0, &error));
    ASSERT_TRUE(error);
    const std::string post = str(static_ref_cast<NSString>(info(error, "RXLICURegexPostContext")));
    // At most 16 units shows that nothing beyond the context buffer was read into the string.
    EXPECT_LE(NSString::stringWithUTF8String(post)->length(), 16u);
    // rfind with position 0 succeeds only when the context starts with the pattern text.
    EXPECT_EQ(post.rfind("{bcdefghijklmn", 0), 0u) << post;
    EXPECT_NE(str(error->localizedFailureReason()).find("<<HERE>>"), std::string::npos);
}
