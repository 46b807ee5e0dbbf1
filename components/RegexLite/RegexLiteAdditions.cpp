// The public methods: each is a thin form of one operation with its
// defaults filled in and its own selector for messages.
#include "RegexLite/RXLBlockEnumerationHelper.h"
#include "RegexLite/RXLPrivate.h"

namespace {

// The pair lists read from spans and from first-key argument lists stop after this many pairs, and
// any further pairs are dropped without an error. The forms that take raw key and capture arrays
// with a count do not pass through this cap.
constexpr size_t kMaxKeyPairs = 62;

// The caller record names the receiver, so reasons get an instance-method prefix. className stays
// null, so a null receiver is reported as a missing receiver rather than as a class method.
RXLCaller instanceCaller(const Ref<NSString>& receiver, const char* selector)
{
    return RXLCaller{receiver.get(), selector, nullptr};
}

// The strings are handed over as borrowed raw pointers. The Ref parameters of the public method
// keep them alive for the whole operation. The range pointer always points at the calling helper's
// own by-value copy, so nothing the operation does to it reaches the caller.
RXLOpArgs opArgs(const Ref<NSString>& s, const char* selector, int op, const Ref<NSString>& regex,
                 RXLRegexOptions options, NSRange* range, Ref<NSError>* error)
{
    return RXLOpArgs(instanceCaller(s, selector), op, regex.get(), options, s.get(), range, error);
}

// Answers the range of the first match, or of `capture` within it, as a single search. It tries
// the lock-taking fast path first and falls back to the general range operation when that path
// declines.
NSRange rangeOp(const Ref<NSString>& s, const char* selector, const Ref<NSString>& regex, RXLRegexOptions options,
                NSRange range, NSInteger capture, Ref<NSError>* error)
{
    NSRange found;
    // The fast path has no way to fill an NSError and only knows capture 0, so it is tried only
    // without an error pointer and for the whole match. For example, two calls of rangeOfRegex:
    // with the same pattern on an immutable string take it, while the form with an error pointer
    // always runs the general operation.
    if (!error && capture == 0 && rxl_cachedRange(regex.get(), options, s.get(), range, found)) return found;
    RXLOpArgs a = opArgs(s, selector, RXLRangeOp, regex, options, &range, error);
    a.capture = capture;
    // Preset to {NSNotFound, 0}, so a failure that hands back an error without writing a range
    // still answers "not found".
    NSRange result = RXLNotFoundRange;
    a.rangeResult = &result;
    // The answer arrives through rangeResult; the returned object is not needed for this
    // operation.
    rxl_performRegexOp(a);
    return result;
}

// The matched text is cut from the receiver with the range found by rangeOp, so this form shares
// its fast path and its error handling.
Ref<NSString> matchOp(const Ref<NSString>& s, const char* selector, const Ref<NSString>& regex, RXLRegexOptions options,
                      NSRange range, NSInteger capture, Ref<NSError>* error)
{
    NSRange found = rangeOp(s, selector, regex, options, range, capture, error);
    // Both "no match" and "the capture took no part" come back as NSNotFound, and either gives a
    // null string rather than an empty one.
    if (found.location == static_cast<NSUInteger>(NSNotFound)) return nullptr;
    return s->substringWithRange(found);
}

// Runs one of the collecting operations; `op` chooses split, strings, captures or arrays of
// captures. The result is cast without a check, so only op codes whose result is an array may be
// passed here.
Ref<NSArray> arrayOp(const Ref<NSString>& s, const char* selector, int op, const Ref<NSString>& regex,
                     RXLRegexOptions options, NSRange range, NSInteger capture, Ref<NSError>* error)
{
    RXLOpArgs a = opArgs(s, selector, op, regex, options, &range, error);
    a.capture = capture;
    return static_ref_cast<NSArray>(rxl_performRegexOp(a));
}

// Template replacement into a new string; RXLReplaceMutable is absent, so the receiver is left as
// it is.
Ref<NSString> replaceOp(const Ref<NSString>& s, const char* selector, const Ref<NSString>& regex,
                        const Ref<NSString>& replacement, RXLRegexOptions options, NSRange range, Ref<NSError>* error)
{
    RXLOpArgs a = opArgs(s, selector, RXLReplaceOp, regex, options, &range, error);
    a.replacement = replacement.get();
    // The operation is given a place to write the count, but this form answers only the new string
    // and drops the count.
    NSInteger count = 0;
    a.replacedCount = &count;
    return static_ref_cast<NSString>(rxl_performRegexOp(a));
}

// keys and captures are parallel borrowed arrays of `count` entries each. They must stay valid
// until rxl_performRegexOp returns.
Id keyedOp(const Ref<NSString>& s, const char* selector, int op, const Ref<NSString>& regex, RXLRegexOptions options,
           NSRange range, Ref<NSError>* error, const Id* keys, const int32_t* captures, NSUInteger count)
{
    RXLOpArgs a = opArgs(s, selector, op, regex, options, &range, error);
    a.keys = keys;
    a.captures = captures;
    a.keyCount = count;
    return rxl_performRegexOp(a);
}

// The pair lists end at the first null key; at most 62 pairs are read.
struct KeyList {
    std::vector<Id> keys;
    std::vector<int32_t> captures;
};

// Copies pairs up to the first null key or the cap, whichever comes first. For example,
// {a,1},{b,2},{null,3},{c,4} gives keys a,b with captures 1,2; the pair after the null key is
// never read.
KeyList fromPairs(std::span<const RXLKeyCapture> pairs)
{
    KeyList list;
    for (const auto& pair : pairs) {
        if (!pair.key || list.keys.size() == kMaxKeyPairs) break;
        list.keys.push_back(pair.key);
        list.captures.push_back(pair.capture);
    }
    return list;
}

// Key i comes from firstKey when i is 0 and from argument i-1's nextKey after that, and it is
// paired with argument i's capture. For example, firstKey k0 with arguments {1,k1},{2,null} gives
// (k0,1),(k1,2). A first key with no arguments gives no pair, because every key needs a capture
// from an argument.
KeyList fromArguments(const Id& firstKey, std::span<const RXLCaptureThenKey> arguments)
{
    KeyList list;
    Id key = firstKey;
    for (const auto& argument : arguments) {
        if (!key || list.keys.size() == kMaxKeyPairs) break;
        list.keys.push_back(key);
        list.captures.push_back(argument.capture);
        key = argument.nextKey;
    }
    return list;
}

// The KeyList is a temporary of the calling expression, so the data() pointers stay valid until
// the whole keyed operation, and the cast of its result, is done.
Id keyedOp(const Ref<NSString>& s, const char* selector, int op, const Ref<NSString>& regex, RXLRegexOptions options,
           NSRange range, Ref<NSError>* error, const KeyList& list)
{
    return keyedOp(s, selector, op, regex, options, range, error, list.keys.data(), list.captures.data(),
                   list.keys.size());
}

// Looks the pattern up in the cache, compiling it on a miss, and answers its capture count, or -1
// when it does not compile. Errors found under the lock are kept in `deferred` and raised only
// after the lock is released.
NSInteger captureCountOp(const RXLCaller& caller, const Ref<NSString>& regex, RXLRegexOptions options,
                         Ref<NSError>* error)
{
    // A stale error from an earlier call is cleared, so after success the caller finds null.
    if (error && *error) *error = nullptr;
    // A null pattern is raised at once, before the lock is taken, so no deferral is needed.
    if (!regex) rxl_raise(caller, NSInvalidArgumentException, "The regular expression argument is NULL.");
    RXLDeferred deferred;
    NSInteger count = -1;
    // If an exception escapes between lock() and unlock(), the scope's destructor releases the
    // spin lock and reports it. Without the scope, every later regular-expression call would spin
    // forever.
    RXLLockScope lock;
    lock.lock();
    if (RXLCachedRegex* e = rxl_getCachedRegex(caller, regex.get(), options, error, deferred)) count = e->captureCount;
    // The lock has to be free before the deferred exception is raised; raising it while locked
    // would leave the lock taken.
    lock.unlock();
    rxl_raiseDeferred(deferred);
    return count;
}

// errorFree starts false, so it reads as failure unless the helper sets it. Only the match block
// is passed; the replace block and count are null. The op code, split or captures, decides whether
// the block sees pieces or matches.
bool enumerate(const Ref<NSString>& s, const char* selector, int op, const Ref<NSString>& regex,
               RXLRegexOptions options, NSRange range, Ref<NSError>* error,
               RXLRegexEnumerationOptions enumerationOptions, const RXLMatchBlock& block)
{
    bool errorFree = false;
    rxl_performEnumerationUsingBlock(instanceCaller(s, selector), op, regex, options, s, range,
                                     RXLBlockEnumerationMatchOp, enumerationOptions, nullptr, &errorFree, error, &block,
                                     nullptr);
    return errorFree;
}

// The block replace always enumerates the captures of each match in replace mode. count and
// errorFree are optional and are null from the string-returning forms.
Ref<NSString> replaceByBlock(const Ref<NSString>& s, const char* selector, const Ref<NSString>& regex,
                             RXLRegexOptions options, NSRange range, Ref<NSError>* error,
                             RXLRegexEnumerationOptions enumerationOptions, const RXLReplaceBlock& block,
                             NSInteger* count, bool* errorFree)
{
    return rxl_performEnumerationUsingBlock(instanceCaller(s, selector), RXLCapturesArrayOp, regex, options, s, range,
                                            RXLBlockEnumerationReplaceOp, enumerationOptions, count, errorFree, error,
                                            nullptr, &block);
}

}  // namespace

namespace NSStringRegexLiteExt {

// Class-method forms: a null receiver with className "NSString" gives a "+[NSString ...]" style
// prefix.
NSInteger captureCountForRegex(const Ref<NSString>& regex)
{
    return captureCountOp({nullptr, "captureCountForRegex:", "NSString"}, regex, 0, nullptr);
}
NSInteger captureCountForRegex(const Ref<NSString>& regex, RXLRegexOptions options, Ref<NSError>* error)
{
    return captureCountOp({nullptr, "captureCountForRegex:options:error:", "NSString"}, regex, options, error);
}
// Here the pattern itself is the receiver, so it is named as such in the reason prefix.
NSInteger captureCount(const Ref<NSString>& regex)
{
    return captureCountOp(instanceCaller(regex, "captureCount"), regex, 0, nullptr);
}
NSInteger captureCountWithOptions(const Ref<NSString>& regex, RXLRegexOptions options, Ref<NSError>* error)
{
    return captureCountOp(instanceCaller(regex, "captureCountWithOptions:error:"), regex, options, error);
}
// A pattern that compiles with no groups counts 0 and is valid; only the -1 of a failed compile
// makes it invalid.
bool isRegexValid(const Ref<NSString>& regex)
{
    return captureCountOp(instanceCaller(regex, "isRegexValid"), regex, 0, nullptr) >= 0;
}
bool isRegexValidWithOptions(const Ref<NSString>& regex, RXLRegexOptions options, Ref<NSError>* error)
{
    return captureCountOp(instanceCaller(regex, "isRegexValidWithOptions:error:"), regex, options, error) >= 0;
}

// RXLWholeRange stands for the whole receiver.
Ref<NSArray> componentsSeparatedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex)
{
    return arrayOp(s, "componentsSeparatedByRegex:", RXLSplitOp, regex, 0, RXLWholeRange, 0, nullptr);
}
Ref<NSArray> componentsSeparatedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex, NSRange range)
{
    return arrayOp(s, "componentsSeparatedByRegex:range:", RXLSplitOp, regex, 0, range, 0, nullptr);
}
Ref<NSArray> componentsSeparatedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex, RXLRegexOptions options,
                                        NSRange range, Ref<NSError>* error)
{
    return arrayOp(s, "componentsSeparatedByRegex:options:range:error:", RXLSplitOp, regex, options, range, 0, error);
}

// Goes through rangeOp, so a repeated check with the same pattern can take the cached fast path.
bool isMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex)
{
    return rangeOp(s, "isMatchedByRegex:", regex, 0, RXLWholeRange, 0, nullptr).location !=
           static_cast<NSUInteger>(NSNotFound);
}
bool isMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex, NSRange range)
{
    return rangeOp(s, "isMatchedByRegex:inRange:", regex, 0, range, 0, nullptr).location !=
           static_cast<NSUInteger>(NSNotFound);
}
bool isMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex, RXLRegexOptions options, NSRange range,
                      Ref<NSError>* error)
{
    return rangeOp(s, "isMatchedByRegex:options:inRange:error:", regex, options, range, 0, error).location !=
           static_cast<NSUInteger>(NSNotFound);
}

// The short forms search the whole receiver for capture 0 unless told otherwise.
NSRange rangeOfRegex(const Ref<NSString>& s, const Ref<NSString>& regex)
{
    return rangeOp(s, "rangeOfRegex:", regex, 0, RXLWholeRange, 0, nullptr);
}
NSRange rangeOfRegex(const Ref<NSString>& s, const Ref<NSString>& regex, NSInteger capture)
{
    return rangeOp(s, "rangeOfRegex:capture:", regex, 0, RXLWholeRange, capture, nullptr);
}
NSRange rangeOfRegex(const Ref<NSString>& s, const Ref<NSString>& regex, NSRange range)
{
    return rangeOp(s, "rangeOfRegex:inRange:", regex, 0, range, 0, nullptr);
}
NSRange rangeOfRegex(const Ref<NSString>& s, const Ref<NSString>& regex, RXLRegexOptions options, NSRange range,
                     NSInteger capture, Ref<NSError>* error)
{
    return rangeOp(s, "rangeOfRegex:options:inRange:capture:error:", regex, options, range, capture, error);
}

// Null, not an empty string, when nothing matched.
Ref<NSString> stringByMatching(const Ref<NSString>& s, const Ref<NSString>& regex)
{
    return matchOp(s, "stringByMatching:", regex, 0, RXLWholeRange, 0, nullptr);
}
Ref<NSString> stringByMatching(const Ref<NSString>& s, const Ref<NSString>& regex, NSInteger capture)
{
    return matchOp(s, "stringByMatching:capture:", regex, 0, RXLWholeRange, capture, nullptr);
}
Ref<NSString> stringByMatching(const Ref<NSString>& s, const Ref<NSString>& regex, NSRange range)
{
    return matchOp(s, "stringByMatching:inRange:", regex, 0, range, 0, nullptr);
}
Ref<NSString> stringByMatching(const Ref<NSString>& s, const Ref<NSString>& regex, RXLRegexOptions options,
                               NSRange range, NSInteger capture, Ref<NSError>* error)
{
    return matchOp(s, "stringByMatching:options:inRange:capture:error:", regex, options, range, capture, error);
}

// Template forms: "$n" inserts group n. With a range, the answer is only that range's replaced
// text.
Ref<NSString> stringByReplacingOccurrencesOfRegex(const Ref<NSString>& s, const Ref<NSString>& regex,
                                                  const Ref<NSString>& replacement)
{
    return replaceOp(s, "stringByReplacingOccurrencesOfRegex:withString:", regex, replacement, 0, RXLWholeRange,
                     nullptr);
}
Ref<NSString> stringByReplacingOccurrencesOfRegex(const Ref<NSString>& s, const Ref<NSString>& regex,
                                                  const Ref<NSString>& replacement, NSRange range)
{
    return replaceOp(s, "stringByReplacingOccurrencesOfRegex:withString:range:", regex, replacement, 0, range, nullptr);
}
Ref<NSString> stringByReplacingOccurrencesOfRegex(const Ref<NSString>& s, const Ref<NSString>& regex,
                                                  const Ref<NSString>& replacement, RXLRegexOptions options,
                                                  NSRange range, Ref<NSError>* error)
{
    return replaceOp(s, "stringByReplacingOccurrencesOfRegex:withString:options:range:error:", regex, replacement,
                     options, range, error);
}

// One string per match, taken from capture 0 unless a capture is given.
Ref<NSArray> componentsMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex)
{
    return arrayOp(s, "componentsMatchedByRegex:", RXLArrayOfStringsOp, regex, 0, RXLWholeRange, 0, nullptr);
}
Ref<NSArray> componentsMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex, NSInteger capture)
{
    return arrayOp(s, "componentsMatchedByRegex:capture:", RXLArrayOfStringsOp, regex, 0, RXLWholeRange, capture,
                   nullptr);
}
Ref<NSArray> componentsMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex, NSRange range)
{
    return arrayOp(s, "componentsMatchedByRegex:range:", RXLArrayOfStringsOp, regex, 0, range, 0, nullptr);
}
Ref<NSArray> componentsMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex, RXLRegexOptions options,
                                      NSRange range, NSInteger capture, Ref<NSError>* error)
{
    return arrayOp(s, "componentsMatchedByRegex:options:range:capture:error:", RXLArrayOfStringsOp, regex, options,
                   range, capture, error);
}

// The capture op with capture 0 and no further flag.
Ref<NSArray> captureComponentsMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex)
{
    return arrayOp(s, "captureComponentsMatchedByRegex:", RXLCapturesArrayOp, regex, 0, RXLWholeRange, 0, nullptr);
}
Ref<NSArray> captureComponentsMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex, NSRange range)
{
    return arrayOp(s, "captureComponentsMatchedByRegex:range:", RXLCapturesArrayOp, regex, 0, range, 0, nullptr);
}
Ref<NSArray> captureComponentsMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex,
                                             RXLRegexOptions options, NSRange range, Ref<NSError>* error)
{
    return arrayOp(s, "captureComponentsMatchedByRegex:options:range:error:", RXLCapturesArrayOp, regex, options, range,
                   0, error);
}

// RXLSubcapturesArray is a flag above the low four bits, which RXLMaskOp selects, so it modifies
// the base op without changing which op runs.
Ref<NSArray> arrayOfCaptureComponentsMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex)
{
    return arrayOp(s, "arrayOfCaptureComponentsMatchedByRegex:", RXLArrayOfCapturesOp | RXLSubcapturesArray, regex, 0,
                   RXLWholeRange, 0, nullptr);
}
Ref<NSArray> arrayOfCaptureComponentsMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex, NSRange range)
{
    return arrayOp(s, "arrayOfCaptureComponentsMatchedByRegex:range:", RXLArrayOfCapturesOp | RXLSubcapturesArray,
                   regex, 0, range, 0, nullptr);
}
Ref<NSArray> arrayOfCaptureComponentsMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex,
                                                    RXLRegexOptions options, NSRange range, Ref<NSError>* error)
{
    return arrayOp(s, "arrayOfCaptureComponentsMatchedByRegex:options:range:error:",
                   RXLArrayOfCapturesOp | RXLSubcapturesArray, regex, options, range, 0, error);
}

// Null keys and the 62-pair cap are applied by fromPairs before the operation sees the list.
Ref<NSDictionary> dictionaryByMatchingRegex(const Ref<NSString>& s, const Ref<NSString>& regex,
                                            std::span<const RXLKeyCapture> keysAndCaptures)
{
    return static_ref_cast<NSDictionary>(keyedOp(s, "dictionaryByMatchingRegex:withKeysAndCaptures:", RXLDictionaryOp,
                                                 regex, 0, RXLWholeRange, nullptr, fromPairs(keysAndCaptures)));
}
Ref<NSDictionary> dictionaryByMatchingRegex(const Ref<NSString>& s, const Ref<NSString>& regex, NSRange range,
                                            std::span<const RXLKeyCapture> keysAndCaptures)
{
    return static_ref_cast<NSDictionary>(
        keyedOp(s, "dictionaryByMatchingRegex:range:withKeysAndCaptures:", RXLDictionaryOp, regex, 0, range, nullptr,
                fromPairs(keysAndCaptures)));
}
Ref<NSDictionary> dictionaryByMatchingRegex(const Ref<NSString>& s, const Ref<NSString>& regex, RXLRegexOptions options,
                                            NSRange range, Ref<NSError>* error,
                                            std::span<const RXLKeyCapture> keysAndCaptures)
{
    return static_ref_cast<NSDictionary>(
        keyedOp(s, "dictionaryByMatchingRegex:options:range:error:withKeysAndCaptures:", RXLDictionaryOp, regex,
                options, range, error, fromPairs(keysAndCaptures)));
}
// The first-key form: each argument carries the capture for the current key and the next key.
Ref<NSDictionary> dictionaryByMatchingRegex(const Ref<NSString>& s, const Ref<NSString>& regex, RXLRegexOptions options,
                                            NSRange range, Ref<NSError>* error, const Id& firstKey,
                                            std::span<const RXLCaptureThenKey> arguments)
{
    return static_ref_cast<NSDictionary>(
        keyedOp(s, "dictionaryByMatchingRegex:options:range:error:withFirstKey:arguments:", RXLDictionaryOp, regex,
                options, range, error, fromArguments(firstKey, arguments)));
}
// The raw arrays are passed unchanged: no cap and no stop at a null key, so `count` must match
// both arrays.
Ref<NSDictionary> dictionaryByMatchingRegex(const Ref<NSString>& s, const Ref<NSString>& regex, RXLRegexOptions options,
                                            NSRange range, Ref<NSError>* error, const Id* keys, const int32_t* captures,
                                            NSUInteger count)
{
    return static_ref_cast<NSDictionary>(
        keyedOp(s, "dictionaryByMatchingRegex:options:range:error:withKeys:forCaptures:count:", RXLDictionaryOp, regex,
                options, range, error, keys, captures, count));
}

Ref<NSArray> arrayOfDictionariesByMatchingRegex(const Ref<NSString>& s, const Ref<NSString>& regex,
                                                std::span<const RXLKeyCapture> keysAndCaptures)
{
    return static_ref_cast<NSArray>(
        keyedOp(s, "arrayOfDictionariesByMatchingRegex:withKeysAndCaptures:", RXLArrayOfDictionariesOp, regex, 0,
                RXLWholeRange, nullptr, fromPairs(keysAndCaptures)));
}
Ref<NSArray> arrayOfDictionariesByMatchingRegex(const Ref<NSString>& s, const Ref<NSString>& regex, NSRange range,
                                                std::span<const RXLKeyCapture> keysAndCaptures)
{
    return static_ref_cast<NSArray>(
        keyedOp(s, "arrayOfDictionariesByMatchingRegex:range:withKeysAndCaptures:", RXLArrayOfDictionariesOp, regex, 0,
                range, nullptr, fromPairs(keysAndCaptures)));
}
Ref<NSArray> arrayOfDictionariesByMatchingRegex(const Ref<NSString>& s, const Ref<NSString>& regex,
                                                RXLRegexOptions options, NSRange range, Ref<NSError>* error,
                                                std::span<const RXLKeyCapture> keysAndCaptures)
{
    return static_ref_cast<NSArray>(keyedOp(
        s, "arrayOfDictionariesByMatchingRegex:options:range:error:withKeysAndCaptures:", RXLArrayOfDictionariesOp,
        regex, options, range, error, fromPairs(keysAndCaptures)));
}
Ref<NSArray> arrayOfDictionariesByMatchingRegex(const Ref<NSString>& s, const Ref<NSString>& regex,
                                                RXLRegexOptions options, NSRange range, Ref<NSError>* error,
                                                const Id& firstKey, std::span<const RXLCaptureThenKey> arguments)
{
    return static_ref_cast<NSArray>(keyedOp(
        s, "arrayOfDictionariesByMatchingRegex:options:range:error:withFirstKey:arguments:", RXLArrayOfDictionariesOp,
        regex, options, range, error, fromArguments(firstKey, arguments)));
}
Ref<NSArray> arrayOfDictionariesByMatchingRegex(const Ref<NSString>& s, const Ref<NSString>& regex,
                                                RXLRegexOptions options, NSRange range, Ref<NSError>* error,
                                                const Id* keys, const int32_t* captures, NSUInteger count)
{
    return static_ref_cast<NSArray>(
        keyedOp(s, "arrayOfDictionariesByMatchingRegex:options:range:error:withKeys:forCaptures:count:",
                RXLArrayOfDictionariesOp, regex, options, range, error, keys, captures, count));
}

// Answers true only when the enumeration ran without an error; the blocks run without the cache
// lock.
bool enumerateStringsMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex, const RXLMatchBlock& block)
{
    return enumerate(s, "enumerateStringsMatchedByRegex:usingBlock:", RXLCapturesArrayOp, regex, 0, RXLWholeRange,
                     nullptr, 0, block);
}
bool enumerateStringsMatchedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex, RXLRegexOptions options,
                                    NSRange range, Ref<NSError>* error, RXLRegexEnumerationOptions enumerationOptions,
                                    const RXLMatchBlock& block)
{
    return enumerate(s, "enumerateStringsMatchedByRegex:options:inRange:error:enumerationOptions:usingBlock:",
                     RXLCapturesArrayOp, regex, options, range, error, enumerationOptions, block);
}
// The block gets the pieces between matches.
bool enumerateStringsSeparatedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex, const RXLMatchBlock& block)
{
    return enumerate(s, "enumerateStringsSeparatedByRegex:usingBlock:", RXLSplitOp, regex, 0, RXLWholeRange, nullptr, 0,
                     block);
}
bool enumerateStringsSeparatedByRegex(const Ref<NSString>& s, const Ref<NSString>& regex, RXLRegexOptions options,
                                      NSRange range, Ref<NSError>* error, RXLRegexEnumerationOptions enumerationOptions,
                                      const RXLMatchBlock& block)
{
    return enumerate(s, "enumerateStringsSeparatedByRegex:options:inRange:error:enumerationOptions:usingBlock:",
                     RXLSplitOp, regex, options, range, error, enumerationOptions, block);
}
// No count or errorFree is wanted here, so both are null.
Ref<NSString> stringByReplacingOccurrencesOfRegex(const Ref<NSString>& s, const Ref<NSString>& regex,
                                                  const RXLReplaceBlock& block)
{
    return replaceByBlock(s, "stringByReplacingOccurrencesOfRegex:usingBlock:", regex, 0, RXLWholeRange, nullptr, 0,
                          block, nullptr, nullptr);
}
Ref<NSString> stringByReplacingOccurrencesOfRegex(const Ref<NSString>& s, const Ref<NSString>& regex,
                                                  RXLRegexOptions options, NSRange range, Ref<NSError>* error,
                                                  RXLRegexEnumerationOptions enumerationOptions,
                                                  const RXLReplaceBlock& block)
{
    return replaceByBlock(s, "stringByReplacingOccurrencesOfRegex:options:inRange:error:enumerationOptions:usingBlock:",
                          regex, options, range, error, enumerationOptions, block, nullptr, nullptr);
}

}  // namespace NSStringExt

namespace {

// RXLReplaceMutable makes the operation write into the receiver itself. count starts at -1, so
// when the operation fails without writing a count the caller sees -1, as the declaration
// promises. The returned object is not needed.
NSInteger replaceInPlace(const Ref<NSMutableString>& s, const char* selector, const Ref<NSString>& regex,
                         const Ref<NSString>& replacement, RXLRegexOptions options, NSRange range, Ref<NSError>* error)
{
    RXLOpArgs a = opArgs(s, selector, RXLReplaceOp | RXLReplaceMutable, regex, options, &range, error);
    a.replacement = replacement.get();
    NSInteger count = -1;
    a.replacedCount = &count;
    rxl_performRegexOp(a);
    return count;
}

// Builds the replaced text with the same block replace as the string forms, then writes it back
// into the receiver. The receiver is changed only after the enumeration has finished, which keeps
// it fixed while the blocks run.
NSInteger replaceInPlaceByBlock(const Ref<NSMutableString>& s, const char* selector, const Ref<NSString>& regex,
                                RXLRegexOptions options, NSRange range, Ref<NSError>* error,
                                RXLRegexEnumerationOptions enumerationOptions, const RXLReplaceBlock& block,
                                bool wholeText)
{
    NSInteger count = -1;
    bool errorFree = false;
    Ref<NSString> replaced =
        replaceByBlock(s, selector, regex, options, range, error, enumerationOptions, block, &count, &errorFree);
    // On an error, on zero replacements, or when no string came back, the receiver is left
    // untouched and the count (-1 or 0) is answered as it is.
    if (!errorFree || count <= 0 || !replaced) return count;
    // The whole-text form gets back the whole new text, so it replaces everything.
    if (wholeText) {
        s->setString(replaced);
    } else {
        // NSUIntegerMax means "to the end" and is turned into a real length first. For example,
        // location 3 in a 10-unit string gives {3, 7}, and RXLWholeRange becomes {0, 10}.
        if (range.length == NSUIntegerMax) range.length = s->length() - range.location;
        s->replaceCharactersInRange(range, replaced);
    }
    return count;
}

}  // namespace

namespace NSMutableStringRegexLiteExt {

// Template forms count their replacements and answer -1 after an error.
NSInteger replaceOccurrencesOfRegex(const Ref<NSMutableString>& s, const Ref<NSString>& regex,
                                    const Ref<NSString>& replacement)
{
    return replaceInPlace(s, "replaceOccurrencesOfRegex:withString:", regex, replacement, 0, RXLWholeRange, nullptr);
}
NSInteger replaceOccurrencesOfRegex(const Ref<NSMutableString>& s, const Ref<NSString>& regex,
                                    const Ref<NSString>& replacement, NSRange range)
{
    return replaceInPlace(s, "replaceOccurrencesOfRegex:withString:range:", regex, replacement, 0, range, nullptr);
}
NSInteger replaceOccurrencesOfRegex(const Ref<NSMutableString>& s, const Ref<NSString>& regex,
                                    const Ref<NSString>& replacement, RXLRegexOptions options, NSRange range,
                                    Ref<NSError>* error)
{
    return replaceInPlace(s, "replaceOccurrencesOfRegex:withString:options:range:error:", regex, replacement, options,
                          range, error);
}
// The short block form covers the whole receiver and replaces the whole text.
NSInteger replaceOccurrencesOfRegex(const Ref<NSMutableString>& s, const Ref<NSString>& regex,
                                    const RXLReplaceBlock& block)
{
    return replaceInPlaceByBlock(s, "replaceOccurrencesOfRegex:usingBlock:", regex, 0, RXLWholeRange, nullptr, 0, block,
                                 true);
}
// The ranged block form writes its result back over just `range`, even when that range is
// RXLWholeRange.
NSInteger replaceOccurrencesOfRegex(const Ref<NSMutableString>& s, const Ref<NSString>& regex, RXLRegexOptions options,
                                    NSRange range, Ref<NSError>* error, RXLRegexEnumerationOptions enumerationOptions,
                                    const RXLReplaceBlock& block)
{
    return replaceInPlaceByBlock(s, "replaceOccurrencesOfRegex:options:inRange:error:enumerationOptions:usingBlock:",
                                 regex, options, range, error, enumerationOptions, block, false);
}

}  // namespace NSMutableStringExt
