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

GapBuffer::GapBuffer(GapBuffer&& other) noexcept
    : m_buffer(std::move(other.m_buffer))
    , m_gapStart(std::exchange(other.m_gapStart, 0))
    , m_gapEnd(std::exchange(other.m_gapEnd, 0))
{
    other.m_buffer.clear();
}

GapBuffer& GapBuffer::operator=(const GapBuffer& other)
{
    if (this != &other) assign(other.pieces());
    return *this;
}

GapBuffer& GapBuffer::operator=(GapBuffer&& other) noexcept
{
    if (this == &other) return *this;
    m_buffer = std::move(other.m_buffer);
    m_gapStart = std::exchange(other.m_gapStart, 0);
    m_gapEnd = std::exchange(other.m_gapEnd, 0);
    other.m_buffer.clear();
    return *this;
}

UTF16Pieces GapBuffer::pieces() const
{
    const std::u16string_view all(m_buffer);
    return {all.substr(0, m_gapStart), all.substr(m_gapEnd)};
}

const std::u16string& GapBuffer::flat() const
{
    if (gapLength() > 0) {
        const size_t tail = m_buffer.size() - m_gapEnd;
        if (tail > 0) std::memmove(m_buffer.data() + m_gapStart, m_buffer.data() + m_gapEnd, tail * sizeof(char16_t));
        m_buffer.resize(m_gapStart + tail);
    }
    m_gapStart = m_gapEnd = m_buffer.size();
    return m_buffer;
}

size_t GapBuffer::gapFor(size_t needed) const { return needed + std::max(kSmallestGap, size() / kGapShare); }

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
}

void GapBuffer::clear()
{
    m_buffer.clear();
    m_gapStart = m_gapEnd = 0;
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

void GapBuffer::replace(size_t location, size_t length, std::u16string_view with)
{
    // Text of this buffer put into it is read before anything moves.
    if (!with.empty() && holds(with.data())) return replace(location, length, std::u16string(with));
    // At the end the string's own spare room serves as the gap.
    if (location + length == size()) {
        flat();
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
