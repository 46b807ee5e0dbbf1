/*
 * Parses RTF bytes into an attributed string in one pass over the data. Reader keeps a stack of
 * GroupState, copying the top on each '{' and popping it on '}', and routes every text byte and
 * control word by the current group's destination. Document text is gathered in m_text, with a new
 * Run whenever the format changes, while font-table and colour-table text fills m_fonts and
 * m_colors, and skipped destinations drop what they hold. Once the outermost group closes, build
 * upper-cases the capitals runs and turns each run's Format into font, colour and underline
 * attributes. A malformed input makes read return null.
 */
#include "AppKit/RTFReader.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AppKit/NSAttributedStringDocumentReading.h"
#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSFontManager.h"
#include "Foundation/NSNumber.h"

Ref<NSString> NSRTFTextDocumentType() { return "NSRTF"_ns; }

namespace {

// Where a group's text goes: into the document, into the font or colour table, or nowhere.
enum class Destination { Text, FontTable, ColorTable, Skip };

// What a group carries over to the groups inside it.
struct GroupState {
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool capitals = false;  // \caps: shown upper-cased
    bool hidden = false;    // \v: not shown at all
    // \fs counts half points, so 24 is 12 points.
    int halfPoints = 24;
    int font = 0;
    int color = 0;
    int unicodeSkip = 1;
};

// The part of GroupState that changes how text looks; hidden and destination are left out because
// hidden or non-text characters are never appended.
struct Format {
    bool bold, italic, underline, capitals;
    int halfPoints, font, color;
    bool operator==(const Format&) const = default;
};

// A run starts at m_text index start and ends where the next run starts, or at the text's end.
struct Run {
    size_t start;
    Format format;
};

struct Color {
    int red = 0, green = 0, blue = 0;
};

// Destinations whose text is never shown.
bool isSkippedDestination(const std::string& word)
{
    static const char* const skipped[] = {"info", "stylesheet", "pict", "header", "footer", "headerl", "headerr",
                                          "footerl", "footerr", "footnote", "object", "listtable", "listoverridetable",
                                          "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata",
                                          "colorschememapping", "latentstyles", "datastore", "fldinst",
                                          // What a nested table looks like to
                                          // readers that know no nested tables;
                                          // its cells are read as they are.
                                          "nonesttables"};
    for (const char* s : skipped)
        if (word == s) return true;
    return false;
}

std::optional<char16_t> namedCharacter(const std::string& word)
{
    static const std::map<std::string, char16_t> named = {
        {"emdash", u'\u2014'},  {"endash", u'\u2013'},    {"bullet", u'\u2022'},    {"lquote", u'\u2018'},
        {"rquote", u'\u2019'},  {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'}, {"emspace", u'\u2003'},
        {"enspace", u'\u2002'}, {"qmspace", u'\u2005'}};
    auto it = named.find(word);
    if (it == named.end()) return std::nullopt;
    return it->second;
}

class Reader {
public:
    // The bytes are copied into a std::string so that find, compare and substr work on them.
    explicit Reader(const Ref<NSData>& data)
        : m_bytes(reinterpret_cast<const char*>(data->bytes()), data->length())
    { }

    Ref<NSAttributedString> read()
    {
        size_t start = m_bytes.find_first_not_of(" \t\r\n");
        // Leading whitespace is allowed, but the data must then begin with "{\rtf".
        if (start == std::string::npos || m_bytes.compare(start, 5, "{\\rtf") != 0) return nullptr;
        m_pos = start;
        if (!readGroups()) return nullptr;
        return build();
    }

private:
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    GroupState& state() { return m_stack.back(); }

    bool readGroups()
    {
        while (!atEnd()) {
            const char c = m_bytes[m_pos++];
            if (c == '{') {
                // A new group inherits the enclosing group's state, and the first group starts
                // from the defaults; the new group also clears a pending \*.
                m_stack.push_back(m_stack.empty() ? GroupState{} : state());
                m_pendingIgnorable = false;
            } else if (c == '}') {
                // A '}' with no open group makes the input malformed.
                if (m_stack.empty()) return false;
                endGroup();
                // Bytes after the outermost group's '}' are never read.
                if (m_stack.empty()) return true;  // the document's group is closed
            } else if (m_stack.empty()) {
                return false;
            } else if (c == '\\') {
                if (!readControl()) return false;
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the source are not text.
            } else {
                text(static_cast<unsigned char>(c));
            }
        }
        return false;  // a group still open at the end
    }

    void endGroup()
    {
        // The closing state is copied before the pop so that its destination can still be checked.
        GroupState closing = m_stack.back();
        m_stack.pop_back();
        // A font entry with no ';' is recorded when its own group closes inside the table, so in
        // {\fonttbl{\f0 Arial}} the name "Arial" is stored as font 0.
        if (closing.destination == Destination::FontTable && !m_fontName.empty() && m_stack.size() &&
            state().destination == Destination::FontTable)
            finishFontEntry();
    }

    bool readControl()
    {
        // A backslash at the very end of the data fails the read.
        if (atEnd()) return false;
        const char c = m_bytes[m_pos];
        // A backslash followed by a non-letter is a control symbol, one character long.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            return controlSymbol(c);
        }
        std::string word;
        while (!atEnd() && std::isalpha(static_cast<unsigned char>(m_bytes[m_pos]))) word += m_bytes[m_pos++];
        std::optional<int> parameter;
        // For example, "\fs28 " gives the word "fs" and the parameter 28, and the single space
        // after it is eaten as the delimiter, not read as text.
        if (!atEnd() && (m_bytes[m_pos] == '-' || std::isdigit(static_cast<unsigned char>(m_bytes[m_pos])))) {
            size_t end = m_pos + 1;
            while (end < m_bytes.size() && std::isdigit(static_cast<unsigned char>(m_bytes[end]))) ++end;
            const std::string digits = m_bytes.substr(m_pos, end - m_pos);
            // A '-' with no digits after it fails the read.
            if (digits == "-") return false;
            parameter = static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
            m_pos = end;
        }
        if (!atEnd() && m_bytes[m_pos] == ' ') ++m_pos;
        controlWord(word, parameter);
        return true;
    }

    bool controlSymbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        // Escaped braces and backslashes go through text(), so they are routed by destination just
        // like literal bytes.
        case '}': text(static_cast<unsigned char>(c)); return true;
        case '~': append(u'\u00A0'); return true;
        case '_': append(u'\u2011'); return true;
        case '-': return true;  // an optional hyphen
        // Marks the next control word as the start of an ignorable destination.
        case '*': m_pendingIgnorable = true; return true;
        case '\r':
        // A backslash before a line break is a paragraph break.
        case '\n': append(u'\n'); return true;
        case '\'': return hexByte();
        // Control symbols not listed are dropped.
        default: return true;
        }
    }

    bool hexByte()
    {
        // Fewer than two remaining bytes, or non-hex digits, fail the whole read.
        if (m_pos + 2 > m_bytes.size()) return false;
        const std::string hex = m_bytes.substr(m_pos, 2);
        if (!std::isxdigit(static_cast<unsigned char>(hex[0])) || !std::isxdigit(static_cast<unsigned char>(hex[1])))
            return false;
        m_pos += 2;
        // The byte goes through text(), so \'e9 becomes é by way of the Windows Latin 1 decoding
        // there.
        text(static_cast<unsigned char>(std::strtol(hex.c_str(), nullptr, 16)));
        return true;
    }

    void controlWord(const std::string& word, std::optional<int> parameter)
    {
        // Without a parameter a toggle turns on: "\b" sets bold and "\b0" clears it.
        const int value = parameter.value_or(1);
        // A \* destination this reader does not handle is skipped whole.
        if (m_pendingIgnorable) {
            m_pendingIgnorable = false;
            state().destination = Destination::Skip;
            return;
        }
        // Destinations are set on the current group's state, so they last until that group's '}'.
        if (word == "fonttbl") state().destination = Destination::FontTable;
        else if (word == "colortbl") {
            state().destination = Destination::ColorTable;
            // A later colour table replaces an earlier one entirely.
            m_colors.clear();
            m_currentColor = {};
        } else if (isSkippedDestination(word)) state().destination = Destination::Skip;
        else if (state().destination == Destination::ColorTable) colorWord(word, value);
        else if (state().destination == Destination::FontTable) {
            // Inside the font table only \f matters: it picks the number the next name is stored
            // under.
            if (word == "f") m_fontEntry = value;
        } else if (word == "par") append(u'\n');
        else if (word == "line") append(u'\u2028');
        else if (word == "tab") append(u'\t');
        else if (word == "b") state().bold = value != 0;
        else if (word == "i") state().italic = value != 0;
        else if (word == "ul") state().underline = value != 0;
        else if (word == "ulnone") state().underline = false;
        else if (word == "caps") state().capitals = value != 0;
        else if (word == "v") state().hidden = value != 0;
        else if (word == "fs") state().halfPoints = value > 0 ? value : 24;
        else if (word == "f") state().font = value;
        else if (word == "cf") state().color = value;
        else if (word == "plain") {
            // \plain resets the character formatting to its defaults, with the font reset to the
            // one \deff chose.
            GroupState& s = state();
            s.bold = s.italic = s.underline = s.capitals = s.hidden = false;
            s.halfPoints = 24;
            s.font = m_defaultFont;
            s.color = 0;
        } else if (word == "deff") m_defaultFont = state().font = value;
        else if (word == "uc") state().unicodeSkip = std::max(0, value);
        else if (word == "u") unicode(value);
        else if (auto c = namedCharacter(word)) append(*c);
    }

    void colorWord(const std::string& word, int value)
    {
        if (word == "red") m_currentColor.red = value;
        else if (word == "green") m_currentColor.green = value;
        else if (word == "blue") m_currentColor.blue = value;
    }

    // \uN gives a UTF-16 unit (negative values count from 65536); the next
    // \ucN characters are the fallback for readers without Unicode.
    void unicode(int value)
    {
        append(static_cast<char16_t>(value < 0 ? value + 65536 : value));
        for (int skipped = 0; skipped < state().unicodeSkip && !atEnd(); ++skipped) {
            const char c = m_bytes[m_pos];
            if (c == '{' || c == '}') break;
            if (c == '\\') {
                if (m_pos + 1 < m_bytes.size() && m_bytes[m_pos + 1] == '\'') m_pos += 4;
                else break;
            } else {
                ++m_pos;
            }
        }
    }

    void text(unsigned char byte)
    {
        switch (state().destination) {
        // Control words such as \par in a skipped group still reach append, which drops them
        // there.
        case Destination::Skip: return;
        case Destination::ColorTable:
            if (byte == ';') {
                // Each ';' closes one colour entry, so an empty first entry becomes colour 0,
                // which attributes never applies.
                m_colors.push_back(m_currentColor);
                m_currentColor = {};
            }
            return;
        case Destination::FontTable:
            // Each ';' closes one font name; every other byte, spaces included, is added to the
            // name.
            if (byte == ';') finishFontEntry();
            else m_fontName += static_cast<char>(byte);
            return;
        case Destination::Text: break;
        }
        if (byte < 0x80) {
            append(static_cast<char16_t>(byte));
            return;
        }
        // Bytes above ASCII are Windows Latin 1, the ANSI code page.
        const char raw = static_cast<char>(byte);
        // A byte that does not decode to exactly one UTF-16 unit becomes U+FFFD.
        auto decoded = NSString::stringWithData(NSData::dataWithBytes(&raw, 1), NSWindowsCP1252StringEncoding);
        append(decoded && decoded->length() == 1 ? decoded->characterAtIndex(0) : u'\uFFFD');
    }

    void finishFontEntry()
    {
        size_t first = m_fontName.find_first_not_of(' ');
        // Leading spaces are trimmed and an all-space name is stored empty; a later entry with the
        // same number replaces the earlier one.
        m_fonts[m_fontEntry] = first == std::string::npos ? "" : m_fontName.substr(first);
        m_fontName.clear();
    }

    void append(char16_t c)
    {
        // Text in a table, in a skipped group or marked hidden is dropped.
        if (state().destination != Destination::Text || state().hidden) return;
        const GroupState& s = state();
        const Format format{s.bold, s.italic, s.underline, s.capitals, s.halfPoints, s.font, s.color};
        // A run begins only where the format differs from the previous character's, so "a{\b b}c"
        // gives three runs starting at 0, 1 and 2.
        if (m_runs.empty() || !(m_runs.back().format == format)) m_runs.push_back({m_text.size(), format});
        m_text.push_back(c);
    }

    Ref<NSDictionary> attributes(const Format& format)
    {
        auto attributes = NSMutableDictionary::dictionary();
        const CGFloat size = format.halfPoints / 2.0;
        Ref<NSFont> font;
        // A font number missing from the table, or with an empty name, falls back to the user font
        // at the same size.
        if (auto name = m_fonts.find(format.font); name != m_fonts.end() && !name->second.empty())
            font = NSFont::fontWithName(NSString::stringWithUTF8String(name->second), size);
        if (!font) font = NSFont::userFontOfSize(size);
        auto manager = NSFontManager::sharedFontManager();
        if (format.bold) font = manager->convertFontToHaveTrait(font, NSBoldFontMask);
        if (format.italic) font = manager->convertFontToHaveTrait(font, NSItalicFontMask);
        attributes->setObject(font, NSFontAttributeName);
        // Colour 0 and indices past the table leave the default foreground; components in 0–255
        // are scaled to 0–1.
        if (format.color > 0 && static_cast<size_t>(format.color) < m_colors.size()) {
            const Color& c = m_colors[static_cast<size_t>(format.color)];
            attributes->setObject(NSColor::colorWithCalibratedRed(c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1),
                                  NSForegroundColorAttributeName);
        }
        if (format.underline)
            attributes->setObject(NSNumber::numberWithInteger(NSUnderlineStyleSingle), NSUnderlineStyleAttributeName);
        return attributes;
    }

    // Runs in capitals show their letters upper-cased, as a whole so that
    // a letter made of a surrogate pair or one that becomes two ("ß" gives
    // "SS") comes out right; the runs after one move with its length.
    void applyCapitals()
    {
        const bool any = std::any_of(m_runs.begin(), m_runs.end(), [](const Run& r) { return r.format.capitals; });
        if (!any) return;
        std::u16string text;
        for (size_t i = 0; i < m_runs.size(); ++i) {
            // m_text is rebuilt piece by piece and each run's start moves to its piece's new
            // place: with "ß" in capitals at 0 and "x" at 1, the text becomes "SSx" and the second
            // run starts at 2.
            const size_t end = i + 1 < m_runs.size() ? m_runs[i + 1].start : m_text.size();
            const std::u16string_view piece =
                std::u16string_view(m_text).substr(m_runs[i].start, end - m_runs[i].start);
            m_runs[i].start = text.size();
            text += m_runs[i].format.capitals ? upperCased(piece) : std::u16string(piece);
        }
        m_text = std::move(text);
    }

    static std::u16string upperCased(std::u16string_view piece)
    {
        UErrorCode status = U_ZERO_ERROR;
        const auto length = static_cast<int32_t>(piece.size());
        // The first call, with no buffer, only measures; U_BUFFER_OVERFLOW_ERROR is the expected
        // answer, and the empty locale gives root-locale casing.
        const int32_t needed = u_strToUpper(nullptr, 0, piece.data(), length, "", &status);
        if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::u16string(piece);
        std::u16string upper(static_cast<size_t>(needed), u'\0');
        status = U_ZERO_ERROR;
        u_strToUpper(upper.data(), needed, piece.data(), length, "", &status);
        // On any failure the piece is kept as it was.
        return U_SUCCESS(status) ? upper : std::u16string(piece);
    }

    Ref<NSAttributedString> build()
    {
        applyCapitals();
        // The first run always starts at 0 and the runs follow one another, so together they cover
        // the whole string; with no text there are no runs, and the result is an empty string
        // rather than null.
        auto string = NSMutableAttributedString::initWithString(NSString::stringWithUTF16(m_text), nullptr);
        for (size_t i = 0; i < m_runs.size(); ++i) {
            const size_t end = i + 1 < m_runs.size() ? m_runs[i + 1].start : m_text.size();
            string->setAttributes(attributes(m_runs[i].format), NSMakeRange(m_runs[i].start, end - m_runs[i].start));
        }
        return string;
    }

    std::string m_bytes;
    size_t m_pos = 0;
    // One GroupState per open group; the back is the innermost group.
    std::vector<GroupState> m_stack;
    bool m_pendingIgnorable = false;
    std::u16string m_text;
    std::vector<Run> m_runs;
    std::map<int, std::string> m_fonts;
    // The font-table number the name being gathered in m_fontName belongs to.
    int m_fontEntry = 0;
    int m_defaultFont = 0;
    std::string m_fontName;
    std::vector<Color> m_colors;
    // The colour being built until the next ';' in the colour table.
    Color m_currentColor;
};

}  // namespace

Ref<NSAttributedString> NSAttributedStringWithRTF(const Ref<NSData>& data, Ref<NSDictionary>* documentAttributes)
{
    // Null data gives a null result.
    if (!data) return nullptr;
    auto string = Reader(data).read();
    // The document attributes are set only when the read succeeds; otherwise the caller's value is
    // left unchanged.
    if (string && documentAttributes) {
        auto attributes = NSMutableDictionary::dictionary();
        attributes->setObject(NSRTFTextDocumentType(), NSDocumentTypeDocumentAttribute());
        *documentAttributes = attributes;
    }
    return string;
}
