/*
 * An index set is stored as a sorted vector of disjoint NSRanges, and insertRange merges ranges
 * that touch, so each set has one canonical form. That is why equality can compare the vectors
 * directly and why containment needs only the range at or before the start. insertRange and
 * eraseRange do the single edits; the bulk factories and shiftIndexesStartingAtIndex rebuild the
 * vector. Indexes must lie below NSNotFound: adding beyond that raises, while queries and removals
 * clip their range instead.
 */
#include "Foundation/NSIndexSet.h"

#include <algorithm>

#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSString.h"

NS_CLASS_DEFINE(NSIndexSet)
NS_CLASS_DEFINE(NSMutableIndexSet)

static constexpr NSUInteger kNotFound = static_cast<NSUInteger>(NSNotFound);

// Whether a range can be stored: false when it is empty or its end overflows
// (then nothing is added); raises when it would hold NSNotFound.
static bool storableRange(NSRange range)
{
    if (range.length == 0) return false;
    if (range.location > NSUIntegerMax - range.length) return false;
    // An end of exactly NSNotFound is allowed: {NSNotFound - 1, 1} stores the largest index.
    if (NSMaxRange(range) > kNotFound)
        NSException::raise(NSInvalidArgumentException, "NSIndexSet: range {" + std::to_string(range.location) + ", " +
                                                           std::to_string(range.length) +
                                                           "} exceeds maximum index value of NSNotFound - 1");
    return true;
}

// A single index must lie below NSNotFound.
static NSRange singleIndex(NSUInteger index)
{
    if (index >= kNotFound)
        NSException::raise(NSInvalidArgumentException, "NSIndexSet: index " + std::to_string(index) +
                                                           " exceeds maximum index value of NSNotFound - 1");
    return {index, 1};
}

// The range clipped to what an index set can hold (for queries and removals).
static NSRange clipped(NSRange range)
{
    if (range.location >= kNotFound) return {kNotFound, 0};
    NSUInteger room = kNotFound - range.location;
    // For example, {NSNotFound - 2, 5} becomes {NSNotFound - 2, 2}, and a location at or past
    // NSNotFound gives an empty range.
    return {range.location, std::min(range.length, room)};
}

Ref<NSIndexSet> NSIndexSet::indexSet() { return alloc<NSIndexSet>(); }

Ref<NSIndexSet> NSIndexSet::indexSetWithIndex(NSUInteger index)
{
    return indexSetWithIndexesInRange(singleIndex(index));
}

Ref<NSIndexSet> NSIndexSet::indexSetWithIndexesInRange(NSRange range)
{
    auto s = alloc<NSIndexSet>();
    s->insertRange(range);
    return s;
}

Ref<NSIndexSet> NSIndexSet::indexSetWithIndexes(std::vector<NSUInteger> indexes)
{
    auto s = alloc<NSIndexSet>();
    if (indexes.empty()) return s;
    // Duplicates differ by 0 from their neighbour, so they extend the current run rather than
    // starting a new one.
    if (!std::is_sorted(indexes.begin(), indexes.end())) std::sort(indexes.begin(), indexes.end());
    // After sorting, only the largest index needs the NSNotFound check; it raises before anything
    // is stored.
    singleIndex(indexes.back());
    // A range starts wherever an index is more than one past the one before.
    size_t count = 1;
    // For example, 5,1,2,3,9,10 sorts to 1,2,3,5,9,10; the gaps after 3 and after 5 give 3 ranges:
    // {1,3}, {5,1} and {9,2}.
    for (size_t i = 1; i < indexes.size(); ++i) count += indexes[i] - indexes[i - 1] > 1;
    std::vector<NSRange> ranges(count);
    NSRange* run = ranges.data();
    *run = {indexes[0], 1};
    for (size_t i = 1; i < indexes.size(); ++i) {
        // A gap starts the next slot; otherwise the current run is stretched to end just past this
        // index.
        if (indexes[i] - indexes[i - 1] > 1) *++run = {indexes[i], 1};
        else run->length = indexes[i] + 1 - run->location;
    }
    s->m_ranges = std::move(ranges);
    return s;
}

Ref<NSIndexSet> NSIndexSet::indexSetWithIndexSet(const Ref<NSIndexSet>& other)
{
    auto s = alloc<NSIndexSet>();
    // A nil argument gives an empty set.
    if (other) s->m_ranges = other->m_ranges;
    return s;
}

void NSIndexSet::insertRange(NSRange range)
{
    if (!storableRange(range)) return;
    NSUInteger start = range.location, end = NSMaxRange(range);
    // Sets are mostly built in ascending order: past the last range, the
    // range is appended or joins the last one.
    if (m_ranges.empty() || start > NSMaxRange(m_ranges.back())) {
        m_ranges.push_back(range);
        return;
    }
    if (NSRange& back = m_ranges.back(); start >= back.location) {
        // The range starts inside or just after the last range: for back {10,5} and insert {12,6},
        // the length becomes max(18, 15) - 10 = 8.
        back.length = std::max(end, NSMaxRange(back)) - back.location;
        return;
    }
    // Merge with every range that overlaps or touches [start, end).
    auto first = std::lower_bound(m_ranges.begin(), m_ranges.end(), start,
                                  [](const NSRange& r, NSUInteger s) { return NSMaxRange(r) < s; });
    auto last = first;
    // With {0,2}, {5,2}, {10,1} and insert {1,5}, the search stops at {0,2}; {0,2} and {5,2} are
    // absorbed into start 0 and end 7, and {10,1} lies beyond end 6. The result is {0,7}, {10,1}.
    while (last != m_ranges.end() && last->location <= end) {
        start = std::min(start, last->location);
        end = std::max(end, NSMaxRange(*last));
        ++last;
    }
    auto at = m_ranges.erase(first, last);
    m_ranges.insert(at, NSRange{start, end - start});
}

void NSIndexSet::eraseRange(NSRange range)
{
    range = clipped(range);
    if (range.length == 0) return;
    NSUInteger start = range.location, end = NSMaxRange(range);
    std::vector<NSRange> kept;
    // Cutting a hole in one range can split it in two, adding at most one range.
    kept.reserve(m_ranges.size() + 1);
    for (const NSRange& r : m_ranges) {
        NSUInteger rEnd = NSMaxRange(r);
        if (rEnd <= start || r.location >= end) {
            kept.push_back(r);
            continue;
        }
        // For {2,6} minus {4,2}, the left piece {2,2} and the right piece {6,2} are kept.
        if (r.location < start) kept.push_back({r.location, start - r.location});
        if (rEnd > end) kept.push_back({end, rEnd - end});
    }
    m_ranges = std::move(kept);
}

NSUInteger NSIndexSet::count() const
{
    NSUInteger n = 0;
    for (const NSRange& r : m_ranges) n += r.length;
    return n;
}

NSUInteger NSIndexSet::countOfIndexesInRange(NSRange range) const
{
    range = clipped(range);
    NSUInteger n = 0;
    // Clipping first keeps the intersection from working with an end past NSNotFound.
    for (const NSRange& r : m_ranges) n += NSIntersectionRange(r, range).length;
    return n;
}

bool NSIndexSet::containsIndex(NSUInteger index) const { return containsIndexesInRange({index, 1}); }

bool NSIndexSet::containsIndexesInRange(NSRange range) const
{
    // Empty and overflowing queries contain nothing.
    if (range.length == 0 || range.location > NSUIntegerMax - range.length) return false;
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), range.location,
                               [](NSUInteger i, const NSRange& r) { return i < r.location; });
    if (it == m_ranges.begin()) return false;
    --it;
    // Because touching ranges are always merged, the whole query must fit inside the one range at
    // or before its start. For {2,3}, {8,1}, the query {3,2} finds {2,3}, and 5 <= 5 holds.
    return NSMaxRange(range) <= NSMaxRange(*it);
}

bool NSIndexSet::containsIndexes(const Ref<NSIndexSet>& other) const
{
    // A nil argument counts as the empty set, which every set contains.
    if (!other) return true;
    for (const NSRange& r : other->m_ranges)
        if (!containsIndexesInRange(r)) return false;
    return true;
}

bool NSIndexSet::intersectsIndexesInRange(NSRange range) const { return countOfIndexesInRange(range) > 0; }

NSUInteger NSIndexSet::firstIndex() const { return m_ranges.empty() ? kNotFound : m_ranges.front().location; }

NSUInteger NSIndexSet::lastIndex() const { return m_ranges.empty() ? kNotFound : NSMaxRange(m_ranges.back()) - 1; }

NSUInteger NSIndexSet::indexGreaterThanOrEqualToIndex(NSUInteger index) const
{
    for (const NSRange& r : m_ranges) {
        // The scan is linear: the first range that reaches past index gives either its start or
        // index itself.
        if (index < r.location) return r.location;
        if (index < NSMaxRange(r)) return index;
    }
    return kNotFound;
}

NSUInteger NSIndexSet::indexGreaterThanIndex(NSUInteger index) const
{
    // No index at or above NSNotFound can be stored, and checking this first keeps index + 1 from
    // overflowing.
    return index >= kNotFound - 1 ? kNotFound : indexGreaterThanOrEqualToIndex(index + 1);
}

NSUInteger NSIndexSet::indexLessThanOrEqualToIndex(NSUInteger index) const
{
    for (auto it = m_ranges.rbegin(); it != m_ranges.rend(); ++it) {
        // The first range from the end that starts at or below index holds the answer: index
        // itself, or that range's last index.
        if (index >= NSMaxRange(*it)) return NSMaxRange(*it) - 1;
        if (index >= it->location) return index;
    }
    return kNotFound;
}

NSUInteger NSIndexSet::indexLessThanIndex(NSUInteger index) const
{
    // Nothing lies below 0, and checking this first keeps index - 1 from wrapping.
    return index == 0 ? kNotFound : indexLessThanOrEqualToIndex(index - 1);
}

void NSIndexSet::enumerateIndexesUsingBlock(const std::function<void(NSUInteger, bool*)>& block) const
{
    auto ranges = m_ranges;  // the block may change a mutable receiver
    bool stop = false;
    for (const NSRange& r : ranges)
        for (NSUInteger i = r.location; i < NSMaxRange(r); ++i) {
            block(i, &stop);
            // Setting stop ends the walk after the current index.
            if (stop) return;
        }
}

void NSIndexSet::enumerateRangesUsingBlock(const std::function<void(NSRange, bool*)>& block) const
{
    // The ranges are copied for the same reason as in enumerateIndexesUsingBlock.
    auto ranges = m_ranges;
    bool stop = false;
    for (const NSRange& r : ranges) {
        block(r, &stop);
        if (stop) return;
    }
}

// Comparing the vectors is enough because each set of indexes has one canonical range list.
bool NSIndexSet::isEqualToIndexSet(const Ref<NSIndexSet>& other) const { return other && other->m_ranges == m_ranges; }

bool NSIndexSet::isEqual(const NSObject* other) const
{
    auto* s = dynamic_cast<const NSIndexSet*>(other);
    // Any NSIndexSet, mutable or not, with the same indexes compares equal.
    return s && s->m_ranges == m_ranges;
}

Ref<NSString> NSIndexSet::description() const
{
    // For ranges {1,3} and {5,1} the text is "[number of indexes: 4 (in 2 ranges), indexes: (1-3
    // 5)]".
    std::string text = "[number of indexes: " + std::to_string(count()) + " (in " + std::to_string(m_ranges.size()) +
                       " ranges), indexes: (";
    for (size_t i = 0; i < m_ranges.size(); ++i) {
        const NSRange& r = m_ranges[i];
        if (i) text += ' ';
        text += std::to_string(r.location);
        if (r.length > 1) {
            text += '-';
            text += std::to_string(NSMaxRange(r) - 1);
        }
    }
    return NSString::stringWithUTF8String(text + ")]");
}

// An immutable set is returned as itself rather than duplicated.
Id NSIndexSet::copy() const { return const_cast<NSIndexSet*>(this); }

Id NSIndexSet::mutableCopy() const
{
    auto s = alloc<NSMutableIndexSet>();
    s->m_ranges = m_ranges;
    return s;
}

// NSMutableIndexSet

Ref<NSMutableIndexSet> NSMutableIndexSet::indexSet() { return alloc<NSMutableIndexSet>(); }

Ref<NSMutableIndexSet> NSMutableIndexSet::indexSetWithIndex(NSUInteger index)
{
    return indexSetWithIndexesInRange(singleIndex(index));
}

Ref<NSMutableIndexSet> NSMutableIndexSet::indexSetWithIndexesInRange(NSRange range)
{
    auto s = alloc<NSMutableIndexSet>();
    s->insertRange(range);
    return s;
}

void NSMutableIndexSet::addIndex(NSUInteger index) { insertRange(singleIndex(index)); }
void NSMutableIndexSet::addIndexesInRange(NSRange range) { insertRange(range); }
// Removal clips instead of raising, so an index at or past NSNotFound removes nothing.
void NSMutableIndexSet::removeIndex(NSUInteger index) { eraseRange({index, 1}); }
void NSMutableIndexSet::removeIndexesInRange(NSRange range) { eraseRange(range); }

void NSMutableIndexSet::addIndexes(const Ref<NSIndexSet>& other)
{
    if (!other) return;
    auto ranges = other->ranges();  // the argument may be the receiver
    for (const NSRange& r : ranges) insertRange(r);
}

void NSMutableIndexSet::removeIndexes(const Ref<NSIndexSet>& other)
{
    if (!other) return;
    // The ranges are copied because eraseRange replaces m_ranges, which may belong to the
    // argument.
    auto ranges = other->ranges();
    for (const NSRange& r : ranges) eraseRange(r);
}

void NSMutableIndexSet::shiftIndexesStartingAtIndex(NSUInteger start, NSInteger delta)
{
    // A start at or past NSNotFound has no stored indexes to move.
    if (delta == 0 || start >= kNotFound) return;
    // Negating delta + 1 avoids overflow on the most negative value; for delta = -3 this gives 2 +
    // 1 = 3.
    NSUInteger magnitude = delta < 0 ? static_cast<NSUInteger>(-(delta + 1)) + 1 : static_cast<NSUInteger>(delta);
    if (delta < 0) {
        NSUInteger from = magnitude > start ? 0 : start - magnitude;
        // A downward shift first clears the gap the moved indexes will land in, clamped at 0.
        eraseRange({from, start - from});
    }
    std::vector<NSRange> shifted;
    std::vector<NSRange> old = std::move(m_ranges);
    // clear() makes the moved-from vector certainly empty before it is refilled.
    m_ranges.clear();
    for (const NSRange& r : old) {
        NSUInteger end = NSMaxRange(r);
        if (end <= start) {
            m_ranges.push_back(r);
            continue;
        }
        if (r.location < start) m_ranges.push_back({r.location, start - r.location});
        // Ranges that straddle start are split: the part below start stays, and the rest is
        // shifted.
        shifted.push_back({std::max(r.location, start), end - std::max(r.location, start)});
    }
    for (NSRange r : shifted) {
        NSUInteger end = NSMaxRange(r);
        if (delta < 0) {
            // Drop what would fall below 0.
            if (end <= magnitude) continue;
            NSUInteger lo = r.location > magnitude ? r.location - magnitude : 0;
            // For {2,4}, start 3, delta -2: index 2 is cleared, {3,3} is shifted, lo = 1, and
            // {1,3} is inserted, merging with anything that touches it.
            insertRange({lo, end - magnitude - lo});
        } else {
            // Drop what would reach NSNotFound.
            if (r.location >= kNotFound - magnitude) continue;
            NSUInteger hi = std::min(end, kNotFound - magnitude);
            // For {10,3} and delta 4 the result is {14,3}; any part that would reach NSNotFound is
            // cut off by hi.
            insertRange({r.location + magnitude, hi - r.location});
        }
    }
}

// The copy is a separate set with the same ranges, so later changes to the receiver do not reach
// it.
Id NSMutableIndexSet::copy() const { return indexSetWithIndexSet(const_cast<NSMutableIndexSet*>(this)); }
