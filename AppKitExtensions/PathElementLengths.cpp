#include "AppKitExtensions/PathElementLengths.h"

#include <array>
#include <span>

#include "AppKitExtensions/CubicMaths.h"
#include "AppKitExtensions/PathElements.h"

using namespace CubicMaths;
using namespace PathElements;

namespace {

// The thread's last measured path: one path measured again and again (a
// text drawn along it, cut after cut) is the case worth keeping.
std::shared_ptr<PathElementLengths>& lastMeasured()
{
    thread_local std::shared_ptr<PathElementLengths> last;
    return last;
}

bool holds(const std::shared_ptr<PathElementLengths>& lengths, const NSBezierPath& path, CGFloat error)
{
    return lengths && lengths->stamp == path.elementsStamp() && lengths->error == error;
}

// The curves of a stretch of elements are measured together, their pieces
// side by side; the total is summed in the elements' order all the same.
void measure(const Elements& elements, CGFloat error, PathElementLengths& into)
{
    constexpr size_t kBatch = 64;
    std::array<Cubic, kBatch> curves;
    std::array<size_t, kBatch> indexes;
    std::array<CGFloat, kBatch> lengths;
    size_t curveCount = 0;
    auto measureCurves = [&] {
        cubicLengths(std::span(curves.data(), curveCount), error, std::span(lengths.data(), curveCount));
        for (size_t i = 0; i < curveCount; ++i) into.elements[indexes[i]] = lengths[i];
        curveCount = 0;
    };
    into.elements.assign(elements.size(), 0);
    NSPoint current = NSZeroPoint, start = NSZeroPoint;
    for (size_t i = 0; i < elements.size(); ++i) {
        const CGPathElement& e = elements[i];
        switch (e.kind) {
        case CGPathElementKind::MoveTo: current = start = e.points[0]; break;
        case CGPathElementKind::LineTo:
            into.elements[i] = straightDistance(current, e.points[0]);
            current = e.points[0];
            break;
        case CGPathElementKind::CurveTo:
            curves[curveCount] = cubicFrom(current, e);
            indexes[curveCount++] = i;
            if (curveCount == kBatch) measureCurves();
            current = e.points[2];
            break;
        case CGPathElementKind::Close:
            into.elements[i] = straightDistance(current, start);
            current = start;
            break;
        }
    }
    measureCurves();
    into.total = 0;
    for (CGFloat length : into.elements) into.total += length;
}

}

std::shared_ptr<const PathElementLengths> PathElementLengths::of(const Ref<NSBezierPath>& path, CGFloat error)
{
    std::shared_ptr<PathElementLengths>& last = lastMeasured();
    if (holds(last, *path, error)) return last;
    // The last lengths' storage serves again unless a walk still holds them.
    if (!last || last.use_count() > 1) last = std::make_shared<PathElementLengths>();
    last->stamp = 0;
    measure(elementsOf(path), error, *last);
    last->stamp = path->elementsStamp();
    last->error = error;
    return last;
}

std::shared_ptr<const PathElementLengths> PathElementLengths::known(const Ref<NSBezierPath>& path, CGFloat error)
{
    const std::shared_ptr<PathElementLengths>& last = lastMeasured();
    return holds(last, *path, error) ? last : nullptr;
}
