#pragma once
// Character classes the text view's editing and moves share.
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cstddef>
#include <string>

#include "Foundation/UTF16Pieces.h"

namespace TextCharacters {

inline bool isLineEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2029 || c == 0x2028; }

inline bool isWordCharacter(char16_t c) { return u_isalnum(c) || c == u'_' || U16_IS_SURROGATE(c); }

// The characters a user sees are extended grapheme clusters (a letter and
// its marks, a flag, an emoji joined by ZWJ, a Hangul syllable of jamo, a
// CR LF); the caret stops only between them and the delete keys take one
// whole. The start of the cluster that ends at or straddles the index (the
// index itself when it is 0)...
size_t clusterStartBefore(const UTF16Pieces& text, size_t index);
// ...and the end of the cluster at the index (the text's size at its end).
size_t clusterEndAfter(const UTF16Pieces& text, size_t index);

}
