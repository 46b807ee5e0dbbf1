// Menus: actions reach their targets, validation disables items, copies keep
// what the platform keeps, key equivalents come after the key window's views,
// pop-up menus are windows that take clicks and keys.
#include "AppKit/MenuWindow.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSMenuItemValidation.h"
#include "AppKit/NSStringDrawing.h"
#include "Foundation/NSException.h"
#include "WindowServer/USKeyboardLayout.h"
#include "WindowingFixture.h"

// An explicit target that refuses "blocked:" through the protocol.
class MenuTestTarget : public NSObject, public NSMenuItemValidation {
    // MenuTestTarget answers only two actions, both by name, and records every call so tests can
    // check which item reached it and in what order.
    NS_OBJECT(MenuTestTarget, NSObject)
protected:
    MenuTestTarget() = default;

public:
    // fired and senders grow together: index i of each describes the same call, the selector name
    // and the raw sender pointer, which tests compare against menu item pointers.
    std::vector<std::string> fired;
    std::vector<NSObject*> senders;
    void open(const Id& sender) { record("open:", sender); }
    void blocked(const Id& sender) { record("blocked:", sender); }
    // Enables an item for every action but "blocked:", so "File/Blocked" and the pop-up's "First"
    // come out disabled while "Open", "Prefs" and "Deep" stay enabled.
    std::optional<bool> validateMenuItem(const Ref<NSMenuItem>& item) override { return item->action() != "blocked:"; }
    // Registers the selectors by their exact strings, trailing colon included; an item reaches
    // this target only when its action string matches one of these names.
    static void describeClass(NSClassMembers<MenuTestTarget>& m)
    {
        m.action("open:", &MenuTestTarget::open);
        m.action("blocked:", &MenuTestTarget::blocked);
    }

private:
    // Appends to both logs in one place so the two vectors cannot drift out of step.
    void record(const char* sel, const Id& sender)
    {
        fired.push_back(sel);
        senders.push_back(sender.get());
    }
};
NS_CLASS_DEFINE(MenuTestTarget)

// A first responder that refuses "paste:" through its action table and
// answers some key equivalents itself.
class MenuChainView : public RecordingView {
    NS_OBJECT(MenuChainView, RecordingView)
protected:
    MenuChainView() = default;

public:
    // Actions the responder chain delivered here, plus a marker entry when the view keeps a key
    // equivalent for itself.
    std::vector<std::string> fired;
    // Cleared by the key-equivalent test so Command-K falls through to the menu's "Kay" item
    // instead of being taken here.
    bool claimsCommandK = true;
    // Returning true lets SetUp's makeFirstResponder succeed, which puts this view where
    // untargeted items such as Copy and Paste look for an answer.
    bool acceptsFirstResponder() const override { return true; }
    // The C++ name differs from the selector; only the string given to m.action below decides what
    // "copy:" reaches.
    void copy_(const Id&) { fired.push_back("copy:"); }
    void paste(const Id&) { fired.push_back("paste:"); }
    // Registered as the "validateMenuItem:" action rather than through the protocol, so the menu
    // has to find validation in the action table; it refuses only "paste:".
    bool validate(const Ref<NSMenuItem>& item) { return item->action() != "paste:"; }
    // Takes the event only when the unmodified characters are "k" and Command is held; other
    // modifiers are not checked, and anything else goes to the base class so the menu can still
    // see it.
    bool performKeyEquivalent(const Ref<NSEvent>& e) override
    {
        auto chars = e->charactersIgnoringModifiers();
        if (claimsCommandK && chars && chars->isEqualToString("k"_ns) && (e->modifierFlags() & NSCommandKeyMask)) {
            fired.push_back("view took cmd-k");
            return true;
        }
        return RecordingView::performKeyEquivalent(e);
    }
    static void describeClass(NSClassMembers<MenuChainView>& m)
    {
        m.action("copy:", &MenuChainView::copy_);
        m.action("paste:", &MenuChainView::paste);
        m.action("validateMenuItem:", &MenuChainView::validate);
    }
};
NS_CLASS_DEFINE(MenuChainView)

class MenuTest : public WindowingTest {
protected:
    // gtest builds a fresh fixture for each TEST_F, so every test starts with an empty target log.
    Ref<MenuTestTarget> target = NSObject::make<MenuTestTarget>();
    Ref<NSWindow> window;
    Ref<MenuChainView> view;
    Ref<NSMenu> mainMenu;

    // The window is made key and the view first responder before the menu is installed, so
    // untargeted items resolve to the view when they are validated or picked.
    void SetUp() override
    {
        WindowingTest::SetUp();
        window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(100, 100, 300, 200), NSTitledWindowMask,
                                                                  NSBackingStoreBuffered, false);
        view = NSObject::alloc<MenuChainView>();
        view->initWithFrame(NSMakeRect(0, 0, 300, 200));
        window->setContentView(view);
        window->makeKeyAndOrderFront(nullptr);
        window->makeFirstResponder(view);

        // The tree built here is Main > File {Open, separator, Blocked} and Main > Edit {Copy,
        // Paste, Nobody, Kay}; "Kay" shares "copy:" with Copy but answers to "k".
        mainMenu = NSMenu::menuWithTitle("Main"_ns);
        auto file = NSMenu::menuWithTitle("File"_ns);
        file->addItemWithTitle("Open"_ns, "open:", "o"_ns)->setTarget(target);
        file->addItem(NSMenuItem::separatorItem());
        file->addItemWithTitle("Blocked"_ns, "blocked:", "b"_ns)->setTarget(target);
        auto edit = NSMenu::menuWithTitle("Edit"_ns);
        edit->addItemWithTitle("Copy"_ns, "copy:", "c"_ns);
        edit->addItemWithTitle("Paste"_ns, "paste:", "v"_ns);
        edit->addItemWithTitle("Nobody"_ns, "nobodyAnswers:", "n"_ns);
        edit->addItemWithTitle("Kay"_ns, "copy:", "k"_ns);
        // Holder items get no action and an empty key equivalent; they exist only to carry a
        // submenu.
        mainMenu->addItemWithTitle("File"_ns, {}, ""_ns)->setSubmenu(file);
        mainMenu->addItemWithTitle("Edit"_ns, {}, ""_ns)->setSubmenu(edit);
        NSMenu::setMainMenu(mainMenu);
    }
    void TearDown() override
    {
        // Clearing the main menu keeps this menu tree from answering key equivalents in the next
        // test.
        NSMenu::setMainMenu(nullptr);
        WindowingTest::TearDown();
    }
    // Returns the submenu held by the main-menu item with that title; callers pass only "File" or
    // "Edit", which SetUp creates.
    Ref<NSMenu> sub(const char* title)
    {
        return mainMenu->itemWithTitle(NSString::stringWithUTF8String(title))->submenu();
    }
};

TEST_F(MenuTest, ActionsReachTargetsAndValidationDisablesItems)
{
    // path is a slash-separated list of item titles from the main menu down; picked is what
    // pickItemWithTitlePath must return.
    struct Case {
        const char* path;
        bool picked;
    } cases[] = {
        {"File/Open", true},                       // explicit target
        {"Edit/Copy", true},                       // through the responder chain
        {"File/Blocked", false},                   // refused by the target's validateMenuItem:
        {"Edit/Paste", false},                     // refused by the responder's validateMenuItem:
        {"Edit/Nobody", false},                    // nobody in the chain answers the action
        {"Edit/Missing", false}, {"File", false},  // a submenu holder is not an action
    };
    // pickItemWithTitlePath returns true only when the path ends at an enabled item whose action
    // was sent; every case runs before any log is checked.
    for (auto& c : cases)
        EXPECT_EQ(mainMenu->pickItemWithTitlePath(NSString::stringWithUTF8String(c.path)), c.picked) << c.path;

    // Only Open reached the target; Blocked was refused during validation, so its action was not
    // sent.
    EXPECT_EQ(target->fired, std::vector<std::string>{"open:"});
    // The sender passed to the action is the menu item itself, compared here by pointer.
    EXPECT_EQ(target->senders.front(), sub("File")->itemWithTitle("Open"_ns).get());
    EXPECT_EQ(view->fired, std::vector<std::string>{"copy:"});

    auto edit = sub("Edit");
    // update re-validates each item: Copy is answered by the view, Paste is refused by the view's
    // validateMenuItem:, and Nobody has no responder for "nobodyAnswers:".
    edit->update();
    EXPECT_TRUE(edit->itemWithTitle("Copy"_ns)->isEnabled());
    EXPECT_FALSE(edit->itemWithTitle("Paste"_ns)->isEnabled());
    EXPECT_FALSE(edit->itemWithTitle("Nobody"_ns)->isEnabled());
    // A holder item stays enabled even though it has no action of its own.
    EXPECT_TRUE(mainMenu->itemWithTitle("Edit"_ns)->isEnabled());

    // Without autoenabling the items keep the state they were given.
    edit->setAutoenablesItems(false);
    edit->itemWithTitle("Paste"_ns)->setEnabled(true);
    edit->update();
    EXPECT_TRUE(edit->itemWithTitle("Paste"_ns)->isEnabled());

    // A target that has gone away leaves the item disabled.
    target = nullptr;
    EXPECT_FALSE(mainMenu->pickItemWithTitlePath("File/Open"_ns));
}

TEST_F(MenuTest, KeyEquivalentsReachTheMenuAfterTheKeyWindowsViews)
{
    // Sends key down then key up and pumps, so each press is fully handled before the next and the
    // logs record them in press order.
    auto press = [&](uint16_t key, NSUInteger flags) {
        server().injectKey(key, flags, true);
        server().injectKey(key, flags, false);
        pump();
    };
    press(kVK_ANSI_C, NSCommandKeyMask);                   // the view declines: the menu sends copy:
    press(kVK_ANSI_K, NSCommandKeyMask);                   // the view takes it: the menu never sees it
    press(kVK_ANSI_V, NSCommandKeyMask);                   // disabled by validation
    press(kVK_ANSI_O, NSCommandKeyMask | NSShiftKeyMask);  // other modifiers
    press(kVK_ANSI_O, NSCommandKeyMask);                   // explicit target in another submenu
    // Traced: C goes to Copy and then to the view, K is kept by the view, V finds Paste disabled,
    // Shift-O matches nothing, O reaches the target; so the view logs two entries and the target
    // one.
    EXPECT_EQ(view->fired, (std::vector<std::string>{"copy:", "view took cmd-k"}));
    EXPECT_EQ(target->fired, std::vector<std::string>{"open:"});

    // With the view declining, Command-K reaches "Kay", whose "copy:" goes down the responder
    // chain to the view.
    view->claimsCommandK = false;
    press(kVK_ANSI_K, NSCommandKeyMask);
    EXPECT_EQ(view->fired.back(), "copy:");
}

// Command equivalents answer to Control as a desktop's menus do, and to
// Super (Command) as written; Command+Control answers to Control+Super only.
TEST_F(MenuTest, CommandEquivalentsAnswerToControl)
{
    // Each item sends "open:" to the target, so the item's title, read back from the sender, shows
    // which key equivalent matched.
    auto keys = NSMenu::menuWithTitle("Keys"_ns);
    keys->addItemWithTitle("Prefs"_ns, "open:", ","_ns)->setTarget(target);
    // A capital "Z" carries Shift with it: the table shows Control+Shift+Z fires Redo while
    // Control+Z alone does not.
    keys->addItemWithTitle("Redo"_ns, "open:", "Z"_ns)->setTarget(target);
    keys->addItemWithTitle("Both"_ns, "open:", "x"_ns)->setTarget(target);
    // Both needs Command and Control together; the table shows either one alone does not fire it.
    keys->itemWithTitle("Both"_ns)->setKeyEquivalentModifierMask(NSCommandKeyMask | NSControlKeyMask);
    mainMenu->addItemWithTitle("Keys"_ns, {}, ""_ns)->setSubmenu(keys);

    const struct {
        uint16_t key;
        NSUInteger flags;
        const char* fires;  // the item's title, or nullptr
    } cases[] = {
        {kVK_ANSI_Comma, NSControlKeyMask, "Prefs"},
        {kVK_ANSI_Comma, NSCommandKeyMask, "Prefs"},
        {kVK_ANSI_Comma, NSControlKeyMask | NSCommandKeyMask, nullptr},
        {kVK_ANSI_Comma, 0, nullptr},
        {kVK_ANSI_Z, NSControlKeyMask | NSShiftKeyMask, "Redo"},
        {kVK_ANSI_Z, NSControlKeyMask, nullptr},
        {kVK_ANSI_X, NSControlKeyMask | NSCommandKeyMask, "Both"},
        {kVK_ANSI_X, NSControlKeyMask, nullptr},
        {kVK_ANSI_X, NSCommandKeyMask, nullptr},
    };
    for (const auto& c : cases) {
        // Clearing before each case means a case that fires nothing leaves senders empty rather
        // than showing the previous case's item.
        target->senders.clear();
        server().injectKey(c.key, c.flags, true);
        server().injectKey(c.key, c.flags, false);
        pump();
        // The sender is cast back to NSMenuItem to read its title; "none" stands for no item
        // firing on both sides of the comparison.
        auto item = target->senders.empty() ? nullptr : dynamic_cast<NSMenuItem*>(target->senders.back());
        EXPECT_EQ(item ? item->title()->UTF8String() : std::string("none"), c.fires ? c.fires : "none")
            << c.key << " " << c.flags;
    }
}

TEST_F(MenuTest, CopyIsDeepAndKeepsTitlesTagsActionsTargetsAndStates)
{
    // Every property checked below is first moved off its default so that a copy which dropped it
    // would fail.
    auto open = sub("File")->itemWithTitle("Open"_ns);
    open->setTag(7);
    open->setState(NSOnState);
    open->setKeyEquivalentModifierMask(NSCommandKeyMask | NSAlternateKeyMask);
    open->setRepresentedObject("doc"_ns);
    sub("Edit")->itemWithTitle("Copy"_ns)->setState(NSMixedState);
    sub("File")->setAutoenablesItems(false);

    // copy returns a generic reference; the cast is needed to use NSMenu methods on it.
    auto copy = static_ref_cast<NSMenu>(mainMenu->copy());
    ASSERT_EQ(copy->numberOfItems(), 2);
    auto file = copy->itemAtIndex(0)->submenu();
    ASSERT_TRUE(file);
    // The submenu is a new object whose supermenu is the copy rather than the original main menu,
    // so the copy is deep.
    EXPECT_NE(file, sub("File"));
    EXPECT_EQ(file->supermenu(), copy);
    EXPECT_FALSE(file->autoenablesItems());
    auto item = file->itemWithTag(7);
    ASSERT_TRUE(item);
    EXPECT_NE(item, open);
    EXPECT_TRUE(item->title()->isEqualToString("Open"_ns));
    EXPECT_EQ(item->action(), "open:");
    // The target is the same object as the original's; only menus and items are duplicated.
    EXPECT_EQ(item->target(), Id(target));
    EXPECT_EQ(item->state(), NSOnState);
    EXPECT_TRUE(item->keyEquivalent()->isEqualToString("o"_ns));
    EXPECT_EQ(item->keyEquivalentModifierMask(), NSCommandKeyMask | NSAlternateKeyMask);
    EXPECT_EQ(item->representedObject(), open->representedObject());
    EXPECT_EQ(item->menu(), file);
    EXPECT_TRUE(file->itemAtIndex(1)->isSeparatorItem());
    EXPECT_EQ(copy->itemAtIndex(1)->submenu()->itemWithTitle("Copy"_ns)->state(), NSMixedState);

    // The copy works on its own.
    item->setTitle("Changed"_ns);
    EXPECT_TRUE(open->title()->isEqualToString("Open"_ns));
    EXPECT_TRUE(copy->pickItemWithTitlePath("File/Changed"_ns));
    EXPECT_EQ(target->fired, std::vector<std::string>{"open:"});
}

TEST_F(MenuTest, ItemListEditing)
{
    auto menu = NSMenu::menuWithTitle("M"_ns);
    auto a = NSMenuItem::itemWithTitle("A"_ns, "a:");
    auto b = NSMenuItem::itemWithTitle("B"_ns, "b:");
    auto c = NSMenuItem::itemWithTitle("C"_ns, "c:");
    b->setTag(2);
    // Adding A and C and then inserting B at index 1 gives the order A, B, C.
    menu->addItem(a);
    menu->addItem(c);
    menu->insertItem(b, 1);
    EXPECT_EQ(menu->numberOfItems(), 3);
    EXPECT_EQ(menu->itemArray()->objectAtIndex(1), Id(b));
    // Lookups that find nothing answer -1 for an index and nullptr for an item.
    EXPECT_EQ(menu->indexOfItemWithTag(2), 1);
    EXPECT_EQ(menu->indexOfItemWithTag(99), -1);
    EXPECT_EQ(menu->itemWithTitle("C"_ns), c);
    EXPECT_EQ(menu->itemWithTitle("Z"_ns), nullptr);
    EXPECT_EQ(menu->itemWithTag(2), b);

    auto other = NSMenu::menuWithTitle("Other"_ns);
    // An item belongs to at most one menu; adding b to a second menu while it is still in the
    // first throws.
    EXPECT_THROW(other->addItem(b), NSException);  // b is in another menu
    // With three items, inserting at index 4 and removing at index 3 are both out of range and
    // throw.
    EXPECT_THROW(menu->insertItem(NSMenuItem::itemWithTitle("X"_ns, {}), 4), NSException);
    EXPECT_THROW(menu->removeItemAtIndex(3), NSException);

    // Removing b clears its menu, which is what lets the later addItem to the other menu succeed.
    menu->removeItemAtIndex(1);
    EXPECT_EQ(b->menu(), nullptr);
    EXPECT_EQ(menu->indexOfItemWithTag(2), -1);
    other->addItem(b);  // free again
    EXPECT_EQ(b->menu(), other);
}

// Registers the delegate class whose menu and asked fields the dock-menu test uses.
NS_CLASS_DEFINE(CountingDockDelegate)

TEST_F(MenuTest, DockMenuIsAskedEachTimeItIsShown)
{
    auto delegate = NSObject::make<CountingDockDelegate>();
    delegate->menu = NSMenu::menuWithTitle("Dock"_ns);
    delegate->menu->addItemWithTitle("Open"_ns, "open:", ""_ns)->setTarget(target);
    delegate->menu->addItemWithTitle("Paste"_ns, "paste:", ""_ns);
    // The application's delegate is saved and restored so later tests keep the one they started
    // with.
    Id previous = NSApp->delegate();
    NSApp->setDelegate(delegate);
    // The menu is asked for twice; asked == 2 shows the delegate is consulted on each showing
    // rather than once.
    auto shown = NSMenu::showDockMenu();
    NSMenu::showDockMenu();
    NSApp->setDelegate(previous);
    EXPECT_EQ(delegate->asked, 2);
    ASSERT_EQ(shown, delegate->menu);
    // The returned menu has been validated: Open is enabled through its target, and Paste is left
    // disabled.
    EXPECT_TRUE(shown->itemAtIndex(0)->isEnabled());
    EXPECT_FALSE(shown->itemAtIndex(1)->isEnabled());
}

// A right-click asks the view for its menu and pops it up there.
TEST_F(MenuTest, RightClickPopsUpTheViewsMenu)
{
    auto menu = NSMenu::menuWithTitle("Context"_ns);
    menu->addItemWithTitle("Open"_ns, "open:", ""_ns)->setTarget(target);
    view->setMenu(menu);
    bool opened = false;
    // Queued for the tracking run-loop mode, this block runs only while a menu is being tracked;
    // it checks that a menu window is visible, then Down and Return choose the first item.
    NSRunLoop::currentRunLoop()->performBlock({NSEventTrackingRunLoopMode}, [&] {
        for (auto& info : server().allWindows())
            if (info.visible && info.role == "menu") opened = true;
        for (uint16_t key : {kVK_DownArrow, kVK_Return}) {
            server().injectKey(key, 0, true);
            server().injectKey(key, 0, false);
        }
    });
    // sendEvent returns only after the pop-up menu has closed, so both opened and the target log
    // can be checked right after it.
    window->sendEvent(NSEvent::mouseEventWithType(NSEventTypeRightMouseDown, NSMakePoint(20, 180), 0, 0,
                                                  window->windowNumber(), nullptr, 0, 1, 1));
    EXPECT_TRUE(opened);
    EXPECT_EQ(target->fired, std::vector<std::string>{"open:"});
}

// Pop-up menus: a window at the pop-up level that takes injected clicks and
// keys while the tracking loop runs.
TEST_F(MenuTest, PopUpMenuPicksByClickAndByKeyboard)
{
    auto menu = NSMenu::menuWithTitle("Pop"_ns);
    // Disabled because the target's validation refuses "blocked:".
    menu->addItemWithTitle("First"_ns, "blocked:", ""_ns)->setTarget(target);  // disabled
    menu->addItem(NSMenuItem::separatorItem());
    menu->addItemWithTitle("Second"_ns, "open:", ""_ns)->setTarget(target);
    // Untargeted, so choosing Third sends "copy:" to the view.
    menu->addItemWithTitle("Third"_ns, "copy:", ""_ns);
    auto more = NSMenu::menuWithTitle("More"_ns);
    // Kept so the submenu pick can be checked by sender pointer.
    auto deep = more->addItemWithTitle("Deep"_ns, "open:", ""_ns);
    deep->setTarget(target);
    menu->addItemWithTitle("More"_ns, {}, ""_ns)->setSubmenu(more);

    // Runs inside the tracking loop, once the menu window is up.
    std::optional<WSWindowInfo> seen;
    // act is captured by value because the block runs after whileOpen has returned and its
    // parameter is gone; seen and the server are captured by reference and outlive the block.
    auto whileOpen = [&](std::function<void(const WSWindowInfo&)> act) {
        NSRunLoop::currentRunLoop()->performBlock({NSEventTrackingRunLoopMode}, [&, act] {
            for (auto& info : server().allWindows())
                if (info.visible && info.role == "menu") seen = info;
            // If no menu window is up, nothing is injected.
            if (seen) act(*seen);
        });
    };
    // The centre of item i of a menu window.
    auto itemCentre = [&](const WSWindowInfo& info, NSInteger i) {
        CGFloat top = NSMaxY(info.frame) - MenuView::kMargin;
        CGFloat y = top - MenuView::kItemHeight / 2 - CGFloat(i) * MenuView::kItemHeight;
        if (i > 1) y += MenuView::kItemHeight - MenuView::kSeparatorHeight;
        return NSMakePoint(NSMidX(info.frame), y);
    };

    // A click on the disabled item does nothing; one on "Second" chooses it.
    whileOpen([&](const WSWindowInfo& info) {
        // The press and release on the disabled row do nothing and leave the menu open, so the
        // second click on row 2, "Second", is the one that chooses.
        server().injectMouse(NSEventTypeLeftMouseDown, itemCentre(info, 0));
        server().injectMouse(NSEventTypeLeftMouseUp, itemCentre(info, 0));
        server().injectMouse(NSEventTypeLeftMouseDown, itemCentre(info, 2));
        server().injectMouse(NSEventTypeLeftMouseUp, itemCentre(info, 2));
    });
    // popUpMenuPositioningItem returns true when an item was chosen; row 2 is placed against the
    // point (150, 150) in view coordinates.
    EXPECT_TRUE(menu->popUpMenuPositioningItem(menu->itemAtIndex(2), NSMakePoint(150, 150), view));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->level, NSPopUpMenuWindowLevel);
    // "Second" was placed at the point asked for.
    EXPECT_NEAR(itemCentre(*seen, 2).y,
                window->convertBaseToScreen(view->convertPointToView(NSMakePoint(150, 150), nullptr)).y -
                    MenuView::kItemHeight / 2,
                0.5);
    EXPECT_EQ(target->fired, std::vector<std::string>{"open:"});
    // After a pump the menu window is no longer visible.
    pump();
    for (auto& info : server().allWindows()) EXPECT_FALSE(info.visible && info.role == "menu");

    // Keyboard: Down skips the disabled item and the separator; Return chooses.
    seen.reset();
    whileOpen([&](const WSWindowInfo&) {
        // The first Down lands on Second, past disabled First and the separator; the second lands
        // on Third; Return sends its "copy:" to the view.
        for (uint16_t key : {kVK_DownArrow, kVK_DownArrow, kVK_Return}) {
            server().injectKey(key, 0, true);
            server().injectKey(key, 0, false);
        }
    });
    // The same right-click event anchors both context-menu pop-ups below.
    auto click = NSEvent::mouseEventWithType(NSEventTypeRightMouseDown, NSMakePoint(20, 180), 0, 0,
                                             window->windowNumber(), nullptr, 0, 1, 1);
    NSMenu::popUpContextMenu(menu, click, view);
    EXPECT_EQ(view->fired, std::vector<std::string>{"copy:"});

    // A click outside dismisses without an action.
    whileOpen([&](const WSWindowInfo&) {
        server().injectMouse(NSEventTypeLeftMouseDown, NSMakePoint(350, 250));
        server().injectMouse(NSEventTypeLeftMouseUp, NSMakePoint(350, 250));
    });
    // Dismissing without a choice returns false, and the target log keeps its single entry.
    EXPECT_FALSE(menu->popUpMenuPositioningItem(nullptr, NSMakePoint(10, 10), view));
    EXPECT_EQ(target->fired.size(), 1u);

    // Submenus: a press on "More" opens it beside the menu; a click there
    // chooses "Deep".
    whileOpen([&](const WSWindowInfo& info) {
        // Row 4 is "More": rows are First, separator, Second, Third, More.
        server().injectMouse(NSEventTypeLeftMouseDown, itemCentre(info, 4));
        server().injectMouse(NSEventTypeLeftMouseUp, itemCentre(info, 4));
        // The submenu opens with "Deep" level with "More", to its right.
        NSPoint deepCentre = NSMakePoint(NSMaxX(info.frame) + MenuView::kMinWidth / 2, itemCentre(info, 4).y);
        server().injectMouse(NSEventTypeLeftMouseDown, deepCentre);
        server().injectMouse(NSEventTypeLeftMouseUp, deepCentre);
    });
    EXPECT_TRUE(menu->popUpMenuPositioningItem(nullptr, NSMakePoint(10, 150), view));
    ASSERT_EQ(target->fired.size(), 2u);
    // The second "open:" came from the item inside the submenu.
    EXPECT_EQ(target->senders.back(), deep.get());

    // And by keyboard: Down to "More", Right into it, Return.
    whileOpen([&](const WSWindowInfo&) {
        // Three Downs go Second, Third, More; Right opens the submenu onto Deep; Return chooses
        // it, making the third call on the target.
        for (uint16_t key : {kVK_DownArrow, kVK_DownArrow, kVK_DownArrow, kVK_RightArrow, kVK_Return}) {
            server().injectKey(key, 0, true);
            server().injectKey(key, 0, false);
        }
    });
    NSMenu::popUpContextMenu(menu, click, view);
    EXPECT_EQ(target->fired.size(), 3u);
    // The submenu's window has closed along with the main pop-up.
    for (auto& info : server().allWindows()) EXPECT_FALSE(info.visible && info.role == "menu");
}

TEST_F(MenuTest, KeyEquivalentsAreShownTheDesktopsWay)
{
    // shown is the text drawn for the equivalent: Command is written "Ctrl", Control "Super",
    // letters are upper-cased, and modifiers come in the order Shift, Ctrl, Alt, Super.
    struct Case {
        std::u16string key;
        NSUInteger mask;
        const char16_t* shown;  // nullptr: nothing shown
    } cases[] = {
        {u",", NSCommandKeyMask, u"Ctrl+,"},
        {u"q", NSCommandKeyMask, u"Ctrl+Q"},
        {u"Z", NSCommandKeyMask, u"Shift+Ctrl+Z"},  // a capital implies Shift
        {u"n", NSCommandKeyMask | NSAlternateKeyMask | NSControlKeyMask, u"Ctrl+Alt+Super+N"},
        {u"\r", 0, u"Enter"},
        {u" ", NSControlKeyMask, u"Ctrl+Space"},
        {std::u16string(1, char16_t(NSF1FunctionKey + 4)), NSCommandKeyMask, u"Ctrl+F5"},
        {std::u16string(1, char16_t(NSUpArrowFunctionKey)), NSAlternateKeyMask, u"Alt+Up"},
        {u"", NSCommandKeyMask, nullptr},
    };
    for (auto& c : cases) {
        // The key is built from UTF-16 so function-key characters such as F5 and Up can be passed
        // as single code units.
        auto item = NSMenuItem::itemWithTitle("Item"_ns, "open:", NSString::stringWithUTF16(c.key));
        item->setKeyEquivalentModifierMask(c.mask);
        auto shown = MenuView::keyEquivalentText(item);
        // An empty key equivalent must yield no text at all.
        if (!c.shown) {
            EXPECT_FALSE(shown);
            continue;
        }
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->utf16(), std::u16string(c.shown)) << shown->UTF8String();
    }
}

// A menu is as wide as its widest row: a long title is drawn to its end, a
// key equivalent sits at the right edge, an item with a submenu shows an
// arrow there. Short menus keep the minimum width, and a menu opened near
// the right edge of the screen is moved left onto it.
TEST_F(MenuTest, MenuFitsItsWidestItemAndShowsSubmenuArrows)
{
    auto tiny = NSMenu::menuWithTitle("Tiny"_ns);
    tiny->addItemWithTitle("A"_ns, "open:", ""_ns);
    // A menu whose only item is "A" is no wider than the minimum.
    EXPECT_EQ(NSObject::alloc<MenuView>()->initWithMenu(tiny)->frame().size.width, MenuView::kMinWidth);

    auto menu = NSMenu::menuWithTitle("Guides"_ns);
    auto longTitle = "New Horizontal Guideline Through The Middle"_ns;
    menu->addItemWithTitle(longTitle, "open:", ""_ns)->setTarget(target);
    menu->addItemWithTitle("Preferences\u2026"_ns, "open:", ","_ns)->setTarget(target);
    menu->addItemWithTitle("Short"_ns, "open:", ""_ns)->setTarget(target);
    auto sets = NSMenu::menuWithTitle("Sets"_ns);
    sets->addItemWithTitle("Default"_ns, "open:", ""_ns)->setTarget(target);
    menu->addItemWithTitle("Sets"_ns, {}, ""_ns)->setSubmenu(sets);

    // Measuring with the menu font at kFontSize gives the same width the menu uses when it lays
    // out the title.
    auto font =
        NSDictionary::dictionaryWithEntries({{NSFontAttributeName, NSFont::menuFontOfSize(MenuView::kFontSize)}});
    const CGFloat titleWidth = NSStringExt::sizeWithAttributes(longTitle, font).width;
    // Guards the premise: if the title were shorter the test would not show the menu growing past
    // that width.
    ASSERT_GT(MenuView::kTitleLeft + titleWidth, 180);  // wider than menus used to be

    std::optional<WSWindowInfo> seen;
    // Dark pixels of item i's row between the x offsets from the menu's left.
    std::vector<std::vector<int>> ink;
    NSRunLoop::currentRunLoop()->performBlock({NSEventTrackingRunLoopMode}, [&] {
        for (auto& info : server().allWindows())
            if (info.visible && info.role == "menu") seen = info;
        if (!seen) return;
        // Screen-image rows count down from the top of a 1080-row screen, so a frame's top edge
        // NSMaxY maps to row 1080 - NSMaxY.
        const int left = int(seen->frame.origin.x), top = 1080 - int(NSMaxY(seen->frame));
        const int width = int(seen->frame.size.width);
        const auto screen = server().screenImage();
        auto dark = [&](int item, int from, int to) {
            int n = 0;
            // Row i starts kMargin plus i rows below the menu's top; two pixels at each edge of
            // the row are skipped.
            const int row = top + int(MenuView::kMargin) + item * int(MenuView::kItemHeight);
            for (int y = row + 2; y < row + int(MenuView::kItemHeight) - 2; ++y)
                for (int x = left + from; x < left + std::min(to, width); ++x)
                    if (((screen->pixel(size_t(x), size_t(y)) >> 16) & 0xff) < 0x90) ++n;
            return n;
        };
        // end is the x offset from the menu's left where the long title's ink should stop; right
        // is where the right margin begins.
        const int end = int(MenuView::kTitleLeft + titleWidth);
        const int right = width - int(MenuView::kRightMargin);
        const int arrow = int(MenuView::kArrowWidth);
        // Row 0 needs ink just before end and none after; row 1 needs its key equivalent before
        // right; row 2, without a submenu, has no arrow there; row 3, which has one, does.
        ink = {{dark(0, end - 8, end + 1), dark(0, end + 2, width)},
               {dark(1, right - 8, right + 1)},
               {dark(2, right - arrow - 1, right + 1)},
               {dark(3, right - arrow - 1, right + 1)}};
        // Escape closes the menu without a choice, which lets trackMenu return.
        server().injectKey(kVK_Escape, 0, true);
        server().injectKey(kVK_Escape, 0, false);
    });
    // Opened at x = 1900, a menu wider than 20 points would cross the screen's right edge, so it
    // must be moved left; the checks below bound its right edge between 1900 and 1920.
    MenuWindow::trackMenu(menu, -1, NSMakePoint(1900, 600));
    ASSERT_TRUE(seen);
    // The width covers the title's start, its measured width and the right margin.
    EXPECT_GE(seen->frame.size.width, MenuView::kTitleLeft + titleWidth + MenuView::kRightMargin);
    EXPECT_LE(NSMaxX(seen->frame), 1920);
    EXPECT_GT(NSMaxX(seen->frame), 1900);
    ASSERT_EQ(ink.size(), 4u);
    EXPECT_GT(ink[0][0], 0) << "the long title's last letter";
    EXPECT_EQ(ink[0][1], 0) << "nothing right of the title";
    EXPECT_GT(ink[1][0], 0) << "the key equivalent at the right edge";
    EXPECT_EQ(ink[2][0], 0) << "no arrow without a submenu";
    EXPECT_GT(ink[3][0], 10) << "the submenu arrow";
}
