#pragma once
// The start of every line of a text, kept as a gap vector: the starts before
// the gap are stored as they are, those after it as their distance from the
// end of the text. An edit replaces the starts of the lines it touches at
// the gap; the starts after it keep their distance from the end, so none of
// them is rewritten, and typing in one place moves only the few starts
// between the gap and the edit.
#include <cstddef>
#include <vector>

#include "Foundation/NSTypes.h"

class ZAKLineStartTable {
public:
    size_t size() const { return m_items.size() - gapLength(); }
    bool empty() const { return size() == 0; }
    NSUInteger operator[](size_t i) const { return i < m_gapStart ? m_items[i] : m_length - m_items[i + gapLength()]; }
    // How many starts are at or before the position (the index of the first
    // start after it).
    size_t upperBound(NSUInteger position) const;
    std::vector<NSUInteger> all() const;
    NSUInteger textLength() const { return m_length; }

    // Takes the starts of a text of the length.
    void assign(std::vector<NSUInteger> starts, NSUInteger textLength);
    // Puts the starts in place of [first, last) (positions in the edited
    // text, whose length is now textLength); the starts from last on lie
    // after the edit and keep their distance from the end.
    void replace(size_t first, size_t last, const std::vector<NSUInteger>& starts, NSUInteger textLength);

private:
    size_t gapLength() const { return m_gapEnd - m_gapStart; }
    void moveGapTo(size_t index);

    std::vector<NSUInteger> m_items;
    size_t m_gapStart = 0, m_gapEnd = 0;
    NSUInteger m_length = 0;  // what the starts after the gap count back from
};
