// The tab bar control in its Metal style over a tab view: seven tabs in a
// bar with room for five, so two wait in the overflow pull-down; the second
// tab is selected, every tab has its close button, and one counts unread
// items in a badge. Every bar always shows its selected tab: one chosen
// from the overflow pull-down moves to the front.
//
// Once shown, the page opens a second window with a bar of its own below
// the first. Tabs can be dragged along a bar, from one bar into the other,
// and torn off into windows of their own, kept on the screen. The page
// tells on standard output when a drag begins and, at the start and after
// every drag ("tabs"), and after every change of a bar's selected tab
// ("chosen", numbered apart), where each window's tabs are, for the
// end-to-end scenarios:
//   tabs <n> <window>: <label>@<x>,<y> ...   (the middle of each shown tab
//                                             in X pixels; "@-" when the tab
//                                             waits in the overflow menu)
//   tabs <n> selected <window>: <label>
//   tabs <n> overflow <window>: <x>,<y>      (the middle of the pull-down,
//                                             while it shows)
//   tabs <n> end
#include <cstdio>
#include <string>
#include <vector>

#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSScreen.h"
#include "AppKit/NSTabView.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSTimer.h"
#include "GalleryPage.h"
#include "TBCTabBarControl/TBCTabBarControl.h"
#include "TBCTabBarControl/TBCTabDragAssistant.h"

namespace {

constexpr double kBarHeight = 22;

// A tab's identifier: its name and the count its badge shows.
class TabBarPageItem : public NSObject {
    NS_OBJECT(TabBarPageItem, NSObject)
protected:
    TabBarPageItem() = default;

public:
    static void describeClass(NSClassMembers<TabBarPageItem>& m)
    {
        m.property("objectCount", &TabBarPageItem::objectCount, &TabBarPageItem::setObjectCount);
    }
    NSInteger objectCount() const { return m_count; }
    void setObjectCount(NSInteger count) { m_count = count; }

private:
    NSInteger m_count = 0;
};
NS_CLASS_DEFINE(TabBarPageItem)

// The page and each tab's content: a light window background.
class TabBarPageView : public NSView {
    NS_OBJECT(TabBarPageView, NSView)
protected:
    TabBarPageView() = default;

public:
    void drawRect(const NSRect& r) override
    {
        NSColor::colorWithCalibratedWhite(0.93, 1)->set();
        NSRectFill(r);
    }
};
NS_CLASS_DEFINE(TabBarPageView)

// A tab bar over a tab view filling the view, with these tabs.
Ref<TBCTabBarControl> fillWithTabs(const Ref<NSView>& view, const std::vector<const char*>& names)
{
    const NSRect bounds = view->bounds();
    auto tabView = static_ref_cast<NSTabView>(NSObject::alloc<NSTabView>()->initWithFrame(
        NSMakeRect(0, 0, bounds.size.width, bounds.size.height - kBarHeight - 10)));
    tabView->setTabViewType(NSNoTabsNoBorder);
    view->addSubview(tabView);
    auto bar = static_ref_cast<TBCTabBarControl>(NSObject::alloc<TBCTabBarControl>()->initWithFrame(
        NSMakeRect(0, bounds.size.height - kBarHeight - 10, bounds.size.width, kBarHeight)));
    bar->setAutoresizingMask(NSViewWidthSizable | NSViewMinYMargin);
    bar->setPartnerView(tabView);
    bar->setTabView(tabView);
    view->addSubview(bar);
    for (const char* name : names) {
        auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(NSObject::make<TabBarPageItem>());
        item->setLabel(NSString::stringWithUTF8String(name));
        item->setView(NSObject::alloc<TabBarPageView>()->initWithFrame(tabView->bounds()));
        tabView->addTabViewItem(item);
    }
    return bar;
}

// The page's windows and their bars, by the name the report gives them.
struct PageWindow {
    std::string name;
    Ref<NSWindow> window;
    Ref<TBCTabBarControl> bar;
};

// Makes a window for each torn-off tab, closes a window whose last tab
// left, and reports where the tabs are after every drag.
class TabBarPageDelegate : public NSObject, public TBCTabBarControlDelegate {
    NS_OBJECT(TabBarPageDelegate, NSObject)
protected:
    TabBarPageDelegate() = default;

public:
    std::vector<PageWindow> windows;

    void adopt(const std::string& name, const Ref<NSWindow>& window, const Ref<TBCTabBarControl>& bar)
    {
        bar->setAlwaysShowActiveTab(true);
        bar->setDelegate(Id(this));
        windows.push_back({name, window, bar});
    }

    void watchDrags()
    {
        auto centre = NSNotificationCenter::defaultCenter();
        m_began = centre->addObserverForName(NSString::stringWithUTF8String(TBCTabDragDidBeginNotification), nullptr,
                                             nullptr, [](const Ref<NSNotification>&) {
                                                 std::printf("tab drag began\n");
                                                 std::fflush(stdout);
                                             });
        // The engine tells before it tidies up: the report waits for the
        // next pass of the loop, when every bar is laid out again.
        m_ended = centre->addObserverForName(NSString::stringWithUTF8String(TBCTabDragDidEndNotification), nullptr,
                                             nullptr, [this](const Ref<NSNotification>&) {
                                                 NSTimer::scheduledTimerWithTimeInterval(
                                                     0, false, [this](const Ref<NSTimer>&) { report(); });
                                             });
    }

    // Told once every bar has laid itself out for the new selection.
    void tabViewDidSelectTabViewItem(NSTabView*, NSTabViewItem*) override
    {
        if (!m_telling) return;
        NSTimer::scheduledTimerWithTimeInterval(0, false,
                                                [this](const Ref<NSTimer>&) { report("chosen", ++m_choices); });
    }

    void report() { report("tabs", ++m_reports); }

    void report(const std::string& kind, int n)
    {
        m_telling = true;
        const double screenHeight = NSScreen::mainScreen()->frame().size.height;
        const std::string prefix = kind + " " + std::to_string(n) + " ";
        auto onScreen = [&](const PageWindow& w, NSPoint inBar) {
            const NSPoint p = w.window->convertBaseToScreen(w.bar->convertPointToView(inBar, nullptr));
            return std::to_string(int(p.x)) + "," + std::to_string(int(screenHeight - p.y));
        };
        for (const auto& w : windows) {
            if (!w.window->isVisible()) continue;
            std::string line = prefix + w.name + ":";
            const auto cells = w.bar->cells();
            for (const auto& entry : cells->objects()) {
                auto* cell = static_cast<TBCTabBarCell*>(entry.get());
                auto* item = dynamic_cast<NSTabViewItem*>(cell->representedObject().get());
                if (cell->isPlaceholder() || !item) continue;
                line += std::string(" ") + item->label()->UTF8String() + "@";
                if (cell->isInOverflowMenu()) {
                    line += "-";
                    continue;
                }
                const NSRect f = cell->frame();
                line += onScreen(w, NSMakePoint(NSMidX(f), NSMidY(f)));
            }
            std::printf("%s\n", line.c_str());
            if (auto selected = w.bar->tabView()->selectedTabViewItem())
                std::printf("%sselected %s: %s\n", prefix.c_str(), w.name.c_str(),
                            selected->label()->UTF8String().c_str());
            if (auto overflow = w.bar->overflowPopUpButton(); overflow && !overflow->isHidden()) {
                const NSRect f = overflow->frame();
                std::printf("%soverflow %s: %s\n", prefix.c_str(), w.name.c_str(),
                            onScreen(w, NSMakePoint(NSMidX(f), NSMidY(f))).c_str());
            }
        }
        std::printf("%send\n", prefix.c_str());
        std::fflush(stdout);
    }

    std::optional<bool> tabViewShouldDropTabViewItemInTabBar(NSTabView*, NSTabViewItem*, TBCTabBarControl*) override
    {
        return true;  // in any bar, and torn off
    }

    std::optional<Ref<TBCTabBarControl>> tabViewNewTabBarForDraggedTabViewItemAtPoint(NSTabView*, NSTabViewItem*,
                                                                                      NSPoint point) override
    {
        const std::string name = "torn" + std::to_string(++m_tornOff);
        const NSRect content = NSMakeRect(point.x, point.y - 120, 360, 120);
        auto window = NSObject::alloc<NSWindow>()->initWithContentRect(content, NSTitledWindowMask,
                                                                       NSBackingStoreBuffered, false);
        window->setReleasedWhenClosed(false);
        window->setTitle(NSString::stringWithUTF8String(("Gallery: Tab bar control (" + name + ")").c_str()));
        auto view = NSObject::alloc<TabBarPageView>()->initWithFrame(NSMakeRect(0, 0, 360, 120));
        window->setContentView(view);
        auto bar = fillWithTabs(view, {});
        adopt(name, window, bar);
        return bar;
    }

    void tabViewCloseWindowForLastTabViewItem(NSTabView* tabView, NSTabViewItem*) override
    {
        for (const auto& w : windows)
            if (w.bar->tabView().get() == tabView) w.window->orderOut(nullptr);
    }

private:
    Id m_began, m_ended;
    int m_reports = 0;
    int m_choices = 0;
    bool m_telling = false;
    int m_tornOff = 0;
};
NS_CLASS_DEFINE(TabBarPageDelegate)

Ref<TabBarPageDelegate> g_delegate;
Ref<TBCTabBarControl> g_firstBar;

Ref<NSView> makeTabBarControlPage(NSRect bounds)
{
    auto page = static_ref_cast<TabBarPageView>(NSObject::alloc<TabBarPageView>()->initWithFrame(bounds));
    auto bar = fillWithTabs(page, {"Inbox", "Drafts", "Sent", "Archive", "Notes", "Projects", "Receipts"});
    auto tabView = bar->tabView();
    static_ref_cast<TabBarPageItem>(tabView->tabViewItemAtIndex(0)->identifier())->setObjectCount(12);
    tabView->selectTabViewItemAtIndex(1);
    g_firstBar = bar;
    return page;
}

// A second window below the first, with three tabs of its own.
void openSecondWindow(const Ref<NSWindow>& first)
{
    g_delegate = NSObject::make<TabBarPageDelegate>();
    g_delegate->adopt("first", first, g_firstBar);
    const NSRect f = first->frame();
    const NSRect content = NSMakeRect(f.origin.x, f.origin.y - 200, 560, 120);
    auto second =
        NSObject::alloc<NSWindow>()->initWithContentRect(content, NSTitledWindowMask, NSBackingStoreBuffered, false);
    second->setReleasedWhenClosed(false);
    second->setTitle("Gallery: Tab bar control (second window)"_ns);
    auto view = NSObject::alloc<TabBarPageView>()->initWithFrame(NSMakeRect(0, 0, 560, 120));
    second->setContentView(view);
    g_delegate->adopt("second", second, fillWithTabs(view, {"Music", "Photos", "Videos"}));
    second->orderFront(nullptr);
    g_delegate->watchDrags();
    g_delegate->report();
}

}  // namespace

GALLERY_PAGE(tabBarControl,
             {"tab-bar-control", "Tab bar control", {560, 120}, makeTabBarControlPage, openSecondWindow});
