// The window core: first responder on click, the title bar the layer draws,
// cursors and cursor rectangles, and the headless server's key state and
// hot-key bookkeeping.
#include "WindowingFixture.h"

#include "AppKit/NSCursor.h"
#include "AppKit/NSTextView.h"

namespace {

// Records who was first responder when its mouse-down arrived.
class CoreClickView : public RecordingView {
    NS_OBJECT(CoreClickView, RecordingView)
protected:
    CoreClickView() = default;

public:
    // The value acceptsFirstResponder returns; the test sets it false to make a view that declines
    // to become first responder on a click.
    bool accepts = true;
    // One entry per mouse-down, true when this view was already first responder as the event
    // arrived, so the test can show the window switched first responder before dispatching the
    // click.
    std::vector<bool> wasFirstAtDown;
    bool acceptsFirstResponder() const override { return accepts; }
    void mouseDown(const Ref<NSEvent>& e) override
    {
        auto w = window();
        // Compares raw pointers against the responder the window holds; a view outside any window
        // records false.
        wasFirstAtDown.push_back(w && w->firstResponder().get() == this);
        RecordingView::mouseDown(e);
    }
};
NS_CLASS_DEFINE(CoreClickView)

class CoreCloseDelegate : public NSObject, public NSWindowDelegate {
    NS_OBJECT(CoreCloseDelegate, NSObject)
protected:
    CoreCloseDelegate() = default;

public:
    // The answer windowShouldClose gives; it starts false, so the first close-box click is
    // refused.
    bool allow = false;
    // Counts windowShouldClose calls, while willClose counts windowWillClose notifications, so a
    // refused close raises only this one.
    int asked = 0;
    int willClose = 0;
    std::optional<bool> windowShouldClose(const Id&) override
    {
        ++asked;
        return allow;
    }
    void windowWillClose(const Ref<NSNotification>&) override { ++willClose; }
};
NS_CLASS_DEFINE(CoreCloseDelegate)

// Adds one cursor rectangle over its left half whenever asked.
class CoreCursorView : public RecordingView {
    NS_OBJECT(CoreCursorView, RecordingView)
protected:
    CoreCursorView() = default;

public:
    Ref<NSCursor> cursor;
    // Counts resetCursorRects calls, which the cursor test reads to see when the window asks the
    // view again.
    int resets = 0;
    void resetCursorRects() override
    {
        ++resets;
        // Half the bounds width: for a 200-wide view the rectangle spans x 0 to 100, so pointer
        // positions in the right half fall outside it.
        addCursorRect(NSMakeRect(0, 0, bounds().size.width / 2, bounds().size.height), cursor);
    }
};
NS_CLASS_DEFINE(CoreCursorView)

}

// Adds to the shared fixture a helper that puts up a titled key window and a probe that counts
// dark pixels in that window's title bar rows.
class CoreWindowTest : public WindowingTest {
protected:
    // A titled window with its content rectangle at (100, 200, 300, 150): the
    // title bar covers global y 350 to 372, screen rows 708 to 729.
    Ref<NSWindow> titledWindow(NSUInteger extraStyle, const char* title)
    {
        auto w = NSObject::alloc<NSWindow>()->initWithContentRect(
            NSMakeRect(100, 200, 300, 150), NSTitledWindowMask | extraStyle, NSBackingStoreBuffered, false);
        w->setTitle(NSString::stringWithUTF8String(title));
        w->makeKeyAndOrderFront(nullptr);
        // Pumped so the window is drawn before the test reads screen pixels.
        pump();
        return w;
    }

    // Dark (text) pixels in a column range of the title bar's rows.
    static int darkPixels(int x0, int x1)
    {
        auto image = server().screenImage();
        int dark = 0;
        // Rows 708 to 729 and columns x0 up to but not including x1.
        for (int row = 708; row < 730; ++row)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = image->pixel(size_t(x), size_t(row));
                // A pixel counts as dark when each of its bytes at bits 16 to 23, 8 to 15 and 0 to
                // 7 is below 0x80; bits above 23 are not looked at.
                if (((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80) ++dark;
            }
        return dark;
    }
};

TEST_F(CoreWindowTest, LeftMouseDownMakesAnAcceptingViewFirstResponderBeforeItsMouseDown)
{
    auto w = makeWindow(NSMakeRect(100, 100, 300, 200), NSColor::whiteColor());
    auto accepting = NSObject::alloc<CoreClickView>();
    accepting->initWithFrame(NSMakeRect(0, 0, 100, 100));
    auto refusing = NSObject::alloc<CoreClickView>();
    refusing->initWithFrame(NSMakeRect(150, 0, 100, 100));
    refusing->accepts = false;
    w->contentView()->addSubview(accepting);
    w->contentView()->addSubview(refusing);
    w->makeKeyAndOrderFront(nullptr);
    pump();

    click(NSMakePoint(150, 150));
    ASSERT_EQ(accepting->wasFirstAtDown.size(), 1u);
    EXPECT_TRUE(accepting->wasFirstAtDown[0]);
    EXPECT_EQ(w->firstResponder(), Ref<NSResponder>(accepting));

    // A view that declines leaves the first responder where it was; a right
    // click changes nothing either.
    click(NSMakePoint(300, 150));
    EXPECT_EQ(refusing->downs.size(), 1u);
    EXPECT_EQ(w->firstResponder(), Ref<NSResponder>(accepting));
    // Clearing the first responder hands it back to the window, so the right click below has to
    // leave the window itself as first responder rather than move it to the accepting view.
    w->makeFirstResponder(nullptr);
    server().injectMouse(NSEventTypeRightMouseDown, NSMakePoint(150, 150));
    server().injectMouse(NSEventTypeRightMouseUp, NSMakePoint(150, 150));
    pump();
    EXPECT_EQ(w->firstResponder(), Ref<NSResponder>(w));
}

TEST_F(CoreWindowTest, ClickingATextViewMakesItFirstResponder)
{
    auto w = makeWindow(NSMakeRect(100, 100, 300, 200), NSColor::whiteColor());
    auto text = NSObject::alloc<NSTextView>();
    text->initWithFrame(NSMakeRect(10, 10, 200, 100));
    w->contentView()->addSubview(text);
    w->makeKeyAndOrderFront(nullptr);
    pump();
    // Precondition: the text view must not already be first responder, or the click would prove
    // nothing.
    ASSERT_NE(w->firstResponder(), Ref<NSResponder>(text));
    click(NSMakePoint(150, 150));
    EXPECT_EQ(w->firstResponder(), Ref<NSResponder>(text));
}

TEST_F(CoreWindowTest, TitleBarShowsTheTitleCentredAndACloseBox)
{
    // The content spans global x 100 to 400, so its centre is x 250; ink is looked for in 200 to
    // 300 and must be absent in two side bands that keep clear of the close box.
    auto w = titledWindow(NSClosableWindowMask, "Plumbline Window");
    // The title's ink sits around the middle (x 250 global), not at the sides.
    EXPECT_GT(darkPixels(200, 300), 20);
    EXPECT_EQ(darkPixels(125, 170), 0);
    EXPECT_EQ(darkPixels(330, 398), 0);
    // The close box: a red disc 8 points in from the left edge.
    const uint32_t box = screenPixel(114, 719);
    EXPECT_GT((box >> 16) & 0xFF, 0xC0u);
    EXPECT_LT((box >> 8) & 0xFF, 0x80u);

    // Without the closable style there is no close box.
    auto plain = titledWindow(0, "");
    const uint32_t bar = screenPixel(114, 719);
    // Red and blue bytes equal and high, unlike the red box's.
    EXPECT_EQ((bar >> 16) & 0xFF, bar & 0xFF);
    EXPECT_GT(bar & 0xFF, 0xC0u);
    EXPECT_EQ(darkPixels(100, 400), 0);
    (void)w;
}

TEST_F(CoreWindowTest, CloseBoxSendsPerformCloseWhichAsksTheDelegate)
{
    auto w = titledWindow(NSClosableWindowMask, "Close me");
    auto delegateObject = NSObject::make<CoreCloseDelegate>();
    auto delegate = static_ref_cast<CoreCloseDelegate>(delegateObject);
    w->setDelegate(delegateObject);
    // Global y 361 lies in the title bar band 350 to 372, and x 114 is the close-box point probed
    // in the drawing test.
    const NSPoint box = NSMakePoint(114, 361);

    // Pressed in the box but released outside it: nothing.
    server().injectMouse(NSEventTypeLeftMouseDown, box);
    server().injectMouse(NSEventTypeLeftMouseUp, NSMakePoint(200, 361));
    pump();
    EXPECT_EQ(delegate->asked, 0);
    // Elsewhere in the title bar: nothing.
    click(NSMakePoint(250, 361));
    EXPECT_EQ(delegate->asked, 0);

    click(box);
    // The delegate refuses, so the window stays on screen and windowWillClose is not sent.
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_TRUE(w->isVisible());
    delegate->allow = true;
    // With allow set, performClose goes ahead: asked reaches 2, willClose 1, and the window leaves
    // the screen.
    click(box);
    EXPECT_EQ(delegate->asked, 2);
    EXPECT_EQ(delegate->willClose, 1);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(CoreWindowTest, CursorSetPushPopAndImageCursors)
{
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());
    // Each standard cursor paired with the theme name the headless server records when it is set.
    const std::pair<Ref<NSCursor>, const char*> named[] = {
        {NSCursor::arrowCursor(), "left_ptr"},
        {NSCursor::pointingHandCursor(), "pointer"},
        {NSCursor::resizeLeftRightCursor(), "sb_h_double_arrow"},
        {NSCursor::resizeUpDownCursor(), "sb_v_double_arrow"},
        {NSCursor::openHandCursor(), "grab"},
        {NSCursor::closedHandCursor(), "grabbing"},
        {NSCursor::IBeamCursor(), "xterm"},
        {NSCursor::crosshairCursor(), "crosshair"},
    };
    for (const auto& [cursor, name] : named) {
        cursor->set();
        EXPECT_EQ(server().currentCursor().themeName, name);
        EXPECT_EQ(NSCursor::currentCursor(), cursor);
    }
    // Two calls give the same object, so cursors compare by reference.
    EXPECT_EQ(NSCursor::pointingHandCursor(), NSCursor::pointingHandCursor());

    NSCursor::arrowCursor()->set();
    // Pushes stack above the arrow set just before; each pop shows the cursor below it.
    NSCursor::IBeamCursor()->push();
    NSCursor::closedHandCursor()->push();
    EXPECT_EQ(server().currentCursor().themeName, "grabbing");
    NSCursor::pop();
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::IBeamCursor());
    // An instance pop works like the class pop: the stack is now empty and the arrow set before
    // the pushes shows again.
    NSCursor::IBeamCursor()->pop();
    EXPECT_EQ(server().currentCursor().themeName, "left_ptr");
    const int changes = server().cursorChanges();
    NSCursor::pop();  // empty stack
    // A pop on an empty stack sends nothing to the server, so its change count is unchanged.
    EXPECT_EQ(server().cursorChanges(), changes);

    auto image = NSImage::initWithSize(NSMakeSize(16, 12));
    image->lockFocus();
    NSColor::blackColor()->setFill();
    NSRectFill(NSMakeRect(0, 0, 16, 12));
    image->unlockFocus();
    auto custom = NSObject::alloc<NSCursor>()->initWithImage(image, NSMakePoint(5, 0));
    custom->set();
    // An image cursor has no theme name; the server keeps its image and the hot spot passed to
    // initWithImage instead.
    EXPECT_EQ(server().currentCursor().themeName, "");
    ASSERT_TRUE(server().currentCursor().image);
    EXPECT_EQ(server().currentCursor().image->width(), 16u);
    EXPECT_EQ(server().currentCursor().image->height(), 12u);
    EXPECT_EQ(server().currentCursor().hotSpot, NSMakePoint(5, 0));
}

TEST_F(CoreWindowTest, CursorRectsSetTheirCursorOnEntryAndTheArrowOnLeaving)
{
    auto w = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(100, 100, 200, 100), NSBorderlessWindowMask,
                                                              NSBackingStoreBuffered, false);
    auto view = NSObject::alloc<CoreCursorView>();
    view->initWithFrame(NSMakeRect(0, 0, 200, 100));
    view->cursor = NSCursor::pointingHandCursor();
    w->setContentView(view);
    w->makeKeyAndOrderFront(nullptr);
    pump();
    // Reset to the arrow so the first entry into the rectangle has a change to make.
    NSCursor::arrowCursor()->set();

    // The window starts at global x 100, so x 150 is view x 50, inside the rectangle x 0 to 100.
    server().injectPointer(NSMakePoint(150, 150));  // left half
    pump();
    // Exactly one resetCursorRects call by this point.
    EXPECT_EQ(view->resets, 1);
    EXPECT_EQ(server().currentCursor().themeName, "pointer");
    EXPECT_EQ(server().currentCursor().window, w->windowNumber());
    // Moving inside the rectangle sets nothing more.
    const int changes = server().cursorChanges();
    server().injectPointer(NSMakePoint(160, 140));
    pump();
    EXPECT_EQ(server().cursorChanges(), changes);
    // Global x 250 is view x 150, past the rectangle, so leaving it sets the arrow.
    server().injectPointer(NSMakePoint(250, 150));  // right half
    pump();
    EXPECT_EQ(server().currentCursor().themeName, "left_ptr");

    // Invalidating asks the view again; a new cursor shows on the next entry.
    view->cursor = NSCursor::IBeamCursor();
    w->invalidateCursorRectsForView(view);
    // Invalidation calls resetCursorRects again at once, before any pointer move.
    EXPECT_EQ(view->resets, 2);
    server().injectPointer(NSMakePoint(120, 150));
    pump();
    EXPECT_EQ(server().currentCursor().themeName, "xterm");

    // Discarded rectangles set nothing; a resize asks for them again.
    w->discardCursorRects();
    server().injectPointer(NSMakePoint(250, 150));
    server().injectPointer(NSMakePoint(120, 150));
    pump();
    // Still the I-beam: with the rectangles discarded, neither leaving nor re-entering changes the
    // cursor.
    EXPECT_EQ(server().currentCursor().themeName, "xterm");
    view->cursor = NSCursor::crosshairCursor();
    // Width 300 makes the rectangle view x 0 to 150, global 100 to 250; the resize brings the
    // third resetCursorRects call, and x 121 falls inside.
    w->setFrame(NSMakeRect(100, 100, 300, 100), true);
    server().injectPointer(NSMakePoint(121, 150));
    pump();
    EXPECT_EQ(view->resets, 3);
    EXPECT_EQ(server().currentCursor().themeName, "crosshair");
}

TEST_F(CoreWindowTest, HeadlessServerKnowsHeldKeysAndForgetsHotKeysHeldElsewhere)
{
    WindowServer& base = server();
    // Read through the WindowServer base reference, so the headless server's own key state answers
    // isKeyDown.
    EXPECT_FALSE(base.isKeyDown(0));
    server().injectKey(0, 0, true);                // a
    server().injectKey(56, NSShiftKeyMask, true);  // shift
    EXPECT_TRUE(base.isKeyDown(0));
    EXPECT_TRUE(base.isKeyDown(56));
    server().injectKey(0, 0, false);
    EXPECT_FALSE(base.isKeyDown(0));
    EXPECT_TRUE(base.isKeyDown(56));
    // A key never pressed reads as up.
    EXPECT_FALSE(base.isKeyDown(200));
    server().injectKey(56, 0, false);
    EXPECT_FALSE(base.isKeyDown(56));
    pump();

    server().holdHotKeyElsewhere(49, 256);
    // A combination held elsewhere can't be registered: registerHotKey returns 0.
    EXPECT_EQ(server().registerHotKey(49, 256, [] {}), 0);
    server().clearHotKeysHeldElsewhere();
    // Once cleared, the same combination registers and yields a nonzero handle, which is
    // unregistered before the test ends.
    const NSInteger registration = server().registerHotKey(49, 256, [] {});
    EXPECT_NE(registration, 0);
    server().unregisterHotKey(registration);
}
