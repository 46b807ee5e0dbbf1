// Window controllers, closing, key status and moving by the background.
#include "WindowingFixture.h"

#include "AppKit/NSBundleNibLoading.h"
#include "AppKit/NSWindowController.h"

// Counts windowWillClose notices, so the close test can check that the delegate heard exactly one.
class CloseRecorder : public NSObject, public NSWindowDelegate {
    NS_OBJECT(CloseRecorder, NSObject)
protected:
    CloseRecorder() = default;

public:
    int willClose = 0;
    void windowWillClose(const Ref<NSNotification>&) override { ++willClose; }
};
NS_CLASS_DEFINE(CloseRecorder)

class LoadingController : public NSWindowController {
    NS_OBJECT(LoadingController, NSWindowController)
protected:
    LoadingController() = default;

public:
    int didLoad = 0;
    void windowDidLoad() override { ++didLoad; }
};
NS_CLASS_DEFINE(LoadingController)

// Moves itself in mouseDragged:, like the guideline windows.
class SelfMovingWindow : public NSWindow {
    NS_OBJECT(SelfMovingWindow, NSWindow)
protected:
    SelfMovingWindow() = default;

public:
    void mouseDragged(const Ref<NSEvent>& e) override
    {
        // Moves the frame by the event's deltas, adding deltaX and subtracting deltaY. The drag
        // test expects this to give the same displacement as the background drag on a plain
        // window.
        setFrameOrigin(NSMakePoint(frame().origin.x + e->deltaX(), frame().origin.y - e->deltaY()));
    }
};
NS_CLASS_DEFINE(SelfMovingWindow)

TEST_F(WindowingTest, ShowWindowMakesKeyOnlyWindowsThatCanBecomeKey)
{
    // The same steps run for a titled and a borderless window. Only the titled one is expected to
    // become key after showWindow.
    for (NSUInteger style : {NSUInteger(NSTitledWindowMask), NSUInteger(NSBorderlessWindowMask)}) {
        auto w = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(0, 0, 50, 50), style,
                                                                  NSBackingStoreBuffered, false);
        auto c = NSObject::alloc<NSWindowController>()->initWithWindow(w);
        c->showWindow(nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->isKeyWindow(), style == NSTitledWindowMask);
        // initWithWindow also sets the window's link back to its controller.
        EXPECT_EQ(w->windowController(), c);
    }
}

TEST_F(WindowingTest, CloseOrdersOutTellsTheDelegateAndKeepsTheControllersWindow)
{
    auto delegate = NSObject::make<CloseRecorder>();
    // Only a weak reference is kept outside the block, so afterwards the window lives through the
    // controller alone.
    Weak<NSWindow> weak;
    Ref<NSWindowController> controller;
    {
        auto w = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(0, 0, 50, 50), NSTitledWindowMask,
                                                                  NSBackingStoreBuffered, false);
        w->setDelegate(delegate);
        controller = NSObject::alloc<NSWindowController>()->initWithWindow(w);
        weak = w;
        controller->showWindow(nullptr);
    }
    // close orders the window out and, after the pump, the delegate has heard willClose once.
    controller->close();
    pump();
    EXPECT_EQ(delegate->willClose, 1);
    // weak still resolving after close shows the controller kept its window.
    ASSERT_TRUE(weak.get());
    EXPECT_FALSE(weak.get()->isVisible());
    EXPECT_FALSE(weak.get()->isKeyWindow());
    controller->showWindow(nullptr);  // the same window comes back
    EXPECT_TRUE(weak.get()->isVisible());
}

TEST_F(WindowingTest, ControllerLoadsItsInterfaceFileOnFirstUse)
{
    int loads = 0;
    // This loader stands in for interface-file loading. It counts every request, fails for any
    // name but "Panel", and for "Panel" makes a window and hands it to the owner the way an outlet
    // would.
    NSBundleExt::setNibLoaderForTesting([&](const Ref<NSString>& name, const Id& owner) {
        ++loads;
        if (name->UTF8String() != "Panel") return false;
        auto w = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(0, 0, 50, 50), NSTitledWindowMask,
                                                                  NSBackingStoreBuffered, false);
        static_ref_cast<NSWindowController>(owner)->setWindow(w);  // the outlet
        return true;
    });
    auto c = NSObject::alloc<LoadingController>();
    c->initWithWindowNibName("Panel"_ns);
    // Initialising with a nib name loads nothing. The first window() call loads, and the second
    // reuses the kept window, so loads and didLoad both stay at 1.
    EXPECT_FALSE(c->isWindowLoaded());
    EXPECT_TRUE(c->window());
    EXPECT_TRUE(c->window());
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(c->didLoad, 1);
    // For "Missing" the loader returns false and window() gives null.
    auto missing = NSObject::alloc<NSWindowController>()->initWithWindowNibName("Missing"_ns);
    EXPECT_FALSE(missing->window());
    // The hook is set back to nullptr before loads, which the lambda captures by reference, goes
    // out of scope.
    NSBundleExt::setNibLoaderForTesting(nullptr);
}

TEST_F(WindowingTest, MovableByBackgroundUnlessTheWindowMovesItself)
{
    auto plain = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(0, 0, 100, 100), NSBorderlessWindowMask,
                                                                  NSBackingStoreBuffered, false);
    auto self = NSObject::alloc<SelfMovingWindow>();
    self->initWithContentRect(NSMakeRect(300, 0, 100, 100), NSBorderlessWindowMask, NSBackingStoreBuffered, false);
    // Both windows get the same drag: down 50 points into the window at y 50, pointer to 20 points
    // right and y 80, then up.
    for (const Ref<NSWindow>& w : {plain, Ref<NSWindow>(self)}) {
        w->setMovableByWindowBackground(true);
        w->orderFront(nullptr);
        const NSPoint start{w->frame().origin.x + 50, 50};
        server().injectMouse(NSEventTypeLeftMouseDown, start);
        pump();
        server().injectPointer(NSMakePoint(start.x + 20, 80));
        server().injectMouse(NSEventTypeLeftMouseUp, NSMakePoint(start.x + 20, 80));
        pump();
    }
    // The plain window is moved by the background drag, (0, 0) to (20, 30). The self-moving one
    // goes from (300, 0) to (320, 30), which means only one of the two movers applied the drag.
    EXPECT_EQ(plain->frame().origin, NSMakePoint(20, 30));
    EXPECT_EQ(self->frame().origin, NSMakePoint(320, 30));  // moved once, not twice
}
