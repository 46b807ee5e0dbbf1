// Child windows: moved with their parent however the parent moves (its
// title bar dragged, the window manager), ordered just above it, gone from
// the screen with it.
#include <algorithm>

#include "WindowingFixture.h"

namespace {

class ChildWindowTest : public WindowingTest {
protected:
    void SetUp() override
    {
        WindowingTest::SetUp();
        parent = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(300, 300, 400, 300), NSTitledWindowMask,
                                                                  NSBackingStoreBuffered, false);
        parent->makeKeyAndOrderFront(nullptr);
        other = makeWindow(NSMakeRect(900, 300, 200, 200), NSColor::blueColor());
        child = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(450, 250, 100, 60), NSBorderlessWindowMask,
                                                                 NSBackingStoreBuffered, false);
        pump();
    }
    // Front to back, as the server stacks them.
    static size_t place(const Ref<NSWindow>& w)
    {
        const auto order = server().windowOrder();
        return size_t(std::find(order.begin(), order.end(), w->windowNumber()) - order.begin());
    }
    Ref<NSWindow> parent, other, child;
};

TEST_F(ChildWindowTest, FollowsItsParentDraggedByTheTitleBarOrMovedByTheManager)
{
    parent->addChildWindow(child, NSWindowAbove);
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->parentWindow(), parent);
    EXPECT_EQ(parent->childWindows(), std::vector<Ref<NSWindow>>{child});
    EXPECT_EQ(server().windowInfo(child->windowNumber())->parent, WSWindowID(parent->windowNumber()));

    // The title bar, 10 points below the frame's top.
    const NSPoint grab = NSMakePoint(500, NSMaxY(parent->frame()) - 10);
    server().injectMouse(NSEventTypeLeftMouseDown, grab);
    server().injectMouse(NSEventTypeLeftMouseDragged, NSMakePoint(grab.x + 40, grab.y - 30));
    server().injectMouse(NSEventTypeLeftMouseDragged, NSMakePoint(grab.x + 70, grab.y - 55));
    server().injectMouse(NSEventTypeLeftMouseUp, NSMakePoint(grab.x + 70, grab.y - 55));
    pump();
    ASSERT_EQ(parent->frame().origin, NSMakePoint(370, 245));
    EXPECT_EQ(child->frame(), NSMakeRect(520, 195, 100, 60));
    EXPECT_EQ(server().windowInfo(child->windowNumber())->frame, child->frame());

    // A window manager's move reaches AppKit through the server.
    server().reportFrameChange(parent->windowNumber(), NSMakeRect(100, 500, 400, parent->frame().size.height));
    pump();
    EXPECT_EQ(child->frame(), NSMakeRect(250, 450, 100, 60));

    // Removed, it stays where it is.
    parent->removeChildWindow(child);
    parent->setFrameOrigin(NSMakePoint(0, 0));
    EXPECT_EQ(child->frame(), NSMakeRect(250, 450, 100, 60));
    EXPECT_FALSE(child->parentWindow());
    EXPECT_TRUE(parent->childWindows().empty());
    EXPECT_EQ(server().windowInfo(child->windowNumber())->parent, 0u);
}

TEST_F(ChildWindowTest, IsOrderedWithItsParentAndLeavesWithIt)
{
    parent->addChildWindow(child, NSWindowAbove);
    other->orderFront(nullptr);
    EXPECT_LT(place(other), place(child));
    // The parent to the front brings its child along, just above it.
    parent->orderFront(nullptr);
    EXPECT_EQ(place(child) + 1, place(parent));
    EXPECT_LT(place(child), place(other));

    parent->orderOut(nullptr);
    EXPECT_FALSE(child->isVisible());
    parent->orderFront(nullptr);
    EXPECT_TRUE(child->isVisible());

    // A child below its parent; a closed child is no longer one.
    auto below = makeWindow(NSMakeRect(320, 320, 50, 50), NSColor::redColor());
    parent->addChildWindow(below, NSWindowBelow);
    EXPECT_EQ(place(below), place(parent) + 1);
    child->close();
    EXPECT_EQ(parent->childWindows(), std::vector<Ref<NSWindow>>{below});
    // No window becomes its own ancestor.
    below->addChildWindow(parent, NSWindowAbove);
    EXPECT_FALSE(parent->parentWindow());
}

}  // namespace
