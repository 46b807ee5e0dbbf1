#include "AppKit/TextCharacters.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <optional>

#include "Foundation/BreakIteratorCache.h"

namespace TextCharacters {

namespace {

UChar32 codePointEndingAt(const UTF16Pieces& text, size_t i)
{
    const char16_t unit = text[i - 1];
    if (U16_IS_TRAIL(unit) && i >= 2 && U16_IS_LEAD(text[i - 2])) return U16_GET_SUPPLEMENTARY(text[i - 2], unit);
    return unit;
}

UChar32 codePointStartingAt(const UTF16Pieces& text, size_t i)
{
    const char16_t unit = text[i];
    if (U16_IS_LEAD(unit) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1]))
        return U16_GET_SUPPLEMENTARY(unit, text[i + 1]);
    return unit;
}

// Whether the clusters of the whole text break at the index whatever comes
// before the character in front of it, so that the text can be cut there:
// after or before a control (but not inside CR LF), and between two
// characters no rule joins to their neighbour for its own sake. Joiners,
// marks, prepends, regional indicators and Hangul leading jamo are
// never sure: the rules for them look at the character before, or further
// back (ZWJ sequences, pairs of indicators). The text's ends are sure.
bool isSureClusterBreak(const UTF16Pieces& text, size_t i)
{
    if (i == 0 || i >= text.size()) return true;
    if (U16_IS_LEAD(text[i - 1]) && U16_IS_TRAIL(text[i])) return false;
    const auto before = static_cast<UGraphemeClusterBreak>(
        u_getIntPropertyValue(codePointEndingAt(text, i), UCHAR_GRAPHEME_CLUSTER_BREAK));
    const auto after = static_cast<UGraphemeClusterBreak>(
        u_getIntPropertyValue(codePointStartingAt(text, i), UCHAR_GRAPHEME_CLUSTER_BREAK));
    if (before == U_GCB_CR && after == U_GCB_LF) return false;
    auto control = [](UGraphemeClusterBreak kind) {
        return kind == U_GCB_CONTROL || kind == U_GCB_CR || kind == U_GCB_LF;
    };
    if (control(before) || control(after)) return true;
    const bool endsFree =
        before == U_GCB_OTHER || before == U_GCB_LV || before == U_GCB_LVT || before == U_GCB_V || before == U_GCB_T;
    const bool startsFree = after == U_GCB_OTHER || after == U_GCB_L || after == U_GCB_LV || after == U_GCB_LVT;
    return endsFree && startsFree;
}

// ICU's character breaks around the index, found in the stretch between the
// nearest sure breaks either side of it (usually the characters next to it;
// copied when the stretch straddles the storage's gap), so a move costs the
// same in any length of text.
// Nothing when ICU has no iterator to give.
template <class Answer> std::optional<size_t> withClustersAround(const UTF16Pieces& text, size_t index, Answer&& answer)
{
    size_t from = index > 0 ? index - 1 : 0, to = std::min(index + 1, text.size());
    while (!isSureClusterBreak(text, from)) --from;
    while (!isSureClusterBreak(text, to)) ++to;
    std::u16string scratch;
    const std::u16string_view stretch = text.contiguous(from, to - from, scratch);
    UBreakIterator* breaks =
        BreakIteratorCache::forCurrentThread().iterator(UBRK_CHARACTER, stretch.data(), stretch.size());
    if (!breaks) return std::nullopt;
    const int32_t at = answer(breaks, static_cast<int32_t>(index - from));
    if (at == UBRK_DONE) return std::nullopt;
    return from + static_cast<size_t>(at);
}

}

size_t clusterStartBefore(const UTF16Pieces& text, size_t index)
{
    index = std::min(index, text.size());
    if (index == 0) return 0;
    // Inside a surrogate pair, the cluster is the pair's.
    if (index < text.size() && U16_IS_LEAD(text[index - 1]) && U16_IS_TRAIL(text[index])) ++index;
    auto start =
        withClustersAround(text, index, [](UBreakIterator* breaks, int32_t at) { return ubrk_preceding(breaks, at); });
    return start.value_or(index - 1);
}

size_t clusterEndAfter(const UTF16Pieces& text, size_t index)
{
    if (index >= text.size()) return text.size();
    auto end =
        withClustersAround(text, index, [](UBreakIterator* breaks, int32_t at) { return ubrk_following(breaks, at); });
    return end.value_or(index + 1);
}

}
