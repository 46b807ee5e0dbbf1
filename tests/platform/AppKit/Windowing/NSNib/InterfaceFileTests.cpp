// Interface files: each kind of object is made the way its kind asks, once;
// placeholders, outlets, actions and bindings are connected before
// awakeFromNib reaches every object and the owner; bad files fail quietly.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "AppKit/InterfaceFileWriter.h"
#include "AppKit/NSBundleNibLoading.h"
#include "AppKit/NSButton.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSNib.h"
#include "AppKit/NSNibAwaking.h"
#include "AppKit/NSPanel.h"
#include "AppKit/NSWindowController.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSGeometryStrings.h"
#include "Foundation/NSUserDefaults.h"
#include "LogCapture.h"
#include "WindowingFixture.h"

// What ran, in order, across the fixture's classes.
static std::vector<std::string> g_log;
// Declared ahead so the awakeFromNib methods can call it; it is defined after g_owner, which it
// reads.
static bool connectionsComplete();

// FixtureWindow logs its initializer and its awakening, and keeps what the file asked for even
// though it builds itself borderless.
class FixtureWindow : public NSWindow, public NSNibAwaking {
    NS_OBJECT(FixtureWindow, NSWindow)
protected:
    FixtureWindow() = default;

public:
    NSRect askedRect;
    // Starts at 99 so a missed initWithContentRect call is visible as a wrong value.
    NSUInteger askedStyle = 99;
    // An overlay: borderless whatever the file asks for.
    Ref<NSWindow> initWithContentRect(const NSRect& rect, NSUInteger style, NSBackingStoreType backing,
                                      bool defer) override
    {
        g_log.push_back("window initWithContentRect");
        askedRect = rect;
        askedStyle = style;
        // The requested style is replaced by borderless; the test checks both askedStyle and the
        // resulting styleMask to show the override took effect.
        return NSWindow::initWithContentRect(rect, NSBorderlessWindowMask, backing, defer);
    }
    // Logs "connected" only if all of the fixture's connections are already made at the moment
    // awakeFromNib runs.
    void awakeFromNib() override
    {
        g_log.push_back(std::string("awake window ") + (connectionsComplete() ? "connected" : "early"));
    }
};
NS_CLASS_DEFINE(FixtureWindow)

class FixtureView : public NSView {
    NS_OBJECT(FixtureView, NSView)
protected:
    FixtureView() = default;

public:
    // The log entry shows that objects described with "view" are made through initWithFrame.
    Ref<NSView> initWithFrame(const NSRect& frame) override
    {
        g_log.push_back("view initWithFrame");
        return NSView::initWithFrame(frame);
    }
    void awakeFromNib() override
    {
        g_log.push_back(std::string("awake view ") + (connectionsComplete() ? "connected" : "early"));
    }
};
NS_CLASS_DEFINE(FixtureView)

// Stands for a platform control: made from its keys, with a target and action.
class FixtureCodedView : public NSView, public NSCoding {
    NS_OBJECT(FixtureCodedView, NSView)
protected:
    FixtureCodedView() = default;

public:
    Ref<NSString> label;
    Weak<NSObject> target;
    SEL action;
    // Objects described with "keys" come here: the frame is read from "NSFrame" and the label from
    // "label"; the log entry shows the coder path was taken.
    Id initWithCoder(NSCoder* coder) override
    {
        g_log.push_back("control initWithCoder");
        NSView::initWithFrame(coder->decodeRectForKey("NSFrame"_ns));
        label = coder->decodeStringForKey("label"_ns);
        return Ref<FixtureCodedView>(this);
    }
    void encodeWithCoder(NSCoder*) const override { }
    void awakeFromNib() override
    {
        g_log.push_back(std::string("awake control ") + (connectionsComplete() ? "connected" : "early"));
    }
    Ref<NSString> labelValue() const { return label; }
    void setLabel(const Ref<NSString>& l) { label = l; }
    Id targetValue() const { return target.get(); }
    void setTarget(const Id& t) { target = t; }
    Ref<NSString> actionValue() const { return NSString::stringWithUTF8String(action); }
    void setAction(const Ref<NSString>& a) { action = a ? a->UTF8String() : ""; }
    // Exposes label, target and action as named properties; "label" is the key that the fixture's
    // binding writes.
    static void describeClass(NSClassMembers<FixtureCodedView>& m)
    {
        m.property("label", &FixtureCodedView::labelValue, &FixtureCodedView::setLabel);
        m.property("target", &FixtureCodedView::targetValue, &FixtureCodedView::setTarget);
        m.property("action", &FixtureCodedView::actionValue, &FixtureCodedView::setAction);
    }
};
NS_CLASS_DEFINE(FixtureCodedView)

static bool g_delegateClassInitialized = false;

class FixtureDelegate : public NSObject, public NSNibAwaking {
    NS_OBJECT(FixtureDelegate, NSObject)
protected:
    FixtureDelegate() = default;

public:
    Weak<NSWindow> window;  // outlets: a back reference,
    Weak<NSView> view;      // one through a setter
    Ref<NSMenu> menu;       // and one held
    // The binding copies this starting value into the control's label, which connectionsComplete
    // checks for.
    Ref<NSString> title = "Bound"_ns;
    static void initialize() { g_delegateClassInitialized = true; }
    Id init() override
    {
        g_log.push_back(g_delegateClassInitialized ? "delegate init" : "delegate init before initialize");
        return this;
    }
    void buttonPressed(const Id&) { }
    void awakeFromNib() override
    {
        g_log.push_back(std::string("awake delegate ") + (connectionsComplete() ? "connected" : "early"));
    }
    void setView(const Ref<NSView>& v) { view = v; }
    Ref<NSString> titleValue() const { return title; }
    void setTitle(const Ref<NSString>& t) { title = t; }
    // Declares three outlets in different forms, a weak field, a setter and a strong field, and
    // the "title" property that the binding reads.
    static void describeClass(NSClassMembers<FixtureDelegate>& m)
    {
        m.action("buttonPressed:", &FixtureDelegate::buttonPressed);
        m.outlet("window", &FixtureDelegate::window);
        m.outlet("view", &FixtureDelegate::setView);
        m.outlet("menu", &FixtureDelegate::menu);
        m.property("title", &FixtureDelegate::titleValue, &FixtureDelegate::setTitle);
    }
};
NS_CLASS_DEFINE(FixtureDelegate)

class FixtureOwner : public NSObject, public NSNibAwaking {
    NS_OBJECT(FixtureOwner, NSObject)
protected:
    FixtureOwner() = default;

public:
    Ref<FixtureDelegate> delegate;
    void awakeFromNib() override
    {
        g_log.push_back(std::string("awake owner ") + (connectionsComplete() ? "connected" : "early"));
    }
    // The owner's only outlet; the fixture connects it to the delegate object.
    static void describeClass(NSClassMembers<FixtureOwner>& m) { m.outlet("delegate", &FixtureOwner::delegate); }
};
NS_CLASS_DEFINE(FixtureOwner)

static FixtureOwner* g_owner = nullptr;

// True only when every connection in kFixture is in place: the owner's delegate, the delegate's
// three outlets, the control's target, action and bound label, the window's content view and the
// Quit item's action. Any gap, or a null g_owner, yields false.
static bool connectionsComplete()
{
    if (!g_owner || !g_owner->delegate) return false;
    auto& d = *g_owner->delegate;
    auto view = d.view.get();
    if (!d.window.get() || !view || !d.menu || view->subviews().empty()) return false;
    auto control = dynamic_ref_cast<FixtureCodedView>(view->subviews().front());
    return control && control->target.get() == Id(g_owner->delegate) && control->action == "buttonPressed:" &&
           control->label && control->label->isEqualToString("Bound"_ns) && d.window.get()->contentView() == view &&
           d.menu->itemAtIndex(1)->action() == "terminate:";
}

// Objects refer to each other as {"$ref": id} and rects as {"$rect": [x, y, w, h]}; a "window",
// "view" or "keys" section chooses how an object is made, and ids 1 to 3 stand for the owner,
// first responder and application.
static const char* kFixture = R"({
  "version": 1,
  "objects": [
    {"id": 1, "placeholder": "owner"},
    {"id": 2, "placeholder": "firstResponder"},
    {"id": 3, "placeholder": "application"},
    {"id": 10, "class": "FixtureWindow",
     "window": {"contentRect": {"$rect": [100, 200, 300, 150]}, "styleMask": 15, "title": "Fixture",
                "contentView": {"$ref": 11}}},
    {"id": 11, "class": "FixtureView", "view": {"frame": {"$rect": [0, 0, 300, 150]}, "subviews": [{"$ref": 12}]}},
    {"id": 12, "class": "FixtureCodedView", "keys": {"NSFrame": {"$rect": [10, 10, 80, 24]}, "label": "Press"}},
    {"id": 13, "class": "FixtureDelegate"},
    {"id": 20, "class": "NSMenu", "keys": {"NSTitle": "Main", "NSMenuItems": [{"$ref": 21}, {"$ref": 22}]}},
    {"id": 21, "class": "NSMenuItem",
     "keys": {"NSTitle": "About", "NSAction": "showAbout:", "NSTarget": {"$ref": 1}, "NSKeyEquivModMask": 1048576}},
    {"id": 22, "class": "NSMenuItem", "keys": {"NSTitle": "Quit", "NSKeyEquiv": "q", "NSKeyEquivModMask": 1048576}}
  ],
  "connections": [
    {"outlet": "delegate", "source": {"$ref": 1}, "destination": {"$ref": 13}},
    {"outlet": "window", "source": {"$ref": 13}, "destination": {"$ref": 10}},
    {"outlet": "view", "source": {"$ref": 13}, "destination": {"$ref": 11}},
    {"outlet": "menu", "source": {"$ref": 13}, "destination": {"$ref": 20}},
    {"action": "buttonPressed:", "source": {"$ref": 12}, "target": {"$ref": 13}},
    {"action": "terminate:", "source": {"$ref": 22}, "target": {"$ref": 2}},
    {"binding": "label", "source": {"$ref": 12}, "to": {"$ref": 13}, "keyPath": "title"}
  ],
  "topLevelObjects": [{"$ref": 10}, {"$ref": 13}, {"$ref": 20}]
})";

class InterfaceFileTest : public WindowingTest {
protected:
    // A directory per process id under the temp directory, so concurrent runs do not share files.
    std::filesystem::path dir;
    Ref<NSBundle> bundle;

    void SetUp() override
    {
        WindowingTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("nibtest-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "Interface");
        write("Fixture", kFixture);
        bundle = NSBundle::bundleWithPath(NSString::stringWithUTF8String(dir.string()));
        // Cleared after setup so each test's log holds only what its own loads produced.
        g_log.clear();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        WindowingTest::TearDown();
    }
    void write(const std::string& name, const std::string& text)
    {
        // Files go under Interface/ as name.json, which is where initWithNibNamed finds them by
        // bare name.
        std::ofstream(dir / "Interface" / (name + ".json")) << text;
    }
};

TEST_F(InterfaceFileTest, BuildsEachKindOnceAndConnectsBeforeAwakeFromNib)
{
    auto owner = NSObject::make<FixtureOwner>();
    // Set only for the instantiate call and cleared right after, so it is never read once this
    // test's owner is gone.
    g_owner = owner.get();
    auto nib = NSObject::alloc<NSNib>()->initWithNibNamed("Fixture"_ns, bundle);
    ASSERT_TRUE(nib);
    Ref<NSArray> top;
    ASSERT_TRUE(nib->instantiateWithOwner(owner, &top));
    g_owner = nullptr;

    // All four logging objects are made in file order before any awakens; they then awaken in that
    // same order with the owner last, and each found the connections complete.
    EXPECT_EQ(g_log, (std::vector<std::string>{"window initWithContentRect", "view initWithFrame",
                                               "control initWithCoder", "delegate init", "awake window connected",
                                               "awake view connected", "awake control connected",
                                               "awake delegate connected", "awake owner connected"}));

    auto delegate = owner->delegate;
    ASSERT_TRUE(delegate);
    auto window = dynamic_ref_cast<FixtureWindow>(delegate->window.get());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->askedStyle, 15u);
    EXPECT_EQ(window->styleMask(), NSUInteger(NSBorderlessWindowMask));  // the class's override won
    EXPECT_TRUE(NSEqualRects(window->askedRect, NSMakeRect(100, 200, 300, 150)));
    // With no border, the frame equals the content rect asked for.
    EXPECT_TRUE(NSEqualRects(window->frame(), NSMakeRect(100, 200, 300, 150)));
    EXPECT_TRUE(window->title()->isEqualToString("Fixture"_ns));
    auto control = dynamic_ref_cast<FixtureCodedView>(delegate->view.get()->subviews().front());
    ASSERT_TRUE(control);
    EXPECT_TRUE(NSEqualRects(control->frame(), NSMakeRect(10, 10, 80, 24)));
    EXPECT_EQ(control->window(), Ref<NSWindow>(window));

    // The binding follows the model.
    delegate->setValueForKey("Changed"_ns, "title"_ns);
    EXPECT_TRUE(control->label->isEqualToString("Changed"_ns));

    // Coded menus: a key may refer to the owner; an action to the first
    // responder has no target.
    auto menu = delegate->menu;
    EXPECT_TRUE(menu->itemAtIndex(0)->title()->isEqualToString("About"_ns));
    EXPECT_EQ(menu->itemAtIndex(0)->target(), Id(owner));
    EXPECT_EQ(menu->itemAtIndex(0)->action(), "showAbout:");
    // Targeting the first-responder placeholder leaves the item with no target, so its action goes
    // down the responder chain.
    EXPECT_EQ(menu->itemAtIndex(1)->target(), nullptr);
    EXPECT_EQ(menu->itemAtIndex(1)->keyEquivalentModifierMask(), NSUInteger(NSCommandKeyMask));

    // Top-level objects come back in the order topLevelObjects lists them.
    ASSERT_EQ(top->count(), 3u);
    EXPECT_EQ(top->objectAtIndex(0), Id(window));
    EXPECT_EQ(top->objectAtIndex(1), Id(delegate));
    EXPECT_EQ(top->objectAtIndex(2), Id(menu));
}

// An outlet holds only its declared class; a subclass inherits the outlets
// of its superclasses (a view's "menu" is the responder's, its
// "nextKeyView" the view's). A window's initial first responder is one.
TEST_F(InterfaceFileTest, OutletsAreTypedAndInherited)
{
    // The window outlet is pointed at a view and must be left empty while loading still succeeds;
    // the view's menu and nextKeyView outlets are inherited ones.
    write("Outlets", R"({"objects": [
        {"id": 1, "class": "FixtureDelegate"},
        {"id": 2, "class": "FixtureView", "view": {"frame": {"$rect": [0, 0, 10, 10]}}},
        {"id": 3, "class": "NSMenu", "keys": {"NSTitle": "Context"}},
        {"id": 4, "class": "FixtureView", "view": {"frame": {"$rect": [0, 20, 10, 10]}}},
        {"id": 5, "class": "NSWindow", "window": {"contentRect": {"$rect": [0, 0, 100, 100]}, "styleMask": 1}}],
      "connections": [
        {"outlet": "window", "source": {"$ref": 1}, "destination": {"$ref": 2}},
        {"outlet": "view", "source": {"$ref": 1}, "destination": {"$ref": 2}},
        {"outlet": "menu", "source": {"$ref": 2}, "destination": {"$ref": 3}},
        {"outlet": "nextKeyView", "source": {"$ref": 2}, "destination": {"$ref": 4}},
        {"outlet": "nextKeyView", "source": {"$ref": 4}, "destination": {"$ref": 2}},
        {"outlet": "initialFirstResponder", "source": {"$ref": 5}, "destination": {"$ref": 4}}],
      "topLevelObjects": [{"$ref": 1}, {"$ref": 2}, {"$ref": 4}, {"$ref": 5}]})");
    Ref<NSArray> top;
    // A null owner is accepted when the file never refers to the owner placeholder.
    ASSERT_TRUE(NSObject::alloc<NSNib>()->initWithNibNamed("Outlets"_ns, bundle)->instantiateWithOwner(nullptr, &top));
    auto delegate = dynamic_ref_cast<FixtureDelegate>(top->objectAtIndex(0));
    auto view = dynamic_ref_cast<FixtureView>(top->objectAtIndex(1));
    ASSERT_TRUE(delegate && view);
    EXPECT_FALSE(delegate->window.get());  // a view is no window
    EXPECT_EQ(delegate->view.get(), Ref<NSView>(view));
    auto menu = dynamic_ref_cast<NSMenu>(view->menu());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->title()->isEqualToString("Context"_ns));
    auto other = dynamic_ref_cast<FixtureView>(top->objectAtIndex(2));
    EXPECT_EQ(view->nextKeyView(), Ref<NSView>(other));
    // Setting other's nextKeyView to view also made other the view's previousKeyView.
    EXPECT_EQ(view->previousKeyView(), Ref<NSView>(other));
    EXPECT_EQ(other->nextKeyView(), Ref<NSView>(view));
    auto window = dynamic_ref_cast<NSWindow>(top->objectAtIndex(3));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->initialFirstResponder(), Ref<NSResponder>(other));
}

TEST_F(InterfaceFileTest, MissingAndMalformedFilesFailWithOneLogLine)
{
    // Nested deeper than any reader may recurse (the loader copies keys).
    std::string deepKeys = R"({"objects": [{"id": 1, "class": "NSMenu", "keys": )";
    // Builds {"a": {"a": ... 1 ...}} ten thousand levels deep; the extra "}]}" closes the keys
    // object's owner, the objects array and the root. At depth 2 the value would be {"a": {"a":
    // 1}}.
    for (int i = 0; i < 10000; ++i) deepKeys += R"({"a": )";
    deepKeys += "1" + std::string(10000, '}') + "}]}";
    // Each case is a file that exists but is wrong in exactly one way: truncated JSON, no objects,
    // an unknown class, a dangling ref, a repeated id, a malformed rect, a window section on a
    // non-window, an unknown outlet, a property used as an outlet, or a non-array item list.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"TooDeep", deepKeys},
        {"NotJSON", "{\"objects\": [ {\"id\": 1,"},
        {"NoObjects", "{\"version\": 1}"},
        {"UnknownClass", R"({"objects": [{"id": 1, "class": "NoSuchClassAnywhere"}]})"},
        {"DanglingRef",
         R"({"objects": [{"id": 1, "class": "FixtureView", "view": {"frame": {"$rect": [0,0,1,1]}, "subviews": [{"$ref": 9}]}}]})"},
        {"DuplicateID",
         R"({"objects": [{"id": 1, "class": "FixtureDelegate"}, {"id": 1, "class": "FixtureDelegate"}]})"},
        {"BadRect", R"({"objects": [{"id": 1, "class": "FixtureWindow", "window": {"contentRect": [1, 2]}}]})"},
        {"NotAWindow",
         R"({"objects": [{"id": 1, "class": "FixtureDelegate", "window": {"contentRect": {"$rect": [0,0,1,1]}}}]})"},
        {"UnknownOutlet", R"({"objects": [{"id": 1, "class": "FixtureDelegate"}, {"id": 2, "class": "FixtureDelegate"}],
                             "connections": [{"outlet": "noSuchOutlet", "source": {"$ref": 1}, "destination": {"$ref": 2}}]})"},
        // A property is not an outlet: the file may not set it.
        {"PropertyIsNoOutlet",
         R"({"objects": [{"id": 1, "class": "NSWindow", "window": {"contentRect": {"$rect": [0, 0, 10, 10]}}},
                         {"id": 2, "class": "FixtureView", "view": {"frame": {"$rect": [0, 0, 10, 10]}}}],
             "connections": [{"outlet": "contentView", "source": {"$ref": 1}, "destination": {"$ref": 2}}]})"},
        {"BadKeys", R"({"objects": [{"id": 1, "class": "NSMenu", "keys": {"NSMenuItems": {"$ref": 5}}}]})"},
    };
    // All files are written before any load, since TearDown removes the whole directory
    // afterwards.
    for (auto& c : cases) write(c.name, c.text);
    auto owner = NSObject::make<FixtureOwner>();
    for (auto& c : cases) {
        // A fresh capture per case, so each case's count covers only its own load.
        LogCapture log;
        auto nib = NSObject::alloc<NSNib>()->initWithNibNamed(NSString::stringWithUTF8String(c.name), bundle);
        // Opening the nib succeeds because the file exists; the failure has to come from
        // instantiateWithOwner.
        ASSERT_TRUE(nib) << c.name;
        Ref<NSArray> top;
        EXPECT_FALSE(nib->instantiateWithOwner(owner, &top)) << c.name;
        EXPECT_EQ(log.lines().size(), 1u) << c.name;
    }
    // One capture covers all three loads of the absent file; the count checks their combined log
    // lines.
    LogCapture log;
    EXPECT_FALSE(NSObject::alloc<NSNib>()->initWithNibNamed("Absent"_ns, bundle));
    EXPECT_FALSE(NSBundleExt::loadNibNamed("Absent"_ns, owner));
    // Window controllers load through the same loader (and log the failure).
    EXPECT_FALSE(NSObject::alloc<NSWindowController>()->initWithWindowNibName("Absent"_ns)->window());
    EXPECT_EQ(log.lines().size(), 4u);
}

// A main interface file as the application's own tools write it: the
// application's delegate and main menu, and a window's delegate.
TEST_F(InterfaceFileTest, WrittenMainFileConnectsTheApplication)
{
    // The writer produces the same JSON format as kFixture; each add call returns a handle used to
    // wire up connections.
    InterfaceFileWriter writer;
    auto app = writer.addPlaceholder("application");
    auto firstResponder = writer.addPlaceholder("firstResponder");
    auto window = writer.addWindow("NSWindow", NSMakeRect(50, 60, 200, 100), NSTitledWindowMask, "Main");
    auto content = writer.addView("FixtureView", NSMakeRect(0, 0, 200, 100));
    auto delegate = writer.addObject("FixtureDelegate");
    auto quit =
        writer.addCodedObject("NSMenuItem", {{"NSTitle", "Quit"}, {"NSKeyEquiv", "q"}, {"NSKeyEquivModMask", 1048576}});
    auto menu =
        writer.addCodedObject("NSMenu", {{"NSTitle", "Main"}, {"NSMenuItems", {InterfaceFileWriter::ref(quit)}}});
    writer.setContentView(window, content);
    // Outlets on the application placeholder set NSApp's delegate and main menu while loading,
    // which is why both are saved first.
    writer.connectOutlet(app, "delegate", delegate);
    writer.connectOutlet(app, "mainMenu", menu);
    writer.connectOutlet(window, "delegate", delegate);
    writer.connectOutlet(delegate, "menu", menu);
    writer.connectAction(quit, "terminate:", firstResponder);
    ASSERT_TRUE(writer.writeToFile((dir / "Interface" / "Written.json").string()));

    Id previousDelegate = NSApp->delegate();
    Id previousMenu = NSApp->mainMenu();
    auto nib = NSObject::alloc<NSNib>()->initWithNibNamed("Written"_ns, bundle);
    ASSERT_TRUE(nib);
    Ref<NSArray> top;
    // The application itself is passed as owner.
    ASSERT_TRUE(nib->instantiateWithOwner(Id(NSApp), &top));
    auto made = dynamic_ref_cast<FixtureDelegate>(NSApp->delegate());
    auto mainMenu = NSMenu::mainMenu();
    // Restored before any assertion, because a failing ASSERT returns early and would otherwise
    // leave the application changed.
    NSApp->setDelegate(previousDelegate);
    NSApp->setMainMenu(previousMenu);

    ASSERT_TRUE(made);
    // The menu is not among the top-level objects here; only the window and the delegate are.
    ASSERT_EQ(top->count(), 2u);  // the window and the delegate
    auto w = dynamic_ref_cast<NSWindow>(top->objectAtIndex(0));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->delegate(), Id(made));
    EXPECT_TRUE(dynamic_ref_cast<FixtureView>(w->contentView()));
    ASSERT_TRUE(mainMenu);
    EXPECT_EQ(mainMenu, made->menu);
    EXPECT_EQ(mainMenu->itemAtIndex(0)->action(), "terminate:");
    // g_owner is null, so the delegate logs "early"; exactly one such entry shows the delegate
    // awoke once even though three connections refer to it.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "awake delegate early"), 1);
}

TEST_F(InterfaceFileTest, ButtonsCentreTheirTitlesAndTheDefaultButtonStandsOut)
{
    write("Buttons", R"({"objects": [
      {"id": 1, "class": "NSWindow", "window": {"contentRect": {"$rect": [100, 100, 300, 80]}, "styleMask": 0,
                                               "contentView": {"$ref": 2}}},
      {"id": 2, "class": "NSView", "view": {"frame": {"$rect": [0, 0, 300, 80]},
                                            "subviews": [{"$ref": 3}, {"$ref": 4}, {"$ref": 5}]}},
      {"id": 3, "class": "NSButton", "keys": {"NSFrame": {"$rect": [10, 10, 120, 28]}, "NSTitle": "Cancel",
                                              "NSBezelStyle": 1, "NSBordered": true}},
      {"id": 4, "class": "NSButton", "keys": {"NSFrame": {"$rect": [170, 10, 120, 28]}, "NSTitle": "OK",
                                              "NSBezelStyle": 1, "NSBordered": true, "NSKeyEquivalent": "\r"}},
      {"id": 5, "class": "NSButton", "keys": {"NSFrame": {"$rect": [10, 50, 200, 18]}, "NSTitle": "Check",
                                              "NSButtonType": 3}}
    ], "topLevelObjects": [{"$ref": 1}, {"$ref": 3}, {"$ref": 4}, {"$ref": 5}]})");
    auto nib = NSObject::alloc<NSNib>()->initWithNibNamed("Buttons"_ns, bundle);
    ASSERT_TRUE(nib);
    Ref<NSArray> top;
    ASSERT_TRUE(nib->instantiateWithOwner(NSObject::make<FixtureOwner>(), &top));
    auto window = dynamic_ref_cast<NSWindow>(top->objectAtIndex(0));
    auto cancel = dynamic_ref_cast<NSButton>(top->objectAtIndex(1));
    auto ok = dynamic_ref_cast<NSButton>(top->objectAtIndex(2));
    auto check = dynamic_ref_cast<NSButton>(top->objectAtIndex(3));
    // Push buttons centre their titles; the check box, with NSButtonType 3, keeps left alignment.
    EXPECT_EQ(cancel->alignment(), NSCenterTextAlignment);
    EXPECT_EQ(ok->alignment(), NSCenterTextAlignment);
    EXPECT_EQ(check->alignment(), NSLeftTextAlignment);
    window->orderFront(nullptr);
    // Pumping lets the window draw before the screen is read.
    pump();
    // The title's ink is as far from the left edge as from the right.
    const auto screen = server().screenImage();
    auto screenPixel = [&](int x, int row) { return screen->pixel(size_t(x), size_t(row)); };
    // Returns the first and last columns in [left, right) holding a pixel whose byte at bits 16 to
    // 23 is below 90, within six rows of row; (-1, -1) if none.
    auto inkColumns = [&](int left, int right, int row) {
        int first = -1, last = -1;
        for (int x = left; x < right; ++x)
            for (int y = row - 6; y <= row + 6; ++y)
                if (((screenPixel(x, y) >> 16) & 0xFF) < 90) {
                    if (first < 0) first = x;
                    last = x;
                }
        return std::pair{first, last};
    };
    // Cancel's vertical centre is 100 + 10 + 14 = 124 above the screen's bottom, which is row 1080
    // - 124 = 956 counted from the top.
    const int buttonRow = 1080 - (100 + 24);
    // Scans Cancel's span 110 to 230 inset by four points on each side, keeping its border out of
    // the count.
    auto [first, last] = inkColumns(100 + 14, 100 + 126, buttonRow);
    ASSERT_GE(first, 0);
    // The gap from the left edge 110 to the first ink must match the gap from the last ink to the
    // right edge 230, within 3 pixels.
    EXPECT_NEAR(first - (100 + 10), (100 + 130) - last, 3);
    // The default button is filled with the accent colour, the other white.
    const uint32_t okFill = screenPixel(100 + 180, buttonRow - 8);
    const uint32_t cancelFill = screenPixel(100 + 20, buttonRow - 8);
    EXPECT_GT(okFill & 0xFF, 200u);
    EXPECT_LT((okFill >> 16) & 0xFF, 120u);
    EXPECT_EQ(cancelFill & 0xFFFFFF, 0xFFFFFFu);
    window->orderOut(nullptr);
}

// A titled window whose place nobody chose opens where a desktop puts new
// windows: centred on the screen holding the pointer, a panel cascaded from
// the key window, beside a ruler floating there; a saved frame wins, and the
// chosen place is saved.
TEST_F(InterfaceFileTest, WindowsWithoutASavedFrameAreCentredOrCascaded)
{
    // Two screens: the first is 1920 by 1080 with a usable area 1056 high; the second starts at x
    // = 1920 and is 1280 by 800.
    server().setScreens({{1, {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1056}}, {}, 0},
                         {2, {{1920, 0}, {1280, 800}}, {{1920, 0}, {1280, 800}}, {}, 0}});
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Saved frames are kept under "NSWindow Frame " plus the autosave name, as the frame followed
    // by the screen rect.
    defaults->setObject("50 60 300 222 0 0 1920 1080"_ns, "NSWindow Frame PlacedSaved"_ns);
    write("Placed", R"({"objects": [
        {"id": 1, "class": "NSWindow", "window": {"contentRect": {"$rect": [10, 10, 300, 200]}, "styleMask": 3,
         "title": "Document", "frameAutosaveName": "PlacedDocument"}},
        {"id": 2, "class": "NSPanel", "window": {"contentRect": {"$rect": [10, 10, 200, 100]}, "styleMask": 3,
         "title": "Panel"}},
        {"id": 3, "class": "NSWindow", "window": {"contentRect": {"$rect": [10, 10, 300, 200]}, "styleMask": 3,
         "title": "Saved", "frameAutosaveName": "PlacedSaved"}},
        {"id": 4, "class": "NSWindow", "window": {"contentRect": {"$rect": [10, 10, 300, 200]}, "styleMask": 3,
         "title": "Beside"}}],
      "connections": [],
      "topLevelObjects": [{"$ref": 1}, {"$ref": 2}, {"$ref": 3}, {"$ref": 4}]})");
    Ref<NSArray> top;
    ASSERT_TRUE(NSObject::alloc<NSNib>()->initWithNibNamed("Placed"_ns, bundle)->instantiateWithOwner(nullptr, &top));
    auto document = static_ref_cast<NSWindow>(top->objectAtIndex(0));
    auto panel = static_ref_cast<NSWindow>(top->objectAtIndex(1));
    auto saved = static_ref_cast<NSWindow>(top->objectAtIndex(2));
    // Loading alone stores nothing; a frame is saved only once the window has been placed on
    // screen.
    EXPECT_FALSE(defaults->stringForKey("NSWindow Frame PlacedDocument"_ns)) << "saved before it had its place";

    // The pointer on the second screen decides where the document window is centred.
    server().injectPointer(NSMakePoint(2500, 400));
    pump();
    document->makeKeyAndOrderFront(nullptr);
    const NSSize d = document->frame().size;
    // Centred across and two thirds of the way up the free height. A 300 by 222 frame would land
    // at x = 1920 + floor(980 / 2) = 2410 and y = floor(578 × 2 / 3) = 385.
    EXPECT_EQ(document->frame().origin,
              NSMakePoint(1920 + std::floor((1280 - d.width) / 2), std::floor((800 - d.height) * 2 / 3)));
    EXPECT_TRUE(defaults->stringForKey("NSWindow Frame PlacedDocument"_ns));

    panel->orderFront(nullptr);
    // The panel is cascaded from the key window, 22 points right and 22 points down.
    EXPECT_EQ(panel->frame().origin.x, document->frame().origin.x + 22);
    EXPECT_EQ(NSMaxY(panel->frame()), NSMaxY(document->frame()) - 22);

    saved->orderFront(nullptr);
    // The saved frame is used as stored, in place of the file's content rect.
    EXPECT_EQ(saved->frame(), NSMakeRect(50, 60, 300, 222));

    // A floating borderless window on the second screen, where "Beside" would otherwise be
    // centred; "Beside" must avoid it and stay on that screen.
    auto ruler = NSObject::alloc<NSWindow>()->initWithContentRect(
        NSMakeRect(2460, 300, 200, 200), NSBorderlessWindowMask, NSBackingStoreBuffered, false);
    ruler->setLevel(NSFloatingWindowLevel);
    ruler->orderFront(nullptr);
    auto beside = static_ref_cast<NSWindow>(top->objectAtIndex(3));
    beside->orderFront(nullptr);
    EXPECT_FALSE(NSIntersectsRect(beside->frame(), ruler->frame())) << NSStringFromRect(beside->frame())->UTF8String();
    EXPECT_TRUE(NSContainsRect(NSMakeRect(1920, 0, 1280, 800), beside->frame()));

    // Shown again after being moved, a window stays where it was put.
    document->orderOut(nullptr);
    document->setFrameOrigin(NSMakePoint(5, 5));
    document->orderFront(nullptr);
    EXPECT_EQ(document->frame().origin, NSMakePoint(5, 5));
    // Removing both keys keeps saved frames from carrying into later runs that share the user
    // defaults.
    for (const char* key : {"NSWindow Frame PlacedDocument", "NSWindow Frame PlacedSaved"})
        defaults->removeObjectForKey(NSString::stringWithUTF8String(key));
}
