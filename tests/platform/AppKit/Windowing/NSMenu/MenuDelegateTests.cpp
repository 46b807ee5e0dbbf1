// A menu's delegate sets the number of items and fills each one before the
// menu shows.
#include "AppKit/MenuWindow.h"
#include "AppKit/NSMenuDelegate.h"
#include "AppKit/NSMenuItemValidation.h"
#include "AppKit/NSPopUpButton.h"
#include "WindowingFixture.h"

namespace {

class FillingDelegate : public NSObject, public NSMenuDelegate {
    NS_OBJECT(FillingDelegate, NSObject)
protected:
    FillingDelegate() = default;

public:
    NSInteger count = 0;
    NSInteger stopAt = -1;
    int asked = 0;
    std::vector<NSInteger> updated;
    std::optional<NSInteger> numberOfItemsInMenu(NSMenu*) override
    {
        ++asked;
        return count;
    }
    bool menuUpdateItemAtIndexShouldCancel(NSMenu*, NSMenuItem* item, NSInteger index, bool shouldCancel) override
    {
        EXPECT_FALSE(shouldCancel);
        updated.push_back(index);
        item->setTitle(NSString::stringWithFormat("Item %ld", long(index)));
        item->setAction("chosen:");
        return index != stopAt;
    }
};

// Takes "chosen:"; disables odd tags and checks tag 2 when asked.
class ValidatingTarget : public NSObject, public NSMenuItemValidation {
    NS_OBJECT(ValidatingTarget, NSObject)
protected:
    ValidatingTarget() = default;

public:
    int asked = 0;
    void chosen(const Id&) { }
    static void describeClass(NSClassMembers<ValidatingTarget>& m) { m.action("chosen:", &ValidatingTarget::chosen); }
    std::optional<bool> validateMenuItem(const Ref<NSMenuItem>& item) override
    {
        ++asked;
        item->setState(item->tag() == 2 ? NSOnState : NSOffState);
        return item->tag() % 2 == 0;
    }
};

std::vector<std::string> titles(const Ref<NSMenu>& menu)
{
    std::vector<std::string> out;
    for (const auto& item : menu->items()) out.push_back(item->title()->UTF8String());
    return out;
}

}

NS_CLASS_DEFINE(FillingDelegate)
NS_CLASS_DEFINE(ValidatingTarget)

using Titles = std::vector<std::string>;

TEST(MenuDelegate, CountAndItemsComeFromTheDelegate)
{
    struct Case {
        const char* name;
        NSInteger count, stopAt;
        Titles titles;
        std::vector<NSInteger> updated;
    } cases[] = {
        {"grows", 4, -1, {"Item 0", "Item 1", "Item 2", "Item 3"}, {0, 1, 2, 3}},
        {"shrinks from the end", 1, -1, {"Item 0"}, {0}},
        {"stops at the first NO", 4, 1, {"Item 0", "Item 1", "", ""}, {0, 1}},
        {"negative: left alone", -1, -1, {"a", "b"}, {}},
        {"zero empties", 0, -1, {}, {}},
    };
    for (const auto& c : cases) {
        auto menu = NSMenu::menuWithTitle("m"_ns);
        menu->addItemWithTitle("a"_ns, {}, ""_ns);
        menu->addItemWithTitle("b"_ns, {}, ""_ns);
        auto delegate = NSObject::alloc<FillingDelegate>();
        delegate->count = c.count;
        delegate->stopAt = c.stopAt;
        menu->setDelegate(delegate);
        menu->update();
        EXPECT_EQ(titles(menu), c.titles) << c.name;
        EXPECT_EQ(delegate->updated, c.updated) << c.name;
    }
}

// Showing the menu (here headless, by title) asks the delegate first, so an
// item that exists only through it can be chosen.
TEST(MenuDelegate, ShowingAsksTheDelegateFirst)
{
    auto menu = NSMenu::menuWithTitle("m"_ns);
    auto delegate = NSObject::alloc<FillingDelegate>();
    delegate->count = 3;
    menu->setDelegate(delegate);
    EXPECT_EQ(menu->numberOfItems(), 0);
    EXPECT_TRUE(menu->indexOfItemWithTitle("Item 2"_ns) < 0);
    menu->pickItemWithTitlePath("Item 2"_ns);
    EXPECT_EQ(delegate->updated, (std::vector<NSInteger>{0, 1, 2}));
    EXPECT_EQ(menu->indexOfItemWithTitle("Item 2"_ns), 2);
}

using MenuDelegateWindowTest = WindowingTest;

// A pop-up button shows what its menu's delegate answers at each click (a
// pull-down takes its list from a copy of the menu, made after the delegate
// answered), and the delegate is asked once per showing.
TEST_F(MenuDelegateWindowTest, APopUpButtonShowsItsMenuAsTheDelegateFillsIt)
{
    auto window = makeWindow(NSMakeRect(100, 100, 300, 200), NSColor::whiteColor());
    auto loop = NSRunLoop::currentRunLoop();
    for (bool pullsDown : {true, false}) {
        SCOPED_TRACE(pullsDown ? "pull-down" : "pop-up");
        auto button = NSObject::alloc<NSPopUpButton>()->initWithFrame(NSMakeRect(20, 100, 150, 24), pullsDown);
        window->contentView()->addSubview(button);
        auto delegate = NSObject::alloc<FillingDelegate>();
        button->menu()->setDelegate(delegate);
        const NSPoint at = window->convertBaseToScreen(button->convertPointToView(NSMakePoint(75, 12), nullptr));
        for (NSInteger count : {4, 2}) {
            delegate->count = count;
            delegate->asked = 0;
            delegate->updated.clear();
            Titles shown;
            auto observer = loop->addObserver({NSEventTrackingRunLoopMode}, [&] {
                for (auto& w : NSWindow::allWindows())
                    if (auto list = dynamic_ref_cast<MenuWindow>(w); list && list->isVisible() && shown.empty()) {
                        shown = titles(list->menuView()->menu());
                        server().injectKey(kVK_Escape, 0, true);
                        server().injectKey(kVK_Escape, 0, false);
                    }
            });
            click(at);
            loop->removeSource(observer);
            Titles expected;
            for (NSInteger i = pullsDown ? 1 : 0; i < count; ++i) expected.push_back("Item " + std::to_string(i));
            EXPECT_EQ(shown, expected) << count;
            EXPECT_EQ(delegate->asked, 1) << count;
            EXPECT_EQ(NSInteger(delegate->updated.size()), count) << count;
        }
        button->removeFromSuperview();
    }
}

// Before its list shows, a pop-up has the items that send an action of their
// own validated by the action's target, as a menu's items are: the list
// shows the check marks and disabled items the target answered. Plain
// choices, with no action of their own, stay enabled.
TEST_F(MenuDelegateWindowTest, APopUpButtonShowsItsItemsAsTheirTargetValidatesThem)
{
    auto window = makeWindow(NSMakeRect(100, 100, 300, 200), NSColor::whiteColor());
    auto loop = NSRunLoop::currentRunLoop();
    auto target = NSObject::alloc<ValidatingTarget>();
    for (bool pullsDown : {true, false}) {
        SCOPED_TRACE(pullsDown ? "pull-down" : "pop-up");
        auto button = NSObject::alloc<NSPopUpButton>()->initWithFrame(NSMakeRect(20, 100, 150, 24), pullsDown);
        window->contentView()->addSubview(button);
        for (int tag = 0; tag < 4; ++tag) {
            auto item = button->menu()->addItemWithTitle(NSString::stringWithFormat("Item %d", tag), "chosen:", ""_ns);
            item->setTag(tag);
            item->setTarget(target);
        }
        button->menu()->addItemWithTitle("Plain"_ns, {}, ""_ns);
        target->asked = 0;
        std::vector<std::pair<bool, NSInteger>> shown;  // enabled, state
        auto observer = loop->addObserver({NSEventTrackingRunLoopMode}, [&] {
            for (auto& w : NSWindow::allWindows())
                if (auto list = dynamic_ref_cast<MenuWindow>(w); list && list->isVisible() && shown.empty()) {
                    for (const auto& item : list->menuView()->menu()->items())
                        shown.emplace_back(item->isEnabled(), item->state());
                    server().injectKey(kVK_Escape, 0, true);
                    server().injectKey(kVK_Escape, 0, false);
                }
        });
        click(window->convertBaseToScreen(button->convertPointToView(NSMakePoint(75, 12), nullptr)));
        loop->removeSource(observer);
        std::vector<std::pair<bool, NSInteger>> expected = {
            {true, NSOffState}, {false, NSOffState}, {true, NSOnState}, {false, NSOffState}, {true, NSOffState}};
        // A pull-down's first item is its title, not in the list.
        if (pullsDown) expected.erase(expected.begin());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(target->asked, 4);
        button->removeFromSuperview();
    }
}
