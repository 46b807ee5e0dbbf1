// Windows post their update notice once per pass of the main run loop, and
// only while someone listens.
#include <map>

#include "Foundation/NSNotificationCenter.h"
#include "WindowingFixture.h"

namespace {

// CountingWindow counts each call to update() and then forwards to NSWindow::update. This lets the
// test tell whether the run loop asked a window at all, apart from whether a notice was posted.
class CountingWindow : public NSWindow {
    NS_OBJECT(CountingWindow, NSWindow)
protected:
    CountingWindow() = default;

public:
    int updates = 0;
    void update() override
    {
        ++updates;
        NSWindow::update();
    }
};

}

NS_CLASS_DEFINE(CountingWindow)

class WindowUpdateTest : public WindowingTest { };

TEST_F(WindowUpdateTest, OneNoticePerVisibleWindowPerPass)
{
    // The reference from alloc is kept and returned, so callers get a CountingWindow and can read
    // its updates field.
    auto make = [](NSRect frame) {
        auto w = NSObject::alloc<CountingWindow>();
        w->initWithContentRect(frame, NSBorderlessWindowMask, NSBackingStoreBuffered, false);
        return w;
    };
    auto a = make(NSMakeRect(0, 0, 50, 50)), b = make(NSMakeRect(100, 0, 50, 50)),
         hidden = make(NSMakeRect(0, 0, 9, 9));
    a->orderFront(nullptr);
    b->orderFront(nullptr);
    pump();
    auto loop = NSRunLoop::currentRunLoop();
    // With distantPast as the limit date, runModeBeforeDate returns after a single pass instead of
    // waiting for input.
    const auto onePass = [&] { loop->runModeBeforeDate(NSDefaultRunLoopMode, NSDate::distantPast()); };

    onePass();  // nobody listens: no window is even asked
    EXPECT_EQ(a->updates + b->updates + hidden->updates, 0);

    std::map<NSObject*, int> notices;
    Id token = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSString::stringWithUTF8String(NSWindowDidUpdateNotification), nullptr, nullptr,
        [&](const Ref<NSNotification>& n) { ++notices[n->object().get()]; });
    // Each pass adds exactly one notice per visible window, so after pass n both a and b have been
    // counted n times.
    for (int pass = 1; pass <= 3; ++pass) {
        onePass();
        EXPECT_EQ(notices[a.get()], pass);
        EXPECT_EQ(notices[b.get()], pass);
    }
    EXPECT_EQ(notices[hidden.get()], 0);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    // One more pass after removeObserver. a->updates staying at 3 shows that windows are no longer
    // asked once nobody listens.
    onePass();
    EXPECT_EQ(a->updates, 3);
}
