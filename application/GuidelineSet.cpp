/*
 * Keeps a named, ordered list of guidelines and, beside it, a per-type index of the lines sorted
 * by position with their places in the list, plus counts of lines at each position. Queries
 * rebuild the index whenever it is marked invalid or the list's count no longer matches the count
 * it was built from. The set's own edits mark it invalid. A line that moves reports through
 * lineMoved, which updates the index in place. Each rebuild or move draws fresh generation numbers
 * from one process-wide counter, so a drawing kept of the positions can tell when to redraw.
 */
#include "GuidelineSet.h"
#include "Foundation/NSClass.h"

#include "Foundation/NSCoder.h"
#include "Foundation/NSException.h"

#include <algorithm>
#include <atomic>
#include <cmath>

NS_CLASS_DEFINE(GuidelineSet)

namespace {
// Generations come from one count, so that no two sets share one.
uint64_t nextGeneration()
{
    // The atomic counter gives distinct numbers even to concurrent callers. Pre-incrementing from
    // 0 makes the first number 1, so no handed-out generation equals the 0 that the members start
    // at.
    static std::atomic<uint64_t> count{0};
    return ++count;
}
}

Id GuidelineSet::init()
{
    m_lines = NSMutableArray::array();
    return this;
}

Ref<GuidelineSet> GuidelineSet::initWithName(const Ref<NSString>& name)
{
    init();
    m_name = name;
    return this;
}

Ref<NSEnumerator> GuidelineSet::getLinesEnumerator() const { return m_lines->objectEnumerator(); }

void GuidelineSet::adopt(const Ref<Guidelines>& line)
{
    // A line belongs to one set: the one whose list took it last.
    line->m_owner = Ref<NSObject>(this);
}

void GuidelineSet::addGuideline(const Ref<Guidelines>& line)
{
    if (!line) return;
    adopt(line);
    m_lines->addObject(line);
    indexChanged();
}

void GuidelineSet::removeGuideline(const Ref<Guidelines>& line)
{
    m_lines->removeObjectIdenticalTo(line);
    // The owner is cleared only if it is still this set, since another set's list may have taken
    // the line since.
    if (line && line->m_owner.get().get() == this) line->m_owner = nullptr;
    indexChanged();
}

void GuidelineSet::removeAllGuidelines()
{
    for (const Id& object : *m_lines)
        if (auto line = dynamic_ref_cast<Guidelines>(object); line && line->m_owner.get().get() == this)
            line->m_owner = nullptr;
    m_lines = NSMutableArray::array();
    indexChanged();
}

void GuidelineSet::countPosition(int type, float value, int by) const
{
    // operator[] creates an absent position at 0, and it is erased again at 0. The map therefore
    // holds only occupied positions, which strokeRunsOfTypeBetween walks: with two lines at 12,
    // one moving away leaves the count at 1 and the entry stays.
    auto& count = m_positions[type][value];
    count += by;
    if (count == 0) m_positions[type].erase(value);
    // This counts lines, not positions, so two lines at 3.5 make it 2.
    if (value != std::floor(value)) m_fractional[type] += by;
}

// The method is const over mutable members, so any query can rebuild.
void GuidelineSet::buildIndex() const
{
    for (auto& sorted : m_sorted) sorted.clear();
    for (auto& positions : m_positions) positions.clear();
    m_fractional[0] = m_fractional[1] = 0;
    NSUInteger place = 0;
    for (const Id& object : *m_lines) {
        // A line at no number is drawn nowhere and has no place in the order.
        if (auto line = dynamic_ref_cast<Guidelines>(object); line && !std::isnan(line->value()))
            m_sorted[line->isHorizontal() ? 0 : 1].push_back({line->value(), place, line.get()});
        ++place;
    }
    for (int type : {0, 1}) {
        auto& sorted = m_sorted[type];
        // std::sort is not stable, so lines at equal positions may come in any order.
        std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.value < b.value; });
        for (const Entry& e : sorted) countPosition(type, e.value, 1);
    }
    m_indexedCount = m_lines->count();
    m_indexValid = true;
    // Both types and the still lines get new generations, since anything may have changed.
    for (auto& generation : m_generation) generation = nextGeneration();
    m_stillGeneration = nextGeneration();
    m_movingLine = nullptr;
    m_movesInARow = 0;
}

// A drag step moves a line past few others: it walks to its new place.
void GuidelineSet::lineMoved(Guidelines* line, float oldValue)
{
    if (!m_indexValid) return;
    const int type = line->isHorizontal() ? 0 : 1;
    auto& sorted = m_sorted[type];
    // The line's entry is found by its old position: the first entry at oldValue, then a step over
    // other lines at exactly that value.
    auto it =
        std::lower_bound(sorted.begin(), sorted.end(), oldValue, [](const Entry& e, float v) { return e.value < v; });
    while (it != sorted.end() && it->line != line && it->value == oldValue) ++it;
    // A line the index does not hold forces a full rebuild.
    if (it == sorted.end() || it->line != line) return indexChanged();
    // A line now at NaN has no place in the order; the rebuild drops it.
    if (std::isnan(line->value())) return indexChanged();
    countPosition(type, oldValue, -1);
    countPosition(type, line->value(), 1);
    // Only this type's generation changes. The still generation is kept while the same line keeps
    // moving, so what is kept of the other lines stays usable; a different line starts a new run.
    m_generation[type] = nextGeneration();
    if (line != m_movingLine) {
        m_movingLine = line;
        m_movesInARow = 0;
        m_stillGeneration = nextGeneration();
    }
    ++m_movesInARow;
    it->value = line->value();
    // One insertion step costs only the lines passed: with [10, 20, 30], the line at 10 moving to
    // 25 swaps past 20 and stops before 30. Places stay as they are because the list order does
    // not change.
    while (it != sorted.begin() && (it - 1)->value > it->value) {
        std::iter_swap(it - 1, it);
        --it;
    }
    while (it + 1 != sorted.end() && (it + 1)->value < it->value) {
        std::iter_swap(it + 1, it);
        ++it;
    }
}

bool GuidelineSet::positionsAreWhole(int8_t type) const
{
    if (!m_indexValid || m_indexedCount != m_lines->count()) buildIndex();
    return m_fractional[type != 0 ? 1 : 0] == 0;
}

uint64_t GuidelineSet::positionsGeneration(int8_t type) const
{
    if (!m_indexValid || m_indexedCount != m_lines->count()) buildIndex();
    return m_generation[type != 0 ? 1 : 0];
}

uint64_t GuidelineSet::stillGeneration() const
{
    if (!m_indexValid || m_indexedCount != m_lines->count()) buildIndex();
    return m_stillGeneration;
}

void GuidelineSet::strokeRunsOfTypeBetween(int8_t type, float low, float high,
                                           std::vector<std::pair<float, float>>& runs) const
{
    if (!m_indexValid || m_indexedCount != m_lines->count()) buildIndex();
    const auto& positions = m_positions[type != 0 ? 1 : 0];
    // The map is ordered, so this visits positions from low up to high inclusive. Consecutive
    // whole positions merge: lines at 5, 6 and 8 give [5, 7) and [8, 9).
    for (auto it = positions.lower_bound(low); it != positions.end() && it->first <= high; ++it) {
        if (it->first != std::floor(it->first)) continue;
        if (!runs.empty() && runs.back().second == it->first) runs.back().second = it->first + 1;
        else runs.emplace_back(it->first, it->first + 1);
    }
}

void GuidelineSet::linesOfTypeBetween(int8_t type, float low, float high, std::vector<NSUInteger>& places) const
{
    // The list is public and may be changed in place; a changed count shows it.
    if (!m_indexValid || m_indexedCount != m_lines->count()) buildIndex();
    const auto& sorted = m_sorted[type != 0 ? 1 : 0];
    // high is inclusive: lower_bound starts at low and the loop runs while the value is at most
    // high.
    auto it = std::lower_bound(sorted.begin(), sorted.end(), low, [](const Entry& e, float v) { return e.value < v; });
    for (; it != sorted.end() && it->value <= high; ++it) places.push_back(it->place);
}

void GuidelineSet::linesOfTypeBetween(int8_t type, float low, float high,
                                      std::vector<std::pair<NSUInteger, Guidelines*>>& found) const
{
    if (!m_indexValid || m_indexedCount != m_lines->count()) buildIndex();
    const auto& sorted = m_sorted[type != 0 ? 1 : 0];
    auto it = std::lower_bound(sorted.begin(), sorted.end(), low, [](const Entry& e, float v) { return e.value < v; });
    for (; it != sorted.end() && it->value <= high; ++it) found.emplace_back(it->place, it->line);
}

float GuidelineSet::freePosForType(int32_t type) const
{
    // With kHandleReach at 7, a line at 80 moves p to 94.
    float p = 80.0f;
    for (const Id& object : *m_lines) {
        auto line = dynamic_ref_cast<Guidelines>(object);
        // Only the low byte of type is compared.
        if (!line || line->type() != static_cast<int8_t>(type & 0xFF)) continue;
        const float v = line->value();
        // Clear of each other's handles.
        if (v - Guidelines::kHandleReach < p && p < v + Guidelines::kHandleReach) p = v + 2 * Guidelines::kHandleReach;
    }
    return p;
}

void GuidelineSet::encodeWithCoder(NSCoder* coder) const
{
    // The name is written before the lines, the order initWithCoder reads them in.
    coder->encodeObject(m_name);
    coder->encodeObject(m_lines);
}

// Stored data may have been edited or damaged: anything but a name and an
// array of guidelines with finite positions is refused as an inconsistent
// archive, which the store turns into its fallback.
Id GuidelineSet::initWithCoder(NSCoder* coder)
{
    m_name = dynamic_ref_cast<NSString>(coder->decodeObject());
    auto lines = dynamic_ref_cast<NSArray>(coder->decodeObject());
    if (!m_name || !lines) NSException::raise(NSInconsistentArchiveException, "GuidelineSet: missing name or lines");
    m_lines = NSMutableArray::array();
    for (const Id& object : *lines) {
        auto line = dynamic_ref_cast<Guidelines>(object);
        // NaN and infinite positions are refused along with non-guidelines.
        if (!line || !std::isfinite(line->value()))
            NSException::raise(NSInconsistentArchiveException, "GuidelineSet: a line that is not a guideline");
        adopt(line);
        m_lines->addObject(line);
    }
    // The index is left to the first query to build.
    indexChanged();
    return this;
}
