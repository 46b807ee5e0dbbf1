#include "Foundation/GapBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Enough for a burst of typing in a short text; a long one keeps 1/32 of
// its length free, so the text after the gap moves once per that many
// characters typed.
constexpr size_t kSmallestGap = 64;
constexpr size_t kGapShare = 32;

}

GapBuffer::GapBuffer(GapBuffer&& other) noexcept { *this = std::move(other); }

GapBuffer& GapBuffer::operator=(const GapBuffer& other)
{
    if (this == &other) return *this;
    if (!other.borrows()) {
        assign(other.pieces());
        return *this;
    }
    // The own part is copied without its gap; what is borrowed stays so.
    clear();
    std::u16string buffer(other.ownSize(), u'\0');
    const std::u16string_view all(other.m_buffer);
    std::copy(all.begin(), all.begin() + std::ptrdiff_t(other.m_gapStart), buffer.begin());
    std::copy(all.begin() + std::ptrdiff_t(other.m_gapEnd), all.end(),
              buffer.begin() + std::ptrdiff_t(other.m_gapStart));
    m_buffer = std::move(buffer);
    m_gapStart = m_gapEnd = m_buffer.size();
    m_borrowed = other.m_borrowed;
    m_prefix = other.m_prefix;
    m_suffix = other.m_suffix;
    return *this;
}

GapBuffer& GapBuffer::operator=(GapBuffer&& other) noexcept
{
    if (this == &other) return *this;
    m_buffer = std::move(other.m_buffer);
    m_gapStart = std::exchange(other.m_gapStart, 0);
    m_gapEnd = std::exchange(other.m_gapEnd, 0);
    m_borrowed = std::exchange(other.m_borrowed, {});
    m_prefix = std::exchange(other.m_prefix, 0);
    m_suffix = std::exchange(other.m_suffix, 0);
    other.m_buffer.clear();
    return *this;
}

UTF16Pieces GapBuffer::pieces() const
{
    const std::u16string_view all(m_buffer);
    const std::u16string_view parts[] = {m_borrowed.substr(0, m_prefix), all.substr(0, m_gapStart),
                                         all.substr(m_gapEnd), m_borrowed.substr(m_suffix)};
    // Empty pieces are left out, so readers meet one or two pieces of an
    // unborrowed text.
    UTF16Pieces out;
    size_t k = 0;
    for (const std::u16string_view& part : parts)
        if (!part.empty()) out.pieces[k++] = part;
    return out;
}

void GapBuffer::flatOwn() const
{
    if (gapLength() > 0) {
        const size_t tail = m_buffer.size() - m_gapEnd;
        if (tail > 0) std::memmove(m_buffer.data() + m_gapStart, m_buffer.data() + m_gapEnd, tail * sizeof(char16_t));
        m_buffer.resize(m_gapStart + tail);
    }
    m_gapStart = m_gapEnd = m_buffer.size();
}

const std::u16string& GapBuffer::flat() const
{
    if (borrows()) {
        // The whole text becomes the buffer's own.
        std::u16string whole(size(), u'\0');
        pieces().copy(whole.data(), 0, whole.size());
        m_buffer = std::move(whole);
        m_gapStart = m_gapEnd = m_buffer.size();
        m_borrowed = {};
        m_prefix = m_suffix = 0;
        return m_buffer;
    }
    flatOwn();
    return m_buffer;
}

// Of the own part: a borrowed text's first edit allocates little.
size_t GapBuffer::gapFor(size_t needed) const { return needed + std::max(kSmallestGap, ownSize() / kGapShare); }

void GapBuffer::assign(const UTF16Pieces& text, size_t gapAt)
{
    std::u16string buffer;
    const size_t size = text.size();
    const size_t gap = gapAt < size ? std::max(kSmallestGap, size / kGapShare) : 0;
    buffer.resize(size + gap);
    gapAt = std::min(gapAt, size);
    text.copy(buffer.data(), 0, gapAt);
    text.copy(buffer.data() + gapAt + gap, gapAt, size - gapAt);
    m_buffer = std::move(buffer);
    m_gapStart = gap ? gapAt : m_buffer.size();
    m_gapEnd = m_gapStart + gap;
    m_borrowed = {};
    m_prefix = m_suffix = 0;
}

void GapBuffer::borrow(std::u16string_view text)
{
    clear();
    m_borrowed = text;
    m_prefix = m_suffix = text.size();
}

void GapBuffer::clear()
{
    m_buffer.clear();
    m_gapStart = m_gapEnd = 0;
    m_borrowed = {};
    m_prefix = m_suffix = 0;
}

void GapBuffer::moveGapTo(size_t location)
{
    const size_t gap = gapLength();
    if (gap == 0 || location == m_gapStart) return;
    char16_t* data = m_buffer.data();
    if (location < m_gapStart)
        std::memmove(data + location + gap, data + location, (m_gapStart - location) * sizeof(char16_t));
    else std::memmove(data + m_gapStart, data + m_gapEnd, (location - m_gapStart) * sizeof(char16_t));
    m_gapStart = location;
    m_gapEnd = location + gap;
}

void GapBuffer::ownThrough(size_t location, size_t end)
{
    // An empty own part with nothing taken out of the borrowed text between
    // its two sides moves to the edit for free.
    if (ownSize() == 0 && m_prefix == m_suffix) m_prefix = m_suffix = location;
    if (location < m_prefix) {
        const size_t from = location;
        replaceOwn(0, 0, m_borrowed.substr(from, m_prefix - from));
        m_prefix = from;
    }
    const size_t ownEnd = m_prefix + ownSize();
    if (end > ownEnd) {
        const size_t count = end - ownEnd;
        replaceOwn(ownSize(), 0, m_borrowed.substr(m_suffix, count));
        m_suffix += count;
    }
    // Nothing borrowed is read any more.
    if (m_prefix == 0 && m_suffix == m_borrowed.size()) m_borrowed = {}, m_prefix = m_suffix = 0;
}

void GapBuffer::replace(size_t location, size_t length, std::u16string_view with)
{
    // Text of this buffer put into it is read before anything moves.
    if (!with.empty() && holds(with.data())) return replace(location, length, std::u16string(with));
    if (borrows()) {
        ownThrough(location, location + length);
        location -= m_prefix;
    }
    replaceOwn(location, length, with);
}

void GapBuffer::replaceOwn(size_t location, size_t length, std::u16string_view with)
{
    // At the end the string's own spare room serves as the gap.
    if (location + length == ownSize()) {
        flatOwn();
        m_buffer.replace(location, length, with);
        m_gapStart = m_gapEnd = m_buffer.size();
        return;
    }
    if (gapLength() == 0) m_gapStart = m_gapEnd = location;
    moveGapTo(location);
    m_gapEnd += length;
    if (with.size() > gapLength()) {
        // Widen the gap: the text after it moves up by what is added.
        const size_t tail = m_buffer.size() - m_gapEnd;
        const size_t added = gapFor(with.size()) - gapLength();
        m_buffer.resize(m_buffer.size() + added);
        char16_t* data = m_buffer.data();
        std::memmove(data + m_gapEnd + added, data + m_gapEnd, tail * sizeof(char16_t));
        m_gapEnd += added;
    }
    std::copy(with.begin(), with.end(), m_buffer.data() + m_gapStart);
    m_gapStart += with.size();
    if (gapLength() == 0) m_gapStart = m_gapEnd = m_buffer.size();
}
