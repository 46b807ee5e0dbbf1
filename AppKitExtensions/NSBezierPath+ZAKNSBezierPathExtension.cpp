/*
 * Measures Bezier paths and cuts them by length. It also finds points and angles on them, builds
 * simple mark shapes, and draws paths snapped to device pixels. Point lookup and the three trims
 * share walkToLength, which sums element lengths until a limit is passed and reports the element
 * it stops in, with a split cut curve's two halves. Trimming from both ends or from the centre
 * combines the one-way trims, using the total from lengthWithMaximumError. Help paths are
 * converted into y-up device space, and every point is moved to a pixel centre before drawing; the
 * caller's matrix is restored afterwards. pathIteratorWithTransform changes the process-wide
 * default flatness whenever its flatness is not NaN.
 */
#include "AppKitExtensions/NSBezierPath+ZAKNSBezierPathExtension.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "AppKit/NSGraphicsContext.h"
#include "AppKitExtensions/CubicMaths.h"
#include "AppKitExtensions/PathElementLengths.h"
#include "AppKitExtensions/PathElements.h"
#include "FoundationExtensions/NSGeometry+KQFoundationExtensions.h"

namespace {

using namespace CubicMaths;
using namespace PathElements;

constexpr CGFloat kDefaultError = NSBezierPathAppKitExt::kDefaultMaximumError;

// slopeBetween's result is treated as radians and converted to degrees.
CGFloat degrees(NSPoint from, NSPoint to) { return slopeBetween(from, to) * 180.0 / 3.141592653589793; }

// A Cubic holds its start in p[0], its controls in p[1] and p[2], and its end in p[3];
// curveToPoint takes the end first, and the start is the path's current point.
void appendCurve(const Ref<NSBezierPath>& path, const Cubic& c) { path->curveToPoint(c.p[3], c.p[1], c.p[2]); }

// Where a walk along a path passes a length: the element it passes it in
// (its index, the current point before it, the subpath start) and the point
// reached there, with a curve's two parts.
struct LengthCut {
    // Index into elementsOf(path); left and right are filled only when that element is a curve.
    size_t index;
    NSPoint from, start, point;
    Cubic left, right;
};

// Walks the path's elements, measuring them as trimming does (or taking the
// lengths the thread measured last, when they are this path's), until the
// length walked passes `limit` (strictly). Every element before that one goes
// to `whole` with the current point before it. Nothing when the path is not
// longer than limit.
template <class Whole>
std::optional<LengthCut> walkToLength(const Ref<NSBezierPath>& path, CGFloat limit, CGFloat error, Whole whole)
{
    const Elements& elements = elementsOf(path);
    // Lengths are reused per element index only for curves; lines and closes are always measured
    // directly.
    const auto measured = PathElementLengths::known(path, error);
    NSPoint current = NSZeroPoint, start = NSZeroPoint;
    CGFloat walked = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        const CGPathElement& e = elements[i];
        NSPoint end = start;
        CGFloat d = 0;
        switch (e.kind) {
        case CGPathElementKind::MoveTo:
            // A move has no length and skips the limit test below, so a move is never the cut
            // element.
            whole(e, current);
            current = start = e.points[0];
            continue;
        case CGPathElementKind::LineTo:
            end = e.points[0];
            d = straightDistance(current, end);
            break;
        case CGPathElementKind::CurveTo:
            end = e.points[2];
            d = measured ? measured->elements[i] : cubicLength(cubicFrom(current, e), error, 0);
            break;
        // end keeps its initial value, the subpath start, so after a close the walk continues from
        // the subpath's start.
        case CGPathElementKind::Close: d = straightDistance(current, start); break;
        }
        // The comparison is strict. With two lines of 10 and a limit of 10, the first passes whole
        // and the cut lands at fraction 0 of the second. A limit of 20 gives no cut.
        if (walked + d > limit) {
            LengthCut cut{i, current, start, {}, {}, {}};
            if (e.kind == CGPathElementKind::CurveTo) {
                splitCubicAtLength(cubicFrom(current, e), limit - walked, error, cut.left, cut.right);
                cut.point = cut.left.p[3];
            } else {
                // Every caller passes a limit of at least 0, so d > limit - walked ≥ 0 here and
                // the fraction lies in [0, 1).
                cut.point = pointAlong(current, end, (limit - walked) / d);
            }
            return cut;
        }
        whole(e, current);
        walked += d;
        current = end;
    }
    return std::nullopt;
}

// The element's first point; a close-path, which has none, gives the
// subpath's start.
NSPoint firstPointOf(const Elements& elements, size_t index)
{
    const CGPathElement& e = elements[index];
    return e.kind == CGPathElementKind::Close ? subpathStart(elements, index) : e.points[0];
}

// Gives the element's end point; a close yields NSZeroPoint, so firstPoint and lastPoint return
// the zero point when that element is a close.
NSPoint pointOfElement(const CGPathElement& e)
{
    switch (e.kind) {
    case CGPathElementKind::CurveTo: return e.points[2];
    case CGPathElementKind::Close: return NSZeroPoint;
    default: return e.points[0];
    }
}

}

namespace NSBezierPathAppKitExt {

// --- Points and angles ---

NSPoint firstPoint(const Ref<NSBezierPath>& path)
{
    if (!path || path->isEmpty()) return NSZeroPoint;
    return pointOfElement(elementsOf(path).front());
}

NSPoint lastPoint(const Ref<NSBezierPath>& path)
{
    if (!path || path->isEmpty()) return NSZeroPoint;
    return pointOfElement(elementsOf(path).back());
}

// Returns the direction, in degrees, from the first point to the next move or line point. If a
// curve comes next, it uses element 1's first point, which for a curve is its first control point.
CGFloat startAngle(const Ref<NSBezierPath>& path)
{
    NSPoint previous = NSZeroPoint;
    if (!path) return 0;
    const Elements& elements = elementsOf(path);
    bool havePrevious = false;
    for (const CGPathElement& e : elements) {
        switch (e.kind) {
        case CGPathElementKind::MoveTo:
        case CGPathElementKind::LineTo:
            if (havePrevious) return degrees(previous, e.points[0]);
            previous = e.points[0];
            havePrevious = true;
            break;
        case CGPathElementKind::CurveTo: return degrees(previous, firstPointOf(elements, elements.size() > 1 ? 1 : 0));
        case CGPathElementKind::Close: break;
        }
    }
    // Only one point was found, so the angle is taken from it toward the zero point.
    return degrees(previous, NSZeroPoint);
}

CGFloat endAngle(const Ref<NSBezierPath>& path)
{
    if (!path) return 0;
    // The start angle of the reversed path, which is the direction of travel leaving the original
    // end backwards.
    return startAngle(path->bezierPathByReversingPath());
}

CGFloat slopeStartingPath(const Ref<NSBezierPath>& path)
{
    // Unlike startAngle, this is in slopeBetween's units (not degrees) and needs at least two
    // elements.
    if (!path || path->elementCount() < 2) return 0;
    const Elements& elements = elementsOf(path);
    return slopeBetween(elements[0].points[0], firstPointOf(elements, 1));
}

// Snaps to the end point of the first element lying within padding on both axes (a square, strict
// test). Example: padding 3, point (10,10), candidate (12,8) gives (12,8). With no match the point
// comes back unchanged.
NSPoint positionOfPointAtPoint(const Ref<NSBezierPath>& path, NSPoint point, CGFloat padding)
{
    auto iterator = pathIterator(path);
    NSPoint buffer[3];
    for (NSInteger kind; (kind = iterator->nextWithPointBuffer(buffer)) != ZAKBezierPathIterator::kEnd;) {
        if (kind == NSClosePathBezierPathElement) continue;
        NSPoint candidate = kind == NSCurveToBezierPathElement ? buffer[2] : buffer[0];
        if (std::fabs(candidate.x - point.x) < padding && std::fabs(candidate.y - point.y) < padding) return candidate;
    }
    return point;
}

NSPoint pointOnPathAtLength(const Ref<NSBezierPath>& path, CGFloat length, CGFloat* slope)
{
    // With fewer than two elements there is no segment to measure, so *slope is left untouched.
    if (!path || path->elementCount() < 2) return NSZeroPoint;
    // Zero, negative or NaN lengths give the first point, with the slope toward element 1.
    if (!(length > 0)) {
        const Elements& elements = elementsOf(path);
        if (slope) *slope = slopeBetween(elements[0].points[0], firstPointOf(elements, 1));
        return elements[0].points[0];
    }
    // One walk that stops where the length is reached: the point and slope
    // are those at the end of the path trimmed to that length, without
    // building it or measuring the whole path first.
    const Elements& elements = elementsOf(path);
    if (auto cut = walkToLength(path, length, kDefaultError, [](const CGPathElement&, NSPoint) {})) {
        // Inside a curve, the tangent at the cut runs from the left half's second control point to
        // its end.
        if (slope)
            *slope = elements[cut->index].kind == CGPathElementKind::CurveTo ? slopeBetween(cut->left.p[2], cut->point)
                                                                             : slopeBetween(cut->from, cut->point);
        return cut->point;
    }
    // The length reaches past the end: the path's own last point.
    size_t last = elements.size() - 1;
    NSPoint end = endPointOf(elements, last);
    if (slope) {
        if (elements[last].kind == CGPathElementKind::CurveTo) *slope = slopeBetween(elements[last].points[1], end);
        else *slope = slopeBetween(endPointOf(elements, last - 1), end);
    }
    return end;
}

// --- Tests ---

bool subpathContainingElementIsClosed(const Ref<NSBezierPath>& path, NSInteger index)
{
    // Scans from index to the end for any close-path, so a close in a later subpath also gives
    // true. A negative index scans from 0.
    if (!path || index >= path->elementCount()) return false;
    const Elements& elements = elementsOf(path);
    for (size_t i = index > 0 ? static_cast<size_t>(index) : 0; i < elements.size(); ++i)
        if (elements[i].kind == CGPathElementKind::Close) return true;
    return false;
}

// True when a close-path appears anywhere in the path.
bool isPathClosed(const Ref<NSBezierPath>& path) { return subpathContainingElementIsClosed(path, 0); }

bool isRectangular(const Ref<NSBezierPath>& path)
{
    // A null or empty path counts as rectangular. Otherwise there must be no curves, and every
    // point must lie exactly on one vertical and one horizontal edge of the bounds, which makes
    // each point a corner.
    if (!path || path->isEmpty()) return true;
    const Elements& elements = elementsOf(path);
    for (const CGPathElement& e : elements)
        if (e.kind == CGPathElementKind::CurveTo) return false;
    NSRect bounds = path->bounds();
    for (const CGPathElement& e : elements) {
        if (e.kind == CGPathElementKind::Close) continue;
        NSPoint p = e.points[0];
        if (p.x != NSMinX(bounds) && p.x != NSMaxX(bounds)) return false;
        if (p.y != NSMinY(bounds) && p.y != NSMaxY(bounds)) return false;
    }
    return true;
}

// --- Lengths ---

CGFloat length(const Ref<NSBezierPath>& path) { return lengthWithMaximumError(path, kDefaultError); }

CGFloat lengthWithMaximumError(const Ref<NSBezierPath>& path, CGFloat maximumError)
{
    // A null path measures 0; usableError decides the error actually used for the cached
    // per-element lengths.
    return path ? PathElementLengths::of(path, usableError(maximumError))->total : 0;
}

CGFloat lengthOfElement(const Ref<NSBezierPath>& path, NSInteger index)
{
    // -1 marks a null path or an index out of range. Element 0, like any move, has length 0;
    // curves always use the default error.
    if (!path || index < 0 || index >= path->elementCount()) return -1;
    const Elements& elements = elementsOf(path);
    size_t i = static_cast<size_t>(index);
    if (i == 0) return 0;
    const CGPathElement& e = elements[i];
    NSPoint from = endPointOf(elements, i - 1);
    switch (e.kind) {
    case CGPathElementKind::MoveTo: return 0;
    case CGPathElementKind::LineTo: return straightDistance(from, e.points[0]);
    case CGPathElementKind::CurveTo: return cubicLength(cubicFrom(from, e), kDefaultError, 0);
    case CGPathElementKind::Close: return straightDistance(from, subpathStart(elements, i));
    }
    return 0;
}

CGFloat lengthOfPathFromElement(const Ref<NSBezierPath>& path, NSInteger start, NSInteger end)
{
    if (!path) return 0;
    // The range is inclusive and clamped to the path; e.g. start -2 and end 99 on five elements
    // sums elements 0 to 4.
    end = std::min(end, path->elementCount() - 1);
    start = std::max(start, NSInteger(0));
    CGFloat total = 0;
    for (NSInteger i = start; i <= end; ++i) total += lengthOfElement(path, i);
    return total;
}

// --- Iterators ---

Ref<ZAKBezierPathIterator> pathIterator(const Ref<NSBezierPath>& path)
{
    return NSObject::alloc<ZAKBezierPathIterator>()->initWithPath(path);
}

Ref<ZAKBezierPathIterator> pathIteratorWithTransform(const Ref<NSBezierPath>& path,
                                                     const Ref<NSAffineTransform>& transform, CGFloat flatness,
                                                     bool reverse)
{
    // A flatness of 0 still sets the default but iterates the curves unflattened. Reversal comes
    // after flattening, so it reverses the flattened lines.
    Ref<NSBezierPath> source = path;
    // A NaN flatness would make every later flattening in the process split
    // curves to the limit: it is ignored, and the path iterated unflattened.
    if (!std::isnan(flatness)) {
        // Every later flattening in the process uses this flatness too.
        NSBezierPath::setDefaultFlatness(flatness);
        if (source && flatness != 0) source = source->bezierPathByFlatteningPath();
    }
    if (source && reverse) source = source->bezierPathByReversingPath();
    return NSObject::alloc<ZAKBezierPathIterator>()->initWithPath(source, transform);
}

// --- Trimming ---

Ref<NSBezierPath> bezierPathByTrimmingToLength(const Ref<NSBezierPath>& path, CGFloat length)
{
    return bezierPathByTrimmingToLength(path, length, kDefaultError);
}

Ref<NSBezierPath> bezierPathByTrimmingToLength(const Ref<NSBezierPath>& path, CGFloat trimLength, CGFloat maximumError)
{
    if (!path) return path;
    // A negative or NaN length trims to 0.
    CGFloat limit = trimLength > 0 ? trimLength : 0;
    // Measured with the default error, not maximumError; when nothing needs cutting the same path
    // object is returned.
    if (length(path) <= limit) return path;
    auto result = NSBezierPath::bezierPath();
    const Elements& elements = elementsOf(path);
    auto cut = walkToLength(path, limit, usableError(maximumError), [&](const CGPathElement& e, NSPoint from) {
        switch (e.kind) {
        case CGPathElementKind::MoveTo: result->moveToPoint(e.points[0]); break;
        case CGPathElementKind::LineTo: result->lineToPoint(e.points[0]); break;
        case CGPathElementKind::CurveTo: appendCurve(result, cubicFrom(from, e)); break;
        case CGPathElementKind::Close:
            // A close is not added when it would be the result's first element.
            if (!result->isEmpty()) result->closePath();
            break;
        }
    });
    if (cut) {
        // The cut element contributes only its part up to the cut; a cut inside a close-path
        // becomes a plain line.
        if (elements[cut->index].kind == CGPathElementKind::CurveTo) appendCurve(result, cut->left);
        else result->lineToPoint(cut->point);
    }
    return result;
}

Ref<NSBezierPath> bezierPathByTrimmingFromLength(const Ref<NSBezierPath>& path, CGFloat length)
{
    return bezierPathByTrimmingFromLength(path, length, kDefaultError);
}

Ref<NSBezierPath> bezierPathByTrimmingFromLength(const Ref<NSBezierPath>& path, CGFloat trimLength,
                                                 CGFloat maximumError)
{
    // A non-positive or NaN length returns the path itself. If the path is no longer than the
    // length, the result is empty.
    if (!path || !(trimLength > 0)) return path;
    auto result = NSBezierPath::bezierPath();
    const Elements& elements = elementsOf(path);
    auto cut = walkToLength(path, trimLength, usableError(maximumError), [](const CGPathElement&, NSPoint) {});
    if (!cut) return result;
    // The element the cut falls in starts the result.
    const CGPathElement& first = elements[cut->index];
    NSPoint start = cut->start;
    // The result starts at the cut point and finishes the cut element: a curve's right half, or a
    // line to its end (the subpath start for a close).
    result->moveToPoint(cut->point);
    switch (first.kind) {
    case CGPathElementKind::CurveTo: appendCurve(result, cut->right); break;
    case CGPathElementKind::Close: result->lineToPoint(start); break;
    default: result->lineToPoint(first.points[0]); break;
    }
    // Whether the result's open subpath began at the cut rather than at the
    // subpath's own start: closing it would draw back over the part cut off,
    // so its close-paths become plain lines to the start.
    bool beganAtCut = true;
    NSPoint current = first.kind == CGPathElementKind::CurveTo ? first.points[2]
                      : first.kind == CGPathElementKind::Close ? start
                                                               : first.points[0];
    for (size_t i = cut->index + 1; i < elements.size(); ++i) {
        const CGPathElement& e = elements[i];
        switch (e.kind) {
        case CGPathElementKind::MoveTo:
            current = start = e.points[0];
            result->moveToPoint(e.points[0]);
            beganAtCut = false;
            break;
        case CGPathElementKind::LineTo:
            result->lineToPoint(e.points[0]);
            current = e.points[0];
            break;
        case CGPathElementKind::CurveTo:
            appendCurve(result, cubicFrom(current, e));
            current = e.points[2];
            break;
        case CGPathElementKind::Close:
            result->lineToPoint(start);
            // Only subpaths that begin after the cut keep their close-path.
            if (!beganAtCut) result->closePath();
            current = start;
            break;
        }
    }
    return result;
}

Ref<NSBezierPath> bezierPathByTrimmingFromLengthToLength(const Ref<NSBezierPath>& path, CGFloat start,
                                                         CGFloat keptLength)
{
    return bezierPathByTrimmingFromLengthToLength(path, start, keptLength, kDefaultError);
}

Ref<NSBezierPath> bezierPathByTrimmingFromLengthToLength(const Ref<NSBezierPath>& path, CGFloat start,
                                                         CGFloat keptLength, CGFloat maximumError)
{
    // The second trim measures along the already-trimmed path. For a path of 100, start 30 and
    // keptLength 50, the first trim leaves 70, and cutting that to 50 keeps the stretch from 30 to
    // 80.
    return bezierPathByTrimmingToLength(bezierPathByTrimmingFromLength(path, start, maximumError), keptLength,
                                        maximumError);
}

Ref<NSBezierPath> bezierPathByTrimmingFromBothEnds(const Ref<NSBezierPath>& path, CGFloat length)
{
    return bezierPathByTrimmingFromBothEnds(path, length, kDefaultError);
}

Ref<NSBezierPath> bezierPathByTrimmingFromBothEnds(const Ref<NSBezierPath>& path, CGFloat trimLength,
                                                   CGFloat maximumError)
{
    CGFloat total = lengthWithMaximumError(path, maximumError);
    // Keeps the middle of the path; a path of 100 with trimLength 10 keeps the stretch from 10 to
    // 90.
    return bezierPathByTrimmingFromLengthToLength(path, trimLength, total - 2 * trimLength, maximumError);
}

Ref<NSBezierPath> bezierPathByTrimmingFromCentre(const Ref<NSBezierPath>& path, CGFloat length)
{
    return bezierPathByTrimmingFromCentre(path, length, kDefaultError);
}

Ref<NSBezierPath> bezierPathByTrimmingFromCentre(const Ref<NSBezierPath>& path, CGFloat cutLength, CGFloat maximumError)
{
    if (!path) return path;
    CGFloat total = lengthWithMaximumError(path, maximumError);
    // Either piece may be the receiver itself, so both go into a new path.
    auto result = NSBezierPath::bezierPath();
    // For a total of 100 and cutLength 20, the pieces are 0 to 40 and 60 to 100.
    result->appendBezierPath(bezierPathByTrimmingToLength(path, (total - cutLength) / 2, maximumError));
    result->appendBezierPath(bezierPathByTrimmingFromLength(path, (total + cutLength) / 2, maximumError));
    return result;
}

}

namespace {

// Values beyond single precision's range become infinities rather than an
// undefined conversion.
float toSingle(CGFloat v)
{
    // Values beyond float's range are clamped to infinity before the narrowing cast.
    if (v > FLT_MAX) return INFINITY;
    if (v < -FLT_MAX) return -INFINITY;
    return static_cast<float>(v);
}

// Rounded in single precision; the half is added in double precision, so a
// large coordinate still gets its exact centre.
NSPoint pixelCentre(NSPoint p)
{
    // Example: 10.4 rounds to 10 and gives 10.5; 10.6 gives 11.5.
    return {static_cast<CGFloat>(std::round(toSingle(p.x))) + 0.5,
            static_cast<CGFloat>(std::round(toSingle(p.y))) + 0.5};
}

void addStroke(const Ref<NSBezierPath>& path, NSPoint from, NSPoint to)
{
    path->moveToPoint(from);
    path->lineToPoint(to);
}

// Help paths draw with the device's pixels as user space, y up from the
// bottom left. The device transform of the layer is y down, so the flip
// between the two is applied on the way in and set as the drawing matrix.
void drawAsHelpPath(const Ref<NSBezierPath>& path, bool stroke, CGFloat width, bool antiAliasing)
{
    auto context = NSGraphicsContext::currentContext();
    if (!path || !context) return;
    CGContext* port = context->graphicsPort();
    const CGAffineTransform saved = port->getCTM();
    // Flips y about the device height, so the device origin becomes bottom-left.
    const CGAffineTransform deviceUp{1, 0, 0, -1, 0, port->deviceSize().height};
    port->setCTM(deviceUp);
    if (!antiAliasing) context->setShouldAntialias(false);

    // The saved matrix followed by the flip takes user coordinates straight to y-up device pixels,
    // so the path is transformed once and drawn under deviceUp alone.
    const CGAffineTransform toDevice = CGAffineTransformConcat(saved, deviceUp);
    auto transform = NSAffineTransform::transform();
    transform->setTransformStruct({toDevice.a, toDevice.b, toDevice.c, toDevice.d, toDevice.tx, toDevice.ty});
    auto devicePath = transform->transformBezierPath(path);
    // Points must be in device pixels before snapping, or the half-pixel centres would not match
    // real pixels.
    NSBezierPathAppKitExt::_normalizeBezierPath(devicePath);
    if (stroke) {
        devicePath->setLineWidth(width);
        devicePath->stroke();
    } else {
        devicePath->fill();
    }

    // Antialiasing is switched back on only if it was switched off above.
    if (!antiAliasing) context->setShouldAntialias(true);
    // Set back rather than concatenated, so the matrix is exactly as before.
    port->setCTM(saved);
}

}

namespace NSBezierPathAppKitExt {

Ref<NSBezierPath> bezierPathWithLineFrom(NSPoint from, NSPoint to)
{
    auto path = NSBezierPath::bezierPath();
    addStroke(path, from, to);
    return path;
}

Ref<NSBezierPath> bezierPathWithRoundedRectangle(const NSRect& rect, CGFloat radius)
{
    auto path = NSBezierPath::bezierPath();
    appendBezierPathWithRoundedRectangle(path, rect, radius);
    return path;
}

void appendBezierPathWithRoundedRectangle(const Ref<NSBezierPath>& path, const NSRect& r, CGFloat radius)
{
    if (!path) return;
    // Starts at the top middle and rounds each corner in turn with arcs tangent to the two edges
    // meeting there.
    path->moveToPoint({NSMidX(r), NSMaxY(r)});
    path->appendBezierPathWithArcFromPoint({NSMinX(r), NSMaxY(r)}, {NSMinX(r), NSMinY(r)}, radius);
    path->appendBezierPathWithArcFromPoint({NSMinX(r), NSMinY(r)}, {NSMaxX(r), NSMinY(r)}, radius);
    path->appendBezierPathWithArcFromPoint({NSMaxX(r), NSMinY(r)}, {NSMaxX(r), NSMaxY(r)}, radius);
    path->appendBezierPathWithArcFromPoint({NSMaxX(r), NSMaxY(r)}, {NSMinX(r), NSMaxY(r)}, radius);
    path->closePath();
}

void appendBezierPathWithLeftRoundedRectangle(const Ref<NSBezierPath>& path, const NSRect& r, CGFloat radius)
{
    if (!path) return;
    path->moveToPoint({NSMidX(r), NSMaxY(r)});
    path->appendBezierPathWithArcFromPoint({NSMinX(r), NSMaxY(r)}, {NSMinX(r), NSMinY(r)}, radius);
    path->appendBezierPathWithArcFromPoint({NSMinX(r), NSMinY(r)}, {NSMaxX(r), NSMinY(r)}, radius);
    // The right corners stay square: straight lines run to the bottom-right and then the top-right
    // corner.
    const NSPoint square[2] = {{NSMaxX(r), NSMinY(r)}, {NSMaxX(r), NSMaxY(r)}};
    path->appendBezierPathWithPoints(square, 2);
    path->closePath();
}

void appendBezierPathWithRightRoundedRectangle(const Ref<NSBezierPath>& path, const NSRect& r, CGFloat radius)
{
    if (!path) return;
    path->moveToPoint({NSMidX(r), NSMinY(r)});
    path->appendBezierPathWithArcFromPoint({NSMaxX(r), NSMinY(r)}, {NSMaxX(r), NSMaxY(r)}, radius);
    path->appendBezierPathWithArcFromPoint({NSMaxX(r), NSMaxY(r)}, {NSMinX(r), NSMaxY(r)}, radius);
    // The left corners stay square, mirroring the left-rounded version.
    const NSPoint square[2] = {{NSMinX(r), NSMaxY(r)}, {NSMinX(r), NSMinY(r)}};
    path->appendBezierPathWithPoints(square, 2);
    path->closePath();
}

Ref<NSBezierPath> bezierPathWithBleedMarkInRect(const NSRect& r, int32_t originPointIndex)
{
    const NSPoint bottomLeft{NSMinX(r), NSMinY(r)}, bottomRight{NSMaxX(r), NSMinY(r)};
    const NSPoint topRight{NSMaxX(r), NSMaxY(r)}, topLeft{NSMinX(r), NSMaxY(r)};
    auto path = NSBezierPath::bezierPath();
    // Indexes 4 to 7 choose the bottom-left, bottom-right, top-right or top-left corner. Two
    // strokes run from it along the adjoining edges, and any other index gives an empty path.
    switch (originPointIndex) {
    case 4:
        addStroke(path, bottomLeft, topLeft);
        addStroke(path, bottomLeft, bottomRight);
        break;
    case 5:
        addStroke(path, bottomRight, bottomLeft);
        addStroke(path, bottomRight, topRight);
        break;
    case 6:
        addStroke(path, topRight, bottomRight);
        addStroke(path, topRight, topLeft);
        break;
    case 7:
        addStroke(path, topLeft, bottomLeft);
        addStroke(path, topLeft, topRight);
        break;
    default: break;
    }
    return path;
}

Ref<NSBezierPath> bezierPathWithCropMarkInRect(const NSRect& r)
{
    // For a 120-square at the origin, the outer oval is inset 30 (60 across) and the inner oval
    // inset 40 (40 across).
    const NSRect outer = NSInsetRect(r, r.size.width / 4, r.size.height / 4);
    const NSRect inner = NSInsetRect(r, r.size.width / 3, r.size.height / 3);
    const CGFloat midX = NSMidX(r), midY = NSMidY(r);
    auto path = NSBezierPath::bezierPath();
    path->appendBezierPathWithOvalInRect(outer);
    path->appendBezierPathWithOvalInRect(inner);
    addStroke(path, {midX, NSMinY(inner)}, {midX, NSMaxY(inner)});
    addStroke(path, {NSMinX(inner), midY}, {NSMaxX(inner), midY});
    // The four ticks run from the rect's edges in to the outer oval's edge along the centre lines.
    addStroke(path, {midX, NSMinY(r)}, {midX, NSMinY(outer)});
    addStroke(path, {midX, NSMaxY(r)}, {midX, NSMaxY(outer)});
    addStroke(path, {NSMinX(r), midY}, {NSMinX(outer), midY});
    addStroke(path, {NSMaxX(r), midY}, {NSMaxX(outer), midY});
    return path;
}

Ref<NSBezierPath> bezierPathWithCrossInRect(const NSRect& r)
{
    auto path = NSBezierPath::bezierPath();
    addStroke(path, {NSMidX(r), NSMinY(r)}, {NSMidX(r), NSMaxY(r)});
    addStroke(path, {NSMinX(r), NSMidY(r)}, {NSMaxX(r), NSMidY(r)});
    return path;
}

Ref<NSBezierPath> bezierPathWith45CrossInRect(const NSRect& r)
{
    auto path = NSBezierPath::bezierPath();
    addStroke(path, {NSMinX(r), NSMinY(r)}, {NSMaxX(r), NSMaxY(r)});
    addStroke(path, {NSMinX(r), NSMaxY(r)}, {NSMaxX(r), NSMinY(r)});
    return path;
}

// A width of 0 and no antialiasing.
void strokeAsHelpPath(const Ref<NSBezierPath>& path) { strokeAsHelpPathWithLineWidth(path, 0, false); }

void fillAsHelpPath(const Ref<NSBezierPath>& path) { fillAsHelpPathWithAntiAliasing(path, false); }

void strokeAsHelpPathWithLineWidth(const Ref<NSBezierPath>& path, CGFloat width, bool antiAliasing)
{
    drawAsHelpPath(path, true, width, antiAliasing);
}

void fillAsHelpPathWithAntiAliasing(const Ref<NSBezierPath>& path, bool antiAliasing)
{
    drawAsHelpPath(path, false, 0, antiAliasing);
}

// Moves every point of each non-close element, including both controls of a curve, to a pixel
// centre, writing back in place.
void _normalizeBezierPath(const Ref<NSBezierPath>& devicePath)
{
    if (!devicePath) return;
    for (NSInteger i = 0; i < devicePath->elementCount(); ++i) {
        NSPoint points[3];
        const NSBezierPathElement kind = devicePath->elementAtIndex(i, points);
        if (kind == NSClosePathBezierPathElement) continue;
        const int count = kind == NSCurveToBezierPathElement ? 3 : 1;
        for (int k = 0; k < count; ++k) points[k] = pixelCentre(points[k]);
        devicePath->setAssociatedPoints(points, i);
    }
}

}
