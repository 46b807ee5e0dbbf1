/*
 * Provides the framework's string helpers as free functions over NSString, built on a few private
 * helpers in the anonymous namespace: trimming, digit tests, a decimal-string counter, an "inside
 * the string" search and a guarded slot for the drawing function. The unique-name functions chain
 * together: uniqueFilenameWithString strips extensions and calls uniqueCopyStringWithString, which
 * appends the localized copy word and calls uniqueStringWithString to count up a trailing number.
 * The special-character getters each build their string once through stringWithCharacter. Drawing
 * does nothing until setDrawingFunction fills the shared slot; every draw call reads that slot
 * under the same mutex. Many functions answer nil for a nil string, but several dereference their
 * argument directly.
 */
#include "FoundationExtensions/ZAKNSStringExtension.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSTimeZone.h"
#include "Foundation/NSUUID.h"
#include "FoundationExtensions/NSMutableString+ZAKMutableStringExtension.h"

namespace {

constexpr NSUInteger kNotFound = NSNotFound;

// Trims only the whitespace set, so a line break at either end stays.
Ref<NSString> trimmed(const Ref<NSString>& string)
{
    return string->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceCharacterSet());
}

// Builds a string of exactly one UTF-16 unit, so callers must pass a code point that fits in one.
Ref<NSString> character(char16_t c) { return NSString::stringWithCharacters(&c, 1); }

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// A non-digit counts as 0, so a hyphen or letter in an ISBN adds nothing to its check sum.
int digitValue(char16_t c) { return isDigit(c) ? c - u'0' : 0; }

// Adds one to a decimal number written out in full, so a counter taken from a
// long run of digits keeps its value.
void incrementDecimal(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Inside the string: found at an index above 0 and below the last character.
bool occursInside(const Ref<NSString>& string, const Ref<NSString>& text)
{
    NSRange r = string->rangeOfString(text);
    // Only the first occurrence is checked. For "a@b" (length 3), "@" is at 1, which is above 0,
    // and 1 + 1 < 3 holds, so the result is true. For "@b" the location is 0, so it is false.
    return r.location != kNotFound && r.location > 0 && r.location + 1 < string->length();
}

// Constructed on first use. The same lock guards both the write in setDrawingFunction and the read
// in drawWithFontAttributes.
std::mutex& drawingLock()
{
    static std::mutex lock;
    return lock;
}

NSStringFoundationExt::DrawingFunction& drawingFunction()
{
    static NSStringFoundationExt::DrawingFunction function;
    return function;
}

}

namespace NSStringFoundationExt {

// --- Making strings ---

Ref<NSString> stringWithData(const Ref<NSData>& data, NSStringEncoding encoding)
{
    // A nil data object gives nil without asking NSString.
    return data ? NSString::stringWithData(data, encoding) : nullptr;
}

Ref<NSString> stringWithString(const Ref<NSString>& string, NSInteger times)
{
    std::u16string text;
    // A nil string gives an empty string, not nil. For times <= 0 the loop below does not run,
    // which also gives an empty string.
    if (!string) return NSString::string();
    StringChars chars(string);
    for (NSInteger i = 0; i < times; ++i) text += chars.view();
    return NSString::stringWithUTF16(std::move(text));
}

Ref<NSString> stringWithStrings(std::initializer_list<Ref<NSString>> strings)
{
    std::u16string text;
    for (const auto& string : strings) {
        // Stops at the first nil, so every string after it is dropped even if it is non-nil.
        if (!string) break;
        text += StringChars(string).view();
    }
    return NSString::stringWithUTF16(std::move(text));
}

Ref<NSString> UUID() { return NSUUID::UUID()->UUIDString(); }

Ref<NSString> timeStampForFileOperation()
{
    return NSDate::date()->descriptionWithCalendarFormat("%Y%m%d%H%M%S%z%F"_ns);
}

Ref<NSString> stringForRating(NSUInteger rating)
{
    if (rating == 0) return "-"_ns;
    // The rating is capped at 5, so a rating of 9 gives five stars.
    return NSString::stringWithUTF16(std::u16string(std::min<NSUInteger>(rating, 5), u'\u272D'));
}

Ref<NSString> stringForKeyEquivalent(const Ref<NSString>& key, NSUInteger modifierMask)
{
    static constexpr struct {
        NSUInteger flag;
        char16_t glyph;
    } kModifiers[] = {{1 << 20, u'\u2318'}, {1 << 19, u'\u2325'}, {1 << 18, u'^'}, {1 << 17, u'\u21E7'}};
    std::u16string text;
    // Glyphs follow the table's order, not the order of the bits in the mask, so command always
    // precedes shift.
    for (const auto& m : kModifiers)
        if (modifierMask & m.flag) text += m.glyph;
    if (key) text += StringChars(key).view();
    return NSString::stringWithUTF16(std::move(text));
}

// --- Unique names ---

Ref<NSString> uniqueStringWithString(const Ref<NSString>& name, const Ref<NSArray>& list)
{
    // Returns the very same name object when there is nothing to make unique, including when the
    // list is nil.
    if (!name || !list || !list->containsObject(name)) return name;
    StringChars chars(name);
    // The trailing digits, never the first character.
    size_t digitsStart = chars.size();
    while (digitsStart > 1 && isDigit(chars[digitsStart - 1])) --digitsStart;
    // The number's decimal digits without leading zeros; "0" without any.
    std::string digits;
    // The collected characters are ASCII digits, so narrowing each one to char keeps it.
    for (size_t i = digitsStart; i < chars.size(); ++i) digits += static_cast<char>(chars[i]);
    size_t significant = digits.find_first_not_of('0');
    // Example: "Set 007" has digits "007", the first nonzero is at 2, so the counter is "7" and
    // the first candidate is "Set 8". "2024" keeps its first character, so its digits are "024",
    // giving the base "2" and the candidate "2 25".
    std::string counter = significant == std::string::npos ? std::string(1, '0') : digits.substr(significant);
    // Trimming removes the blank before the number ("Set 2" gives "Set"), because the format below
    // adds exactly one blank back.
    Ref<NSString> base = trimmed(name->substringToIndex(digitsStart));
    Ref<NSString> candidate;
    // The counter is incremented before the first test, because the name itself is already known
    // to be in the list.
    do {
        incrementDecimal(counter);
        candidate = NSString::stringWithFormat("%@ %s", base, counter);
    } while (list->containsObject(candidate));
    return candidate;
}

Ref<NSString> uniqueCopyStringWithString(const Ref<NSString>& name, const Ref<NSArray>& list)
{
    if (!name) return nullptr;
    // The localized copy word is looked up on every call.
    Ref<NSString> copyWord = NSBundle::bundleForClassNamed("ZAKMeasurementTextField")
                                 ->localizedStringForKey("ACopyString"_ns, ""_ns, "ZAKNSStringExtensions"_ns);
    Ref<NSString> copyName = name;
    // A name that already holds the copy word goes on untrimmed, so "Report copy" in the list
    // becomes "Report copy 1" rather than "Report copy copy".
    if (!name->containsString(copyWord)) copyName = NSString::stringWithFormat("%@ %@", trimmed(name), copyWord);
    return uniqueStringWithString(copyName, list);
}

Ref<NSString> uniqueFilenameWithString(const Ref<NSString>& name, const Ref<NSArray>& filenames)
{
    if (!name) return nullptr;
    Ref<NSString> extension = name->pathExtension();
    Ref<NSString> bareName = name->stringByDeletingPathExtension();
    // Clashes are tested on names without extensions: with "Notes.rtf" in the list, "Notes.txt"
    // has the bare name "Notes", which clashes and becomes "Notes" plus the copy word, with ".txt"
    // put back. Entries that are not strings are skipped.
    auto bareNames = NSMutableArray::array();
    if (filenames)
        for (const Id& filename : filenames->snapshot())
            if (auto text = dynamic_ref_cast<NSString>(filename))
                bareNames->addObject(text->stringByDeletingPathExtension());
    if (bareNames->containsObject(bareName)) bareName = uniqueCopyStringWithString(bareName, bareNames);
    // pathExtension answers an empty string when there is no extension, and this test avoids
    // appending a bare dot in that case.
    return extension->length() ? bareName->stringByAppendingPathExtension(extension) : bareName;
}

// --- Tests and URLs ---

bool validateEMailAddress(const Ref<NSString>& string)
{
    return string && occursInside(string, "@"_ns) && occursInside(string, "."_ns);
}

bool validateURL(const Ref<NSString>& string) { return string && occursInside(string, "."_ns); }

Ref<NSString> completedURLStringForString(const Ref<NSString>& string)
{
    if (!string) return nullptr;
    // A copy is returned, so a mutable input string is not shared with the caller's result.
    if (string->containsString("://"_ns)) return static_ref_cast<NSString>(string->copy());
    return NSString::stringWithFormat("http://%@", string);
}

Ref<NSString> convertToURLConformString(const Ref<NSString>& string)
{
    if (!string) return nullptr;
    Ref<NSString> decoded = string->stringByReplacingPercentEscapesUsingEncoding(NSUTF8StringEncoding);
    // When decoding fails (nil), the original text is escaped instead, so the result is nil only
    // for nil input.
    return (decoded ? decoded : string)->stringByAddingPercentEscapesUsingEncoding(NSUTF8StringEncoding);
}

Ref<NSString> percentEncodedRfc3986String(const Ref<NSString>& string)
{
    static constexpr const char* kEscapes[][2] = {
        {";", "%3B"}, {"/", "%2F"}, {"?", "%3F"}, {":", "%3A"}, {"@", "%40"}, {"&", "%26"},
        {"=", "%3D"}, {"+", "%2B"}, {"$", "%24"}, {",", "%2C"}, {"[", "%5B"}, {"]", "%5D"},
        {"#", "%23"}, {"!", "%21"}, {"'", "%27"}, {"(", "%28"}, {")", "%29"}, {"*", "%2A"},
    };
    if (!string) return nullptr;
    auto encoded = NSMutableString::stringWithString(string);
    // Order does not matter, because every escape consists only of "%", digits and capital
    // letters, none of which is in the table, so a later pass never re-escapes an earlier result.
    // The range is recomputed on each pass because the string grows.
    for (const auto& [character, escape] : kEscapes)
        encoded->replaceOccurrencesOfString(NSString::stringWithUTF8String(character),
                                            NSString::stringWithUTF8String(escape), NSLiteralSearch,
                                            NSMakeRange(0, encoded->length()));
    return encoded;
}

Ref<NSString> decodeAllPercentEscapes(const Ref<NSString>& string)
{
    return string ? string->stringByReplacingPercentEscapesUsingEncoding(NSUTF8StringEncoding) : nullptr;
}

// --- Special characters ---

Ref<NSString> stringWithCharacter(UTF32Char c)
{
    if (c <= 0xFFFF) return character(static_cast<char16_t>(c));
    // Splits the code point into a UTF-16 surrogate pair. U+1F600: 0x1F600 >> 10 is 125, and 125 -
    // 64 = 61 (0x3D), giving 0xD83D. Then 0x1F600 & 0x3FF is 0x200, giving 0xDE00.
    const char16_t pair[2] = {static_cast<char16_t>((((c >> 10) - 64) & 0x3FF) | 0xD800),
                              static_cast<char16_t>((c & 0x3FF) | 0xDC00)};
    return NSString::stringWithCharacters(pair, 2);
}

// Function-local statics: made once, safely from any thread.
Ref<NSString> horizontalEllipsisString()
{
    static const Ref<NSString> s = stringWithCharacter(0x2026);
    return s;
}
Ref<NSString> leftPointingDoubleAngleQuotationMarkString()
{
    static const Ref<NSString> s = stringWithCharacter(0x00AB);
    return s;
}
Ref<NSString> rightPointingDoubleAngleQuotationMarkString()
{
    static const Ref<NSString> s = stringWithCharacter(0x00BB);
    return s;
}
Ref<NSString> emdashString()
{
    static const Ref<NSString> s = stringWithCharacter(0x2014);
    return s;
}
Ref<NSString> endashString()
{
    static const Ref<NSString> s = stringWithCharacter(0x2013);
    return s;
}
Ref<NSString> commandKeyIndicatorString()
{
    static const Ref<NSString> s = stringWithCharacter(0x2318);
    return s;
}
Ref<NSString> alternateKeyIndicatorString()
{
    static const Ref<NSString> s = stringWithCharacter(0x2325);
    return s;
}
Ref<NSString> shiftKeyIndicatorString()
{
    static const Ref<NSString> s = stringWithCharacter(0x21E7);
    return s;
}

// --- Converting ---

Ref<NSMutableString> stringByConvertCharactersToHTML(const Ref<NSString>& string)
{
    if (!string) return nullptr;
    // The entity functions mutate their argument, so they work on this copy and the input string
    // is left as it was.
    auto converted = NSMutableString::stringWithString(string);
    NSMutableStringFoundationExt::HTMLEntities(converted);
    return converted;
}

Ref<NSMutableString> stringByConvertCharactersToXML(const Ref<NSString>& string)
{
    if (!string) return nullptr;
    auto converted = NSMutableString::stringWithString(string);
    NSMutableStringFoundationExt::XMLEntities(converted);
    return converted;
}

Ref<NSMutableString> stringByConvertXMLToChars(const Ref<NSString>& string)
{
    if (!string) return nullptr;
    auto converted = NSMutableString::stringWithString(string);
    NSMutableStringFoundationExt::XMLEntitiesToChars(converted);
    return converted;
}

Ref<NSString> stringByReplacNotFilenameConformCharacters(const Ref<NSString>& string)
{
    auto result = NSMutableString::stringWithString(string);
    // Each character gets its own pass over the whole current length. The case-insensitive option
    // has no effect on these three characters.
    for (const char* c : {"/", ":", "\\"})
        result->replaceOccurrencesOfString(NSString::stringWithUTF8String(c), "-"_ns, NSCaseInsensitiveSearch,
                                           NSMakeRange(0, result->length()));
    return result;
}

Ref<NSString> stringByRemovingCharactersInSet(const Ref<NSString>& string, const Ref<NSCharacterSet>& set,
                                              NSStringCompareOptions options)
{
    // The loop walks forward from position and expects each match at or after it. A backwards
    // search would return the last match and break that walk.
    options &= ~NSBackwardsSearch;
    const NSUInteger length = string->length();
    StringChars chars(string);
    std::u16string kept;
    NSUInteger position = 0;
    while (position < length) {
        NSRange found = string->rangeOfCharacterFromSet(set, options, NSMakeRange(position, length - position));
        if (found.location == kNotFound) break;
        // Keeps the unmatched text between matches. For "a1b2" with digits: the match at 1 keeps
        // "a", the match at 3 keeps "b", and position reaches 4.
        kept += chars.view().substr(position, found.location - position);
        position = NSMaxRange(found);
    }
    // Appends the tail after the last match, or the whole remainder when an anchored search stops
    // early.
    if (position < length) kept += chars.view().substr(position);
    return NSString::stringWithUTF16(std::move(kept));
}

Ref<NSString> stringByRemovingCharacter(const Ref<NSString>& string, unichar c)
{
    // A set covering one UTF-16 unit, so a character outside the Basic Multilingual Plane cannot
    // be passed.
    return stringByRemovingCharactersInSet(string, NSCharacterSet::characterSetWithRange(NSMakeRange(c, 1)));
}

Ref<NSString> stringByAppendingEllipsis(const Ref<NSString>& string)
{
    return string->stringByAppendingString(horizontalEllipsisString());
}

Ref<NSMutableString> stringByReplaceOccurrencesOfString(const Ref<NSString>& string, const Ref<NSString>& target,
                                                        const Ref<NSString>& replacement,
                                                        NSStringCompareOptions options, NSRange range)
{
    auto result = NSMutableString::stringWithString(string);
    result->replaceOccurrencesOfString(target, replacement, options, range);
    return result;
}

Ref<NSString> displayStringForRange(const Ref<NSString>& string, NSRange range, NSUInteger maxCharacters)
{
    const NSUInteger length = string->length();
    // This early return also guarantees maxCharacters < length, so length - maxCharacters below
    // cannot underflow.
    if (range.location == kNotFound || maxCharacters >= length) return string;
    NSUInteger start = range.location;
    const NSUInteger shown = std::min(range.length, maxCharacters);
    if (shown < maxCharacters) {
        const NSUInteger slack = maxCharacters - shown;
        // Centres the range in the window. For length 100, range {50,4} and a maximum of 20: the
        // slack is 16 and the start is 50 - 8 = 42. A range near the front, such as {5,4}, has
        // slack 16 >= 5, so it starts at 0. A range longer than the maximum starts at its own
        // location.
        start = slack >= range.location ? 0 : range.location - slack / 2;
    }
    // A window that runs past the end ends at the end.
    if (start > length - maxCharacters) start = length - maxCharacters;

    auto snippet = NSMutableString::stringWithString(string->substringWithRange(NSMakeRange(start, maxCharacters)));
    // The ellipses are added outside the window, so the result can be up to two characters longer
    // than maxCharacters.
    if (start > 0) snippet->insertString(horizontalEllipsisString(), 0);
    if (start + maxCharacters < length) snippet->appendString(horizontalEllipsisString());
    // Line breaks become blanks before the double-blank pass, so "\r\n" ends up as a single blank.
    for (const char* lineBreak : {"\r", "\n"})
        snippet->replaceOccurrencesOfString(NSString::stringWithUTF8String(lineBreak), " "_ns, NSLiteralSearch,
                                            NSMakeRange(0, snippet->length()));
    snippet->replaceOccurrencesOfString("  "_ns, " "_ns, NSLiteralSearch, NSMakeRange(0, snippet->length()));
    return snippet;
}

Ref<NSMutableString> convertISBN10ToISBN13(const Ref<NSString>& string)
{
    // The template supplies the 978 prefix. Only characters 0-8 of the input are copied, because
    // the ISBN-10 check digit is recomputed, not reused.
    std::u16string isbn = u"9780000000000";
    StringChars chars(string);
    if (chars.size() >= 10)
        for (size_t i = 0; i < 9; ++i) isbn[3 + i] = chars[i];
    int sum = 0;
    // Weights alternate 1, 3. For "0306406152", the digits 978030640615 sum to 93, so the check
    // digit is (10 - 3) % 10 = 7, giving "9780306406157".
    for (size_t i = 0; i < 12; ++i) sum += digitValue(isbn[i]) * (i % 2 ? 3 : 1);
    isbn[12] = static_cast<char16_t>(u'0' + (10 - sum % 10) % 10);
    return NSMutableString::stringWithString(NSString::stringWithUTF16(std::move(isbn)));
}

Ref<NSMutableString> convertISBN13ToISBN10(const Ref<NSString>& string)
{
    std::u16string isbn = u"0000000000";
    StringChars chars(string);
    if (chars.size() >= 13)
        for (size_t i = 0; i < 9; ++i) isbn[i] = chars[3 + i];
    int sum = 0;
    // Weights run 1-9. For "9780306406157", the digits 030640615 sum to 145 and 145 % 11 is 2,
    // giving "0306406152".
    for (size_t i = 1; i <= 9; ++i) sum += digitValue(isbn[i - 1]) * static_cast<int>(i);
    const int check = sum % 11;
    isbn[9] = check == 10 ? u'X' : static_cast<char16_t>(u'0' + check);
    return NSMutableString::stringWithString(NSString::stringWithUTF16(std::move(isbn)));
}

Ref<NSArray> firstAndLastNameOfNameString(const Ref<NSString>& string)
{
    auto pair = [](const Ref<NSString>& first, const Ref<NSString>& last) {
        // The array is always [first, last], in that order.
        return NSArray::arrayWithObjects({first, last});
    };
    const NSUInteger length = string->length();
    if (length == 0) return pair(NSString::string(), NSString::string());

    NSRange separator = string->rangeOfString(","_ns);
    if (separator.location == kNotFound) separator = string->rangeOfString(";"_ns);
    // A comma wins over a semicolon. "Doe, John" gives first "John" and last "Doe".
    if (separator.location != kNotFound)
        return pair(trimmed(string->substringFromIndex(NSMaxRange(separator))),
                    trimmed(string->substringToIndex(separator.location)));

    // "von" belongs to the last name.
    NSRange von = string->rangeOfString(" von "_ns, NSCaseInsensitiveSearch);
    if (von.location != kNotFound)
        return pair(trimmed(string->substringToIndex(von.location)), trimmed(string->substringFromIndex(von.location)));

    NSRange blank = string->rangeOfCharacterFromSet(NSCharacterSet::whitespaceCharacterSet(), NSBackwardsSearch);
    if (blank.location == kNotFound) return pair(NSString::string(), string);
    // The split is at the last blank, so "Anna Maria Smith" gives "Anna Maria" and "Smith".
    return pair(trimmed(string->substringToIndex(blank.location)),
                trimmed(string->substringFromIndex(NSMaxRange(blank))));
}

// --- Drawing ---

void setDrawingFunction(DrawingFunction function)
{
    std::lock_guard guard(drawingLock());
    drawingFunction() = std::move(function);
}

void drawWithFontAttributes(const Ref<NSString>& string, const Ref<NSDictionary>& attributes, NSInteger alignment,
                            bool verticallyCenter, const NSRect& rectangle)
{
    DrawingFunction draw;
    {
        std::lock_guard guard(drawingLock());
        // The function is copied under the lock and called outside it, so a drawing function that
        // calls setDrawingFunction does not deadlock, and a setter never waits for drawing to
        // finish.
        draw = drawingFunction();
    }
    if (draw) draw(string, attributes, alignment, verticallyCenter, rectangle);
}

void drawWithFontAttributes(const Ref<NSString>& string, const Ref<NSDictionary>& attributes, NSInteger alignment,
                            const NSRect& rectangle)
{
    drawWithFontAttributes(string, attributes, alignment, false, rectangle);
}

void drawWithFont(const Ref<NSString>& string, const Id& font, const Id& color, NSInteger alignment,
                  bool verticallyCenter, const NSRect& rectangle)
{
    // The platform's NSFontAttributeName and NSForegroundColorAttributeName.
    auto attributes = NSMutableDictionary::dictionary();
    // Missing font or colour leaves the key absent, so the drawing function sees only the
    // attributes that were given.
    if (font) attributes->setObject(font, "NSFont"_ns);
    if (color) attributes->setObject(color, "NSColor"_ns);
    drawWithFontAttributes(string, attributes, alignment, verticallyCenter, rectangle);
}

void drawWithFont(const Ref<NSString>& string, const Id& font, const Id& color, NSInteger alignment,
                  const NSRect& rectangle)
{
    drawWithFont(string, font, color, alignment, false, rectangle);
}

}
