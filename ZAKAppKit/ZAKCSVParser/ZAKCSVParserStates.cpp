// The reader's state machine: one composed character at a time.
#include <unicode/uchar.h>

#include <algorithm>

#include "Foundation/NSDictionary.h"
#include "ZAKAppKit/ZAKCSVParser/ZAKCSVCharacters.h"
#include "ZAKAppKit/ZAKCSVParser/ZAKCSVParser.h"

using namespace ZAKCSVCharacters;

namespace {

bool isWhitespaceOrLineBreak(char16_t c)
{
    return c == u'\t' || isVerticalSpace(c) || u_charType(c) == U_SPACE_SEPARATOR;
}

}

void ZAKCSVParser::failWith(NSInteger code, const Ref<NSString>& description, const Ref<NSString>& reason)
{
    auto info = NSMutableDictionary::dictionary();
    info->setObject(description, NSLocalizedDescriptionKey());
    if (reason) info->setObject(reason, NSLocalizedFailureReasonErrorKey());
    m_error = NSError::errorWithDomain(ZAKCSVParserErrorDomain(), code, info);
}

void ZAKCSVParser::setState(State state)
{
    // A cancelled run stays cancelled.
    if (m_state != Cancelled) m_state = state;
}

void ZAKCSVParser::runParseLoop()
{
    char16_t previous = 0;
    size_t start = 0;
    size_t length = 0;
    while (!m_error) {
        if (takeWholeField(previous)) {
            if (m_state == Cancelled) break;
            continue;
        }
        if (m_state == InField) {
            appendPlainRun(previous);
            if (m_error) break;
        }
        if (!nextCharacter(start, length)) break;
        char16_t first = m_currentChunkString[start];
        processComposedCharacter(start, length, previous);
        previous = first;
        if (m_state == Cancelled) break;
    }
    // An over-long field is not delivered: the run stopped inside it.
    if (m_fieldTooLong) return;
    bool quoteOpen = m_state == InField && !m_balancedQuotes;
    if (!m_currentField.empty() && m_state == InField) finishCurrentField();
    if (m_state == InLine) finishCurrentLine();
    if (quoteOpen && !m_error)
        failWith(ZAKCSVParserUnclosedQuoteError, "A quoted field is not closed"_ns,
                 NSString::stringWithFormat("The quoted field that begins on line %lu is still open at the end of "
                                            "the input.",
                                            m_fieldStartLine));
}

// Inside a field, printable ASCII other than a quote, a backslash or the
// delimiter (which inside quotes is text too) only joins the field, one
// character each: a run of them is taken at once. The last one before a unit
// outside ASCII is left to the character loop, which may combine it with the
// marks that follow.
void ZAKCSVParser::appendPlainRun(char16_t& previous)
{
    const char16_t* text = m_currentChunkString.data();
    const size_t size = m_currentChunkString.size();
    size_t end = m_stringIndex;
    const bool quoted = !m_balancedQuotes;
    auto plain = [this, quoted](char16_t c) {
        return c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\' && (quoted || c != m_delimiterCharacter);
    };
    while (end + 1 < size && plain(text[end]) && text[end + 1] < 0x80) ++end;
    if (end == m_stringIndex) return;
    m_balancedEscapes = true;
    appendToCurrentField(text + m_stringIndex, end - m_stringIndex);
    previous = text[end - 1];
    m_stringIndex = end;
}

// Most fields hold plain text, perhaps quoted with doubled quotes inside,
// and end with the delimiter or a line break. Such a field goes from the
// decoded text to its string at once, finished as the character loop
// finishes it, with the same messages and state the loop would leave.
// Anything else (escapes, line breaks or marks inside, a quote within an
// unquoted field, an end not read yet) is left to the loop.
bool ZAKCSVParser::takeWholeField(char16_t& previous)
{
    const bool betweenLines = m_state == BetweenLines;
    // A field begun by the LF of a CR LF holds only that line break so far,
    // which finishing drops.
    const bool begun = m_state == InField && m_balancedQuotes &&
                       std::all_of(m_currentField.begin(), m_currentField.end(), isLineBreak);
    // A delimiter outside ASCII might join the character before it.
    if ((!betweenLines && m_state != InLine && !begun) || m_delimiterCharacter >= 0x80) return false;
    const char16_t* text = m_currentChunkString.data();
    const size_t size = m_currentChunkString.size();
    const char16_t delimiter = m_delimiterCharacter;
    // Characters that only join a field, each a character of its own.
    auto isText = [delimiter](char16_t c) {
        if (c < 0x80) return c >= 0x20 && c != 0x7F && c != u'"' && c != u'\\' && c != delimiter;
        return !isControl(c) && isPlainBoundary(c);
    };
    const size_t start = m_stringIndex;
    size_t end = start;
    if (start < size && text[start] == u'"') {
        // Inside quotes the delimiter is text; a doubled quote stays inside.
        for (end = start + 1;; ++end) {
            if (end + 1 >= size) return false;
            if (text[end] == u'"') {
                if (text[end + 1] != u'"') break;
                ++end;
            } else if (text[end] != delimiter && !isText(text[end])) {
                return false;
            }
        }
        ++end;
    } else {
        while (end < size && isText(text[end])) ++end;
        if (end == start) return false;
    }
    if (end >= size || end - start + m_currentField.size() > m_maximumFieldLength) return false;
    const char16_t terminator = text[end];
    const bool lineBreak = terminator == u'\r' || terminator == u'\n';
    // A delimiter followed by a mark would be one character with it.
    if (!lineBreak && (terminator != delimiter || end + 1 >= size || !isPlainBoundary(text[end + 1]))) return false;
    if (betweenLines) {
        // A line that begins with "#" is a comment.
        if (text[start] == u'#') return false;
        beginCurrentLine();
        if (m_state == Cancelled) {
            // As the loop: the first character is taken, then the run ends.
            m_stringIndex = start + 1;
            previous = text[start];
            return true;
        }
    }
    if (!begun) beginCurrentField();
    m_stringIndex = end + 1;
    deliverField(finishedField(text + start, text + end));
    if (lineBreak) finishCurrentLine();
    appendToCurrentField(&terminator, 1);
    previous = terminator;
    return true;
}

void ZAKCSVParser::processComposedCharacter(size_t start, size_t length, char16_t previous)
{
    char16_t u = m_currentChunkString[start];
    // The LF of a CR LF belongs to the line end the CR made.
    if (m_state == BetweenLines && u == u'\n' && previous == u'\r') return;
    if (m_state == BetweenLines) {
        if (length == 1 && u == u'#') setState(InComment);
        else beginCurrentLine();
    }
    if (u == u'"') {
        if (m_state == InField) {
            if (m_balancedEscapes) m_balancedQuotes = !m_balancedQuotes;
            else m_balancedEscapes = true;
        } else if (m_state == InLine) {
            beginCurrentField();
            m_balancedQuotes = false;
        }
    } else if (u == m_delimiterCharacter) {
        if (m_state == InField) {
            if (!m_balancedEscapes) m_balancedEscapes = true;
            else if (m_balancedQuotes) finishCurrentField();
        } else if (m_state == InLine) {
            beginCurrentField();
            finishCurrentField();
        }
    } else if (u == u'\\') {
        if (m_state == InLine) {
            beginCurrentField();
            m_balancedEscapes = false;
        } else if (m_state == InField && m_balancedQuotes) {
            // Inside quotes a backslash is text: the writer quotes cells
            // that hold one, a trailing one included.
            m_balancedEscapes = !m_balancedEscapes;
        }
    } else if (isLineBreak(u) && !isLineBreak(previous)) {
        if (m_balancedQuotes && m_balancedEscapes) {
            if (m_state == InComment) {
                setState(BetweenLines);
            } else {
                finishCurrentField();
                finishCurrentLine();
            }
        }
    } else {
        // Any other character, and a line break right after a line break.
        if (m_state == InComment) return;
        if (m_state == InField) m_balancedEscapes = true;
        else beginCurrentField();
    }
    if (m_state != InComment) appendToCurrentField(m_currentChunkString.data() + start, length);
}

void ZAKCSVParser::appendToCurrentField(const char16_t* units, size_t length)
{
    if (length == 1) m_currentField.push_back(*units);
    else m_currentField.append(units, length);
    if (m_currentField.size() <= m_maximumFieldLength || m_error) return;
    m_fieldTooLong = true;
    failWith(ZAKCSVParserFieldTooLongError, "A field is too long"_ns,
             NSString::stringWithFormat("The field on line %lu is longer than %lu characters.", m_currentLine,
                                        m_maximumFieldLength));
}

void ZAKCSVParser::beginCurrentLine()
{
    ++m_currentLine;
    if (auto* target = delegate()) target->parserDidStartLine(this, m_currentLine);
    setState(InLine);
}

void ZAKCSVParser::beginCurrentField()
{
    m_currentField.clear();
    m_balancedQuotes = true;
    m_balancedEscapes = true;
    m_fieldStartLine = m_currentLine;
    setState(InField);
}

void ZAKCSVParser::finishCurrentField()
{
    deliverField(finishedField(m_currentField.data(), m_currentField.data() + m_currentField.size()));
}

Ref<NSString> ZAKCSVParser::finishedField(const char16_t* from, const char16_t* to) const
{
    while (from < to && isLineBreak(*from)) ++from;
    while (to > from && isLineBreak(to[-1])) --to;
    // A lone double quote is no quoted field: it stays as it is.
    bool quoted = to - from >= 2 && *from == u'"' && to[-1] == u'"';
    if (quoted) ++from, --to;
    // The separator that ended the previous field comes along; text inside
    // quotes keeps its own leading separator.
    else if (from < to && *from == m_delimiterCharacter) ++from;
    if (m_trimSpaces) {
        while (from < to && isWhitespaceOrLineBreak(*from)) ++from;
        while (to > from && isWhitespaceOrLineBreak(to[-1])) --to;
    }
    const char16_t* quote = std::find(from, to, u'"');
    if (quote == to) return NSString::stringWithCharacters(from, static_cast<NSUInteger>(to - from));
    // A pair of quotes stands for one.
    std::u16string text;
    text.reserve(static_cast<size_t>(to - from));
    while (from < to) {
        quote = std::find(from, to, u'"');
        text.append(from, quote);
        if (quote == to) break;
        text += u'"';
        from = quote + 1;
        if (from < to && *from == u'"') ++from;
    }
    return NSString::stringWithUTF16(std::move(text));
}

void ZAKCSVParser::deliverField(const Ref<NSString>& field)
{
    m_currentField.clear();
    if (auto* target = delegate()) target->parserDidReadField(this, field);
    setState(InLine);
}

void ZAKCSVParser::finishCurrentLine()
{
    if (auto* target = delegate()) target->parserDidEndLine(this, m_currentLine);
    setState(BetweenLines);
}
