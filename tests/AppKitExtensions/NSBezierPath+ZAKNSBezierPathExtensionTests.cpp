#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "AppKit/NSAffineTransform.h"
#include "AppKit/NSFont.h"
#include "AppKitExtensions/CubicMaths.h"
#include "AppKitExtensions/NSBezierPath+ZAKNSBezierPathExtension.h"
#include "FoundationExtensions/NSGeometry+KQFoundationExtensions.h"
#include "PathSamples.h"

using namespace NSBezierPathAppKitExt;
using namespace PathSamples;

namespace {

constexpr double kHalfPi = static_cast<double>(1.57079637f);

// Move, line 10 right, close, then a line-to that starts from the subpath's
// start again.
Ref<NSBezierPath> lineAfterClose()
{
    auto path = polyline({{0, 0}, {10, 0}}, true);
    path->lineToPoint({0, 5});
    return path;
}

// Two closed rectangles: (0, 0, 10, 10) and (100, 0, 10, 20).
Ref<NSBezierPath> twoRectangles()
{
    auto path = NSBezierPath::bezierPathWithRect(NSMakeRect(0, 0, 10, 10));
    path->appendBezierPathWithRect(NSMakeRect(100, 0, 10, 20));
    return path;
}

const NSPoint kArch[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};

Ref<NSBezierPath> arch() { return curve(kArch[0], kArch[1], kArch[2], kArch[3]); }

double distanceToArch(NSPoint p) { return std::sqrt(KQSquaredDistance(p, KQNearestPointOnCubicBezier(kArch, p))); }

class DefaultFlatness : public ::testing::Test {
protected:
    void SetUp() override { m_saved = NSBezierPath::defaultFlatness(); }
    void TearDown() override { NSBezierPath::setDefaultFlatness(m_saved); }

private:
    CGFloat m_saved = 0;
};

}

TEST(PathMeasurement, Lengths)
{
    struct Case {
        const char* what;
        Ref<NSBezierPath> path;
        double length;
    } cases[] = {
        {"closed square", square(), 40},
        {"square left open", polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 30},
        {"a line-to after a close starts at the subpath's start", lineAfterClose(), 25},
        {"two closed rectangles", twoRectangles(), 100},
        {"empty", NSBezierPath::bezierPath(), 0},
        {"move only", polyline({{4, 4}}), 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(length(c.path), c.length) << c.what;
    // Straight distances are single precision, widened.
    EXPECT_EQ(length(polyline({{0, 0}, {0.1, 0}})), 0.10000000149011612);
}

// A path's measures are kept between questions: every change of its
// elements, by any of the path's own methods, is measured afresh, and a copy
// changed does not change the original's length.
TEST(PathMeasurement, LengthsFollowEveryChangeOfThePath)
{
    auto transform = NSAffineTransform::transform();
    transform->scaleBy(2);
    const NSPoint moved[3] = {{0, 0}, {30, 40}, {60, 0}};
    const NSPoint line[2] = {{0, 0}, {0, 7}};
    const struct {
        const char* what;
        std::function<void(NSBezierPath&)> change;
    } changes[] = {
        {"line to",
         [](NSBezierPath& p) {
             p.lineToPoint({100, 100});
         }},
        {"relative line to",
         [](NSBezierPath& p) {
             p.relativeLineToPoint({3, 4});
         }},
        {"curve to",
         [](NSBezierPath& p) {
             p.curveToPoint({90, 0}, {70, 30}, {80, 30});
         }},
        {"relative curve to",
         [](NSBezierPath& p) {
             p.relativeCurveToPoint({9, 0}, {3, 3}, {6, 3});
         }},
        {"move to, then a line",
         [](NSBezierPath& p) {
             p.moveToPoint({5, 5}), p.lineToPoint({5, 9});
         }},
        {"relative move to, then a line",
         [](NSBezierPath& p) {
             p.relativeMoveToPoint({5, 5}), p.lineToPoint({0, 0});
         }},
        {"close", [](NSBezierPath& p) { p.closePath(); }},
        {"remove all points", [](NSBezierPath& p) { p.removeAllPoints(); }},
        {"append a path", [](NSBezierPath& p) { p.appendBezierPath(square()); }},
        {"append a rectangle",
         [](NSBezierPath& p) {
             p.appendBezierPathWithRect({0, 0, 3, 4});
         }},
        {"append an oval",
         [](NSBezierPath& p) {
             p.appendBezierPathWithOvalInRect({0, 0, 30, 40});
         }},
        {"append a rounded rectangle",
         [](NSBezierPath& p) {
             p.appendBezierPathWithRoundedRect({0, 0, 30, 40}, 5, 5);
         }},
        {"append points", [&](NSBezierPath& p) { p.appendBezierPathWithPoints(line, 2); }},
        {"append an arc",
         [](NSBezierPath& p) {
             p.appendBezierPathWithArcWithCenter({0, 0}, 10, 0, 90);
         }},
        {"append an arc from a point",
         [](NSBezierPath& p) {
             p.appendBezierPathWithArcFromPoint({90, 90}, {0, 90}, 5);
         }},
        {"append glyphs",
         [](NSBezierPath& p) { p.appendBezierPathWithGlyph(36, NSFont::fontWithName("Helvetica"_ns, 24)); }},
        {"set a curve's points", [&](NSBezierPath& p) { p.setAssociatedPoints(moved, 1); }},
        {"transform", [&](NSBezierPath& p) { p.transformUsingAffineTransform(transform); }},
    };
    for (const auto& c : changes) {
        auto path = arch();
        auto original = static_ref_cast<NSBezierPath>(path->copy());
        const CGFloat before = length(path);
        c.change(*path);
        // The same elements in a path never measured.
        auto fresh = NSBezierPath::bezierPath();
        fresh->appendBezierPath(path);
        const CGFloat after = length(path);
        EXPECT_EQ(after, length(fresh)) << c.what;
        EXPECT_NE(after, before) << c.what;
        EXPECT_EQ(length(original), before) << c.what;
    }
}

TEST(PathMeasurement, CurveLengthWithinTheError)
{
    const double reference = referenceLength(kArch);
    for (double error : {1.0, 0.1, 0.01, 0.001, 0.0, -1.0}) {
        double measured = lengthWithMaximumError(arch(), error);
        EXPECT_NEAR(measured, reference, std::max(error, 1e-4)) << error;
    }
    EXPECT_EQ(length(arch()), lengthWithMaximumError(arch(), 0.1));
}

TEST(PathMeasurement, LengthOfElements)
{
    auto rects = twoRectangles();
    struct Case {
        NSInteger index;
        double length;
    } cases[] = {
        {-1, -1},
        {0, 0},
        {1, 10},
        {2, 10},
        {4, 10},
        {5, 0},
        {6, 10},
        {7, 20},
        // The second rectangle's close measures to its own start, not to element 0.
        {9, 20},
        {10, -1},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(lengthOfElement(rects, c.index), c.length) << c.index;
    // After a close-path the next segment starts at the subpath's start.
    EXPECT_DOUBLE_EQ(lengthOfElement(lineAfterClose(), 3), 5);
    EXPECT_NEAR(lengthOfElement(arch(), 1), referenceLength(kArch), 0.1);

    EXPECT_DOUBLE_EQ(lengthOfPathFromElement(rects, 0, 9), 100);
    EXPECT_DOUBLE_EQ(lengthOfPathFromElement(rects, -5, 100), 100);
    EXPECT_DOUBLE_EQ(lengthOfPathFromElement(rects, 5, 9), 60);
    EXPECT_DOUBLE_EQ(lengthOfPathFromElement(rects, 5, 4), 0);
    EXPECT_DOUBLE_EQ(lengthOfPathFromElement(NSBezierPath::bezierPath(), 0, 3), 0);
}

TEST(PathMeasurement, PointAndSlopeAtLength)
{
    auto line = polyline({{0, 0}, {100, 0}});
    struct Case {
        const char* what;
        Ref<NSBezierPath> path;
        double at;
        NSPoint point;
        double slope;
    } cases[] = {
        {"start", line, 0, {0, 0}, 0},
        {"below the start", line, -5, {0, 0}, 0},
        {"along", line, 30, {30, 0}, 0},
        {"beyond the end", line, 150, {100, 0}, 0},
        {"going up", polyline({{0, 0}, {0, 10}}), 5, {0, 5}, kHalfPi},
        {"on the closing edge", square(), 35, {0, 5}, -kHalfPi},
        // The whole closed square: its close-path ends at the start.
        {"beyond a closed path", square(), 45, {0, 0}, -kHalfPi},
        {"after a close", lineAfterClose(), 22, {0, 2}, kHalfPi},
    };
    for (const Case& c : cases) {
        double slope = 123;
        NSPoint p = pointOnPathAtLength(c.path, c.at, &slope);
        EXPECT_NEAR(p.x, c.point.x, 1e-9) << c.what;
        EXPECT_NEAR(p.y, c.point.y, 1e-9) << c.what;
        EXPECT_NEAR(slope, c.slope, 1e-9) << c.what;
    }
    // A single element: the zero point, the slope left alone.
    double slope = 123;
    EXPECT_EQ(pointOnPathAtLength(polyline({{4, 4}}), 2, &slope), NSZeroPoint);
    EXPECT_EQ(slope, 123);
    EXPECT_EQ(pointOnPathAtLength(polyline({{0, 0}, {100, 0}}), 10, nullptr), NSMakePoint(10, 0));

    // On a curve the point lies on it and the slope follows its tangent.
    double reference = referenceLength(kArch);
    for (double at : {0.25 * reference, 0.5 * reference, 0.9 * reference}) {
        NSPoint p = pointOnPathAtLength(arch(), at, &slope);
        EXPECT_LT(distanceToArch(p), 1e-6) << at;
        CGFloat t = 0;
        KQNearestPointOnCubicBezier(kArch, p, &t);
        EXPECT_NEAR(slope, KQTangentAngleOfCubicBezier(kArch, t), 1e-3) << at;
    }
    NSPoint middle = pointOnPathAtLength(arch(), reference / 2, nullptr);
    EXPECT_NEAR(middle.x, 5, 0.1);
}

// The point at a length is where the path trimmed to that length ends, over
// curves, lines, closes and a second subpath.
TEST(PathMeasurement, PointAtLengthEndsThePathTrimmedToIt)
{
    auto path = arch();
    path->lineToPoint({20, 0});
    path->closePath();
    path->appendBezierPath(twoRectangles());
    const double total = length(path);
    for (double at = 0.5; at < total + 5; at += 0.75) {
        auto trimmed = bezierPathByTrimmingToLength(path, at);
        NSPoint p = pointOnPathAtLength(path, at, nullptr);
        NSPoint end = trimmed->currentPoint();
        EXPECT_NEAR(p.x, end.x, 1e-9) << at;
        EXPECT_NEAR(p.y, end.y, 1e-9) << at;
    }
}

TEST(PathMeasurement, PointsAndAngles)
{
    auto up = polyline({{0, 0}, {0, 10}});
    auto line = polyline({{0, 0}, {10, 0}});
    auto rising = curve({0, 0}, {0, 5}, {5, 5}, {5, 0});
    EXPECT_EQ(firstPoint(rising), NSMakePoint(0, 0));
    EXPECT_EQ(lastPoint(rising), NSMakePoint(5, 0));
    EXPECT_EQ(lastPoint(square()), NSZeroPoint);
    EXPECT_EQ(lastPoint(polyline({{3, 4}, {5, 6}}, true)), NSZeroPoint);
    EXPECT_EQ(firstPoint(NSBezierPath::bezierPath()), NSZeroPoint);
    EXPECT_EQ(lastPoint(NSBezierPath::bezierPath()), NSZeroPoint);

    struct Case {
        const char* what;
        Ref<NSBezierPath> path;
        double start, end;
    } cases[] = {
        {"straight up", up, 90, -90},
        {"right", line, 0, 180},
        {"a curve starts along its first control point", rising, 90, 90},
        {"closed square", square(), 0, 90},
        {"empty", NSBezierPath::bezierPath(), 0, 0},
    };
    for (const Case& c : cases) {
        // Degrees from a single-precision angle: 90 comes out as 90.0000025.
        EXPECT_NEAR(startAngle(c.path), c.start, 1e-5) << c.what;
        EXPECT_NEAR(endAngle(c.path), c.end, 1e-5) << c.what;
    }
    EXPECT_EQ(slopeStartingPath(up), kHalfPi);
    EXPECT_EQ(slopeStartingPath(polyline({{4, 4}})), 0);

    auto rects = twoRectangles();
    EXPECT_EQ(positionOfPointAtPoint(rects, {10.4, 9.6}, 0.5), NSMakePoint(10, 10));
    EXPECT_EQ(positionOfPointAtPoint(rects, {101, 19}, 2), NSMakePoint(100, 20));
    // Strictly within the padding.
    EXPECT_EQ(positionOfPointAtPoint(rects, {10.5, 10}, 0.5), NSMakePoint(10.5, 10));
}

TEST(PathMeasurement, ClosedAndRectangularTests)
{
    auto openThenClosed = polyline({{0, 0}, {5, 0}});
    openThenClosed->appendBezierPath(square());
    EXPECT_TRUE(isPathClosed(square()));
    EXPECT_FALSE(isPathClosed(polyline({{0, 0}, {5, 0}})));
    EXPECT_TRUE(subpathContainingElementIsClosed(openThenClosed, 0));
    EXPECT_TRUE(subpathContainingElementIsClosed(openThenClosed, 6));
    EXPECT_FALSE(subpathContainingElementIsClosed(openThenClosed, 7));
    EXPECT_FALSE(subpathContainingElementIsClosed(NSBezierPath::bezierPath(), 0));

    struct Case {
        const char* what;
        Ref<NSBezierPath> path;
        bool rectangular;
    } cases[] = {
        {"rectangle of line-tos", polyline({{0, 0}, {20, 0}, {20, 5}, {0, 5}}, true), true},
        {"rotated square", polyline({{5, 0}, {10, 5}, {5, 10}, {0, 5}}, true), false},
        {"oval", NSBezierPath::bezierPathWithOvalInRect(NSMakeRect(0, 0, 10, 10)), false},
        {"empty", NSBezierPath::bezierPath(), true},
        // The test is loose: a diagonal line's points sit on the corners.
        {"diagonal line", polyline({{0, 0}, {10, 10}}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(isRectangular(c.path), c.rectangular) << c.what;
}

TEST_F(DefaultFlatness, IteratorFlatteningChangesTheDefaultForGood)
{
    auto transform = NSAffineTransform::transform();
    transform->translateXBy(0, 100);
    auto iterator = pathIteratorWithTransform(arch(), transform, 0.05, true);
    EXPECT_EQ(NSBezierPath::defaultFlatness(), 0.05);
    NSPoint buffer[3];
    EXPECT_EQ(iterator->nextWithPointBuffer(buffer), NSMoveToBezierPathElement);
    EXPECT_EQ(buffer[0], NSMakePoint(10, 100));  // reversed and moved
    NSInteger lines = 0;
    for (NSInteger kind; (kind = iterator->nextWithPointBuffer(buffer)) != ZAKBezierPathIterator::kEnd;) {
        EXPECT_EQ(kind, NSLineToBezierPathElement);
        ++lines;
    }
    EXPECT_GT(lines, 4);
    EXPECT_EQ(buffer[0], NSMakePoint(0, 100));
    // Later flattening elsewhere uses it too.
    EXPECT_EQ(arch()->bezierPathByFlatteningPath()->elementCount(), lines + 1);

    // Flatness 0 walks the curve itself; NaN changes nothing.
    EXPECT_EQ(pathIteratorWithTransform(arch(), nullptr, 0, false)->elementCount(), 2);
    EXPECT_EQ(pathIteratorWithTransform(arch(), nullptr, NAN, false)->elementCount(), 2);
    EXPECT_EQ(NSBezierPath::defaultFlatness(), 0);
    EXPECT_EQ(pathIterator(arch())->elementCount(), 2);
}

TEST(PathTrimming, StraightLine)
{
    auto line = polyline({{0, 0}, {100, 0}});
    struct Case {
        const char* what;
        Ref<NSBezierPath> trimmed;
        NSPoint first, last;
        double length;
        NSInteger elements;
    } cases[] = {
        {"to 30", bezierPathByTrimmingToLength(line, 30), {0, 0}, {30, 0}, 30, 2},
        {"from 30", bezierPathByTrimmingFromLength(line, 30), {30, 0}, {100, 0}, 70, 2},
        {"both ends by 30", bezierPathByTrimmingFromBothEnds(line, 30), {30, 0}, {70, 0}, 40, 2},
        {"from 10 for 20", bezierPathByTrimmingFromLengthToLength(line, 10, 20), {10, 0}, {30, 0}, 20, 2},
        {"centre 20", bezierPathByTrimmingFromCentre(line, 20), {0, 0}, {100, 0}, 80, 4},
        {"to below 0", bezierPathByTrimmingToLength(line, -5), {0, 0}, {0, 0}, 0, 2},
        {"from beyond the end", bezierPathByTrimmingFromLength(line, 200), {0, 0}, {0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstPoint(c.trimmed), c.first) << c.what;
        EXPECT_EQ(lastPoint(c.trimmed), c.last) << c.what;
        EXPECT_DOUBLE_EQ(length(c.trimmed), c.length) << c.what;
        EXPECT_EQ(c.trimmed->elementCount(), c.elements) << c.what;
    }
    // The centre cut leaves the pieces 0-40 and 60-100.
    auto centre = bezierPathByTrimmingFromCentre(line, 20);
    NSPoint p;
    centre->elementAtIndex(1, &p);
    EXPECT_EQ(p, NSMakePoint(40, 0));
    centre->elementAtIndex(2, &p);
    EXPECT_EQ(p, NSMakePoint(60, 0));
}

TEST(PathTrimming, NothingToTrimAnswersTheSameObject)
{
    auto line = polyline({{0, 0}, {100, 0}});
    EXPECT_EQ(bezierPathByTrimmingToLength(line, 100), line);
    EXPECT_EQ(bezierPathByTrimmingToLength(line, 1000, 0.5), line);
    EXPECT_EQ(bezierPathByTrimmingFromLength(line, 0), line);
    EXPECT_EQ(bezierPathByTrimmingFromLength(line, -3, 0.5), line);
    EXPECT_NE(bezierPathByTrimmingToLength(line, 99), line);
    // The centre cut never hands back (or changes) the receiver.
    auto whole = bezierPathByTrimmingFromCentre(line, -200);
    EXPECT_NE(whole, line);
    EXPECT_EQ(line->elementCount(), 2);
}

TEST(PathTrimming, ClosedSquare)
{
    // From a length on the closing edge: a move-to on that edge, ending at
    // the first corner.
    auto tail = bezierPathByTrimmingFromLength(square(), 35);
    EXPECT_EQ(kinds(tail), (std::vector<NSBezierPathElement>{NSMoveToBezierPathElement, NSLineToBezierPathElement}));
    EXPECT_EQ(firstPoint(tail), NSMakePoint(0, 5));
    EXPECT_EQ(lastPoint(tail), NSMakePoint(0, 0));

    // From a length on the first edge: the rest of the square, open, without
    // a close-path that would draw back over the part cut off.
    auto rest = bezierPathByTrimmingFromLength(square(), 5);
    EXPECT_DOUBLE_EQ(length(rest), 35);
    EXPECT_EQ(firstPoint(rest), NSMakePoint(5, 0));
    EXPECT_EQ(lastPoint(rest), NSMakePoint(0, 0));
    EXPECT_FALSE(isPathClosed(rest));

    // A later closed subpath stays closed.
    auto rects = twoRectangles();
    auto later = bezierPathByTrimmingFromLength(rects, 5);
    EXPECT_DOUBLE_EQ(length(later), 95);
    EXPECT_TRUE(isPathClosed(later));
    EXPECT_EQ(firstPoint(later), NSMakePoint(5, 0));

    // Trimming to a length past a close keeps the close.
    auto firstSquare = bezierPathByTrimmingToLength(rects, 45);
    EXPECT_TRUE(subpathContainingElementIsClosed(firstSquare, 0));
    EXPECT_DOUBLE_EQ(length(firstSquare), 45);
    EXPECT_EQ(lastPoint(firstSquare), NSMakePoint(105, 0));
}

TEST(PathTrimming, Curve)
{
    double total = length(arch());
    for (double error : {0.1, 0.01}) {
        for (double at : {0.1 * total, 0.5 * total, 0.8 * total}) {
            auto head = bezierPathByTrimmingToLength(arch(), at, error);
            auto rest = bezierPathByTrimmingFromLength(arch(), at, error);
            EXPECT_LT(distanceToArch(lastPoint(head)), 1e-9) << at;
            EXPECT_LT(distanceToArch(firstPoint(rest)), 1e-9) << at;
            EXPECT_EQ(lastPoint(head), firstPoint(rest)) << at;
            EXPECT_NEAR(lengthWithMaximumError(head, error / 10), at, error) << at;
            EXPECT_NEAR(lengthWithMaximumError(rest, error / 10), total - at, 2 * error) << at;
        }
    }
}

// A curve's measure is the sum of straight distances over its halvings,
// whichever arithmetic computes them: the very same double for near and far
// curves, huge and not-a-number ones.
TEST(PathTrimming, CurveMeasuresAreSumsOfStraightDistances)
{
    using namespace CubicMaths;
    std::function<double(const Cubic&, double, int)> reference = [&](const Cubic& c, double error, int depth) {
        const double chord = straightDistance(c.p[0], c.p[3]);
        const double polygon =
            straightDistance(c.p[0], c.p[1]) + straightDistance(c.p[1], c.p[2]) + straightDistance(c.p[2], c.p[3]);
        if (depth == 0) error = std::max(error, polygon * 1e-12);
        if (!(polygon - chord > error) || depth >= 24) return (chord + polygon) / 2;
        Cubic left, right;
        splitCubic(c, 0.5, left, right);
        return reference(left, error, depth + 1) + reference(right, error, depth + 1);
    };
    const struct {
        const char* name;
        Cubic curve;
        double error;
    } cases[] = {
        {"arch", {{{0, 0}, {30, 60}, {70, 60}, {100, 0}}}, 0.01},
        {"loop", {{{0, 0}, {100, 100}, {0, 100}, {100, 0}}}, 0.1},
        {"backwards", {{{100, 7}, {-3, 60}, {20, -60}, {-100, 0}}}, 0.05},
        {"far out", {{{1e6, 1e6}, {1e6 + 30, 1e6}, {1e6, 1e6 + 20}, {1e6 + 50, 1e6 + 50}}}, 0.01},
        {"huge", {{{-3e30, 1e30}, {2e30, 4e30}, {5e30, -1e30}, {9e30, 2e30}}}, 1e28},
        {"past a float", {{{-3e38, 1e38}, {2e38, 4e38}, {5e38, -1e38}, {9e38, 2e38}}}, 1e36},
        {"not a number", {{{0, 0}, {NAN, 3}, {10, 10}, {20, 0}}}, 0.1},
    };
    for (const auto& c : cases) {
        const double expected = reference(c.curve, c.error, 0), measured = cubicLength(c.curve, c.error, 0);
        EXPECT_TRUE(measured == expected || (std::isnan(measured) && std::isnan(expected)))
            << c.name << ": " << measured << " against " << expected;
    }
}

namespace {

// Curves the splitting tests share: ordinary, degenerate and special.
std::vector<CubicMaths::Cubic> splitCurves()
{
    return {
        {{{0, 0}, {30, 60}, {70, 60}, {100, 0}}},                                    // an arch
        {{{0, 0}, {100, 100}, {0, 100}, {100, 0}}},                                  // a loop
        {{{0, 0}, {50, 0}, {50, 0}, {100, 0}}},                                      // straight
        {{{1e6, 1e6}, {1e6 + 0.3, 1e6}, {1e6, 1e6 + 0.2}, {1e6 + 0.5, 1e6 + 0.5}}},  // tiny, far out
        {{{5, 5}, {5, 5}, {5, 5}, {5, 5}}},                                          // a point
        {{{0, 0}, {NAN, 3}, {10, 10}, {20, 0}}},                                     // not a number
    };
}

}

// Splitting a curve at a length skips the measures its steps can do without;
// it must still take each step of the plain bisection and end where it ends.
TEST(PathTrimming, SplittingACurveAtALengthEndsWhereThePlainBisectionEnds)
{
    using namespace CubicMaths;
    auto bisection = [](const Cubic& c, double length, double error) {
        Cubic left, right;
        double lower = 0, upper = 1, t = 0.5;
        for (int step = 0; step < 64; ++step) {
            splitCubic(c, t, left, right);
            const double measured = cubicLength(left, error / 2, 0);
            if (std::fabs(length - measured) < error) break;
            const double next = length > measured ? (t + upper) / 2 : (t + lower) / 2;
            (length > measured ? lower : upper) = t;
            if (next == t) break;
            t = next;
        }
        return std::make_pair(left, right);
    };
    for (const Cubic& c : splitCurves()) {
        for (double error : {0.1, 1e-3, 1e-6}) {
            const double total = cubicLength(c, error / 2, 0);
            SplitMemo memo;
            for (double fraction : {0.01, 0.3, 0.5, 0.77, 0.999, 1.2}) {
                const double at = fraction * total;
                const auto [left, right] = bisection(c, at, error);
                Cubic memoLeft, memoRight, plainLeft, plainRight;
                splitCubicAtLength(c, at, error, memoLeft, memoRight, &memo);
                splitCubicAtLength(c, at, error, plainLeft, plainRight);
                for (int i = 0; i < 4; ++i) {
                    for (const Cubic* got : {&memoLeft, &plainLeft})
                        EXPECT_TRUE(got->p[i] == left.p[i] || std::isnan(left.p[i].x) || std::isnan(left.p[i].y))
                            << "curve " << c.p[1].x << " error " << error << " at " << fraction << " point " << i;
                    for (const Cubic* got : {&memoRight, &plainRight})
                        EXPECT_TRUE(got->p[i] == right.p[i] || std::isnan(right.p[i].x) || std::isnan(right.p[i].y))
                            << "curve " << c.p[1].x << " error " << error << " at " << fraction << " point " << i;
                }
            }
        }
    }
}

// Splitting many curves at once runs them side by side (in vector lanes where
// the processor has them): each split must be the one the curve gets alone,
// whatever its neighbours are doing, for runs of lengths on one curve, curves
// that change from one length to the next, curves with special points, and
// lengths past either end.
TEST(PathTrimming, SplittingCurvesSideBySideGivesEachItsOwnSplit)
{
    using namespace CubicMaths;
    std::vector<Cubic> shapes = splitCurves();
    shapes.push_back({{{0, 0}, {13.3, 3}, {26.7, -1}, {40, 2}}});                    // a gentle wave
    shapes.push_back({{{-3e38, 1e38}, {2e38, 4e38}, {5e38, -1e38}, {9e38, 2e38}}});  // past a float
    std::vector<Cubic> curves;
    std::vector<CGFloat> lengths;
    for (int round = 0; round < 3; ++round)
        for (const Cubic& c : shapes) {
            const double total = cubicLength(c, 0.05, 0);
            // A run on one curve, as the glyphs of a text give them.
            for (int step = 0; step <= 60; ++step)
                for (int repeat = 0; repeat <= round; ++repeat) {
                    curves.push_back(c);
                    lengths.push_back(total * (step + 0.37 * round) / 50);
                }
            for (double odd : {0.0, -1.0, double(NAN), double(INFINITY)}) {
                curves.push_back(c);
                lengths.push_back(odd);
            }
        }
    std::vector<Cubic> lefts(curves.size()), rights(curves.size());
    auto sameCubic = [](const Cubic& a, const Cubic& b) {
        for (int i = 0; i < 4; ++i)
            for (double d : {a.p[i].x - b.p[i].x, a.p[i].y - b.p[i].y})
                if (!(d == 0 || std::isnan(d))) return false;
        return true;
    };
    auto check = [&](const char* form) {
        for (size_t i = 0; i < curves.size(); ++i) {
            Cubic left, right;
            splitCubicAtLength(curves[i], lengths[i], 0.1, left, right);
            EXPECT_TRUE(sameCubic(lefts[i], left) && sameCubic(rights[i], right))
                << form << ": curve " << curves[i].p[1].x << " at " << lengths[i] << " (query " << i << ")";
        }
    };
    splitCubicsAtLengths(curves, lengths, 0.1, lefts, rights);
    check("side by side");
    // Whole curves measured together, as a walk along a path measures the
    // curves ahead, are measured as each alone.
    for (double error : {0.1, 1e-3}) {
        std::vector<CGFloat> together(curves.size());
        cubicLengths(curves, error, together);
        for (size_t i = 0; i < curves.size(); ++i) {
            const double alone = cubicLength(curves[i], error, 0);
            EXPECT_TRUE(together[i] == alone || (std::isnan(together[i]) && std::isnan(alone)))
                << "curve " << curves[i].p[1].x << " error " << error;
        }
        std::vector<Cubic> plainCurves;
        for (const Cubic& c : curves)
            if (curveFacts(c).plain) plainCurves.push_back(c);
        std::vector<CGFloat> plainTogether(plainCurves.size());
        cubicLengths(plainCurves, error, plainTogether);
        for (size_t i = 0; i < plainCurves.size(); ++i)
            EXPECT_EQ(plainTogether[i], cubicLength(plainCurves[i], error, 0)) << "plain curve " << i;
    }
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) {
        std::fill(lefts.begin(), lefts.end(), Cubic{});
        splitCubicsAtLengthsInLanes(curves, lengths, 0.1, lefts, rights);
        check("in lanes");
    }
#endif
}

// Runs of lengths on one curve, as the glyphs of a text give them, first
// walk the bisection's top levels together: random curves of many sizes and
// places, runs of every length from one up, lengths anywhere along the curve
// and on the edges of the error around each top node's measure, must each
// still give the split the curve gets alone.
TEST(PathTrimming, RunsOfLengthsOnOneCurveSplitAsEachAlone)
{
    using namespace CubicMaths;
    std::mt19937 random(58);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (double error : {0.1, 1e-2}) {
        std::vector<Cubic> curves;
        std::vector<CGFloat> lengths;
        for (int n = 0; n < 200; ++n) {
            const double scale = std::pow(10.0, 1.5 * (unit(random) + 1)), offset = 1e4 * unit(random);
            Cubic c;
            for (NSPoint& p : c.p) p = {offset + scale * unit(random), offset / 7 + scale * unit(random)};
            const double total = cubicLength(c, error / 2, 0);
            std::vector<CGFloat> run;
            const int count = n % 9 == 8 ? 40 : 1 + n % 9;
            for (int k = 0; k < count; ++k) run.push_back(total * (0.55 + 0.6 * unit(random)));
            if (n % 5 == 0) {
                // The edges around the top nodes' measures, t = 1/2 to 15/16.
                const int node = 1 + n / 5 % 15, depth = std::bit_width(unsigned(node)) - 1;
                const double t = double(2 * (node - (1 << depth)) + 1) / double(2 << depth);
                Cubic left, right;
                splitCubic(c, t, left, right);
                const double measured = cubicLength(left, error / 2, 0);
                for (double edge : {measured - error, measured + error})
                    for (double nudge : {0.0, 1e-9, -1e-9, 1e-7, -1e-7})
                        run.push_back(edge + nudge * std::max(1.0, std::fabs(edge)));
            }
            std::sort(run.begin(), run.end());
            for (CGFloat l : run) {
                curves.push_back(c);
                lengths.push_back(l);
            }
        }
        std::vector<Cubic> lefts(curves.size()), rights(curves.size());
        splitCubicsAtLengths(curves, lengths, error, lefts, rights);
        int wrong = 0;
        for (size_t i = 0; i < curves.size(); ++i) {
            Cubic left, right;
            splitCubicAtLength(curves[i], lengths[i], error, left, right);
            bool same = true;
            for (int k = 0; k < 4; ++k) same = same && lefts[i].p[k] == left.p[k] && rights[i].p[k] == right.p[k];
            if (!same && ++wrong <= 5) ADD_FAILURE() << "error " << error << ", query " << i << " at " << lengths[i];
        }
        EXPECT_EQ(wrong, 0) << "of " << curves.size() << " splits, error " << error;
    }
}

// Side by side, most turns of the bisection are taken in single precision
// with room for its rounding, and the rest exactly. Lengths placed on the
// very edges of the error around a node's measure, on curves of many sizes
// and far from the origin, must still give the scalar split.
TEST(PathTrimming, SplitsSideBySideHoldAtTheEdgesOfTheError)
{
    using namespace CubicMaths;
    std::mt19937 random(21);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (double error : {0.1, 1e-3}) {
        std::vector<Cubic> curves;
        std::vector<CGFloat> lengths;
        for (int n = 0; n < 24; ++n) {
            const double scale = std::pow(10.0, 2 * (unit(random) + 1) - 1), offset = 1e6 * unit(random);
            Cubic c;
            for (NSPoint& p : c.p) p = {offset + scale * unit(random), offset / 3 + scale * unit(random)};
            const double total = cubicLength(c, error / 2, 0);
            for (double t : {0.5, 0.25, 0.75, 0.375, 0.625, 0.8125}) {
                Cubic left, right;
                splitCubic(c, t, left, right);
                const double measured = cubicLength(left, error / 2, 0);
                for (double edge : {measured - error, measured + error})
                    for (double nudge : {0.0, 1e-12, -1e-12, 1e-9, -1e-9, 1e-6 * error, -1e-6 * error}) {
                        curves.push_back(c);
                        lengths.push_back(edge + nudge * std::max(1.0, std::fabs(edge)));
                    }
            }
            for (int k = 0; k < 8; ++k) {
                curves.push_back(c);
                lengths.push_back(total * (k + 0.5) / 8);
            }
        }
        std::vector<Cubic> lefts(curves.size()), rights(curves.size());
        splitCubicsAtLengths(curves, lengths, error, lefts, rights);
        for (size_t i = 0; i < curves.size(); ++i) {
            Cubic left, right;
            splitCubicAtLength(curves[i], lengths[i], error, left, right);
            bool same = true;
            for (int k = 0; k < 4; ++k) same = same && lefts[i].p[k] == left.p[k] && rights[i].p[k] == right.p[k];
            EXPECT_TRUE(same) << "error " << error << ", query " << i << " at " << lengths[i];
        }
    }
}
