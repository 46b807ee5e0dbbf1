#pragma once
// Finding paragraph breaks in long texts 64 UTF-16 units at a time: a bit for
// each unit that breaks a paragraph (LF, CR, U+2029). The layout manager
// splits a text into paragraphs with it; each kernel is reachable so that
// tests compare them all on the machine they run on.
#include <cstdint>

using ParagraphBreakMask = uint64_t (*)(const char16_t* at);

// SSE2 where the compiler has it, else one unit at a time.
uint64_t paragraphBreakMaskPortable(const char16_t* at);

// The same with 512-bit registers, or nil when the processor has none.
ParagraphBreakMask paragraphBreakMaskWide();

// The widest kernel this processor runs.
ParagraphBreakMask paragraphBreakMask();
