#pragma once
// The character classes the CSV reader decides by, inline: the reader asks
// them for every character it reads.
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace ZAKCSVCharacters {

// Only CR and LF end lines: the writer quotes exactly the cells that hold
// them, so any other character is field text.
inline bool isLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// What trimming spaces also takes from a field's ends.
inline bool isVerticalSpace(char16_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

inline bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x2028 || c == 0x2029;
}

// A unit after which, and before which, clusters of ordinary characters break:
// letters, digits, punctuation and controls, but no marks, joiners, Hangul
// jamo, regional indicators or surrogates. ASCII, Latin to U+02FF and the CJK
// ideographs are known without asking ICU.
inline bool isPlainBoundary(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c < 0x300) || (c >= 0x4E00 && c <= 0x9FFF)) return true;
    if (U16_IS_SURROGATE(c)) return false;
    switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_OTHER:
    case U_GCB_CONTROL:
    case U_GCB_CR:
    case U_GCB_LF: return true;
    default: return false;
    }
}

inline bool isCombiningDiacritic(char16_t c) { return c >= 0x300 && c <= 0x36F; }

}
