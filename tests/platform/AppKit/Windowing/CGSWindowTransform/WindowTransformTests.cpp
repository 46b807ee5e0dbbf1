// A window's display transform is recorded by the window server.
#include <cmath>

#include "AppKit/CGSWindowTransform.h"
#include "WindowingFixture.h"

// Adds nothing to WindowingTest; it only gives these tests their own fixture name.
class WindowTransformTest : public WindowingTest { };

TEST_F(WindowTransformTest, TransformIsRecordedAndBadOnesRefused)
{
    auto w = makeWindow(NSMakeRect(100, 100, 80, 60), NSColor::whiteColor());
    const CGSConnectionID cid = CGSMainConnectionID();
    // It doubles coordinates about (40, 30), the centre of the 80 x 60 window: 2·40 − 40 = 40 and
    // 2·30 − 30 = 30 stay put. Being finite and invertible, it is accepted and recorded.
    const CGAffineTransform half{2, 0, 0, 2, -40, -30};
    EXPECT_EQ(CGSSetWindowTransform(cid, w->windowNumber(), half), kCGErrorSuccess);
    EXPECT_EQ(server().windowInfo(w->windowNumber())->transform, half);
    EXPECT_EQ(CGSGetWindowTransform(cid, w->windowNumber()), half);

    // Each case breaks one thing: the connection, the window number or the matrix.
    struct Case {
        const char* name;
        CGSConnectionID connection;
        NSInteger window;
        CGAffineTransform transform;
    } refused[] = {
        {"another connection", cid + 1, w->windowNumber(), CGAffineTransformIdentity},
        {"no such window", cid, 99999, CGAffineTransformIdentity},
        {"not invertible", cid, w->windowNumber(), {0, 0, 0, 0, 0, 0}},
        {"not finite", cid, w->windowNumber(), {NAN, 0, 0, 1, 0, 0}},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(CGSSetWindowTransform(c.connection, c.window, c.transform), kCGErrorIllegalArgument) << c.name;
        // After every refused set, the transform recorded earlier must still come back, so a
        // refusal leaves the window untouched.
        EXPECT_EQ(CGSGetWindowTransform(cid, w->windowNumber()), half) << c.name;
    }
}
