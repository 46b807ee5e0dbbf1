// Objects, links and motion along a path, and text-line rectangles inside a
// shape from its horizontal crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AppKitExtensions/NSBezierPath+Text.ZAKAppKitExtensions.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSValue.h"
#include "RunLoopTestSupport.h"

using namespace NSBezierPathAppKitExt;

// Records every placement and answers a small path for each.
class RecordingFactory : public NSObject, public ZAKPathObjectFactory, public ZAKPathLinkFactory {
    NS_OBJECT(RecordingFactory, NSObject)
protected:
    RecordingFactory() = default;

public:
    // The position argument of each placeObjectAtPoint call, in call order; a 100-long line at
    // interval 100 must record exactly {0, 100}, so both ends of the path get an object.
    std::vector<CGFloat> positions;
    // From and to points of each placeLinkFromPoint call, in call order; the test requires every
    // pair to lie exactly one link length apart.
    std::vector<std::pair<NSPoint, NSPoint>> links;
    Id placeObjectAtPoint(NSPoint point, const Ref<NSBezierPath>&, CGFloat position, CGFloat, void*) override
    {
        positions.push_back(position);
        // Each placed object answers a 1 by 1 rectangle path;
        // bezierPathWithObjectsOnPathAtInterval's result is counted at five elements per object,
        // so its element count tells how many objects were placed.
        return NSBezierPath::bezierPathWithRect(NSMakeRect(point.x, point.y, 1, 1));
    }
    Id placeLinkFromPoint(NSPoint from, NSPoint to, const Ref<NSBezierPath>&, NSInteger, void*) override
    {
        links.push_back({from, to});
        // Each link answers a non-nil value; a 100-long line with 30-long links must give three,
        // since 3 x 30 = 90 fits and a fourth would end at 120.
        return NSValue::valueWithPoint(to);
    }
};
NS_CLASS_DEFINE(RecordingFactory)

// Records the positions it is moved to; answers NO once told to stop.
class MovedThing : public NSObject, public ZAKPathMovedObject {
    NS_OBJECT(MovedThing, NSObject)
protected:
    MovedThing() = default;

public:
    std::vector<CGFloat> positions;
    // What moveObjectTo answers; the motion test sets it to false to stop the looping object.
    bool keepGoing = true;
    bool moveObjectTo(NSPoint, CGFloat position, CGFloat, const Id&) override
    {
        positions.push_back(position);
        return keepGoing;
    }
};
NS_CLASS_DEFINE(MovedThing)

namespace {

// One horizontal segment from the origin, so its length is the argument and a position along it
// equals its x.
Ref<NSBezierPath> straight(CGFloat length)
{
    auto path = NSBezierPath::bezierPath();
    path->moveToPoint({0, 0});
    path->lineToPoint({length, 0});
    return path;
}

// Answers the reason of the NSException the call throws, checking its name is
// NSInvalidArgumentException on the way; when nothing is thrown it answers "(no exception)", which
// matches none of the substrings the callers look for, so they fail.
std::string invalidArgumentOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const NSException& e) {
        EXPECT_EQ(e.name()->UTF8String(), NSInvalidArgumentException);
        return e.reason()->UTF8String();
    }
    return "(no exception)";
}

}

TEST(ObjectsOnPath, ObjectsPatternsAndLinksOnAStraightLine)
{
    auto factory = NSObject::make<RecordingFactory>();
    auto objects = placeObjectsOnPathAtInterval(straight(100), 100, factory, nullptr);
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(factory->positions, (std::vector<CGFloat>{0, 100}));
    // Interval 25 on length 100 places objects at 0, 25, 50, 75 and 100: five rectangles of five
    // elements each.
    EXPECT_EQ(bezierPathWithObjectsOnPathAtInterval(straight(100), 25, factory, nullptr)->elementCount(), 5 * 5);

    auto links = placeLinksOnPathWithLinkLength(straight(100), 30, factory, nullptr);
    ASSERT_EQ(links->count(), 3u);
    for (auto [from, to] : factory->links) EXPECT_NEAR(std::hypot(to.x - from.x, to.y - from.y), 30, 1e-5);
    // A link longer than the whole path places none, and the answer is still an array, not nil.
    EXPECT_EQ(placeLinksOnPathWithLinkLength(straight(100), 150, factory, nullptr)->count(), 0u);

    auto pattern = NSBezierPath::bezierPathWithRect(NSMakeRect(-1, -1, 2, 2));
    // The 120 exceeds the path's length of 100, so no pattern is placed; the answer is an empty
    // path rather than nil.
    auto beyond = bezierPathWithPath(straight(100), pattern, 10, 120, false, nullptr);
    ASSERT_NE(beyond, nullptr);
    EXPECT_TRUE(beyond->isEmpty());
    // At 50 the pattern lands at 0, 50 and 100, three squares of five elements each.
    EXPECT_EQ(bezierPathWithPath(straight(100), pattern, 50)->elementCount(), 3 * 5);

    // A plain NSObject as factory fails the protocol check; rfind from index 0 checks that the
    // reason starts with "Factory object ".
    EXPECT_EQ(invalidArgumentOf([] {
                  placeObjectsOnPathAtInterval(straight(100), 10, NSObject::make<NSObject>(), nullptr);
              }).rfind("Factory object ", 0),
              0u);
    EXPECT_NE(invalidArgumentOf([] {
                  placeLinksOnPathWithLinkLength(straight(100), 10, nullptr, nullptr);
              }).find("does not implement the required protocol"),
              std::string::npos);
    EXPECT_NE(invalidArgumentOf([] {
                  moveObject(straight(100), NSObject::make<NSObject>(), 10, false, nullptr);
              }).find("Moved object "),
              std::string::npos);
}

// The fixture's Clock and loop drive the motion timers, so positions change only when the test
// advances the clock and runs the loop.
class PathMotion : public VirtualClockTest { };

TEST_F(PathMotion, StopsAtTheEndOrLoopsBackToTheStart)
{
    auto once = NSObject::make<MovedThing>(), looping = NSObject::make<MovedThing>();
    // Speed 50 along a length of 100: one pass takes 2 seconds.
    moveObject(straight(100), once, 50, false, nullptr);
    moveObject(straight(100), looping, 50, true, nullptr);
    // Both objects are placed at position 0 at once, before any time passes.
    ASSERT_EQ(once->positions.size(), 1u);
    EXPECT_EQ(once->positions[0], 0);

    Clock::advance(1);
    loop->runUntilIdle();
    EXPECT_NEAR(once->positions.back(), 50, 1e-6);
    Clock::advance(1);  // L / speed: the looping one is back at the start
    loop->runUntilIdle();
    // After 2 seconds the looping object has covered 100, the whole length, and is back at 0.
    EXPECT_NEAR(looping->positions.back(), 0, 1e-4);
    Clock::advance(0.5);
    loop->runUntilIdle();
    // At 2.5 seconds the one-shot object would be at 125; it is held at the path's end, 100, and
    // stops.
    EXPECT_EQ(once->positions.back(), 100);
    size_t stopped = once->positions.size();

    // The looping one goes on while a tracking loop runs; the other has stopped.
    Clock::advance(0.2);
    // The motion also runs in the event tracking mode: after 2.7 seconds, 2.7 x 50 = 135, less one
    // length of 100, puts the looping object at 35.
    loop->runModeBeforeDate(NSEventTrackingRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0));
    EXPECT_EQ(once->positions.size(), stopped);
    EXPECT_NEAR(looping->positions.back(), 35, 1e-3);

    // Once moveObjectTo answers NO the motion ends: the count after 0.1 s stays the same through
    // one more second.
    looping->keepGoing = false;
    Clock::advance(0.1);
    loop->runUntilIdle();
    size_t last = looping->positions.size();
    Clock::advance(1);
    loop->runUntilIdle();
    EXPECT_EQ(looping->positions.size(), last);

    // A path of length 0 starts nothing.
    auto still = NSObject::make<MovedThing>();
    auto point = NSBezierPath::bezierPath();
    point->moveToPoint({5, 5});
    point->lineToPoint({5, 5});
    // A path of length 0 gets not even the call at position 0.
    moveObject(point, still, 10, true, nullptr);
    EXPECT_TRUE(still->positions.empty());
}

TEST(LineFragments, CrossingsAndRectanglesInsideAShape)
{
    auto rect = NSBezierPath::bezierPathWithRect(NSMakeRect(10, 10, 100, 50));
    // A line at y 11 crosses the rectangle's left and right sides, at x 10 and x 110, answered
    // left to right.
    auto points = intersectingPointsWithHorizontalLineAtY(rect, 11);
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->count(), 2u);
    EXPECT_EQ(static_ref_cast<NSValue>(points->objectAtIndex(0))->pointValue(), NSMakePoint(10, 11));
    EXPECT_EQ(static_ref_cast<NSValue>(points->objectAtIndex(1))->pointValue(), NSMakePoint(110, 11));
    // The top of the rectangle is at 10 + 50 = 60; at 60.5 nothing is crossed and the answer is
    // nil, while at exactly 60 the top edge still counts.
    EXPECT_EQ(intersectingPointsWithHorizontalLineAtY(rect, 60.5), nullptr);
    EXPECT_NE(intersectingPointsWithHorizontalLineAtY(rect, 60), nullptr);

    // first is the expected lowest fragment, each later one lies 10 higher per index, and count is
    // how many fragments the shape holds.
    struct Case {
        const char* what;
        NSRect shape;
        CGFloat lineHeight;
        NSRect first;
        size_t count;
    } cases[] = {
        {"above the origin", NSMakeRect(10, 10, 100, 50), 10, NSMakeRect(10, 10, 100, 10), 5},
        {"below the origin", NSMakeRect(-50, -80, 100, 50), 10, NSMakeRect(-50, -80, 100, 10), 5},
        {"narrower than 1 point", NSMakeRect(10, 10, 0.8, 50), 10, NSZeroRect, 0},
    };
    // Height 50 at line height 10 gives 5 fragments, also below the origin; a shape less than 1
    // point wide gives none.
    for (const Case& c : cases) {
        auto shape = NSBezierPath::bezierPathWithRect(c.shape);
        auto rects = lineFragmentRectsForFixedLineheight(shape, c.lineHeight);
        ASSERT_EQ(rects->count(), c.count) << c.what;
        for (NSUInteger i = 0; i < rects->count(); ++i) {
            NSRect want = c.first;
            want.origin.y += 10 * double(i);
            EXPECT_EQ(static_ref_cast<NSValue>(rects->objectAtIndex(i))->rectValue(), want) << c.what << " " << i;
        }
    }

    NSRect remaining;
    // The proposed rect spans x 0 to 500; the fragment is its part inside the rectangle, x 10 to
    // 110, and remaining starts at the rectangle's right side, 110, with the proposed width 500
    // kept.
    NSRect fragment = lineFragmentRectForProposedRect(rect, NSMakeRect(0, 20, 500, 10), &remaining);
    EXPECT_EQ(fragment, NSMakeRect(10, 20, 100, 10));
    EXPECT_EQ(remaining, NSMakeRect(110, 20, 500, 10));
    // A proposed rect wholly right of the shape gets NSZeroRect, and remaining is set to
    // NSZeroRect too.
    EXPECT_EQ(lineFragmentRectForProposedRect(rect, NSMakeRect(200, 20, 50, 10), &remaining), NSZeroRect);
    EXPECT_EQ(remaining, NSZeroRect);
}
