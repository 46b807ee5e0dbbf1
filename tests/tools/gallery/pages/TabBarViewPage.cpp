// The tab bar view in the Metal style: a horizontal bar over its tab view
// with more tabs than fit (the last visible tab stands in for the overflow
// pull-down beside it), the third tab selected, one tab edited and one with
// a counter; beside it a vertical bar of four tabs. Every bar always shows
// its selected tab: one chosen from the overflow pull-down takes the last
// visible tab's place. Once shown, the page opens a second window with a
// bar of its own, below the first, so tabs can be dragged from one window
// to the other; a tab dropped outside every bar gets a window of its own,
// kept on the screen, and such a window closes when its last tab leaves.
//
// For the end-to-end scenarios the page tells on standard output, once the
// second window is up and after every tab drag ("state"), and after every
// change of a bar's selected tab ("selection", numbered apart), where the
// buttons of each bar on screen are (global, y up), the order of its tab
// view, its selected tab and its overflow pull-down when it shows:
//
//   state <n>
//   bar <name>: <x> <y> <w> <h>
//   buttons <name>: <label> <x> <y> <w> <h>|...
//   tabs <name>: <label>|<label>|...
//   selected <name>: <label>
//   overflow <name>: <x> <y> <w> <h>
//   end state <n>
#include <algorithm>
#include <cstdio>
#include <string>

#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSTabView.h"
#include "AppKit/NSTextField.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSOperationQueue.h"
#include "GalleryPage.h"
#include "KQTabBarView/KQTabBarView.h"
#include "KQTabBarView/KQTabBarViewDelegate.h"
#include "KQTabBarView/KQTabDragAssistant.h"
#include "KQTabBarView/NSTabViewItem+KQTabBarViewExtensions.h"

namespace {

class TabBarViewPageView : public NSView {
    NS_OBJECT(TabBarViewPageView, NSView)
protected:
    TabBarViewPageView() = default;

public:
    void drawRect(const NSRect& r) override
    {
        NSColor::windowBackgroundColor()->set();
        NSRectFill(r);
    }
};
NS_CLASS_DEFINE(TabBarViewPageView)

// A tabless tab view whose pages are labels naming their tab.
Ref<NSTabView> makeTabView(const std::vector<const char*>& titles, NSRect frame)
{
    auto tabView = static_ref_cast<NSTabView>(NSObject::alloc<NSTabView>()->initWithFrame(frame));
    tabView->setTabViewType(NSNoTabsLineBorder);
    for (const char* title : titles) {
        auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(NSString::stringWithUTF8String(title));
        item->setLabel(NSString::stringWithUTF8String(title));
        auto label = NSTextField::labelWithString(NSString::stringWithUTF8String(title));
        label->setFrameOrigin(NSMakePoint(16, 16));
        auto content = NSObject::alloc<NSView>()->initWithFrame(NSZeroRect);
        content->addSubview(label);
        item->setView(content);
        tabView->addTabViewItem(item);
    }
    return tabView;
}

// The page's bars by name, in the order they were made.
std::vector<std::pair<std::string, Weak<KQTabBarView>>> g_bars;
std::vector<Ref<NSWindow>> g_windows;
Id g_dragEnded;
int g_state = 0;
int g_selection = 0;
bool g_telling = false;

void printState(const char* kind, int n);

// Lets tabs leave their bars and gives a torn-off tab a window of its own
// where it was dropped.
class TabBarViewPageDelegate : public NSObject, public KQTabBarViewDelegate {
    NS_OBJECT(TabBarViewPageDelegate, NSObject)
protected:
    TabBarViewPageDelegate() = default;

public:
    std::optional<bool> tabViewShouldAllowTabViewItemToLeaveTabBarView(NSTabView*, NSTabViewItem*,
                                                                       KQTabBarView*) override
    {
        return true;
    }
    std::optional<Ref<KQTabBarView>> tabViewNewTabBarViewForDraggedTabViewItemAtPoint(NSTabView*, NSTabViewItem*,
                                                                                      NSPoint point) override;
    // A window the page opened goes with its last tab; the page's own stays.
    void tabViewCloseWindowForLastTabViewItem(NSTabView* tabView, NSTabViewItem*) override
    {
        auto window = tabView ? tabView->window() : nullptr;
        if (window && std::find(g_windows.begin(), g_windows.end(), window) != g_windows.end()) window->close();
    }
    // Told once the bar has laid itself out for the new selection.
    void tabViewDidSelectTabViewItem(NSTabView*, NSTabViewItem*) override
    {
        if (!g_telling) return;
        NSOperationQueue::mainQueue()->addOperationWithBlock([] { printState("selection", ++g_selection); });
    }

private:
    int m_tornOff = 0;
};
NS_CLASS_DEFINE(TabBarViewPageDelegate)

Ref<TabBarViewPageDelegate> pageDelegate();
Ref<NSWindow> makeWindow(NSRect content, const char* title, const std::vector<const char*>& tabs,
                         const std::string& barName);

Ref<KQTabBarView> makeBar(const Ref<NSTabView>& tabView, NSRect frame, const std::string& name)
{
    auto bar = static_ref_cast<KQTabBarView>(NSObject::alloc<KQTabBarView>()->initWithFrame(frame));
    bar->setAlwaysShowActiveTab(true);
    bar->setTabView(tabView);
    bar->setDelegate(Id(pageDelegate()));
    g_bars.emplace_back(name, bar);
    return bar;
}

// A window of the page's background holding a tab view under its bar.
Ref<NSWindow> makeWindow(NSRect content, const char* title, const std::vector<const char*>& tabs,
                         const std::string& barName)
{
    auto window =
        NSObject::alloc<NSWindow>()->initWithContentRect(content, NSTitledWindowMask, NSBackingStoreBuffered, false);
    window->setReleasedWhenClosed(false);
    window->setTitle(NSString::stringWithUTF8String(title));
    const NSRect bounds = NSMakeRect(0, 0, content.size.width, content.size.height);
    auto page = static_ref_cast<TabBarViewPageView>(NSObject::alloc<TabBarViewPageView>()->initWithFrame(bounds));
    auto tabView = makeTabView(tabs, NSMakeRect(0, 0, bounds.size.width, bounds.size.height - 22));
    page->addSubview(tabView);
    page->addSubview(makeBar(tabView, NSMakeRect(0, bounds.size.height - 22, bounds.size.width, 22), barName));
    window->setContentView(page);
    g_windows.push_back(window);
    return window;
}

void printState(const char* kind, int n)
{
    std::printf("%s %d\n", kind, n);
    auto print = [](const NSRect& r) {
        std::printf(" %.0f %.0f %.0f %.0f", r.origin.x, r.origin.y, r.size.width, r.size.height);
    };
    for (const auto& [name, weak] : g_bars) {
        auto bar = weak.get();
        if (!bar || !bar->window() || !bar->window()->isVisible()) continue;
        auto window = bar->window();
        std::printf("bar %s:", name.c_str());
        print(window->convertRectToScreen(bar->convertRectToView(bar->bounds(), nullptr)));
        std::printf("\nbuttons %s:", name.c_str());
        const char* separator = " ";
        for (const auto& button : bar->orderedAttachedButtons()) {
            std::printf("%s%s", separator, button->title()->UTF8String().c_str());
            print(window->convertRectToScreen(bar->convertRectToView(button->frame(), nullptr)));
            separator = "|";
        }
        std::printf("\ntabs %s: ", name.c_str());
        separator = "";
        const auto items = bar->tabView()->tabViewItems();
        for (const auto& item : items->objects()) {
            std::printf("%s%s", separator, static_ref_cast<NSTabViewItem>(item)->label()->UTF8String().c_str());
            separator = "|";
        }
        if (auto selected = bar->selectedTabViewItem())
            std::printf("\nselected %s: %s", name.c_str(), selected->label()->UTF8String().c_str());
        if (auto overflow = bar->overflowPopUpButton(); overflow && !overflow->isHidden()) {
            std::printf("\noverflow %s:", name.c_str());
            print(window->convertRectToScreen(bar->convertRectToView(overflow->frame(), nullptr)));
        }
        std::printf("\n");
    }
    std::printf("end %s %d\n", kind, n);
    std::fflush(stdout);
}

std::optional<Ref<KQTabBarView>> TabBarViewPageDelegate::tabViewNewTabBarViewForDraggedTabViewItemAtPoint(
    NSTabView*, NSTabViewItem*, NSPoint point)
{
    const std::string name = "torn off " + std::to_string(++m_tornOff);
    makeWindow(NSMakeRect(point.x - 20, point.y - 130, 300, 140), "Gallery: Tab bar view (torn off)", {}, name);
    return g_bars.back().second.get();
}

Ref<TabBarViewPageDelegate> pageDelegate()
{
    static auto* delegate = new Ref<TabBarViewPageDelegate>(NSObject::alloc<TabBarViewPageDelegate>());
    return *delegate;
}

Ref<NSView> makeTabBarViewPage(NSRect bounds)
{
    auto page = static_ref_cast<TabBarViewPageView>(NSObject::alloc<TabBarViewPageView>()->initWithFrame(bounds));
    const CGFloat top = bounds.size.height;

    auto wide = makeTabView({"Overview", "Rulers", "Guides", "Frames", "Hot Keys", "Colours", "Units", "Updates"},
                            NSMakeRect(0, top - 22 - 120, 560, 120));
    NSTabViewItemKQTabBarViewExt::setIsEdited(wide->tabViewItemAtIndex(1), true);
    NSTabViewItemKQTabBarViewExt::setObjectCount(wide->tabViewItemAtIndex(3), 12);
    wide->selectTabViewItemAtIndex(2);
    page->addSubview(wide);
    page->addSubview(makeBar(wide, NSMakeRect(0, top - 22, 560, 22), "wide"));

    auto tall = makeTabView({"Inbox", "Drafts", "Sent", "Archive"}, NSMakeRect(690, top - 180, 90, 180));
    tall->selectTabViewItemAtIndex(1);
    NSTabViewItemKQTabBarViewExt::setObjectCount(tall->tabViewItemAtIndex(0), 3);
    page->addSubview(tall);
    auto side = makeBar(tall, NSMakeRect(570, top - 180, 120, 180), "side");
    side->setOrientation(KQTabBarVerticalOrientation);
    page->addSubview(side);
    return page;
}

// The second window sits below the page's, its left edges aligned; the page
// tells where every button is once it shows and after every drag.
void openSecondWindow(const Ref<NSWindow>& first)
{
    const NSRect f = first->frame();
    auto second = makeWindow(NSMakeRect(f.origin.x, f.origin.y - 200, 560, 150), "Gallery: Tab bar view (second)",
                             {"Notes", "Tasks"}, "second");
    second->orderFront(nullptr);
    second->displayIfNeeded();
    first->makeKeyAndOrderFront(nullptr);
    // After the drag is over, once the engine has forgotten it.
    g_dragEnded = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSString::stringWithUTF8String(KQTabDragDidEndNotification), nullptr, nullptr, [](const Ref<NSNotification>&) {
            NSOperationQueue::mainQueue()->addOperationWithBlock([] { printState("state", ++g_state); });
        });
    g_telling = true;
    printState("state", ++g_state);
}

}  // namespace

GALLERY_PAGE(tabBarView, {"tab-bar-view", "Tab bar view", {790, 190}, makeTabBarViewPage, openSecondWindow});
