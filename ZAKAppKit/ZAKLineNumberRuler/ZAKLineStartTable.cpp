#include "ZAKAppKit/ZAKLineNumberRuler/ZAKLineStartTable.h"

#include <algorithm>
#include <utility>

size_t ZAKLineStartTable::upperBound(NSUInteger position) const
{
    size_t low = 0, high = size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if ((*this)[mid] <= position) low = mid + 1;
        else high = mid;
    }
    return low;
}

std::vector<NSUInteger> ZAKLineStartTable::all() const
{
    std::vector<NSUInteger> out(size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = (*this)[i];
    return out;
}

void ZAKLineStartTable::assign(std::vector<NSUInteger> starts, NSUInteger textLength)
{
    m_items = std::move(starts);
    m_gapStart = m_gapEnd = m_items.size();
    m_length = textLength;
}

void ZAKLineStartTable::moveGapTo(size_t index)
{
    // A start crossing the gap changes how it is stored, not its value.
    while (m_gapStart > index) {
        const NSUInteger start = m_items[--m_gapStart];
        m_items[--m_gapEnd] = m_length - start;
    }
    while (m_gapStart < index) {
        const NSUInteger start = m_length - m_items[m_gapEnd++];
        m_items[m_gapStart++] = start;
    }
}

void ZAKLineStartTable::replace(size_t first, size_t last, const std::vector<NSUInteger>& starts, NSUInteger textLength)
{
    moveGapTo(first);
    m_gapEnd += last - first;
    m_length = textLength;
    if (gapLength() < starts.size()) {
        // Room for this edit and a share of the table, so that typing on
        // grows it only now and then.
        const size_t gap = starts.size() + std::max<size_t>(16, size() / 8);
        std::vector<NSUInteger> items(size() + gap);
        std::copy(m_items.begin(), m_items.begin() + std::ptrdiff_t(m_gapStart), items.begin());
        const size_t after = m_items.size() - m_gapEnd;
        std::copy(m_items.end() - std::ptrdiff_t(after), m_items.end(), items.end() - std::ptrdiff_t(after));
        m_items = std::move(items);
        m_gapEnd = m_items.size() - after;
    }
    std::copy(starts.begin(), starts.end(), m_items.begin() + std::ptrdiff_t(m_gapStart));
    m_gapStart += starts.size();
}
