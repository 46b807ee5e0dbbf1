/*
 * Parses an XML property list with a single forward cursor, m_at, over the text. document() skips
 * the prolog and any document type declaration, then reads either a plist element holding one
 * value or a bare value element. value() dispatches to array(), dictionary() or leaf(). These read
 * nested tags through readNextTag() and leaf text through readText(), which decodes references and
 * CDATA into UTF-8. integer(), real() and date() then convert that text, or it becomes a string or
 * data. The first failure's reason is kept and nil is returned up the stack, with nesting bounded
 * by Level.
 */
#include "Foundation/PropertyListXML.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "Foundation/NSDate.h"
#include "Foundation/NSNumber.h"
#include "Foundation/PropertyListCoding.h"

namespace PropertyListXML {

namespace {

using namespace PropertyListCoding;

// The four XML whitespace characters; other bytes, non-ASCII spaces among them, are not skipped.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameChar(char c)
{
    // Only ASCII letters, digits and _ : . - count, so a tag or attribute name stops at any other
    // byte.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
           c == '.' || c == '-';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A short, printable quotation of text from the input, for messages.
std::string quoted(std::string_view s)
{
    // At most 40 bytes are quoted, each outside printable ASCII shown as '?', with an ellipsis
    // when more was cut. The quote marks and ellipsis are UTF-8 literals.
    constexpr size_t kLongest = 40;
    std::string out = "\u201C";
    for (char c : s.substr(0, kLongest)) out += c >= 0x20 && c < 0x7f ? c : '?';
    if (s.size() > kLongest) out += "\u2026";
    return out + "\u201D";
}

// Encodes one scalar value as 1 to 4 UTF-8 bytes; for example U+00E9 becomes 0xC3 0xA9.
// readReference() passes only values it has checked.
void appendUTF8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

class Parser {
public:
    Parser(std::string_view text, NSUInteger options)
        : m_text(text)
        , m_options(options)
    { }

    Id document();
    std::string& failure() { return m_failure; }

private:
    // A tag as read: its name points into the input text, `closing` marks </name> and `empty`
    // marks <name/>.
    struct Tag {
        std::string_view name;
        bool closing = false;
        bool empty = false;
    };

    // Only the first reason is kept; ones raised later while unwinding are dropped.
    Id fail(std::string why)
    {
        if (m_failure.empty()) m_failure = std::move(why);
        return nullptr;
    }
    bool failed(std::string why)
    {
        fail(std::move(why));
        return false;
    }
    bool atEnd() const { return m_at >= m_text.size(); }
    bool lookingAt(std::string_view s) const { return m_text.substr(m_at).starts_with(s); }
    bool skipPast(std::string_view terminator, const char* what);
    bool skipMisc();
    bool skipDoctype();
    bool readTag(Tag& tag);
    bool readNextTag(Tag& tag, std::string_view inside);
    bool readText(const Tag& open, std::string& out);
    bool readReference(std::string& out);
    Id value(const Tag& tag);
    Id array(const Tag& tag);
    Id dictionary(const Tag& tag);
    Id leaf(const Tag& tag);
    Id integer(std::string_view text);
    Id real(std::string_view text);
    Id date(std::string_view text);

    std::string_view m_text;
    size_t m_at = 0;
    NSUInteger m_options;
    size_t m_depth = 0;
    std::string m_failure;
};

bool Parser::skipPast(std::string_view terminator, const char* what)
{
    // Searches from the cursor; on success the cursor lands just past the terminator.
    const size_t at = m_text.find(terminator, m_at);
    if (at == std::string_view::npos) return failed(std::string("a ") + what + " does not end");
    m_at = at + terminator.size();
    return true;
}

// Whitespace, comments and processing instructions, where markup may stand.
bool Parser::skipMisc()
{
    // Loops because whitespace, comments and processing instructions, the XML declaration among
    // them, may follow one another in any order.
    for (;;) {
        while (!atEnd() && isSpace(m_text[m_at])) ++m_at;
        if (lookingAt("<!--")) {
            m_at += 4;
            if (!skipPast("-->", "comment")) return false;
        } else if (lookingAt("<?")) {
            m_at += 2;
            if (!skipPast("?>", "processing instruction")) return false;
        } else {
            return true;
        }
    }
}

// Skipped whole, internal subset included; nothing in it is used.
bool Parser::skipDoctype()
{
    // A document without a declaration passes unchanged.
    if (!lookingAt("<!DOCTYPE")) return true;
    char quote = 0;
    bool subset = false;
    // Starts past the 9 bytes of "<!DOCTYPE". A '>' inside quotes or inside the bracketed internal
    // subset does not end the declaration.
    for (m_at += 9; !atEnd(); ++m_at) {
        const char c = m_text[m_at];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            subset = true;
        } else if (c == ']') {
            subset = false;
        } else if (c == '>' && !subset) {
            ++m_at;
            return true;
        }
    }
    return failed("the document type declaration does not end");
}

// A start, end or empty-element tag at '<'; attributes are read past.
bool Parser::readTag(Tag& tag)
{
    // Called with the cursor on '<'; the tag is reset so that no field from an earlier tag
    // remains.
    tag = {};
    ++m_at;
    if (!atEnd() && m_text[m_at] == '/') {
        tag.closing = true;
        ++m_at;
    }
    const size_t start = m_at;
    while (!atEnd() && isNameChar(m_text[m_at])) ++m_at;
    tag.name = m_text.substr(start, m_at - start);
    if (tag.name.empty()) return failed("a tag has no name");
    // After the name, each round either ends the tag or reads past one name="value" attribute.
    for (;;) {
        while (!atEnd() && isSpace(m_text[m_at])) ++m_at;
        if (atEnd()) return failed("the tag <" + std::string(tag.name) + "> does not end");
        if (m_text[m_at] == '>') {
            ++m_at;
            return true;
        }
        // Only a start tag may end in "/>", which makes it an empty element.
        if (!tag.closing && lookingAt("/>")) {
            tag.empty = true;
            m_at += 2;
            return true;
        }
        const size_t attribute = m_at;
        while (!atEnd() && isNameChar(m_text[m_at])) ++m_at;
        while (!atEnd() && isSpace(m_text[m_at])) ++m_at;
        // An end tag may hold no attribute, and an attribute needs a name followed by '='.
        if (tag.closing || m_at == attribute || atEnd() || m_text[m_at] != '=')
            return failed("the tag <" + std::string(tag.name) + "> is malformed");
        ++m_at;
        while (!atEnd() && isSpace(m_text[m_at])) ++m_at;
        if (atEnd() || (m_text[m_at] != '"' && m_text[m_at] != '\''))
            return failed("the tag <" + std::string(tag.name) + "> is malformed");
        // The value runs to the next occurrence of the same quote character, so the other kind of
        // quote may appear inside it.
        const size_t end = m_text.find(m_text[m_at], m_at + 1);
        if (end == std::string_view::npos) return failed("the tag <" + std::string(tag.name) + "> does not end");
        m_at = end + 1;
    }
}

// The next tag inside an element, past whitespace and comments; text there
// is refused.
bool Parser::readNextTag(Tag& tag, std::string_view inside)
{
    if (!skipMisc()) return false;
    if (atEnd()) return failed("<" + std::string(inside) + "> does not end");
    // Character data and declarations such as CDATA are refused between elements; only a tag may
    // come next.
    if (m_text[m_at] != '<' || lookingAt("<!"))
        return failed("<" + std::string(inside) + "> holds text where an element belongs");
    return readTag(tag);
}

bool Parser::readReference(std::string& out)
{
    // Called on '&'. The name must end in ';' within 12 bytes, which keeps a malformed reference
    // short.
    const size_t semicolon = m_text.find(';', m_at);
    if (semicolon == std::string_view::npos || semicolon - m_at > 12)
        return failed("an entity reference is malformed: " + quoted(m_text.substr(m_at, 12)));
    const std::string_view name = m_text.substr(m_at + 1, semicolon - m_at - 1);
    m_at = semicolon + 1;
    // The five entities XML predefines; no others are known, since document type declarations are
    // never read.
    static constexpr std::pair<std::string_view, char> kPredefined[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, c] : kPredefined)
        if (name == entity) {
            out += c;
            return true;
        }
    if (!name.starts_with('#'))
        return failed("the entity " + quoted("&" + std::string(name) + ";") + " is not defined");
    // Character references are decimal after '#' or hexadecimal after "#x", so "&#x41;" and
    // "&#65;" both give 'A'.
    const bool hex = name.starts_with("#x");
    const std::string_view digits = name.substr(hex ? 2 : 1);
    uint32_t c = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), c, hex ? 16 : 10);
    // The value must be a Unicode scalar from 1 to 0x10FFFF outside the surrogates; zero is
    // refused too.
    const bool scalar = c > 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || !scalar)
        return failed("the character reference " + quoted("&" + std::string(name) + ";") +
                      " names no character it can hold");
    appendUTF8(out, c);
    return true;
}

// The character data of a leaf element up to its end tag.
bool Parser::readText(const Tag& open, std::string& out)
{
    // An empty element such as <string/> holds the empty text.
    out.clear();
    if (open.empty) return true;
    const std::string element = "<" + std::string(open.name) + ">";
    for (;;) {
        // Plain text is copied up to the next '<' or '&', since those start the only constructs
        // that change it.
        const size_t stop = m_text.find_first_of("<&", m_at);
        if (stop == std::string_view::npos) return failed(element + " does not end");
        out.append(m_text.substr(m_at, stop - m_at));
        m_at = stop;
        if (m_text[m_at] == '&') {
            if (!readReference(out)) return false;
        } else if (lookingAt("<![CDATA[")) {
            const size_t end = m_text.find("]]>", m_at + 9);
            if (end == std::string_view::npos) return failed("a CDATA section does not end");
            // CDATA contents are copied literally, '&' and '<' included.
            out.append(m_text.substr(m_at + 9, end - m_at - 9));
            m_at = end + 3;
        } else if (lookingAt("<!--")) {
            m_at += 4;
            if (!skipPast("-->", "comment")) return false;
        } else if (lookingAt("</")) {
            Tag close;
            if (!readTag(close)) return false;
            // The end tag must name the element that was opened; any other tag inside a leaf
            // counts as markup and is refused below.
            if (close.name != open.name) return failed("</" + std::string(close.name) + "> ends " + element);
            // U+0000 is checked only once the whole text is known, so it is caught whether it came
            // from raw bytes or a CDATA section.
            if (out.find('\0') != std::string::npos) return failed(element + " holds the character U+0000");
            return true;
        } else {
            return failed(element + " holds markup");
        }
    }
}

Id Parser::document()
{
    // A UTF-8 byte order mark is skipped.
    if (lookingAt("\xEF\xBB\xBF")) m_at += 3;
    // The prolog is whitespace, comments and processing instructions, with at most one document
    // type declaration among them.
    if (!skipMisc() || !skipDoctype() || !skipMisc()) return nullptr;
    if (atEnd() || m_text[m_at] != '<' || lookingAt("<!")) return fail("it is not an XML property list");
    Tag root;
    if (!readTag(root)) return nullptr;
    Id result;
    // Inside <plist> exactly one value must stand, followed by its end tag; any other root element
    // is read as the value itself.
    if (root.name == "plist" && !root.closing) {
        if (root.empty) return fail("the property list holds no value");
        Tag inner;
        if (!readNextTag(inner, "plist")) return nullptr;
        if (inner.closing) return fail("the property list holds no value");
        if (!(result = value(inner))) return nullptr;
        Tag close;
        if (!readNextTag(close, "plist")) return nullptr;
        if (!close.closing || close.name != "plist") return fail("<plist> holds more than one value");
    } else if (!(result = value(root))) {
        return nullptr;
    }
    // Only whitespace, comments and processing instructions may follow the value.
    if (!skipMisc()) return nullptr;
    if (!atEnd()) return fail("there is more after the property list");
    return result;
}

Id Parser::value(const Tag& tag)
{
    // A stray end tag where a value belongs is refused.
    if (tag.closing) return fail("</" + std::string(tag.name) + "> ends no element");
    if (tag.name == "dict") return dictionary(tag);
    if (tag.name == "array") return array(tag);
    // dictionary() reads its keys itself, so a <key> that reaches here stands outside one.
    if (tag.name == "key") return fail("a <key> stands outside a dictionary");
    static constexpr std::string_view kLeaves[] = {"string", "integer", "real", "true", "false", "date", "data"};
    if (std::find(std::begin(kLeaves), std::end(kLeaves), tag.name) != std::end(kLeaves)) return leaf(tag);
    // The element name in the message is cut to 40 bytes.
    return fail("the element <" + std::string(tag.name.substr(0, 40)) + "> is not a property-list value");
}

Id Parser::array(const Tag& tag)
{
    // The Level lives for the whole call, so nested containers see the deeper count and the
    // recursion stays bounded.
    Level level(m_depth);
    if (level.tooDeep()) return fail(tooDeepReason());
    std::vector<Id> elements;
    // <array/> is an empty array.
    if (tag.empty) return makeArray(std::move(elements), m_options);
    for (;;) {
        Tag next;
        if (!readNextTag(next, "array")) return nullptr;
        if (next.closing) {
            // Any end tag other than </array> here closes the wrong element.
            if (next.name != "array") return fail("</" + std::string(next.name) + "> ends <array>");
            return makeArray(std::move(elements), m_options);
        }
        Id element = value(next);
        if (!element) return nullptr;
        elements.push_back(std::move(element));
    }
}

Id Parser::dictionary(const Tag& tag)
{
    Level level(m_depth);
    if (level.tooDeep()) return fail(tooDeepReason());
    auto entries = NSMutableDictionary::dictionary();
    if (tag.empty) return makeDictionary(entries, m_options);
    for (;;) {
        Tag key;
        if (!readNextTag(key, "dict")) return nullptr;
        if (key.closing) {
            if (key.name != "dict") return fail("</" + std::string(key.name) + "> ends <dict>");
            return makeDictionary(entries, m_options);
        }
        // Entries must alternate a <key> and a value; a value without a key before it is refused.
        if (key.name != "key") return fail("a value in <dict> has no <key>");
        std::string text;
        std::u16string chars;
        if (!readText(key, text)) return nullptr;
        // The key is converted before its value is read, so a bad key is reported first.
        if (!ConvertUTF8ToUTF16(text, chars)) return fail("a dictionary key is not valid UTF-8");
        Tag next;
        if (!readNextTag(next, "dict")) return nullptr;
        if (next.closing) return fail("a <key> in <dict> has no value");
        Id element = value(next);
        if (!element) return nullptr;
        // Keys are immutable strings whatever the options.
        entries->setObject(element, NSString::stringWithUTF16(std::move(chars)));
    }
}

Id Parser::leaf(const Tag& tag)
{
    std::string text;
    if (!readText(tag, text)) return nullptr;
    // String text is kept exactly as written, whitespace included; the other leaves are trimmed
    // first.
    if (tag.name == "string") {
        std::u16string chars;
        if (!ConvertUTF8ToUTF16(text, chars)) return fail("a string is not valid UTF-8");
        return makeString(std::move(chars), m_options);
    }
    if (tag.name == "true" || tag.name == "false") {
        // <true/> and <false/> may hold only whitespace.
        if (!trimmed(text).empty()) return fail("<" + std::string(tag.name) + "> holds text");
        return NSNumber::numberWithBool(tag.name == "true");
    }
    if (tag.name == "integer") return integer(trimmed(text));
    if (tag.name == "real") return real(trimmed(text));
    if (tag.name == "date") return date(trimmed(text));
    // Base64 may be broken across lines, so every whitespace byte is removed before decoding.
    std::erase_if(text, isSpace);
    std::vector<uint8_t> bytes;
    if (!Base64Decode(text, bytes)) return fail("<data> is not base64");
    return makeData(std::move(bytes), m_options);
}

// Decimal, or hexadecimal after "0x"; anything outside the 64-bit range of
// either sign is refused, never clamped.
Id Parser::integer(std::string_view text)
{
    // For example "-0x10" gives -16, and "18446744073709551615" gives an unsigned number. A second
    // sign after the first fails to parse.
    std::string_view digits = text;
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) digits.remove_prefix(1);
    int base = 10;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        digits.remove_prefix(2);
    }
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // The range is checked before the format, so a long run of digits is reported as out of range.
    // A negative magnitude may reach 2^63, the size of the most negative int64.
    if (error == std::errc::result_out_of_range || (negative && magnitude > (uint64_t(1) << 63)))
        return fail("the integer " + quoted(text) + " is out of the 64-bit range");
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return fail(quoted(text) + " is not an integer");
    // Negation is done in unsigned arithmetic, so a magnitude of 2^63 becomes the most negative
    // int64 without signed overflow.
    if (negative) return NSNumber::numberWithInteger(static_cast<int64_t>(uint64_t(0) - magnitude));
    // Values above the signed range become unsigned numbers rather than failing.
    if (magnitude > uint64_t(std::numeric_limits<int64_t>::max()))
        return NSNumber::numberWithUnsignedInteger(magnitude);
    return NSNumber::numberWithInteger(static_cast<int64_t>(magnitude));
}

// The shortest text of a double reads back as that double; a number that
// would round to infinity or zero is refused.
Id Parser::real(std::string_view text)
{
    // The special words are matched without regard to case on at most 10 bytes, enough for the
    // longest of them, "+infinity".
    std::string lower(text.substr(0, 10));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (text.size() <= 10) {
        // For example "NaN" gives a quiet NaN and "-Inf" negative infinity.
        if (lower == "nan") return NSNumber::numberWithDouble(std::numeric_limits<double>::quiet_NaN());
        if (lower == "inf" || lower == "infinity" || lower == "+inf" || lower == "+infinity")
            return NSNumber::numberWithDouble(infinity);
        if (lower == "-inf" || lower == "-infinity") return NSNumber::numberWithDouble(-infinity);
    }
    std::string_view number = text;
    // from_chars takes no leading '+', so one is removed, but not before a '-', so "+-1" still
    // fails.
    if (number.starts_with('+') && !number.substr(1).starts_with('-')) number.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) return fail("the real " + quoted(text) + " is out of range");
    // Whatever from_chars reads as a NaN or an infinity, such as "-nan", is refused; only the
    // exact words above give those values.
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || std::isnan(value) ||
        std::isinf(value))
        return fail(quoted(text) + " is not a real number");
    return NSNumber::numberWithDouble(value);
}

Id Parser::date(std::string_view text)
{
    // Reads a fixed-width field and requires every byte in it to be a digit.
    auto field = [&](size_t at, size_t width, unsigned& out) {
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + width, out);
        return error == std::errc() && end == text.data() + at + width &&
               std::all_of(text.begin() + at, text.begin() + at + width, [](char c) { return c >= '0' && c <= '9'; });
    };
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Exactly YYYY-MM-DDTHH:MM:SSZ, 20 bytes in UTC; fractions of a second and time-zone offsets
    // are refused.
    const bool shaped = text.size() == 20 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' &&
                        text[16] == ':' && text[19] == 'Z' && field(0, 4, year) && field(5, 2, month) &&
                        field(8, 2, day) && field(11, 2, hour) && field(14, 2, minute) && field(17, 2, second);
    // Days are checked against the month, leap years included, so 1900-02-29 is refused and
    // 2000-02-29 is read. A 60th second is refused.
    if (!shaped || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return fail("the date " + quoted(text) + " is not a date written as YYYY-MM-DDTHH:MM:SSZ");
    // For example 2001-01-01T00:00:00Z is day 11323 since 1970, or 978307200 seconds, which gives
    // 0 since the reference date.
    const int64_t seconds =
        daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - kSecondsFrom1970To2001;
    return NSDate::dateWithTimeIntervalSinceReferenceDate(static_cast<double>(seconds));
}

}

Id read(std::string_view text, NSUInteger options, std::string& failure)
{
    Parser parser(text, options);
    Id result = parser.document();
    // On failure the reason is moved out; otherwise `failure` is left as passed.
    if (!result) failure = std::move(parser.failure());
    return result;
}

}
