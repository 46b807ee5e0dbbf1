// The selection from keys, clicks, the wheel and the scroller, its animation
// time, and the action of Return and the double click.
#include "AppHarness.h"
#include "CoverFlowFixture.h"
#include "Foundation/NSLog.h"
#include "LogCapture.h"
#include "QuartzCore/CAAnimation.h"

namespace {

// Key codes for Return, Left, Right, Home and End, handed to key() and the driver's key() as the
// key pressed.
constexpr uint16_t kReturn = 36, kLeft = 123, kRight = 124, kHome = 115, kEnd = 119;

// Records the keys that reach it.
class KeySink : public NSResponder {
    // Records the keyCode of every keyDown it receives, in order. As the view's next responder, it
    // shows which keys the view passed on.
    NS_OBJECT(KeySink, NSResponder)
protected:
    KeySink() = default;

public:
    std::vector<unsigned short> keys;
    void keyDown(const Ref<NSEvent>& event) override { keys.push_back(event->keyCode()); }
};
NS_CLASS_DEFINE(KeySink)

class CoverFlowSelection : public CoverFlowTest {
protected:
    // Each test's action target. Its selectionAtAction is compared with the view's selection index
    // at the time the action arrived.
    Ref<CoverTarget> target = NSObject::make<CoverTarget>();
    void SetUp() override
    {
        CoverFlowTest::SetUp();
        // Every test starts from an 800 by 400 view with five solid covers, and settle() runs
        // before any input is sent.
        makeView(NSMakeSize(800, 400));
        view->setContent(solids(5));
        settle();
    }
};

// The modifier flags come from the event being dispatched, so the keys go
// through the application's own loop here.
TEST(CoverFlowSelectionTime, ShiftOrCapsLockSlowTheMoveDown)
{
    Ref<ZAKCoverFlowView> view;
    Ref<NSWindow> window;
    // The application runs its own NSApplicationMain while the second lambda drives it. onMain
    // runs code on the application's thread, and waitIdle waits until queued events have been
    // handled.
    AppHarness::run(
        [] { return NSApplicationMain(0, nullptr); },
        [&](AppDriver& d) {
            d.onMain([&] {
                window = NSObject::alloc<NSWindow>()->initWithContentRect(
                    NSMakeRect(100, 100, 800, 400), NSTitledWindowMask, NSBackingStoreBuffered, false);
                view = static_ref_cast<ZAKCoverFlowView>(
                    NSObject::alloc<ZAKCoverFlowView>()->initWithFrame(NSMakeRect(0, 0, 800, 400)));
                window->setContentView(view);
                window->makeKeyAndOrderFront(nullptr);
                window->makeFirstResponder(view);
                view->setContent(CoverFlowTest::solids(6));
            });
            d.waitIdle();
            struct Case {
                NSUInteger flags;
                double seconds;
            } cases[] = {{0, 0.7}, {NSShiftKeyMask, 2.1}, {NSAlphaShiftKeyMask, 2.1}, {NSCommandKeyMask, 0.7}};
            // Each case presses Right once from the last selection, so with six covers the four
            // presses reach 1 to 4 and never hit the end.
            NSInteger expected = 0;
            for (const auto& c : cases) {
                d.key(kRight, c.flags);
                d.waitIdle();
                d.onMain([&] {
                    EXPECT_EQ(view->selectionIndex(), ++expected);
                    // The move's duration is read from the scroll layer's "bounds" animation,
                    // which must exist right after the key.
                    auto animation = view->scrollLayer()->animationForKey("bounds"_ns);
                    ASSERT_TRUE(animation);
                    EXPECT_DOUBLE_EQ(animation->duration(), c.seconds) << c.flags;
                });
                // Moving the clock 3 seconds lets even a 2.1-second animation finish before the
                // next key.
                d.advance(3);
            }
            // The view and window are released on the application's thread before the run loop is
            // told to end.
            d.onMain([&] {
                window->orderOut(nullptr);
                view = nullptr;
                window = nullptr;
            });
            d.terminate();
        });
}

TEST_F(CoverFlowSelection, UserInputIsClampedAndOutOfRangeIndexesIgnored)
{
    // Left at index 0 stays at 0. Seven Rights from 0 stop at 4, the last of five covers, and the
    // scroller's value follows the selection.
    key(kLeft);
    EXPECT_EQ(view->selectionIndex(), 0);
    for (int i = 0; i < 7; ++i) key(kRight);
    EXPECT_EQ(view->selectionIndex(), 4);
    EXPECT_EQ(view->scroller()->integerValue(), 4);
    // 5 is one past the end, and -1 and 100 are outside; each is ignored and leaves 4.
    for (NSInteger ignored : {5, -1, 100}) {
        view->setSelectionIndex(ignored);
        EXPECT_EQ(view->selectionIndex(), 4) << ignored;
    }
    view->setSelectionIndex(2);
    EXPECT_EQ(view->selectionIndex(), 2);
    EXPECT_EQ(view->scroller()->integerValue(), 2);
    // Home and End go to the first and the last object.
    key(kHome);
    EXPECT_EQ(view->selectionIndex(), 0);
    key(kEnd);
    EXPECT_EQ(view->selectionIndex(), 4);
    EXPECT_EQ(view->scroller()->integerValue(), 4);
    // Setting the selection back to 2 makes a refused setSelectedObject visible as no change.
    view->setSelectionIndex(2);

    // A foreign object is refused with a log line; a contained one selected.
    LogCapture log;
    // A newly made solid is not in the content, so it is refused with exactly one log line.
    view->setSelectedObject(solid(NSMakeSize(4, 4)));
    EXPECT_EQ(view->selectionIndex(), 2);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(
        log.lines()[0].find("[ZAKCoverFlowView setSelectedObject:] -- The view does not contain the specified object."),
        std::string::npos);
    view->setSelectedObject(view->content()->objectAtIndex(3));
    EXPECT_EQ(view->selectionIndex(), 3);
    EXPECT_EQ(view->selectedObject(), view->content()->objectAtIndex(3));
}

TEST_F(CoverFlowSelection, ReturnSendsTheActionOrPassesTheKeyOn)
{
    // Before a target and action are set, Return is passed to the next responder instead of being
    // handled.
    auto sink = NSObject::make<KeySink>();
    view->setNextResponder(sink);
    key(kReturn);
    EXPECT_TRUE(target->selectionAtAction.empty());
    EXPECT_EQ(sink->keys, std::vector<unsigned short>{kReturn});

    view->setTarget(target);
    view->setAction("open:");
    view->setSelectionIndex(2);
    // With a target set, Return sends the action with selection 2 and does not reach the sink, so
    // its count stays 1.
    key(kReturn);
    EXPECT_EQ(target->selectionAtAction, std::vector<NSInteger>{2});
    EXPECT_EQ(sink->keys.size(), 1u);
    key(0);  // "a": not the view's
    EXPECT_EQ(sink->keys.size(), 2u);
}

// A click with click count 2 on the third cover sends the action while the selection is still 1,
// then selects index 2.
TEST_F(CoverFlowSelection, ClicksSelectAndADoubleClickActsBeforeSelecting)
{
    view->setTarget(target);
    view->setAction("open:");
    view->setSelectionIndex(1);
    settle();
    const NSRect third = view->rectForItemAtIndex(2);
    const NSPoint p = screenPoint(NSMakePoint(NSMidX(third), NSMidY(third)));
    server().injectMouse(NSEventTypeLeftMouseDown, p, 0, 2);
    server().injectMouse(NSEventTypeLeftMouseUp, p, 0, 2);
    pump();
    EXPECT_EQ(target->selectionAtAction, std::vector<NSInteger>{1});
    EXPECT_EQ(view->selectionIndex(), 2);
    // A single click selects without acting; a click on no item does nothing.
    NSRunLoop::currentRunLoop()->advance(1);
    settle();
    const NSRect second = view->rectForItemAtIndex(1);
    click(NSMakePoint(NSMidX(second), NSMidY(second)));
    EXPECT_EQ(view->selectionIndex(), 1);
    NSRunLoop::currentRunLoop()->advance(1);
    // (400, 398) lies near the top edge of the 400-point-high view, where no cover is expected, so
    // the selection stays 1 and no action follows.
    click(NSMakePoint(400, 398));
    EXPECT_EQ(view->selectionIndex(), 1);
    EXPECT_EQ(target->selectionAtAction.size(), 1u);
}

// A delta of 0.4 or less in size does nothing, while 0.41 moves one step. A positive delta moves
// back and a negative one moves forward. When dy passes the limit it decides, as in (-3, 0.41)
// giving -1, and -5 still moves only one step.
TEST_F(CoverFlowSelection, TheWheelStepsOnlyPastFourTenths)
{
    struct Case {
        CGFloat dx, dy;
        NSInteger step;
    } cases[] = {{0, 0.4, 0},   {0, -0.4, 0},  {0.4, 0, 0},   {-0.4, 0.4, 0}, {0, 0.41, -1},
                 {0, -0.41, 1}, {0.41, 0, -1}, {-0.41, 0, 1}, {-3, 0.41, -1}, {0, -5, 1}};
    const NSPoint p = screenPoint(NSMakePoint(400, 200));
    for (const auto& c : cases) {
        // Each case starts at the middle index 2, so a step either way stays inside the five
        // covers.
        view->setSelectionIndex(2);
        server().injectScroll(p, c.dx, c.dy, 0, true);
        pump();
        EXPECT_EQ(view->selectionIndex(), 2 + c.step) << c.dx << ", " << c.dy;
    }
}

}  // namespace
