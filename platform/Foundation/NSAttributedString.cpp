/*
 * Holds text with attribute dictionaries as a list of runs, each a length and a dictionary, whose
 * lengths add up to the text's length. The characters live in a GapBuffer that may borrow a plain
 * NSString's characters, with m_shared keeping that string alive, so copies and repeated edits
 * near one place stay cheap. Lookups cache the last run found in m_lookup, and each change to the
 * text or the runs resets that cache. The mutable subclass sends character edits through
 * replaceText, which splits the runs the range meets and merges equal neighbours. Attribute edits
 * go through editAttributes, and changeAttributes computes the new dictionaries before applying
 * them through setAttributes between beginEditing and endEditing.
 */
#include "Foundation/NSAttributedString.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"

NS_CLASS_DEFINE(NSAttributedString)
NS_CLASS_DEFINE(NSMutableAttributedString)

namespace {
// The dictionary's copy is stored rather than the caller's object, and nil becomes an empty
// dictionary.
Ref<NSDictionary> orEmpty(const Ref<NSDictionary>& d)
{
    return d ? static_ref_cast<NSDictionary>(d->copy()) : NSDictionary::dictionary();
}

// Identical values, two nils included, match; otherwise both must be non-nil and isEqual.
bool sameValue(const Id& a, const Id& b) { return a == b || (a && b && a->isEqual(b.get())); }

}

Ref<NSAttributedString> NSAttributedString::initWithString(const Ref<NSString>& string,
                                                           const Ref<NSDictionary>& attributes)
{
    auto s = alloc<NSAttributedString>();
    s->setText(string);
    // An empty string gets no run, so an empty text has an empty run list.
    if (s->length()) s->m_runs.push_back({s->length(), orEmpty(attributes)});
    return s;
}

Ref<NSAttributedString> NSAttributedString::initWithAttributedString(const Ref<NSAttributedString>& other)
{
    auto s = alloc<NSAttributedString>();
    if (other) s->setText(*other), s->m_runs = other->m_runs;
    return s;
}

Ref<NSString> NSAttributedString::string() const
{
    // While the text is still the borrowed one and unedited, the original string is returned;
    // otherwise a new string is built from the pieces.
    return m_text.isBorrowedUnchanged() ? m_shared : NSString::stringWithUTF16(m_text.pieces().substr(0));
}

void NSAttributedString::setText(const Ref<NSString>& string)
{
    // Zero sends the next lookup back to the first run.
    m_lookup.store(0, std::memory_order_relaxed);
    // Only a plain NSString is known never to change under us.
    if (string && &string->realClass() == &NSString::classRecord()) {
        // The buffer reads the string's characters in place, and m_shared keeps the string alive
        // while they are read.
        m_text.borrow(string->utf16());
        m_shared = string;
        return;
    }
    // Any other string is copied, so nothing needs to be kept alive.
    m_shared = nullptr;
    if (string) m_text.assign(string->utf16());
    else m_text.clear();
}

void NSAttributedString::setText(const NSAttributedString& other)
{
    if (&other == this) return;
    m_lookup.store(0, std::memory_order_relaxed);
    // What the other reads in place this text reads too, kept by both.
    m_text = other.m_text;
    // m_shared is taken only while the copied buffer still borrows, since it is what keeps the
    // borrowed characters alive.
    m_shared = m_text.borrows() ? other.m_shared : nullptr;
}

void NSAttributedString::checkRange(NSRange range, const char* method) const
{
    const NSUInteger size = length();
    // The test is written as length > size - location so that location + length cannot overflow. A
    // range at the very end with length 0 passes.
    if (range.location > size || range.length > size - range.location)
        NSException::raise(NSRangeException, std::string(method) + ": range out of bounds");
}

void NSAttributedString::normalize()
{
    m_lookup.store(0, std::memory_order_relaxed);
    // Drops empty runs and joins neighbours whose dictionaries are equal.
    std::vector<Run> merged;
    for (Run& r : m_runs) {
        if (r.length == 0) continue;
        if (!merged.empty() && merged.back().attributes->isEqual(r.attributes.get())) merged.back().length += r.length;
        else merged.push_back(std::move(r));
    }
    m_runs = std::move(merged);
}

void NSAttributedString::replaceText(NSRange range, std::u16string_view with, const std::vector<Run>& withRuns)
{
    // A text put into its own place is read before it changes (the string
    // read in place never changes).
    if ((!with.empty() && m_text.holds(with.data())) || &withRuns == &m_runs) {
        const std::u16string text(with);
        const std::vector<Run> runs = withRuns;
        return replaceText(range, text, runs);
    }
    const NSUInteger size = length();
    // The runs [first, last) meet the range; head and tail are what of them
    // lies before and after it.
    size_t first = 0;
    NSUInteger start = 0;
    // attributesAtIndex is called for its effect on m_lookup, which then holds the run index in
    // its high 32 bits and the run's start in its low 32 bits. A text longer than 0xffffffff
    // stores no cache, so the run is found by walking from the front.
    if (range.location < size) {
        NSRange run;
        attributesAtIndex(range.location, &run);
        const uint64_t found = m_lookup.load(std::memory_order_relaxed);
        first = size <= 0xffffffffu ? size_t(found >> 32) : 0;
        start = size <= 0xffffffffu ? run.location : 0;
        if (size > 0xffffffffu)
            for (; first < m_runs.size() && start + m_runs[first].length <= range.location; ++first)
                start += m_runs[first].length;
    } else {
        // An edit at the end, or of an empty text, starts after the last run.
        first = m_runs.size();
        start = size;
    }
    size_t last = first;
    NSUInteger lastEnd = start;
    while (last < m_runs.size() && (lastEnd < NSMaxRange(range) || last == first)) lastEnd += m_runs[last++].length;
    std::vector<Run> pieces;
    if (first < m_runs.size() && range.location > start)
        pieces.push_back({range.location - start, m_runs[first].attributes});
    pieces.insert(pieces.end(), withRuns.begin(), withRuns.end());
    if (last > first && lastEnd > NSMaxRange(range))
        pieces.push_back({lastEnd - NSMaxRange(range), m_runs[last - 1].attributes});
    m_runs.erase(m_runs.begin() + std::ptrdiff_t(first), m_runs.begin() + std::ptrdiff_t(last));
    m_runs.insert(m_runs.begin() + std::ptrdiff_t(first), std::make_move_iterator(pieces.begin()),
                  std::make_move_iterator(pieces.end()));
    m_text.replace(range.location, range.length, with);
    // Once the buffer has copied all of the borrowed text, the string no longer needs keeping.
    if (!m_text.borrows()) m_shared = nullptr;
    m_lookup.store(0, std::memory_order_relaxed);
    // Merge the new runs with each other and their neighbours.
    const size_t from = first > 0 ? first - 1 : 0;
    size_t to = std::min(m_runs.size(), first + pieces.size() + 1);
    // Only the window from the run before the new pieces to the run after them can hold equal or
    // empty neighbours; to shrinks with each erase so that the window stays the same.
    for (size_t k = from; k + 1 < to;) {
        Run& a = m_runs[k];
        Run& b = m_runs[k + 1];
        if (b.length == 0 || a.length == 0 || a.attributes->isEqual(b.attributes.get())) {
            // An empty run takes its neighbour's dictionary, so the merged run keeps a real one.
            if (a.length == 0) a.attributes = b.attributes;
            a.length += b.length;
            m_runs.erase(m_runs.begin() + std::ptrdiff_t(k + 1));
            --to;
        } else {
            ++k;
        }
    }
    // Drops an empty run left at the front.
    if (!m_runs.empty() && m_runs.front().length == 0) m_runs.erase(m_runs.begin());
}

Ref<NSDictionary> NSAttributedString::attributesAtIndex(NSUInteger index, NSRange* effectiveRange) const
{
    if (index >= length())
        NSException::raise(NSRangeException, "attributesAtIndex:effectiveRange: index out of bounds");
    // The search starts from the cached run and steps back when the index lies before it, so
    // reading forward or backward character by character costs a step per run rather than a walk
    // from the front.
    const uint64_t last = m_lookup.load(std::memory_order_relaxed);
    size_t run = size_t(last >> 32);
    NSUInteger start = NSUInteger(last & 0xffffffffu);
    // A stale cache whose run index is past the list, or a text too long for 32-bit starts, falls
    // back to the first run.
    if (run >= m_runs.size() || length() > 0xffffffffu) run = 0, start = 0;
    while (index < start && run > 0) start -= m_runs[--run].length;
    for (; run < m_runs.size(); ++run) {
        const Run& r = m_runs[run];
        if (index < start + r.length) {
            if (length() <= 0xffffffffu) m_lookup.store((uint64_t(run) << 32) | start, std::memory_order_relaxed);
            if (effectiveRange) *effectiveRange = {start, r.length};
            return r.attributes;
        }
        start += r.length;
    }
    return NSDictionary::dictionary();
}

Id NSAttributedString::attributeAtIndex(const Ref<NSString>& name, NSUInteger index, NSRange* effectiveRange) const
{
    return attributesAtIndex(index, effectiveRange)->objectForKey(name);
}

Id NSAttributedString::attributeAtIndexLongestEffectiveRange(const Ref<NSString>& name, NSUInteger index,
                                                             NSRange* range, NSRange within) const
{
    checkRange(within, "attribute:atIndex:longestEffectiveRange:inRange:");
    // An index out of range raises through attributesAtIndex.
    Id value = attributeAtIndex(name, index, nullptr);
    if (!range) return value;
    NSUInteger start = index, end = index + 1;
    NSRange run;
    // The range grows run by run in each direction while the value matches, clipped to within.
    // Example: X on runs [0,4) and [4,9), index 5, within [2,9): start goes to 4 and then to 2,
    // end goes to 9, and the result is {2,7}.
    while (start > within.location) {
        Id v = attributeAtIndex(name, start - 1, &run);
        if (!sameValue(v, value)) break;
        start = std::max(run.location, within.location);
    }
    while (end < NSMaxRange(within)) {
        Id v = attributeAtIndex(name, end, &run);
        if (!sameValue(v, value)) break;
        end = std::min(NSMaxRange(run), NSMaxRange(within));
    }
    *range = {start, end - start};
    return value;
}

Ref<NSAttributedString> NSAttributedString::attributedSubstringFromRange(NSRange range) const
{
    checkRange(range, "attributedSubstringFromRange:");
    auto s = alloc<NSAttributedString>();
    // The whole text shares the buffer, borrowing with it; a part of the text is copied.
    if (range.location == 0 && range.length == length()) s->setText(*this);
    else s->m_text.assign(utf16Pieces().substr(range.location, range.length));
    NSUInteger start = 0;
    for (const Run& r : m_runs) {
        // Each run is clipped to the range, and runs outside it add nothing.
        NSUInteger a = std::max(start, range.location), b = std::min(start + r.length, NSMaxRange(range));
        if (a < b) s->m_runs.push_back({b - a, r.attributes});
        start += r.length;
    }
    return s;
}

bool NSAttributedString::isEqualToAttributedString(const Ref<NSAttributedString>& other) const
{
    // Runs are compared one by one, so equal texts compare equal only when their run lists are
    // split alike.
    if (!other || !(other->utf16Pieces() == utf16Pieces()) || other->m_runs.size() != m_runs.size()) return false;
    for (size_t i = 0; i < m_runs.size(); ++i)
        if (m_runs[i].length != other->m_runs[i].length ||
            !m_runs[i].attributes->isEqual(other->m_runs[i].attributes.get()))
            return false;
    return true;
}

bool NSAttributedString::isEqual(const NSObject* other) const
{
    auto o = dynamic_cast<const NSAttributedString*>(other);
    return o && isEqualToAttributedString(const_cast<NSAttributedString*>(o));
}

Ref<NSString> NSAttributedString::description() const
{
    std::string text;
    NSUInteger start = 0;
    for (const Run& r : m_runs) {
        // Each run's characters are followed by its dictionary's description.
        text += ConvertUTF16ToUTF8(utf16Pieces().substr(start, r.length));
        text += r.attributes->description()->UTF8String();
        start += r.length;
    }
    return NSString::stringWithUTF8String(text);
}

// Gives an immutable copy.
Id NSAttributedString::copy() const { return initWithAttributedString(const_cast<NSAttributedString*>(this)); }

Id NSAttributedString::mutableCopy() const
{
    return NSMutableAttributedString::initWithAttributedString(const_cast<NSAttributedString*>(this));
}

Ref<NSMutableAttributedString> NSMutableAttributedString::initWithString(const Ref<NSString>& string,
                                                                         const Ref<NSDictionary>& attributes)
{
    auto s = alloc<NSMutableAttributedString>();
    s->setText(string);
    if (s->length()) s->m_runs.push_back({s->length(), orEmpty(attributes)});
    return s;
}

Ref<NSMutableAttributedString> NSMutableAttributedString::initWithAttributedString(const Ref<NSAttributedString>& other)
{
    auto s = alloc<NSMutableAttributedString>();
    if (other) s->setText(*other), s->m_runs = other->runs();
    return s;
}

// Copying a mutable string also gives an immutable one.
Id NSMutableAttributedString::copy() const
{
    return NSAttributedString::initWithAttributedString(const_cast<NSMutableAttributedString*>(this));
}

void NSMutableAttributedString::replaceCharactersInRange(NSRange range, const Ref<NSString>& string)
{
    checkRange(range, "replaceCharactersInRange:withString:");
    Ref<NSDictionary> attributes;
    // Inserted characters take the attributes of the first replaced character, or of the character
    // before an insertion, or of the first character at the start. Into an empty text they get an
    // empty dictionary.
    if (range.length > 0) attributes = attributesAtIndex(range.location, nullptr);
    else if (range.location > 0) attributes = attributesAtIndex(range.location - 1, nullptr);
    else if (length()) attributes = attributesAtIndex(0, nullptr);
    // The characters go in once, without an attributed piece in between.
    static const std::u16string none;
    // none keeps the reference valid when the string is nil.
    const std::u16string& text = string ? string->utf16() : none;
    std::vector<Run> runs;
    if (!text.empty()) runs.push_back({text.size(), orEmpty(attributes)});
    // Replacing the whole text takes the new string directly, borrowing a plain NSString instead
    // of copying it.
    if (range.location == 0 && range.length == length()) {
        m_runs = std::move(runs);
        setText(string);
        return;
    }
    replaceText(range, text, runs);
}

void NSMutableAttributedString::replaceCharactersInRange(NSRange range, const Ref<NSAttributedString>& string)
{
    checkRange(range, "replaceCharactersInRange:withAttributedString:");
    if (string && range.location == 0 && range.length == length()) {
        m_runs = string->runs();
        setText(*string);
        return;
    }
    // A nil string deletes the range.
    if (!string) return replaceText(range, {}, {});
    // Read in place, so that reading an edited text does not close its gap.
    const UTF16Pieces text = string->utf16Pieces();
    // A text in one piece is passed as a view without copying; a text in several pieces is joined
    // into one string first.
    if (text.isOnePiece()) replaceText(range, text.pieces[0], string->runs());
    else replaceText(range, text.substr(0), string->runs());
}

template <class F> void NSMutableAttributedString::editAttributes(NSRange range, F change)
{
    checkRange(range, "setAttributes:range:");
    // An empty range changes nothing and skips normalize.
    if (range.length == 0) return;
    std::vector<Run> runs;
    NSUInteger start = 0;
    for (const Run& r : m_runs) {
        NSUInteger end = start + r.length;
        NSUInteger a = std::max(start, range.location), b = std::min(end, NSMaxRange(range));
        // A run outside the range is kept whole. A run the range meets is cut into up to three:
        // the part before, the part inside with the changed dictionary, and the part after.
        if (a >= b) {
            runs.push_back(r);
        } else {
            if (start < a) runs.push_back({a - start, r.attributes});
            runs.push_back({b - a, change(r.attributes)});
            if (b < end) runs.push_back({end - b, r.attributes});
        }
        start = end;
    }
    m_runs = std::move(runs);
    normalize();
}

void NSMutableAttributedString::setAttributes(const Ref<NSDictionary>& attributes, NSRange range)
{
    Ref<NSDictionary> copy =
        attributes ? static_ref_cast<NSDictionary>(attributes->copy()) : NSDictionary::dictionary();
    // One copy is shared by every piece.
    editAttributes(range, [&](const Ref<NSDictionary>&) { return copy; });
}

void NSMutableAttributedString::changeAttributes(
    NSRange range, const char* method, const std::function<Ref<NSDictionary>(const Ref<NSDictionary>&)>& change)
{
    checkRange(range, method);
    if (range.length == 0) return;
    // Work out every run's new dictionary first, then hand each to the
    // primitive, so that a subclass sees every edit and the run list is not
    // walked while it changes.
    std::vector<std::pair<NSRange, Ref<NSDictionary>>> edits;
    NSUInteger start = 0;
    for (const Run& r : m_runs) {
        NSUInteger end = start + r.length;
        NSUInteger a = std::max(start, range.location), b = std::min(end, NSMaxRange(range));
        if (a < b) edits.emplace_back(NSMakeRange(a, b - a), change(r.attributes));
        start = end;
    }
    // endEditing also runs when an edit throws, so each beginEditing is matched.
    beginEditing();
    try {
        for (const auto& [piece, attributes] : edits) setAttributes(attributes, piece);
    } catch (...) {
        endEditing();
        throw;
    }
    endEditing();
}

void NSMutableAttributedString::addAttributes(const Ref<NSDictionary>& attributes, NSRange range)
{
    // A nil dictionary adds nothing.
    if (!attributes) return;
    // Existing keys take the new values, and the merged dictionary is copied before it is stored.
    changeAttributes(range, "addAttributes:range:", [&](const Ref<NSDictionary>& old) -> Ref<NSDictionary> {
        auto d = NSMutableDictionary::dictionaryWithDictionary(old);
        d->addEntriesFromDictionary(attributes);
        return static_ref_cast<NSDictionary>(d->copy());
    });
}

void NSMutableAttributedString::addAttribute(const Ref<NSString>& name, const Id& value, NSRange range)
{
    // A nil name or value raises instead of being ignored.
    if (!name || !value) NSException::raise(NSInvalidArgumentException, "addAttribute:value:range: nil name or value");
    changeAttributes(range, "addAttribute:value:range:", [&](const Ref<NSDictionary>& old) -> Ref<NSDictionary> {
        auto d = NSMutableDictionary::dictionaryWithDictionary(old);
        d->setObject(value, name);
        return static_ref_cast<NSDictionary>(d->copy());
    });
}

void NSMutableAttributedString::removeAttribute(const Ref<NSString>& name, NSRange range)
{
    changeAttributes(range, "removeAttribute:range:", [&](const Ref<NSDictionary>& old) -> Ref<NSDictionary> {
        auto d = NSMutableDictionary::dictionaryWithDictionary(old);
        d->removeObjectForKey(name);
        return static_ref_cast<NSDictionary>(d->copy());
    });
}

void NSMutableAttributedString::insertAttributedString(const Ref<NSAttributedString>& string, NSUInteger index)
{
    replaceCharactersInRange(NSMakeRange(index, 0), string);
}

void NSMutableAttributedString::appendAttributedString(const Ref<NSAttributedString>& string)
{
    replaceCharactersInRange(NSMakeRange(length(), 0), string);
}

void NSMutableAttributedString::deleteCharactersInRange(NSRange range)
{
    // Deleting is a replacement by an empty attributed string, so deleting the whole text goes
    // through setText.
    replaceCharactersInRange(range, NSAttributedString::initWithString(nullptr));
}

void NSMutableAttributedString::setAttributedString(const Ref<NSAttributedString>& string)
{
    // Replacing the whole range takes the other string's text and runs as they stand.
    replaceCharactersInRange(NSMakeRange(0, length()), string);
}
