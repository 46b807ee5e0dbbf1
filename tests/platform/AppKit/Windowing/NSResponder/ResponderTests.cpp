// Actions along the responder chain, key routing, key bindings, tracking
// rectangles, the event queue and autoresizing.
#include "WindowingFixture.h"

#include "AppKit/NSMenu.h"
#include "AppKit/NSWindowController.h"
#include "WindowServer/USKeyboardLayout.h"

// A view that can become first responder and records, in `hits`, each action, key equivalent,
// keyDown and tracking enter or exit it receives. Tests compare `hits` against the exact expected
// order.
class ChainView : public RecordingView {
    NS_OBJECT(ChainView, RecordingView)
protected:
    // The constructor is protected, so instances come only from NSObject::alloc or make.
    ChainView() = default;

public:
    // Registers viewAction: by selector so the responder chain can find it. ChainController
    // registers the same selector, and the explicit-target check relies on that.
    static void describeClass(NSClassMembers<ChainView>& m) { m.action("viewAction:", &ChainView::viewAction); }
    // Returning true is what lets the fixture's makeFirstResponder(view) take effect, so
    // untargeted actions and keys start at this view.
    bool acceptsFirstResponder() const override { return true; }
    void viewAction(const Id&) { hits.push_back("view"); }
    bool performKeyEquivalent(const Ref<NSEvent>& e) override
    {
        // Only Command-K ("k" ignoring modifiers) is claimed. Any other key returns false, so it
        // moves on to the menu and then to keyDown.
        if (e->charactersIgnoringModifiers()->UTF8String() != "k") return false;
        hits.push_back("view key equivalent");
        return true;
    }
    // Records the characters so a test can tell which key fell through every key equivalent.
    void keyDown(const Ref<NSEvent>& e) override { hits.push_back("keyDown " + e->characters()->UTF8String()); }
    void mouseEntered(const Ref<NSEvent>& e) override
    {
        // trackingNumber carries the tag that addTrackingRect returned, so entries and exits can
        // be matched to their rectangle.
        hits.push_back("entered " + std::to_string(e->trackingNumber()));
    }
    void mouseExited(const Ref<NSEvent>& e) override
    {
        hits.push_back("exited " + std::to_string(e->trackingNumber()));
    }
    std::vector<std::string> hits;
};
NS_CLASS_DEFINE(ChainView)

class ChainRecorder : public NSObject, public NSWindowDelegate {
    NS_OBJECT(ChainRecorder, NSObject)
protected:
    ChainRecorder() = default;

public:
    static void describeClass(NSClassMembers<ChainRecorder>& m)
    {
        m.action("delegateAction:", &ChainRecorder::delegateAction);
        m.action("menuAction:", &ChainRecorder::menuAction);
    }
    void delegateAction(const Id&) { hits.push_back("window delegate"); }
    void menuAction(const Id&) { hits.push_back("m"); }
    std::vector<std::string> hits;
};
NS_CLASS_DEFINE(ChainRecorder)

class AppChainRecorder : public NSObject {
    NS_OBJECT(AppChainRecorder, NSObject)
protected:
    AppChainRecorder() = default;

public:
    static void describeClass(NSClassMembers<AppChainRecorder>& m)
    {
        m.action("appDelegateAction:", &AppChainRecorder::appDelegateAction);
    }
    void appDelegateAction(const Id&) { hits.push_back("app delegate"); }
    std::vector<std::string> hits;
};
NS_CLASS_DEFINE(AppChainRecorder)

class ChainController : public NSWindowController {
    NS_OBJECT(ChainController, NSWindowController)
protected:
    ChainController() = default;

public:
    static void describeClass(NSClassMembers<ChainController>& m)
    {
        m.action("controllerAction:", &ChainController::controllerAction);
        m.action("viewAction:", &ChainController::viewAction);
    }
    void controllerAction(const Id&) { hits.push_back("controller"); }
    void viewAction(const Id&) { hits.push_back("controller view action"); }
    std::vector<std::string> hits;
};
NS_CLASS_DEFINE(ChainController)

class BindingRecorder : public NSResponder {
    NS_OBJECT(BindingRecorder, NSResponder)
protected:
    BindingRecorder() = default;

public:
    void doCommandBySelector(const SEL& s) override { last = s; }
    // Casts without checking, so the text passed in must be an NSString.
    void insertText(const Id& text) override { last = "insertText " + static_ref_cast<NSString>(text)->UTF8String(); }
    std::string last;
};
NS_CLASS_DEFINE(BindingRecorder)

namespace {

// Builds one titled window whose content view is the first responder, with a window delegate, a
// window controller and an application delegate. Each can then answer one action along the chain.
struct ChainFixture {
    Ref<NSWindow> window;
    Ref<ChainView> view;
    Ref<ChainRecorder> windowDelegate = NSObject::make<ChainRecorder>();
    Ref<AppChainRecorder> appDelegate = NSObject::make<AppChainRecorder>();
    Ref<ChainController> controller;

    ChainFixture()
    {
        window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(100, 100, 200, 100), NSTitledWindowMask,
                                                                  NSBackingStoreBuffered, false);
        view = NSObject::alloc<ChainView>();
        view->initWithFrame(NSMakeRect(0, 0, 200, 100));
        window->setContentView(view);
        window->setDelegate(windowDelegate);
        controller = NSObject::alloc<ChainController>();
        controller->initWithWindow(window);
        NSApp->setDelegate(appDelegate);
        // The window is made key before its first responder is set, so untargeted actions and keys
        // start at the view.
        window->makeKeyAndOrderFront(nullptr);
        window->makeFirstResponder(view);
    }
    // Clears the application delegate so NSApp does not keep a recorder from a finished test.
    ~ChainFixture() { NSApp->setDelegate(nullptr); }
};

}

TEST_F(WindowingTest, ActionsTravelTheResponderChain)
{
    ChainFixture f;
    // With a null target the search starts at the first responder. Each of the next four selectors
    // is answered by a different stop, and nobodyAction: by none, so sendAction returns false.
    EXPECT_TRUE(NSApp->sendAction("viewAction:", nullptr, nullptr));
    EXPECT_TRUE(NSApp->sendAction("delegateAction:", nullptr, nullptr));
    EXPECT_TRUE(NSApp->sendAction("controllerAction:", nullptr, nullptr));
    EXPECT_TRUE(NSApp->sendAction("appDelegateAction:", nullptr, nullptr));
    EXPECT_FALSE(NSApp->sendAction("nobodyAction:", nullptr, nullptr));
    // An explicit target gets the action even when the chain would answer first.
    EXPECT_TRUE(NSApp->sendAction("viewAction:", f.controller, nullptr));
    EXPECT_EQ(f.view->hits, std::vector<std::string>{"view"});
    EXPECT_EQ(f.windowDelegate->hits, std::vector<std::string>{"window delegate"});
    EXPECT_EQ(f.controller->hits, (std::vector<std::string>{"controller", "controller view action"}));
    EXPECT_EQ(f.appDelegate->hits, std::vector<std::string>{"app delegate"});
    // NSApp itself answers terminate:, so the search ends at the application.
    EXPECT_EQ(NSApp->targetForAction("terminate:"), Id(NSApp));
}

TEST_F(WindowingTest, KeyEquivalentsGoToViewsThenTheMenuThenKeyDown)
{
    ChainFixture f;
    auto menu = NSObject::make<ChainRecorder>();
    auto mainMenu = NSMenu::menuWithTitle("Main"_ns);
    auto file = NSMenu::menuWithTitle("File"_ns);
    // The File item has no action or key equivalent. It only carries the submenu that holds the
    // "m" item.
    mainMenu->addItemWithTitle("File"_ns, {}, ""_ns)->setSubmenu(file);
    file->addItemWithTitle("M"_ns, "menuAction:", "m"_ns)->setTarget(menu);
    NSApp->setMainMenu(mainMenu);
    // Each key is pressed and released with Command held. K is taken by the view, M by the menu
    // item, and X by nobody, so X ends in keyDown.
    for (uint16_t code : {kVK_ANSI_K, kVK_ANSI_M, kVK_ANSI_X}) {
        server().injectKey(code, NSCommandKeyMask, true);
        server().injectKey(code, NSCommandKeyMask, false);
    }
    // Injected events are handled only when pump runs, so all the checks come after it.
    pump();
    EXPECT_EQ(f.view->hits, (std::vector<std::string>{"view key equivalent", "keyDown x"}));
    EXPECT_EQ(menu->hits, std::vector<std::string>{"m"});
    // Removes the menu so later tests see no "m" key equivalent.
    NSApp->setMainMenu(nullptr);
}

TEST_F(WindowingTest, StandardKeyBindings)
{
    auto r = NSObject::make<BindingRecorder>();
    struct Case {
        uint16_t code;
        NSUInteger flags;
        std::string expected;
    } cases[] = {
        {kVK_Return, 0, "insertNewline:"},
        {kVK_Tab, 0, "insertTab:"},
        {kVK_Tab, NSShiftKeyMask, "insertBacktab:"},
        {kVK_Delete, 0, "deleteBackward:"},
        {kVK_ForwardDelete, 0, "deleteForward:"},
        {kVK_Escape, 0, "cancelOperation:"},
        {kVK_LeftArrow, 0, "moveLeft:"},
        {kVK_RightArrow, NSShiftKeyMask, "moveRightAndModifySelection:"},
        {kVK_UpArrow, 0, "moveUp:"},
        {kVK_DownArrow, NSShiftKeyMask, "moveDownAndModifySelection:"},
        {kVK_ANSI_A, 0, "insertText a"},
        {kVK_ANSI_A, NSShiftKeyMask, "insertText A"},
        {kVK_ANSI_A, NSCommandKeyMask, "selectAll:"},
    };
    for (const auto& c : cases) {
        // Adds the flags the layout implies for this key code to the case's own flags, so the
        // event carries both.
        const NSUInteger flags = c.flags | USKeyboardLayout::implicitFlags(c.code);
        // The layout supplies both character strings, so Shift-A yields "A" while the
        // ignoring-modifiers string stays "a".
        auto chars = USKeyboardLayout::charactersFor(c.code, flags);
        // The event is built directly and passed to interpretKeyEvents, so no window or event loop
        // takes part.
        auto e = NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, flags, 0, 0, nullptr,
                                           NSString::stringWithUTF16(chars.characters),
                                           NSString::stringWithUTF16(chars.ignoringModifiers), false, c.code);
        r->interpretKeyEvents(NSArray::arrayWithObjects({e}));
        // Streams the code and flags so a failure names its case.
        EXPECT_EQ(r->last, c.expected) << c.code << " flags " << c.flags;
    }
}

TEST_F(WindowingTest, TrackingRectangleSeesEnterAndExit)
{
    ChainFixture f;
    // Shows the window before the rectangle is added and before any pointer moves.
    pump();
    // The returned tag is what each entered and exited event reports, so the expectations are
    // built from it.
    const NSTrackingRectTag tag = f.view->addTrackingRect(NSMakeRect(0, 0, 50, 50), f.view, nullptr, false);
    // Starting the pointer far outside makes the next move count as an entry rather than a first
    // position.
    server().injectPointer(NSMakePoint(500, 500));
    server().injectPointer(NSMakePoint(120, 120));  // inside the rectangle
    server().injectPointer(NSMakePoint(180, 120));  // in the window, outside the rectangle
    server().injectPointer(NSMakePoint(120, 120));
    server().injectPointer(NSMakePoint(900, 900));  // out of the window
    pump();
    const std::string t = std::to_string(tag);
    // Two round trips into the rectangle give exactly two enter and exit pairs, in order. Leaving
    // the window counts as an exit as well.
    EXPECT_EQ(f.view->hits, (std::vector<std::string>{"entered " + t, "exited " + t, "entered " + t, "exited " + t}));
}

TEST_F(WindowingTest, PeekingLeavesTheEventQueued)
{
    auto first = NSEvent::otherEventWithType(NSApplicationDefined, NSZeroPoint, 0, 0, 0, nullptr, 1, 0, 0);
    auto second = NSEvent::otherEventWithType(NSApplicationDefined, NSZeroPoint, 0, 0, 0, nullptr, 2, 0, 0);
    // Passing false appends each event to the end of the queue, so `first` stays at the head.
    NSApplication::postEvent(first, false);
    NSApplication::postEvent(second, false);
    auto next = [](bool dequeue) {
        return NSApp->nextEventMatchingMask(NSAnyEventMask, nullptr, NSDefaultRunLoopMode, dequeue);
    };
    // A peek with dequeue false returns the head and leaves it there, so a second peek sees the
    // same event. Once both events are taken, a dequeuing call returns nothing.
    EXPECT_EQ(next(false), first);
    EXPECT_EQ(next(false), first);
    EXPECT_EQ(next(true), first);
    EXPECT_EQ(next(true), second);
    EXPECT_FALSE(next(true));
}

// The parent grows from 100 x 100 to 200 x 150, a change of 100 wide and 50 high. The child starts
// with x parts 10 (left margin), 30 (width) and 60 (right margin), and the same split in y.
// Flexible parts share the change in proportion to their size: for MinX|MaxX the left margin gets
// 100 * 10 / 70 = 100/7.
TEST_F(WindowingTest, AutoresizingSharesTheChangeAmongFlexibleParts)
{
    struct Case {
        NSUInteger mask;
        NSRect expected;
    } cases[] = {
        {NSViewNotSizable, {{10, 10}, {30, 30}}},
        {NSViewWidthSizable | NSViewHeightSizable, {{10, 10}, {130, 80}}},
        {NSViewMinXMargin | NSViewMinYMargin, {{110, 60}, {30, 30}}},
        {NSViewMinXMargin | NSViewMaxXMargin, {{10 + 100.0 / 7, 10}, {30, 30}}},  // margins 10 and 60 share 100
        {NSViewMinXMargin | NSViewWidthSizable | NSViewMaxXMargin, {{20, 10}, {60, 30}}},  // 10, 30, 60 of 100
    };
    for (const auto& c : cases) {
        // A fresh parent and child per case keep one case's resize from carrying into the next.
        auto parent = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 100, 100));
        auto child = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(10, 10, 30, 30));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // Resizing the parent is what applies the child's mask. The child's frame is read straight
        // afterwards.
        parent->setFrameSize(NSMakeSize(200, 150));
        const NSRect r = child->frame();
        // Compared with a tolerance because 100/7 is not exact in floating point.
        EXPECT_NEAR(r.origin.x, c.expected.origin.x, 1e-9) << "mask " << c.mask;
        EXPECT_NEAR(r.origin.y, c.expected.origin.y, 1e-9) << "mask " << c.mask;
        EXPECT_NEAR(r.size.width, c.expected.size.width, 1e-9) << "mask " << c.mask;
        EXPECT_NEAR(r.size.height, c.expected.size.height, 1e-9) << "mask " << c.mask;
    }
}
