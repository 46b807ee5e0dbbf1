#include "AppKitExtensions/PathTrimCursor.h"

#include "AppKitExtensions/NSBezierPath+ZAKNSBezierPathExtension.h"
#include "AppKitExtensions/PathElementLengths.h"
#include "AppKitExtensions/PathElements.h"

using namespace CubicMaths;
using namespace PathElements;

namespace {

constexpr CGFloat kDefaultError = NSBezierPathAppKitExt::kDefaultMaximumError;

}

PathTrimCursor::PathTrimCursor(const Ref<NSBezierPath>& path)
    : m_path(path)
    , m_measured(path ? PathElementLengths::known(path, usableError(kDefaultError)) : nullptr)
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
    const Elements* elements = m_path && !m_path->isEmpty() ? &elementsOf(m_path) : nullptr;
    for (size_t k = 0; k < distances.size(); ++k) {
        Start& start = starts[k];
        start = Start{};
        const CGFloat distance = distances[k];
        if (!elements) continue;
        // The trim leaves the path as it is.
        if (!(distance > 0)) {
            start = {(*elements)[0].points[0], NSBezierPathAppKitExt::slopeStartingPath(m_path),
                     m_path->elementCount() >= 2};
            continue;
        }
        // The same measures, in the same order, as the trim; the splits of
        // the curves wait for the end, to be made side by side.
        for (; m_index < elements->size(); ++m_index, m_elementLength = -1) {
            const CGPathElement& e = (*elements)[m_index];
            if (e.kind == CGPathElementKind::MoveTo) {
                m_current = m_start = e.points[0];
                continue;
            }
            NSPoint end = e.kind == CGPathElementKind::LineTo  ? e.points[0]
                          : e.kind == CGPathElementKind::Close ? m_start
                                                               : e.points[2];
            if (m_elementLength < 0) m_elementLength = elementLength(m_index, m_current, m_start);
            if (m_walked + m_elementLength > distance) {
                start.onPath = true;
                if (e.kind == CGPathElementKind::CurveTo) {
                    splits.curves.push_back(cubicFrom(m_current, e));
                    splits.lengths.push_back(distance - m_walked);
                    splits.starts.push_back(k);
                } else {
                    start.point = pointAlong(m_current, end, (distance - m_walked) / m_elementLength);
                    start.slope = slopeBetween(start.point, end);
                }
                break;
            }
            m_walked += m_elementLength;
            m_current = end;
        }
    }
    const size_t count = splits.curves.size();
    splits.lefts.resize(count);
    splits.rights.resize(count);
    splitCubicsAtLengths(splits.curves, splits.lengths, usableError(kDefaultError), splits.lefts, splits.rights);
    for (size_t i = 0; i < count; ++i) {
        Start& start = starts[splits.starts[i]];
        start.point = splits.rights[i].p[0];
        start.slope = slopeBetween(start.point, splits.rights[i].p[1]);
    }
}

CGFloat PathTrimCursor::elementLength(size_t index, NSPoint current, NSPoint start)
{
    if (m_measured) return m_measured->elements[index];
    if (index < m_lengthsAhead.size() && m_lengthsAhead[index] >= 0) return m_lengthsAhead[index];
    const Elements& elements = elementsOf(m_path);
    const CGPathElement& e = elements[index];
    switch (e.kind) {
    case CGPathElementKind::MoveTo: return 0;
    case CGPathElementKind::LineTo: return straightDistance(current, e.points[0]);
    case CGPathElementKind::Close: return straightDistance(current, start);
    case CGPathElementKind::CurveTo: break;
    }
    // The walk goes on along the next curves too: they are measured together.
    constexpr size_t kCurvesAhead = 32;
    std::vector<Cubic>& curves = m_ahead.curves;
    std::vector<size_t>& indexes = m_ahead.indexes;
    curves.clear();
    indexes.clear();
    NSPoint point = current;
    for (size_t i = index; i < elements.size() && curves.size() < kCurvesAhead; ++i) {
        const CGPathElement& ahead = elements[i];
        if (ahead.kind == CGPathElementKind::CurveTo) {
            curves.push_back(cubicFrom(point, ahead));
            indexes.push_back(i);
        }
        if (ahead.kind == CGPathElementKind::MoveTo) break;
        point = endPointOf(elements, i);
    }
    std::vector<CGFloat>& measured = m_ahead.lengths;
    measured.resize(curves.size());
    cubicLengths(curves, usableError(kDefaultError), measured);
    if (m_lengthsAhead.empty()) m_lengthsAhead.assign(elements.size(), -1);
    for (size_t k = 0; k < curves.size(); ++k) m_lengthsAhead[indexes[k]] = measured[k];
    return m_lengthsAhead[index];
}

// The lengths are summed in the order NSBezierPathAppKitExt::length sums them, so that the
// answer is the comparison with length() itself.
bool PathTrimCursor::leavesAtLeast(CGFloat distance, CGFloat wanted)
{
    if (!m_path) return false;
    // Most distances leave enough of the element the walk stands at.
    if (m_elementLength >= 0 && !(m_walked + m_elementLength - distance < wanted)) return true;
    const Elements& elements = elementsOf(m_path);
    CGFloat total = m_walked;
    NSPoint current = m_current, start = m_start;
    for (size_t i = m_index; i < elements.size(); ++i) {
        const CGPathElement& e = elements[i];
        CGFloat measure;
        if (i == m_index && m_elementLength >= 0) {
            measure = m_elementLength;
        } else {
            measure = elementLength(i, current, start);
            if (i > m_index && e.kind == CGPathElementKind::CurveTo) {
                if (m_lengthsAhead.empty()) m_lengthsAhead.assign(elements.size(), -1);
                m_lengthsAhead[i] = measure;
            }
        }
        total += measure;
        switch (e.kind) {
        case CGPathElementKind::MoveTo: current = start = e.points[0]; break;
        case CGPathElementKind::LineTo: current = e.points[0]; break;
        case CGPathElementKind::CurveTo: current = e.points[2]; break;
        case CGPathElementKind::Close: current = start; break;
        }
        if (!(total - distance < wanted)) return true;
    }
    return !(total - distance < wanted);
}
