#pragma once
// The characters of an editable text, with a gap where it was last edited:
// typing at one place moves only what lies between that place and the gap,
// not everything after it, so an edit costs the same in a short text and a
// long one. Readers take the text as two pieces either side of the gap
// (pieces()) or one character at a time.
//
// flat() answers the whole text in one string, as std::u16string readers
// need it. It closes the gap, moving what follows it once; the next edit
// elsewhere moves it back. It changes nothing a reader can see, but it does
// write: an edited buffer is read from one thread at a time.
#include <functional>
#include <string>
#include <string_view>

#include "Foundation/UTF16Pieces.h"

class GapBuffer {
public:
    GapBuffer() = default;
    GapBuffer(const GapBuffer& other) { assign(other.pieces()); }
    GapBuffer(GapBuffer&& other) noexcept;
    GapBuffer& operator=(const GapBuffer& other);
    GapBuffer& operator=(GapBuffer&& other) noexcept;

    size_t size() const { return m_buffer.size() - gapLength(); }
    bool empty() const { return size() == 0; }
    char16_t operator[](size_t i) const { return m_buffer[i < m_gapStart ? i : i + gapLength()]; }
    UTF16Pieces pieces() const;
    const std::u16string& flat() const;

    // Takes the text's characters. With gapAt inside the text, the gap opens
    // there at once, so a first edit at that place moves nothing more.
    void assign(const UTF16Pieces& text, size_t gapAt = std::u16string::npos);
    void assign(std::u16string_view text, size_t gapAt = std::u16string::npos) { assign({text, {}}, gapAt); }
    void clear();
    // Puts the string in place of [location, location + length), which must
    // lie in the text.
    void replace(size_t location, size_t length, std::u16string_view with);
    void append(std::u16string_view with) { replace(size(), 0, with); }
    // Whether a pointer points into the buffer (an argument that would
    // change under an edit).
    bool holds(const char16_t* p) const
    {
        return !std::less<const char16_t*>()(p, m_buffer.data()) &&
               std::less<const char16_t*>()(p, m_buffer.data() + m_buffer.size());
    }

private:
    size_t gapLength() const { return m_gapEnd - m_gapStart; }
    // The gap an edit opens or widens to: room for what it puts in and a
    // share of the text, so that typing on widens it only now and then.
    size_t gapFor(size_t needed) const;
    void moveGapTo(size_t location);

    // The characters with the gap [m_gapStart, m_gapEnd) among them. With no
    // gap both stand at the end, and the string's spare capacity serves.
    mutable std::u16string m_buffer;
    mutable size_t m_gapStart = 0;
    mutable size_t m_gapEnd = 0;
};
