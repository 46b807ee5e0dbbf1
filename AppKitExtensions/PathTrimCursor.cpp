/*
 * Walks a path once for a series of ascending distances, answering where a trim from each distance
 * would start and the slope there. Per-element lengths come from PathElementLengths at the default
 * error, the same measurement the text container used. The walk's position (element index, length
 * walked, current and subpath start points) persists between calls, which is why distances must
 * not decrease. Points on lines and closes are interpolated directly; points on curves are
 * collected and split together afterwards.
 */
#include "AppKitExtensions/PathTrimCursor.h"

#include "AppKitExtensions/NSBezierPath+ZAKNSBezierPathExtension.h"
#include "AppKitExtensions/PathElementLengths.h"
#include "AppKitExtensions/PathElements.h"

using namespace CubicMaths;
using namespace PathElements;

namespace {

constexpr CGFloat kDefaultError = NSBezierPathAppKitExt::kDefaultMaximumError;

}

// A nil path leaves the lengths null, so leavesAtLeast answers false and every start stays at its
// default.
PathTrimCursor::PathTrimCursor(const Ref<NSBezierPath>& path)
    : m_path(path)
    , m_lengths(path ? PathElementLengths::of(path, usableError(kDefaultError)) : nullptr)
{ }

bool PathTrimCursor::startAt(CGFloat distance, NSPoint& point, CGFloat& slope)
{
    Start start;
    startAtEach(std::span(&distance, 1), std::span(&start, 1));
    point = start.point;
    slope = start.slope;
    return start.onPath;
}

void PathTrimCursor::startAtEach(std::span<const CGFloat> distances, std::span<Start> starts)
{
    CurveSplits& splits = m_splits;
    splits.curves.clear();
    splits.lengths.clear();
    splits.starts.clear();
    // A nil or empty path leaves every start at its default: zero point, zero slope, not on the
    // path.
    const Elements* elements = m_path && !m_path->isEmpty() ? &elementsOf(m_path) : nullptr;
    for (size_t k = 0; k < distances.size(); ++k) {
        Start& start = starts[k];
        start = Start{};
        const CGFloat distance = distances[k];
        if (!elements) continue;
        // The trim leaves the path as it is.
        if (!(distance > 0)) {
            // A distance of 0 or less, or NaN, starts at the first element's point. It counts as
            // on the path only when something follows the opening move.
            start = {(*elements)[0].points[0], NSBezierPathAppKitExt::slopeStartingPath(m_path),
                     m_path->elementCount() >= 2};
            continue;
        }
        // The same measures, in the same order, as the trim; the splits of
        // the curves wait for the end, to be made side by side.
        for (; m_index < elements->size(); ++m_index) {
            const CGPathElement& e = (*elements)[m_index];
            if (e.kind == CGPathElementKind::MoveTo) {
                m_current = m_start = e.points[0];
                continue;
            }
            NSPoint end = e.kind == CGPathElementKind::LineTo  ? e.points[0]
                          : e.kind == CGPathElementKind::Close ? m_start
                                                               : e.points[2];
            const CGFloat elementLength = m_lengths->elements[m_index];
            // The comparison is strict, so a distance exactly at an element's end lands on the
            // next one. With lines of 10 and 5, distance 10 gives t = 0 on the second line.
            // Breaking leaves m_index at this element for the next distance. A distance beyond the
            // total passes every element and stays off the path.
            if (m_walked + elementLength > distance) {
                start.onPath = true;
                if (e.kind == CGPathElementKind::CurveTo) {
                    splits.curves.push_back(cubicFrom(m_current, e));
                    splits.lengths.push_back(distance - m_walked);
                    splits.starts.push_back(k);
                } else {
                    // Here elementLength exceeds distance - m_walked, which is 0 or more, so the
                    // division is by a positive length.
                    start.point = pointAlong(m_current, end, (distance - m_walked) / elementLength);
                    start.slope = slopeBetween(start.point, end);
                }
                break;
            }
            m_walked += elementLength;
            m_current = end;
        }
    }
    const size_t count = splits.curves.size();
    splits.lefts.resize(count);
    splits.rights.resize(count);
    splitCubicsAtLengths(splits.curves, splits.lengths, usableError(kDefaultError), splits.lefts, splits.rights);
    for (size_t i = 0; i < count; ++i) {
        Start& start = starts[splits.starts[i]];
        // The right half's first point is the split point, and its slope points toward that half's
        // first control point.
        start.point = splits.rights[i].p[0];
        start.slope = slopeBetween(start.point, splits.rights[i].p[1]);
    }
}

// The rest of the path is its length less the distance, as length() itself
// measures and sums it.
bool PathTrimCursor::leavesAtLeast(CGFloat distance, CGFloat wanted)
{
    // Total 100, distance 90, wanted 10: 10 < 10 is false, so the answer is true.
    return m_lengths && !(m_lengths->total - distance < wanted);
}
