// Editing paths by partcode: the shape checksum, constrained and linked
// moves, deletion, insertion and removal of elements, and hit testing.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "AppKitExtensions/NSBezierPath+Editing.ZAKAppKitExtensions.h"

using namespace NSBezierPathAppKitExt;

namespace {

Ref<NSBezierPath> line(NSPoint from, NSPoint to)
{
    auto path = NSBezierPath::bezierPath();
    path->moveToPoint(from);
    path->lineToPoint(to);
    return path;
}

// Move (0, 0), curve to (100, 0) with handles (0, 50), (100, 50), curve to
// (200, 0) with handles (100, -50), (200, -50): a smooth joint at (100, 0).
Ref<NSBezierPath> twoCurves()
{
    auto path = NSBezierPath::bezierPath();
    path->moveToPoint({0, 0});
    path->curveToPoint({100, 0}, {0, 50}, {100, 50});
    path->curveToPoint({200, 0}, {100, -50}, {200, -50});
    return path;
}

// elementAtIndex fills up to three points into the zeroed array. Move-to and line-to use index 0
// only; a curve gives control point 1, control point 2 and its end at indexes 0, 1 and 2.
NSPoint pointOf(const Ref<NSBezierPath>& path, NSInteger element, int index)
{
    NSPoint p[3] = {};
    path->elementAtIndex(element, p);
    return p[index];
}

void expectPoint(NSPoint got, NSPoint want, const std::string& what, double tolerance = 1e-6)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

// The last line-to ends on the start (0, 0), so element 3 shares its point with the move-to, and
// the close is element 4.
Ref<NSBezierPath> closedTriangle()
{
    auto path = NSBezierPath::bezierPath();
    path->moveToPoint({0, 0});
    path->lineToPoint({50, 0});
    path->lineToPoint({50, 50});
    path->lineToPoint({0, 0});
    path->closePath();
    return path;
}

}

// Each case runs through the path's checksum. The cases show that coordinates round to whole
// units, so 10.4 matches 10 but 10.6 does not. They also show that a line along y gives the same
// value as one along x, and that a not-a-number coordinate counts as 0.
TEST(PathEditing, ChecksumRoundsToWholeUnits)
{
    struct Case {
        const char* what;
        Ref<NSBezierPath> path;
        uint64_t want;
    } cases[] = {
        {"empty path", NSBezierPath::bezierPath(), 0x95DD8B3},
        {"line to (10, 0)", line({0, 0}, {10, 0}), 0x95DDCF9},
        {"line to (10.4, 0)", line({0, 0}, {10.4, 0}), 0x95DDCF9},
        {"line to (10.6, 0)", line({0, 0}, {10.6, 0}), 0x95DDCF8},
        {"line to (0, 10): the same value", line({0, 0}, {0, 10}), 0x95DDCF9},
        {"not a number counts as 0", line({0, 0}, {NAN, 10}), 0x95DDCF9},
    };
    for (const Case& c : cases) EXPECT_EQ(checksum(c.path), c.want) << c.what;
    // Coordinates far outside any integer range must still checksum; only the absence of a crash
    // or sanitizer report is checked, not the value.
    checksum(line({0, 0}, {1e300, -1e300}));  // no undefined rounding
}

TEST(PathEditing, ConstrainedMovesSnapToTheNearestStep)
{
    struct Case {
        double degrees, want;
    } cases[] = {{20, 15}, {23, 30}, {-23, -30}, {-8, -15}, {7, 0}, {-7, 0}};
    for (const Case& c : cases) {
        auto path = line({0, 0}, {100, 0});
        // The cursor is placed at the given angle and radius 100. The result must snap to the
        // nearest multiple of 15 degrees and keep the radius, so 23 gives 30, 20 gives 15 and 7
        // gives 0.
        double a = c.degrees * std::numbers::pi / 180;
        moveControlPointPartcode(path, partcodeForElement(1), NSMakePoint(100 * std::cos(a), 100 * std::sin(a)),
                                 kZAKPathMoveConstrainsAngle);
        NSPoint p = pointOf(path, 1, 0);
        EXPECT_NEAR(std::atan2(p.y, p.x) * 180 / std::numbers::pi, c.want, 1e-9) << c.degrees;
        EXPECT_NEAR(std::hypot(p.x, p.y), 100, 1e-9) << c.degrees;
    }
}

TEST(PathEditing, TheEndOfAClosedSubpathOnItsStartMovesTheStart)
{
    auto path = closedTriangle();
    // Moves that change nothing (no element, past the end) leave the next
    // move free to carry the start along.
    for (NSInteger partcode : {NSInteger(0), NSInteger(2), partcodeForElement(9), partcodeForElementControlPoint(1, 3)})
        moveControlPointPartcode(path, partcode, {7, 7}, kZAKPathMoveKeepsHandlesInLine);
    expectPoint(pointOf(path, 0, 0), {0, 0}, "nothing moved");
    // Without options the move-to follows the point on it, but the closing line's end stays at (0,
    // 0).
    moveControlPointPartcode(path, partcodeForElement(3), {5, 5}, 0);
    expectPoint(pointOf(path, 0, 0), {5, 5}, "the move-to");
    expectPoint(pointOf(path, 3, 0), {0, 0}, "the end without option 1");

    // With linked handles the end follows the start.
    path = closedTriangle();
    moveControlPointPartcode(path, partcodeForElement(3), {-5, -5}, kZAKPathMoveKeepsHandlesInLine);
    expectPoint(pointOf(path, 0, 0), {-5, -5}, "the move-to with option 1");
    expectPoint(pointOf(path, 3, 0), {-5, -5}, "the end with option 1");
}

// Worked case for option 1: the moved handle is (20, 40) from the joint (100, 0), a length of
// about 44.72. The other handle keeps length 50 the opposite way, at about (77.64, -44.72).
// Mirroring gives 2 * (100, 0) - (120, 40) = (80, -40). With options 0 the handle stays at (100,
// -50).
TEST(PathEditing, LinkedHandlesStayInLine)
{
    // Control point 2 of the first curve moved to (120, 40): the opposite
    // handle keeps its length of 50 (option 1) or mirrors the move (option 2).
    struct Case {
        NSUInteger options;
        NSPoint want;
    } cases[] = {
        {kZAKPathMoveKeepsHandlesInLine, {100 - 50 * 20 / std::hypot(20, 40), -50 * 40 / std::hypot(20, 40)}},
        {kZAKPathMoveKeepsHandlesInLine | kZAKPathMoveMirrorsHandles, {80, -40}},
        {0, {100, -50}},
    };
    for (const Case& c : cases) {
        auto path = twoCurves();
        moveControlPointPartcode(path, partcodeForElementControlPoint(1, 1), {120, 40}, c.options);
        expectPoint(pointOf(path, 1, 1), {120, 40}, "moved handle");
        NSPoint got = pointOf(path, 2, 0);
        EXPECT_NEAR(got.x, c.want.x, 1e-4) << c.options;
        EXPECT_NEAR(got.y, c.want.y, 1e-4) << c.options;
    }

    // Moving the joint carries both of its handles.
    auto path = twoCurves();
    // The joint moves by (10, 10), so both handles shift by the same amount: (100, 50) goes to
    // (110, 60) and (100, -50) goes to (110, -40).
    moveControlPointPartcode(path, partcodeForElementControlPoint(1, 2), {110, 10}, 0);
    expectPoint(pointOf(path, 1, 1), {110, 60}, "handle before the joint");
    expectPoint(pointOf(path, 2, 0), {110, -40}, "handle after the joint");
}

TEST(PathEditing, DeletionAndRemovalAnswerTheReceiverWhenNothingGoes)
{
    auto path = twoCurves();
    // Each call below deletes or removes nothing and must hand back the same object. The cases are
    // a handle of a curve, partcode 0, index 3 past the three elements, and index -1.
    EXPECT_EQ(deleteControlPointForPartcode(path, partcodeForElementControlPoint(1, 0)).get(), path.get());
    EXPECT_EQ(deleteControlPointForPartcode(path, 0).get(), path.get());
    EXPECT_EQ(bezierPathByRemovingElementsAtIndexes(path, NSIndexSet::indexSetWithIndex(3)).get(), path.get());
    EXPECT_EQ(bezierPathByRemovingElementAtIndex(path, -1).get(), path.get());

    // Deleting the joint merges the two curves into one.
    auto merged = deleteControlPointForPartcode(path, partcodeForElementControlPoint(1, 2));
    ASSERT_EQ(merged->elementCount(), 2);
    expectPoint(pointOf(merged, 1, 0), {0, 50}, "control point 1 of the merged curve");
    expectPoint(pointOf(merged, 1, 2), {200, 0}, "its end");
    EXPECT_EQ(path->elementCount(), 3);

    // Deleting the first point makes the next one the start.
    auto rest = deleteControlPointForPartcode(path, 4);
    ASSERT_EQ(rest->elementCount(), 2);
    EXPECT_EQ(rest->elementAtIndex(0), NSMoveToBezierPathElement);
    expectPoint(pointOf(rest, 0, 0), {100, 0}, "new start");

    // A removed line of a closed triangle breaks it: the close becomes a line.
    auto triangle = NSBezierPath::bezierPath();
    triangle->moveToPoint({0, 0});
    triangle->lineToPoint({10, 0});
    triangle->lineToPoint({10, 10});
    triangle->closePath();
    // Removing the first line-to of move, line, line, close leaves four elements. A move-to takes
    // index 1, and the close turns into a line-to back to (0, 0) at index 3.
    auto broken = bezierPathByRemovingElementAtIndex(triangle, 1);
    ASSERT_EQ(broken->elementCount(), 4);
    EXPECT_EQ(broken->elementAtIndex(1), NSMoveToBezierPathElement);
    EXPECT_EQ(broken->elementAtIndex(3), NSLineToBezierPathElement);
    expectPoint(pointOf(broken, 3, 0), {0, 0}, "line back to the start");
    EXPECT_EQ(bezierPathByRemovingTrailingElements(triangle, 2)->elementCount(), 2);
}

TEST(PathEditing, HitTesting)
{
    auto path = twoCurves();
    // A point farther than the tolerance of 4 from every control point answers 0.
    EXPECT_EQ(partcodeHitByPoint(path, {500, 500}, 4), 0);
    EXPECT_EQ(partcodeHitByPoint(path, {1, 1}, 4), 4);
    EXPECT_EQ(partcodeHitByPoint(path, {100, 49}, 4), partcodeForElementControlPoint(1, 1));
    EXPECT_EQ(partcodeHitByPoint(path, {199, 1}, 4), partcodeForElementControlPoint(2, 2));
    EXPECT_EQ(partcodeHitByPoint(path, {101, 1}, 4, 0, true), partcodeForElementControlPoint(1, 2));

    CGFloat t = -1;
    NSPoint nearest;
    // (25, 1) lies 1 from the line, within 3. The parameter is 25 / 100 = 0.25, and the nearest
    // point is its foot on the line.
    EXPECT_EQ(elementHitByPoint(line({0, 0}, {100, 0}), {25, 1}, 3, &t, &nearest), 1);
    EXPECT_NEAR(t, 0.25, 1e-9);
    expectPoint(nearest, {25, 0}, "nearest on the line");
    // At distance 10, beyond the tolerance of 3, no element is hit and -1 comes back.
    EXPECT_EQ(elementHitByPoint(line({0, 0}, {100, 0}), {25, 10}, 3, &t), -1);
    // When nothing is within the tolerance, the point asked about is returned unchanged.
    expectPoint(nearestPointToPoint(line({0, 0}, {100, 0}), {25, 50}, 3), {25, 50}, "no hit: the point itself");

    auto boxes = boundingBoxesForPartcode(path, partcodeForElementControlPoint(1, 2));
    EXPECT_EQ(boxes->count(), 2u);
}

TEST(PathEditing, InsertingSplitsTheElementHit)
{
    // The line is split at the foot of (40, 1) on it, so the path becomes move, line to (40, 0),
    // line to (100, 0).
    auto straight = insertControlPointAtPoint(line({0, 0}, {100, 0}), {40, 1}, 3, NSLineToBezierPathElement);
    ASSERT_NE(straight, nullptr);
    ASSERT_EQ(straight->elementCount(), 3);
    expectPoint(pointOf(straight, 1, 0), {40, 0}, "split point of the line");
    expectPoint(pointOf(straight, 2, 0), {100, 0}, "end of the line");

    // Asked for a curve, the first piece from 0 to 40 becomes a curve whose control point 1 sits a
    // quarter along it, at (10, 0).
    auto curved = insertControlPointAtPoint(line({0, 0}, {100, 0}), {40, 1}, 3, NSCurveToBezierPathElement);
    ASSERT_EQ(curved->elementCount(), 3);
    EXPECT_EQ(curved->elementAtIndex(1), NSCurveToBezierPathElement);
    expectPoint(pointOf(curved, 1, 0), {10, 0}, "control point at a quarter");

    // A curve split at its middle: the halves meet on the curve.
    auto arch = NSBezierPath::bezierPath();
    arch->moveToPoint({0, 0});
    arch->curveToPoint({100, 0}, {0, 100}, {100, 100});
    // At t = 0.5 the arch is at x = 0.375 * 100 + 0.125 * 100 = 50 and y = 0.375 * 100 + 0.375 *
    // 100 = 75, so the split falls at its middle.
    auto halves = insertControlPointAtPoint(arch, {50, 75}, 2, NSCurveToBezierPathElement);
    ASSERT_NE(halves, nullptr);
    ASSERT_EQ(halves->elementCount(), 3);
    expectPoint(pointOf(halves, 1, 2), {50, 75}, "split point of the curve", 1e-3);
    // (50, 20) lies about 55 below the arch, far beyond the tolerance of 2, so nothing is inserted
    // and null comes back.
    EXPECT_EQ(insertControlPointAtPoint(arch, {50, 20}, 2, NSCurveToBezierPathElement), nullptr);
}
