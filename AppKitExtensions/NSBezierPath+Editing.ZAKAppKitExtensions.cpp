/*
 * Edits, hit tests and queries for bezier paths, addressing points by element index or by
 * "partcode", which the code here decodes as element index (partcode / 4 − 1) and point slot
 * (partcode & 3). Queries find subpath ends, tangents and element boxes; hit testing maps a point
 * to a partcode or to an element and its curve parameter; moveControlPointPartcode changes a path
 * in place and keeps neighbouring handles in line. Deleting, inserting, stripping and removing
 * elements rebuild a new path instead. A global snap angle and a move-depth counter are shared by
 * all callers, so edits belong on one thread.
 */
#include "AppKitExtensions/NSBezierPath+Editing.ZAKAppKitExtensions.h"

#include <climits>
#include <cmath>
#include <numbers>

#include "AppKit/NSColor.h"
#include "AppKitExtensions/NSBezierPath+ZAKNSBezierPathExtension.h"
#include "Foundation/NSValue.h"
#include "FoundationExtensions/NSGeometry+KQFoundationExtensions.h"

namespace NSBezierPathAppKitExt {

namespace {

// Step in radians that constrained moves snap to: pi/12 is 15 degrees. A value of 0 or below turns
// snapping off.
CGFloat gConstraintAngle = std::numbers::pi / 12;
// Linked moves call the move again; only the outermost one links.
int gMoveDepth = 0;

// Raises gMoveDepth for the life of one moveControlPointPartcode call and puts the caller's depth
// back on exit, so the outermost call runs at depth 1 and every nested call runs deeper.
struct DepthGuard {
    // Member initialisers run before the constructor body, so this captures the depth before it is
    // raised.
    int saved = gMoveDepth;
    DepthGuard() { ++gMoveDepth; }
    ~DepthGuard() { gMoveDepth = saved; }
};

// The type defaults to close-path and the points to zero, so reading an invalid index yields a
// close-path with no points.
struct Element {
    NSBezierPathElement type = NSClosePathBezierPathElement;
    NSPoint p[3] = {};
};

// A null path counts as empty, so every helper built on this accepts null.
NSInteger count(const Ref<NSBezierPath>& path) { return path ? path->elementCount() : 0; }

bool valid(const Ref<NSBezierPath>& path, NSInteger index) { return index >= 0 && index < count(path); }

// An invalid index returns the default Element without asking the path.
Element elementAt(const Ref<NSBezierPath>& path, NSInteger index)
{
    Element e;
    if (valid(path, index)) e.type = path->elementAtIndex(index, e.p);
    return e;
}

// The same fallback as elementAt: an invalid index reads as a close-path.
NSBezierPathElement typeAt(const Ref<NSBezierPath>& path, NSInteger index)
{
    return valid(path, index) ? path->elementAtIndex(index) : NSClosePathBezierPathElement;
}

// The element's point on the path: a close-path's is its subpath's start.
NSPoint onPathPoint(const Ref<NSBezierPath>& path, NSInteger index)
{
    // A curve stores control 1, control 2 and then its end, so its on-path point is slot 2.
    Element e = elementAt(path, index);
    switch (e.type) {
    case NSMoveToBezierPathElement:
    case NSLineToBezierPathElement: return e.p[0];
    case NSCurveToBezierPathElement: return e.p[2];
    default: break;
    }
    // Close-paths and invalid indexes fall back to the move-to that starts the subpath; with no
    // subpath the answer is the zero point.
    NSInteger start = subpathStartingElementForElement(path, index);
    return start >= 0 ? elementAt(path, start).p[0] : NSZeroPoint;
}

// A curve's on-path slot is 2, and every other element's is 0. Close-paths give 0, which callers
// read as "no partcode".
NSInteger onPathPartcode(const Ref<NSBezierPath>& path, NSInteger index)
{
    NSBezierPathElement type = typeAt(path, index);
    if (type == NSClosePathBezierPathElement) return 0;
    return partcodeForElementControlPoint(index, type == NSCurveToBezierPathElement ? 2 : 0);
}

// NSBezierPath takes the end point first, so a curve's slots 2, 0 and 1 are passed as end, control
// 1 and control 2.
void append(const Ref<NSBezierPath>& path, NSBezierPathElement type, const NSPoint* p)
{
    switch (type) {
    case NSMoveToBezierPathElement: path->moveToPoint(p[0]); break;
    case NSLineToBezierPathElement: path->lineToPoint(p[0]); break;
    case NSCurveToBezierPathElement: path->curveToPoint(p[2], p[0], p[1]); break;
    case NSClosePathBezierPathElement: path->closePath(); break;
    }
}

NSPoint add(NSPoint a, NSPoint b) { return NSMakePoint(a.x + b.x, a.y + b.y); }
NSPoint subtract(NSPoint a, NSPoint b) { return NSMakePoint(a.x - b.x, a.y - b.y); }

// lround without its undefined results: NaN counts as 0, huge values clamp.
uint64_t roundedBits(CGFloat v)
{
    // The bounds sit just below 2^63, about 9.22e18, so lround stays in range. Negative results
    // wrap when cast to unsigned, which only changes the bits that checksum mixes in.
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return static_cast<uint64_t>(LONG_MAX);
    if (v <= -9.2e18) return static_cast<uint64_t>(LONG_MIN);
    return static_cast<uint64_t>(std::lround(v));
}

// The rectangle around points; NSRect of zero size at a single point.
NSRect rectAround(const NSPoint* points, int n)
{
    // Each point is joined through a rectangle spanned from points[0], so n must be at least 1.
    NSRect r = KQRectFromPoints(points[0], points[0]);
    for (int i = 1; i < n; ++i) r = KQUnionOfRects(r, KQRectFromPoints(points[0], points[i]));
    return r;
}

// Mirrored mode reflects the moved handle through the joint at the same length. Otherwise the
// opposite handle keeps its old length and only turns. For example, with the moved handle at
// (12,10), the joint at (10,10) and the old opposite at (7,10), the result is (7,10), and
// mirroring gives (8,10).
NSPoint opposite(NSPoint moved, NSPoint joint, NSPoint oldOpposite, NSUInteger options)
{
    if (options & kZAKPathMoveMirrorsHandles) return colinearPointForPoint(moved, joint);
    return colinearPointForPoint(moved, joint, KQDistanceBetweenPoints(oldOpposite, joint));
}

// All three slots are read, one is replaced and all are written back. For move-to and line
// elements only slot 0 matters.
void setPoint(const Ref<NSBezierPath>& path, NSInteger index, int pointIndex, NSPoint point)
{
    Element e = elementAt(path, index);
    e.p[pointIndex] = point;
    path->setAssociatedPoints(e.p, index);
}

void movePointBy(const Ref<NSBezierPath>& path, NSInteger index, int pointIndex, NSPoint delta)
{
    setPoint(path, index, pointIndex, add(elementAt(path, index).p[pointIndex], delta));
}

}

// --- Point functions ---

void setConstraintAngle(CGFloat radians) { gConstraintAngle = radians; }
CGFloat constraintAngle() { return gConstraintAngle; }

NSPoint colinearPointForPoint(NSPoint point, NSPoint centre)
{
    // This is a reflection through the centre: (1,2) about (3,3) gives (5,4).
    return NSMakePoint(2 * centre.x - point.x, 2 * centre.y - point.y);
}

NSPoint colinearPointForPoint(NSPoint point, NSPoint centre, CGFloat radius)
{
    // The direction from centre to point, turned by pi, with atan2 evaluated in float precision;
    // the result lies at radius along it.
    double angle = double(std::atan2(float(point.y - centre.y), float(point.x - centre.x))) + std::numbers::pi;
    return NSMakePoint(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
}

NSUInteger pointInNSPointArray(NSPoint p, const NSPoint* points, NSUInteger count, CGFloat tolerance, bool reverse)
{
    // Each point owns a square of side tolerance centred on it. The first hit in scan order wins,
    // so reverse makes later points take precedence. A null array or a zero count gives
    // NSNotFound.
    for (NSUInteger k = 0; points && k < count; ++k) {
        NSUInteger i = reverse ? count - 1 - k : k;
        NSRect square = NSMakeRect(points[i].x - tolerance / 2, points[i].y - tolerance / 2, tolerance, tolerance);
        if (NSPointInRect(p, square)) return i;
    }
    return NSNotFound;
}

void colineariseVertex(const NSPoint points[3], NSPoint* cpA, NSPoint* cpB)
{
    NSPoint a = points[0], vertex = points[1], b = points[2];
    // theta is the mean of the two angles plus pi. cpA goes out from the vertex along theta and
    // cpB the other way, so both lie on one line through the vertex while keeping their old
    // distances. A null output is skipped.
    double theta = std::numbers::pi + (KQAngleBetweenPoints(a, vertex) + KQAngleBetweenPoints(vertex, b)) / 2;
    double ra = KQDistanceBetweenPoints(a, vertex), rb = KQDistanceBetweenPoints(b, vertex);
    if (cpA) *cpA = NSMakePoint(vertex.x + ra * std::cos(theta), vertex.y + ra * std::sin(theta));
    if (cpB) *cpB = NSMakePoint(vertex.x - rb * std::cos(theta), vertex.y - rb * std::sin(theta));
}

void subdivideBezierAtT(const NSPoint bezier[4], NSPoint left[4], NSPoint right[4], CGFloat t)
{
    // A de Casteljau split: three rounds of interpolation at t. At t = 0.5,
    // (0,0),(0,1),(1,1),(1,0) gives ab (0,.5), bc (.5,1), cd (1,.5), then abc (.25,.75) and bcd
    // (.75,.75), and the split point is (.5,.75).
    auto lerp = [t](NSPoint a, NSPoint b) { return NSMakePoint(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t); };
    NSPoint ab = lerp(bezier[0], bezier[1]), bc = lerp(bezier[1], bezier[2]), cd = lerp(bezier[2], bezier[3]);
    NSPoint abc = lerp(ab, bc), bcd = lerp(bc, cd), split = lerp(abc, bcd);
    NSPoint l[4] = {bezier[0], ab, abc, split}, r[4] = {split, bcd, cd, bezier[3]};
    // The halves are built in temporaries before copying, so left or right may be the same array
    // as bezier.
    for (int i = 0; i < 4; ++i) left[i] = l[i], right[i] = r[i];
}

// --- Queries ---

uint64_t checksum(const Ref<NSBezierPath>& path)
{
    NSInteger n = count(path);
    // Seeded from the element count, then each element XORs in its type, shifted 10 bits, and the
    // rounded coordinates of all three slots.
    uint64_t value = (static_cast<uint64_t>(n) << 5) ^ 0x95DD8B3u;
    // The first slot carries over: a close-path repeats the point before it.
    NSPoint p[3] = {};
    for (NSInteger i = 0; i < n; ++i) {
        // Slots 1 and 2 are cleared every round so that a move-to or line does not hash the
        // control points left by an earlier curve.
        p[1] = p[2] = NSZeroPoint;
        NSBezierPathElement type = path->elementAtIndex(i, p);
        value ^= static_cast<uint64_t>(type) << 10;
        for (const NSPoint& q : p) value ^= roundedBits(q.x) ^ roundedBits(q.y);
    }
    return value;
}

void getPathMoveToCount(const Ref<NSBezierPath>& path, NSInteger* moveTo, NSInteger* lineTo, NSInteger* curveTo,
                        NSInteger* closePath)
{
    NSInteger counts[4] = {0, 0, 0, 0};
    // The counts are indexed by the element type value, which relies on move-to, line, curve and
    // close-path being 0 to 3. Null output pointers are skipped.
    for (NSInteger i = 0; i < count(path); ++i) ++counts[path->elementAtIndex(i)];
    if (moveTo) *moveTo = counts[0];
    if (lineTo) *lineTo = counts[1];
    if (curveTo) *curveTo = counts[2];
    if (closePath) *closePath = counts[3];
}

NSBezierPathElement elementTypeForPartcode(const Ref<NSBezierPath>& path, NSInteger partcode)
{
    // For example, partcode 9 decodes to element 1, slot 1. Codes below 4 decode to index −1 and
    // so read as close-path.
    return typeAt(path, (partcode >> 2) - 1);
}

NSPoint controlPointForPartcode(const Ref<NSBezierPath>& path, NSInteger partcode)
{
    // Slot 3 is rejected: partcode 11 gives the zero point.
    if (partcode < 4 || (partcode & 3) > 2) return NSZeroPoint;
    return elementAt(path, (partcode >> 2) - 1).p[partcode & 3];
}

void setControlPoint(const Ref<NSBezierPath>& path, NSPoint point, NSInteger partcode)
{
    NSInteger index = (partcode >> 2) - 1;
    // Invalid codes are ignored silently and the path stays unchanged.
    if (partcode < 4 || !valid(path, index) || (partcode & 3) > 2) return;
    setPoint(path, index, int(partcode & 3), point);
}

bool isOnPathPartcode(const Ref<NSBezierPath>& path, NSInteger partcode)
{
    if (partcode < 4) return false;
    // On-path means slot 2 of a curve, or any slot of another element. Partcode 14 on a curve is
    // on-path; 13 is not.
    return elementTypeForPartcode(path, partcode) != NSCurveToBezierPathElement || (partcode & 3) == 2;
}

NSInteger partcodeForLastPoint(const Ref<NSBezierPath>& path)
{
    NSInteger n = count(path);
    // With n elements ending in a curve this is n·4+2, so an empty path gives 0.
    return n * 4 + (typeAt(path, n - 1) == NSCurveToBezierPathElement ? 2 : 0);
}

bool isOpenEndPoint(const Ref<NSBezierPath>& path, NSInteger partcode)
{
    if (!path || isPathClosed(path)) return false;
    // Partcode 4 is the first element's point. Both ends count only while the path is not closed.
    return partcode == 4 || partcode == partcodeForLastPoint(path);
}

bool isHeadOrTailPoint(const Ref<NSBezierPath>& path, NSInteger elementIndex)
{
    if (subpathContainingElementIsClosed(path, elementIndex)) return false;
    return elementIndex == subpathStartingElementForElement(path, elementIndex) ||
           elementIndex == subpathEndingElementForElement(path, elementIndex);
}

NSInteger subpathStartingElementForElement(const Ref<NSBezierPath>& path, NSInteger index, NSUInteger flags)
{
    // Scans back from index, clamped to the last element, to the nearest move-to. Flag bit 1 asks
    // for the element after it instead, and gives −1 on paths of fewer than two elements. In move,
    // line, line, close, move, curve, index 2 gives 0 (1 with the flag) and index 5 gives 4.
    if (index < 0) return -1;
    for (NSInteger i = std::min(index, count(path) - 1); i >= 0; --i) {
        if (typeAt(path, i) != NSMoveToBezierPathElement) continue;
        if (!(flags & 1)) return i;
        return count(path) < 2 ? -1 : i + 1;
    }
    return -1;
}

NSInteger subpathEndingElementForElement(const Ref<NSBezierPath>& path, NSInteger index, NSUInteger flags)
{
    NSInteger n = count(path);
    if (index < 0 || index >= n) return -1;
    NSInteger i = index;
    // Starting on a move-to skips it. A move-to that is the last element answers itself.
    if (typeAt(path, i) == NSMoveToBezierPathElement && ++i >= n) return n - 1;
    for (; i < n; ++i) {
        NSBezierPathElement type = typeAt(path, i);
        if (type == NSMoveToBezierPathElement) return i - 1;
        if (type != NSClosePathBezierPathElement) continue;
        // With no flags the scan passes the close-path and stops before the next move-to. In move,
        // line, line, close, move, index 1 gives 3, flag 0x1000 gives 2, and flag 1 also gives 2,
        // because a move-to follows the close-path.
        if (flags & 0x1000) return i - 1;
        if (flags & 1) {
            // Nothing follows a close-path that ends the path.
            if (i + 1 < n && typeAt(path, i + 1) != NSMoveToBezierPathElement) return i + 1;
            if (i == 0) return -1;
            if (typeAt(path, i - 1) != NSMoveToBezierPathElement) return i - 1;
        }
    }
    return n - 1;
}

CGFloat tangentAtStartOfSubpath(const Ref<NSBezierPath>& path, NSInteger elementIndex)
{
    NSInteger s = subpathStartingElementForElement(path, elementIndex);
    if (s < 0 || s + 1 >= count(path)) return 0;
    NSPoint a = elementAt(path, s).p[0], b = elementAt(path, s + 1).p[0];
    // The angle from the subpath's first point to the next element's slot 0, which for a curve is
    // its first control point, turned by pi so it points back out of the start. When nothing
    // follows, the answer is 0.
    return double(std::atan2(float(b.y - a.y), float(b.x - a.x))) + std::numbers::pi;
}

CGFloat tangentAtEndOfSubpath(const Ref<NSBezierPath>& path, NSInteger elementIndex)
{
    NSInteger e = subpathEndingElementForElement(path, elementIndex);
    if (e < 1) return 0;
    Element end = elementAt(path, e), before = elementAt(path, e - 1);
    NSPoint from, to = end.p[0];
    // A curve ends in the direction from its second control point to its end. Otherwise the
    // direction comes from the previous element's on-path point.
    if (end.type == NSCurveToBezierPathElement) from = end.p[1], to = end.p[2];
    else if (before.type == NSCurveToBezierPathElement) from = before.p[2];
    else from = before.p[0];
    return std::atan2(float(to.y - from.y), float(to.x - from.x));
}

// --- Hit testing ---

NSInteger partcodeHitByPoint(const Ref<NSBezierPath>& path, NSPoint p, CGFloat tolerance, NSInteger startingFromElement,
                             bool prioritiseOnPathPoints)
{
    NSInteger n = count(path);
    // Quick rejection against the control-point bounds, grown by half the tolerance on each side,
    // since each hit square has that half-width.
    if (n == 0 || !NSPointInRect(p, NSInsetRect(path->controlPointBounds(), -tolerance / 2, -tolerance / 2))) return 0;
    // Pairs (i, i+1) are walked, so at least two elements must remain from the start index.
    if (startingFromElement < 0 || startingFromElement + 1 >= n) return 0;
    auto hit = [&](NSPoint q) { return pointInNSPointArray(p, &q, 1, tolerance) != NSNotFound; };
    auto hitOnPath = [&](NSInteger i) {
        NSInteger code = onPathPartcode(path, i);
        return code && hit(onPathPoint(path, i)) ? code : 0;
    };
    for (NSInteger i = startingFromElement; i + 1 < n; ++i) {
        Element next = elementAt(path, i + 1);
        bool last = i + 2 == n;
        if (next.type == NSCurveToBezierPathElement) {
            // In priority mode the on-path point of i wins over the following curve's points,
            // which are then tried from end to first control point.
            if (prioritiseOnPathPoints) {
                if (NSInteger code = hitOnPath(i)) return code;
                for (int k = 2; k >= 0; --k)
                    if (hit(next.p[k])) return partcodeForElementControlPoint(i + 1, k);
            } else {
                // The curve's end is tested only on the last pair. An earlier end is tested as
                // element i+1's on-path point in the next round.
                NSUInteger k = pointInNSPointArray(p, next.p, last ? 3 : 2, tolerance);
                if (k != NSNotFound) return partcodeForElementControlPoint(i + 1, NSInteger(k));
                if (NSInteger code = hitOnPath(i)) return code;
            }
            continue;
        }
        if (NSInteger code = hitOnPath(i)) return code;
        if (last)
            if (NSInteger code = hitOnPath(i + 1)) return code;
    }
    return 0;
}

NSInteger elementBoundsContainsPoint(const Ref<NSBezierPath>& path, NSPoint p, CGFloat tolerance)
{
    // The first pass uses exact boxes and the second grows them by tolerance, so an exact
    // containment anywhere beats a near miss earlier in the path. Element 0 is skipped.
    for (CGFloat grow : {CGFloat(0), tolerance})
        for (NSInteger i = 1; i < count(path); ++i)
            if (NSPointInRect(p, NSInsetRect(boundingBoxForElement(path, i), -grow, -grow))) return i;
    return -1;
}

NSInteger elementHitByPoint(const Ref<NSBezierPath>& path, NSPoint p, CGFloat tolerance, CGFloat* t, NSPoint* nearest)
{
    if (count(path) == 0 || !NSPointInRect(p, NSInsetRect(path->bounds(), -tolerance, -tolerance))) return -1;
    NSInteger b = elementBoundsContainsPoint(path, p, tolerance);
    // The element is chosen by boxes alone, and only that one element is measured.
    if (b <= 0) return -1;
    Element e = elementAt(path, b);
    if (e.type == NSMoveToBezierPathElement) return 0;
    NSPoint start = onPathPoint(path, b - 1), found;
    CGFloat parameter = 0;
    if (e.type == NSCurveToBezierPathElement) {
        NSPoint curve[4] = {start, e.p[0], e.p[1], e.p[2]};
        found = KQNearestPointOnCubicBezier(curve, p, &parameter);
    } else {
        // A close-path is measured as the line back to its subpath's start.
        NSPoint end = e.type == NSLineToBezierPathElement ? e.p[0] : onPathPoint(path, b);
        found = KQNearestPointOnLineSegment(p, start, end);
        parameter = KQDistanceRatio(found, start, end);
    }
    float distance = std::hypot(float(p.x - found.x), float(p.y - found.y));
    // Written as a negation so that a NaN distance fails too. The outputs are set only on a hit.
    if (!(distance <= tolerance)) return -1;
    if (t) *t = parameter;
    if (nearest) *nearest = found;
    return b;
}

NSPoint nearestPointToPoint(const Ref<NSBezierPath>& path, NSPoint p, CGFloat tolerance)
{
    NSPoint nearest = p;
    CGFloat t;
    // Only a hit on a drawing element (index above 0) moves the point. A hit on a move-to, or a
    // miss, returns p.
    return elementHitByPoint(path, p, tolerance, &t, &nearest) > 0 ? nearest : p;
}

NSRect boundingBoxForElement(const Ref<NSBezierPath>& path, NSInteger elementIndex)
{
    Element e = elementAt(path, elementIndex);
    if (!valid(path, elementIndex) || e.type == NSMoveToBezierPathElement) return NSZeroRect;
    // The box spans from the previous on-path point through the element's own points. A first
    // element has no predecessor and uses its own slot 0.
    NSPoint previous = elementIndex > 0 ? onPathPoint(path, elementIndex - 1) : e.p[0];
    switch (e.type) {
    case NSClosePathBezierPathElement: return KQRectFromPoints(previous, onPathPoint(path, elementIndex));
    case NSLineToBezierPathElement: return KQRectFromPoints(previous, e.p[0]);
    default: {
        NSPoint points[4] = {previous, e.p[0], e.p[1], e.p[2]};
        return rectAround(points, 4);
    }
    }
}

Ref<NSSet> boundingBoxesForPartcode(const Ref<NSBezierPath>& path, NSInteger partcode)
{
    auto boxes = NSMutableSet::set();
    NSInteger index = (partcode >> 2) - 1, n = count(path);
    // Codes below 4 or beyond the path give an empty set.
    if (partcode < 4 || !valid(path, index)) return boxes;
    boxes->addObject(NSValue::valueWithRect(boundingBoxForElement(path, index)));
    bool controlPoint2 = elementTypeForPartcode(path, partcode) == NSCurveToBezierPathElement && (partcode & 3) == 1;
    // On-path points, second handles and element 0 also touch the next element; first handles
    // touch the previous one.
    if (isOnPathPartcode(path, partcode) || controlPoint2 || index == 0) {
        if (index + 1 < n) boxes->addObject(NSValue::valueWithRect(boundingBoxForElement(path, index + 1)));
    } else if (index > 0) {
        boxes->addObject(NSValue::valueWithRect(boundingBoxForElement(path, index - 1)));
    }
    // For closed paths, partcodes of elements 0 and 1 (below 12) add the subpath's ending element.
    // Later codes add the element after the subpath's move-to, but only when they sit at the end
    // of the path or subpath.
    if (isPathClosed(path)) {
        NSInteger other = partcode >= 12 ? subpathStartingElementForElement(path, index, 1)
                                         : subpathEndingElementForElement(path, index);
        if (partcode < 12 || index == n - 1 || index == subpathEndingElementForElement(path, index))
            if (other >= 0) boxes->addObject(NSValue::valueWithRect(boundingBoxForElement(path, other)));
    }
    return boxes;
}

Ref<NSSet> allBoundingBoxes(const Ref<NSBezierPath>& path)
{
    auto boxes = NSMutableSet::set();
    // Equal rectangles collapse in the set, so all move-tos share a single zero rect.
    for (NSInteger i = 0; i < count(path); ++i)
        boxes->addObject(NSValue::valueWithRect(boundingBoxForElement(path, i)));
    return boxes;
}

void drawElementsBoundingBoxes(const Ref<NSBezierPath>& path)
{
    CGFloat savedWidth = NSBezierPath::defaultLineWidth();
    // Draws hairline boxes in red in the current context. The default line width is restored; the
    // colour stays set.
    NSBezierPath::setDefaultLineWidth(0);
    NSColor::redColor()->set();
    for (NSInteger i = 0; i < count(path); ++i) NSBezierPath::strokeRect(boundingBoxForElement(path, i));
    NSBezierPath::setDefaultLineWidth(savedWidth);
}

// --- Editing ---

NSPoint referencePointForConstrainedPartcode(const Ref<NSBezierPath>& path, NSInteger partcode)
{
    // This is the anchor for angle snapping, decoded like the other partcodes.
    NSInteger index = (partcode >> 2) - 1;
    if (partcode < 4 || !valid(path, index)) return NSZeroPoint;
    Element e = elementAt(path, index);
    // A curve's second handle (slot 1) snaps about the curve's own end point.
    if (e.type == NSCurveToBezierPathElement && (partcode & 1)) return e.p[2];
    // The first element's point snaps about the second element's on-path point.
    if (partcode == 4) return count(path) > 1 ? onPathPoint(path, 1) : e.p[0];
    return onPathPoint(path, index - 1);
}

void moveControlPointPartcode(const Ref<NSBezierPath>& path, NSInteger partcode, NSPoint point, NSUInteger options)
{
    // Must come first so that every early return still restores the depth.
    DepthGuard depth;
    NSInteger index = (partcode >> 2) - 1;
    int pointIndex = int(partcode & 3);
    if (partcode < 4 || !valid(path, index) || pointIndex > 2) return;
    Element e = elementAt(path, index);
    bool closed = subpathContainingElementIsClosed(path, index);
    NSPoint old = controlPointForPartcode(path, partcode);
    NSBezierPathElement next = typeAt(path, index + 1), previous = typeAt(path, index - 1);
    bool hasNext = index + 1 < count(path), hasPrevious = index > 0;

    // The end of a closed subpath lying on its start is the start.
    if (gMoveDepth == 1 && isOnPathPartcode(path, partcode) && closed && hasNext &&
        next == NSClosePathBezierPathElement) {
        NSInteger start = subpathStartingElementForElement(path, index);
        if (start >= 0 && start != index && NSEqualPoints(old, elementAt(path, start).p[0])) {
            // The move is redirected to the move-to, whose branch below also brings the coinciding
            // end point along.
            index = start, partcode = partcodeForElement(start), pointIndex = 0;
            e = elementAt(path, index);
            old = e.p[0];
            next = typeAt(path, index + 1), previous = typeAt(path, index - 1);
            hasNext = index + 1 < count(path), hasPrevious = index > 0;
        }
    }

    // The point keeps its distance from the reference and its angle rounds to the nearest step.
    if (options & kZAKPathMoveConstrainsAngle && gConstraintAngle > 0) {
        NSPoint reference = referencePointForConstrainedPartcode(path, partcode);
        double distance = KQDistanceBetweenPoints(reference, point);
        double angle = std::atan2(point.y - reference.y, point.x - reference.x);
        // The remainder in [0, step), so negative angles round to the nearest step too.
        double rem = angle - gConstraintAngle * std::floor(angle / gConstraintAngle);
        // With a 15-degree step, 40 degrees leaves a remainder of 10, above 7.5, so it becomes 45.
        // For −40, floor gives −3 and the remainder is 5, so it becomes −45.
        angle = rem > gConstraintAngle / 2 ? angle - rem + gConstraintAngle : angle - rem;
        point = NSMakePoint(reference.x + distance * std::cos(angle), reference.y + distance * std::sin(angle));
    }

    // Taken after snapping and redirection, so neighbours move by exactly what the point moves.
    NSPoint delta = subtract(point, old);
    switch (e.type) {
    case NSClosePathBezierPathElement: return;
    case NSCurveToBezierPathElement:
        // Moving a curve's end also shifts the next curve's first handle and this curve's second
        // handle by the same delta, so the curves on both sides keep their shape. Carrying the
        // first handle is a nested move with that option cleared.
        if (pointIndex == 2) {
            if (options & kZAKPathMoveCarriesControlPoint1)
                moveControlPointPartcode(path, partcodeForElementControlPoint(index, 0),
                                         add(elementAt(path, index).p[0], delta),
                                         options & ~NSUInteger(kZAKPathMoveCarriesControlPoint1));
            if (hasNext && next == NSCurveToBezierPathElement) movePointBy(path, index + 1, 0, delta);
            movePointBy(path, index, 1, delta);
        } else if (pointIndex == 0 && options & kZAKPathMoveKeepsHandlesInLine) {
            // For a first handle, the previous curve's second handle is kept in line through the
            // shared joint.
            if (hasPrevious && previous == NSCurveToBezierPathElement) {
                Element before = elementAt(path, index - 1);
                setPoint(path, index - 1, 1, opposite(point, before.p[2], before.p[1], options));
            } else if (hasPrevious && previous == NSMoveToBezierPathElement && closed) {
                NSInteger last = subpathEndingElementForElement(path, index, 1);
                NSPoint joint = elementAt(path, index - 1).p[0];
                if (typeAt(path, last) == NSCurveToBezierPathElement && valid(path, last))
                    setPoint(path, last, 1, opposite(point, joint, elementAt(path, last).p[1], options));
            }
        } else if (pointIndex == 1 && options & kZAKPathMoveKeepsHandlesInLine) {
            NSPoint joint = e.p[2];
            // For a second handle, the next curve's first handle is kept in line. For the last
            // element before a close-path, the handle matched is the first curve's.
            if (hasNext && next == NSCurveToBezierPathElement) {
                setPoint(path, index + 1, 0, opposite(point, joint, elementAt(path, index + 1).p[0], options));
            } else if (closed && subpathEndingElementForElement(path, index, 0x1000) == index) {
                NSInteger first = subpathStartingElementForElement(path, index, 1);
                if (valid(path, first) && typeAt(path, first) == NSCurveToBezierPathElement)
                    setPoint(path, first, 0, opposite(point, joint, elementAt(path, first).p[0], options));
            }
        }
        // Runs after the neighbours have been adjusted, and writes the requested slot.
        setPoint(path, index, pointIndex, point);
        return;
    default:
        // Move-tos and lines have one point. A following curve's first handle moves with it.
        setPoint(path, index, 0, point);
        if (hasNext && next == NSCurveToBezierPathElement) movePointBy(path, index + 1, 0, delta);
        if (gMoveDepth == 1 && options & kZAKPathMoveKeepsHandlesInLine && closed &&
            e.type == NSMoveToBezierPathElement) {
            // The point before the close-path, when it lay on the start, follows.
            NSInteger last = subpathEndingElementForElement(path, index, 0x1000);
            if (last > index && NSEqualPoints(onPathPoint(path, last), old))
                moveControlPointPartcode(path, onPathPartcode(path, last), point, options);
        }
        return;
    }
}

Ref<NSBezierPath> deleteControlPointForPartcode(const Ref<NSBezierPath>& path, NSInteger partcode)
{
    NSInteger index = (partcode >> 2) - 1;
    // Only on-path partcodes delete anything; any other code answers the path itself.
    if (!isOnPathPartcode(path, partcode) || !valid(path, index)) return path;
    auto result = NSBezierPath::bezierPath();
    Element deleted = elementAt(path, index);
    for (NSInteger i = 0; i < count(path); ++i) {
        if (i == index) continue;
        Element e = elementAt(path, i);
        // Deleting the first element turns element 1 into the new move-to at its on-path point.
        if (index == 0 && i == 1) {
            if (e.type == NSClosePathBezierPathElement) continue;
            result->moveToPoint(e.type == NSCurveToBezierPathElement ? e.p[2] : e.p[0]);
            continue;
        }
        // Two curves meet into one: the deleted joint's first point steers.
        if (i == index + 1 && e.type == NSCurveToBezierPathElement) e.p[0] = deleted.p[0];
        // A path must open with a move-to, so a leading drawing element becomes one at its on-path
        // point, and a leading close-path is dropped.
        if (result->isEmpty() && e.type != NSMoveToBezierPathElement) {
            if (e.type == NSClosePathBezierPathElement) continue;
            result->moveToPoint(onPathPoint(path, i));
            continue;
        }
        append(result, e.type, e.p);
    }
    return result;
}

Ref<NSBezierPath> insertControlPointAtPoint(const Ref<NSBezierPath>& path, NSPoint p, CGFloat tolerance,
                                            NSBezierPathElement type)
{
    CGFloat t = 0;
    NSInteger hit = elementHitByPoint(path, p, tolerance, &t);
    // Returns nullptr when no drawing element is within tolerance.
    if (hit < 1) return nullptr;
    auto result = NSBezierPath::bezierPath();
    for (NSInteger i = 0; i < count(path); ++i) {
        Element e = elementAt(path, i);
        if (i != hit) {
            append(result, e.type, e.p);
            continue;
        }
        NSPoint start = onPathPoint(path, i - 1);
        if (e.type == NSCurveToBezierPathElement) {
            NSPoint curve[4] = {start, e.p[0], e.p[1], e.p[2]}, left[4], right[4];
            subdivideBezierAtT(curve, left, right, t);
            // A split curve's first half becomes a line for line or close-path types; the second
            // half always stays a curve.
            if (type == NSLineToBezierPathElement || type == NSClosePathBezierPathElement) result->lineToPoint(left[3]);
            else result->curveToPoint(left[3], left[1], left[2]);
            result->curveToPoint(right[3], right[1], right[2]);
            continue;
        }
        NSPoint end = e.type == NSLineToBezierPathElement ? e.p[0] : onPathPoint(path, i);
        // A line or close-path splits at t. With a curve or close-path type, each piece becomes a
        // curve with handles at a quarter and three quarters along it.
        NSPoint split = KQInterpolatePoints(start, end, t);
        for (auto [from, to] : {std::pair{start, split}, std::pair{split, end}}) {
            if (type == NSCurveToBezierPathElement || type == NSClosePathBezierPathElement)
                result->curveToPoint(to, KQInterpolatePoints(from, to, 0.25), KQInterpolatePoints(from, to, 0.75));
            else result->lineToPoint(to);
        }
        // A split close-path still closes after reaching its start again.
        if (e.type == NSClosePathBezierPathElement) result->closePath();
    }
    return result;
}

Ref<NSBezierPath> bezierPathByRemovingTrailingElements(const Ref<NSBezierPath>& path, NSInteger n)
{
    auto result = NSBezierPath::bezierPath();
    // Copies all but the last n; a negative n counts as 0, and n at least the count gives an empty
    // path.
    for (NSInteger i = 0; i < count(path) - std::max<NSInteger>(n, 0); ++i) {
        Element e = elementAt(path, i);
        append(result, e.type, e.p);
    }
    return result;
}

Ref<NSBezierPath> bezierPathByStrippingRedundantElements(const Ref<NSBezierPath>& path)
{
    auto result = NSBezierPath::bezierPath();
    // Tracks the last on-path point; a close-path leaves it unchanged.
    NSPoint current = NSMakePoint(-1, -1);
    for (NSInteger i = 0; i < count(path); ++i) {
        Element e = elementAt(path, i);
        switch (e.type) {
        case NSLineToBezierPathElement:
            if (NSEqualPoints(e.p[0], current)) continue;
            break;
        case NSCurveToBezierPathElement:
            // A curve whose three points all lie on the current point draws nothing and is
            // dropped.
            if (NSEqualPoints(e.p[0], current) && NSEqualPoints(e.p[1], current) && NSEqualPoints(e.p[2], current))
                continue;
            // A curve whose handles both sit on its end, or whose first handle sits on its start
            // and second on its end, becomes a line to its end: from (0,0), (0,0),(5,5),(5,5)
            // gives a line to (5,5).
            if ((NSEqualPoints(e.p[0], e.p[2]) && NSEqualPoints(e.p[1], e.p[2])) ||
                (NSEqualPoints(e.p[0], current) && NSEqualPoints(e.p[1], e.p[2]))) {
                e.type = NSLineToBezierPathElement;
                e.p[0] = e.p[2];
            }
            break;
        case NSMoveToBezierPathElement:
            // A move-to that is the last element starts nothing and is dropped.
            if (i == count(path) - 1) continue;
            break;
        default: break;
        }
        append(result, e.type, e.p);
        if (e.type != NSClosePathBezierPathElement) current = e.type == NSCurveToBezierPathElement ? e.p[2] : e.p[0];
    }
    return result;
}

Ref<NSBezierPath> bezierPathByRemovingElementsAtIndexes(const Ref<NSBezierPath>& path, const Ref<NSIndexSet>& indexes)
{
    if (!path || !indexes) return path;
    // A null argument or any index past the end answers the path unchanged.
    if (indexes->count() > 0 && indexes->lastIndex() >= NSUInteger(count(path))) return path;
    auto result = NSBezierPath::bezierPath();
    NSPoint subpathStart = NSZeroPoint;
    bool broken = false;
    for (NSInteger i = 0; i < count(path); ++i) {
        Element e = elementAt(path, i);
        if (e.type == NSMoveToBezierPathElement) subpathStart = e.p[0], broken = false;
        if (indexes->containsIndex(NSUInteger(i))) {
            // A removed element leaves a move-to at its on-path point (a close-path at its
            // subpath's start), which breaks the subpath there.
            result->moveToPoint(e.type == NSClosePathBezierPathElement ? subpathStart : onPathPoint(path, i));
            broken = true;
            continue;
        }
        // In a broken subpath the close-path becomes a line back to the start. Move A, line B,
        // line C, close, minus element 1, gives move A, move B, line C, line A.
        if (e.type == NSClosePathBezierPathElement && broken) {
            if (!result->isEmpty()) result->lineToPoint(subpathStart);
            continue;
        }
        if (result->isEmpty() && e.type != NSMoveToBezierPathElement) {
            if (e.type == NSClosePathBezierPathElement) continue;
            result->moveToPoint(onPathPoint(path, i));
            continue;
        }
        append(result, e.type, e.p);
    }
    return result;
}

Ref<NSBezierPath> bezierPathByRemovingElementAtIndex(const Ref<NSBezierPath>& path, NSInteger index)
{
    // An invalid index answers the path itself.
    if (!valid(path, index)) return path;
    return bezierPathByRemovingElementsAtIndexes(path, NSIndexSet::indexSetWithIndex(NSUInteger(index)));
}

}
