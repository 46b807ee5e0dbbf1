/*
 * Formats an array as a list of element descriptions and parses such text back into an array of
 * strings. stringFromArray walks the elements once, writing each description followed by
 * punctuation chosen from the style, the element count and the position. getObjectValue splits at
 * delimiters and then at the conjunction, so that a string this formatter wrote reads back to the
 * same pieces. Both directions read the style, the four strings and the two flags, which
 * copySettingsFrom, encodeWithCoder and initWithCoder carry as one set.
 */
#include "FormatKit/FMTArrayFormatter.h"

#include <string>
#include <vector>

#include "FormatKit/FMTFormatKit.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSValue.h"

NS_CLASS_DEFINE(FMTArrayFormatter)

Id FMTArrayFormatter::init()
{
    // Both directions read every one of these settings, so a formatter straight from init writes
    // and reads the same form; the two flags make the full conjunction, with the delimiter before
    // it, the default.
    m_arrayStyle = FMTArraySentenceStyle;
    m_delimiter = FMTLocalizedString(",");
    m_separator = FMTLocalizedString(" ");
    m_conjunction = FMTLocalizedString("and");
    m_abbreviatedConjunction = FMTLocalizedString("&");
    m_usesAbbreviatedConjunction = false;
    m_usesSerialDelimiter = true;
    return this;
}

// A fresh formatter is built for each call, so no other formatter's settings are touched; only the
// style differs from init's defaults.
Ref<NSString> FMTArrayFormatter::localizedStringFromArray(const Ref<NSArray>& array, int32_t style)
{
    auto formatter = make<FMTArrayFormatter>();
    formatter->setArrayStyle(style);
    return formatter->stringFromArray(array);
}

Ref<NSString> FMTArrayFormatter::stringFromArray(const Ref<NSArray>& array) { return stringFromArray(array, nullptr); }

// Each range is measured against the text as it stands when its description is appended, so it
// indexes into the returned string; an element whose description is null is skipped and gets no
// range.
Ref<NSString> FMTArrayFormatter::stringFromArray(const Ref<NSArray>& array, Ref<NSArray>* ranges)
{
    auto text = NSMutableString::string();
    auto found = NSMutableArray::array();
    auto append = [&](const Ref<NSString>& s) {
        if (s) text->appendString(s);
    };
    // Any style other than plain counts as a sentence, matching the header's rule that only 1
    // means plain.
    const bool sentence = m_arrayStyle != FMTArrayPlainStyle;
    for (NSUInteger i = 0; array && i < array->count(); ++i) {
        const NSUInteger n = array->count();
        const bool last = i + 1 == n;
        Id element = array->objectAtIndex(i);
        Ref<NSString> description = element ? element->description() : nullptr;
        if (!description) continue;
        // The conjunction goes before the last element only when an element came before it, so a
        // one-element array writes just its description. Example with three elements and the
        // defaults: at i = 2, "and" and " " are appended after "a, b, ", giving "a, b, and c".
        if (sentence && m_conjunction && i != 0 && last) {
            append(m_usesAbbreviatedConjunction ? m_abbreviatedConjunction : m_conjunction);
            append(m_separator);
        }
        // The range starts at the current length, after any conjunction just appended, so it
        // covers the description alone.
        found->addObject(NSValue::valueWithRange(NSMakeRange(text->length(), description->length())));
        text->appendString(description);
        if (!sentence) {
            if (!last) {
                append(m_delimiter);
                append(m_separator);
            }
        } else if (!m_delimiter) {
            // Without a delimiter, only a two-element sentence gets a separator after its first
            // element, which together with the conjunction yields "a and b".
            if (n == 2 && i == 0) append(m_separator);
        } else if (!last) {
            // Two elements never take the delimiter: "a" and " ", then "and " and "b", give "a and
            // b".
            if (n == 2) {
                append(m_separator);
            } else if (i + 2 == n && !m_usesSerialDelimiter) {
                append(m_separator);
            } else {
                append(m_delimiter);
                append(m_separator);
            }
        }
    }
    // The caller receives an immutable copy of the collected ranges.
    if (ranges) *ranges = NSArray::arrayWithArray(found);
    return NSString::stringWithString(text);
}

Ref<NSArray> FMTArrayFormatter::arrayFromString(const Ref<NSString>& string)
{
    Id array;
    // Returns null when parsing fails or when the parsed object is not an array.
    if (!getObjectValue(&array, string, nullptr)) return nullptr;
    return dynamic_ref_cast<NSArray>(array);
}

Ref<NSString> FMTArrayFormatter::stringForObjectValue(const Id& object)
{
    auto array = dynamic_ref_cast<NSArray>(object);
    return array ? stringFromArray(array, nullptr) : nullptr;
}

bool FMTArrayFormatter::getObjectValue(Id* object, const Ref<NSString>& string, Ref<NSString>* error)
{
    if (object) *object = nullptr;
    if (error) *error = nullptr;
    if (!string) return false;
    // Splitting needs a non-empty delimiter: an empty one would be found at the start position on
    // every pass, and the loop below would never advance.
    if (!m_delimiter || m_delimiter->length() == 0) {
        if (error) *error = FMTLocalizedString("Couldn\u2019t convert to NSArray");
        return false;
    }
    const std::u16string& text = string->utf16();
    const std::u16string& delimiter = m_delimiter->utf16();
    const std::u16string separator = m_separator ? m_separator->utf16() : std::u16string();
    // The pieces between delimiters, each after the first without the one
    // separator that follows a delimiter.
    std::vector<std::u16string> pieces;
    // Example with the defaults: "a, b, and c" splits into "a", "b" and "and c". A text without
    // any delimiter yields one piece, and an empty string yields one empty piece.
    for (size_t start = 0;;) {
        size_t end = text.find(delimiter, start);
        std::u16string piece = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        // Only one separator is dropped, and only from pieces after the first, because the writer
        // puts exactly one separator after each delimiter.
        if (!pieces.empty() && !separator.empty() && piece.starts_with(separator)) piece.erase(0, separator.size());
        pieces.push_back(std::move(piece));
        if (end == std::u16string::npos) break;
        start = end + delimiter.size();
    }
    // A sentence joins its last element with the conjunction: after a
    // delimiter ("a, b, and c") or between separators ("a and b").
    Ref<NSString> conjunctionInUse = m_usesAbbreviatedConjunction ? m_abbreviatedConjunction : m_conjunction;
    if (m_arrayStyle != FMTArrayPlainStyle && conjunctionInUse && conjunctionInUse->length()) {
        // The conjunction is matched together with the separator the writer puts after it, e.g.
        // "and ".
        const std::u16string conjunction = conjunctionInUse->utf16() + separator;
        std::u16string& last = pieces.back();
        const std::u16string between = separator + conjunction;
        // Each form is tried first where the formatter writes it.
        const bool afterDelimiter = pieces.size() > 1 && last.starts_with(conjunction);
        const size_t at = last.find(between);
        // With the serial delimiter, the "and " prefix of the last piece is stripped, leaving "c".
        // Without it, "a, b and c" has the last piece "b and c"; the inner " and " is found, so
        // the piece is cut to "b" and "c" is appended. The prefix form still applies when no inner
        // conjunction exists.
        if (afterDelimiter && (m_usesSerialDelimiter || at == std::u16string::npos)) {
            last.erase(0, conjunction.size());
        } else if (at != std::u16string::npos) {
            std::u16string after = last.substr(at + between.size());
            last.resize(at);
            pieces.push_back(std::move(after));
        }
    }
    auto array = NSMutableArray::array();
    for (auto& piece : pieces) array->addObject(NSString::stringWithUTF16(std::move(piece)));
    // The result holds strings only; nothing is converted back to the types of the elements that
    // were written.
    if (object) *object = NSArray::arrayWithArray(array);
    return true;
}

void FMTArrayFormatter::copySettingsFrom(const NSFormatter& other)
{
    NSFormatter::copySettingsFrom(other);
    // Settings are taken only from another array formatter; any other formatter passes on just the
    // base settings.
    auto* source = dynamic_cast<const FMTArrayFormatter*>(&other);
    if (!source) return;
    m_arrayStyle = source->m_arrayStyle;
    m_delimiter = source->m_delimiter;
    m_separator = source->m_separator;
    m_conjunction = source->m_conjunction;
    m_abbreviatedConjunction = source->m_abbreviatedConjunction;
    m_usesAbbreviatedConjunction = source->m_usesAbbreviatedConjunction;
    m_usesSerialDelimiter = source->m_usesSerialDelimiter;
}

void FMTArrayFormatter::encodeWithCoder(NSCoder* coder) const
{
    NSFormatter::encodeWithCoder(coder);
    // The unkeyed form is positional, so initWithCoder must read the fields in exactly this order
    // and with the same int and char widths.
    if (!coder->allowsKeyedCoding()) {
        coder->encodeInt(m_arrayStyle);
        coder->encodeObject(m_delimiter);
        coder->encodeObject(m_separator);
        coder->encodeObject(m_conjunction);
        coder->encodeObject(m_abbreviatedConjunction);
        coder->encodeChar(m_usesAbbreviatedConjunction);
        coder->encodeChar(m_usesSerialDelimiter);
        return;
    }
    coder->encodeInt32(m_arrayStyle, "arrayStyle"_ns);
    coder->encodeObject(m_delimiter, "delimiter"_ns);
    coder->encodeObject(m_separator, "separator"_ns);
    coder->encodeObject(m_conjunction, "conjunction"_ns);
    coder->encodeObject(m_abbreviatedConjunction, "abbreviatedConjunction"_ns);
    coder->encodeBool(m_usesAbbreviatedConjunction, "usesAbbreviatedConjunction"_ns);
    coder->encodeBool(m_usesSerialDelimiter, "usesSerialDelimiter"_ns);
}

Id FMTArrayFormatter::initWithCoder(NSCoder* coder)
{
    NSFormatter::initWithCoder(coder);
    // A decoded object that is not a string becomes null; both directions already check these
    // settings for null before using them.
    auto string = [](const Id& object) { return dynamic_ref_cast<NSString>(object); };
    if (!coder->allowsKeyedCoding()) {
        m_arrayStyle = coder->decodeInt();
        m_delimiter = string(coder->decodeObject());
        m_separator = string(coder->decodeObject());
        m_conjunction = string(coder->decodeObject());
        m_abbreviatedConjunction = string(coder->decodeObject());
        m_usesAbbreviatedConjunction = coder->decodeChar();
        m_usesSerialDelimiter = coder->decodeChar();
        return this;
    }
    m_arrayStyle = coder->decodeInt32ForKey("arrayStyle"_ns);
    m_delimiter = string(coder->decodeObjectForKey("delimiter"_ns));
    m_separator = string(coder->decodeObjectForKey("separator"_ns));
    m_conjunction = string(coder->decodeObjectForKey("conjunction"_ns));
    m_abbreviatedConjunction = string(coder->decodeObjectForKey("abbreviatedConjunction"_ns));
    m_usesAbbreviatedConjunction = coder->decodeBoolForKey("usesAbbreviatedConjunction"_ns);
    m_usesSerialDelimiter = coder->decodeBoolForKey("usesSerialDelimiter"_ns);
    return this;
}
