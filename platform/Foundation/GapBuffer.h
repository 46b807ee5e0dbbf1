#pragma once
// The characters of an editable text, with a gap where it was last edited:
// typing at one place moves only what lies between that place and the gap,
// not everything after it, so an edit costs the same in a short text and a
// long one. Readers take the text as a few pieces either side of the gap
// (pieces()) or one character at a time.
//
// A buffer may borrow the text it starts with (borrow()): it reads that
// text in place, and an edit copies only the stretch from the place it
// edited before to the place it edits, so the first letter typed into a
// long text copies nothing of it.
//
// flat() answers the whole text in one string, as std::u16string readers
// need it. It closes the gap, moving what follows it once (and copies what
// is borrowed); the next edit elsewhere moves it back. It changes nothing a
// reader can see, but it does write: an edited buffer is read from one
// thread at a time.
#include <functional>
#include <string>
#include <string_view>

#include "Foundation/UTF16Pieces.h"

class GapBuffer {
public:
    GapBuffer() = default;
    // A copy borrows what the original borrows.
    GapBuffer(const GapBuffer& other) { *this = other; }
    GapBuffer(GapBuffer&& other) noexcept;
    GapBuffer& operator=(const GapBuffer& other);
    GapBuffer& operator=(GapBuffer&& other) noexcept;

    size_t size() const { return m_prefix + ownSize() + (m_borrowed.size() - m_suffix); }
    bool empty() const { return size() == 0; }
    char16_t operator[](size_t i) const
    {
        if (i < m_prefix) return m_borrowed[i];
        i -= m_prefix;
        if (i < ownSize()) return m_buffer[i < m_gapStart ? i : i + gapLength()];
        return m_borrowed[m_suffix + (i - ownSize())];
    }
    UTF16Pieces pieces() const;
    const std::u16string& flat() const;

    // Takes the text's characters. With gapAt inside the text, the gap opens
    // there at once, so a first edit at that place moves nothing more.
    void assign(const UTF16Pieces& text, size_t gapAt = std::u16string::npos);
    void assign(std::u16string_view text, size_t gapAt = std::u16string::npos) { assign(UTF16Pieces{text}, gapAt); }
    // Reads the text in place instead, until edits have copied all of it.
    // It must not change, and must outlive this buffer and its copies (the
    // owner keeps it while borrows() answers true).
    void borrow(std::u16string_view text);
    bool borrows() const { return !m_borrowed.empty(); }
    // Whether the text is still the borrowed one, unedited.
    bool isBorrowedUnchanged() const { return borrows() && ownSize() == 0 && m_prefix == m_suffix; }
    void clear();
    // Puts the string in place of [location, location + length), which must
    // lie in the text.
    void replace(size_t location, size_t length, std::u16string_view with);
    void append(std::u16string_view with) { replace(size(), 0, with); }
    // Whether a pointer points into the buffer's own characters (an
    // argument that would change under an edit; borrowed text never does).
    bool holds(const char16_t* p) const
    {
        return !std::less<const char16_t*>()(p, m_buffer.data()) &&
               std::less<const char16_t*>()(p, m_buffer.data() + m_buffer.size());
    }

private:
    size_t gapLength() const { return m_gapEnd - m_gapStart; }
    size_t ownSize() const { return m_buffer.size() - gapLength(); }
    // The gap an edit opens or widens to: room for what it puts in and a
    // share of the text, so that typing on widens it only now and then.
    size_t gapFor(size_t needed) const;
    void moveGapTo(size_t location);
    // Copies the borrowed characters an edit of [location, end) needs into
    // the buffer's own part, which then holds the whole range.
    void ownThrough(size_t location, size_t end);
    // The edit, within the own part.
    void replaceOwn(size_t location, size_t length, std::u16string_view with);
    // Closes the own part's gap.
    void flatOwn() const;

    // The text is m_borrowed[0, m_prefix), then the own part, then
    // m_borrowed[m_suffix, end). The own part is m_buffer with the gap
    // [m_gapStart, m_gapEnd) among its characters; with no gap both stand
    // at the end, and the string's spare capacity serves.
    mutable std::u16string_view m_borrowed;
    mutable size_t m_prefix = 0;
    mutable size_t m_suffix = 0;
    mutable std::u16string m_buffer;
    mutable size_t m_gapStart = 0;
    mutable size_t m_gapEnd = 0;
};
