#pragma once
// Windows holding a tab view mirrored by a tab bar control, in a program
// driven through the application harness, and a delegate that records the
// drag engine's messages and makes a window for a torn-off tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "AppKit/NSApplication.h"
#include "AppKit/NSPasteboard.h"
#include "AppKit/NSTabView.h"
#include "AppKit/NSTabViewItem.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNotificationCenter.h"
#include "TBCTabBarControl/TBCTabBarControl.h"
#include "TBCTabBarControl/TBCTabDragAssistant.h"

inline std::string labelOf(NSTabViewItem* item) { return item ? item->label()->UTF8String() : "nil"; }

struct TabWindow {
    Ref<NSWindow> window;
    Ref<NSTabView> tabView;
    Ref<TBCTabBarControl> bar;

    // A titled window whose content is the bar (22 points, at the top) over
    // the tab view, or a vertical bar 120 points wide beside it.
    static TabWindow make(const NSRect& content, const std::vector<std::string>& labels, const Id& delegate,
                          int32_t tearOffStyle = 0, bool vertical = false)
    {
        TabWindow w;
        w.window = NSObject::alloc<NSWindow>()->initWithContentRect(content, NSTitledWindowMask, NSBackingStoreBuffered,
                                                                    false);
        w.window->setReleasedWhenClosed(false);
        const CGFloat width = content.size.width, height = content.size.height;
        w.tabView = static_ref_cast<NSTabView>(
            NSObject::alloc<NSTabView>()->initWithFrame(NSMakeRect(0, 0, width, height - 22)));
        w.tabView->setTabViewType(NSNoTabsNoBorder);
        for (const auto& label : labels) {
            auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(NSString::stringWithUTF8String(label));
            item->setLabel(NSString::stringWithUTF8String(label));
            item->setView(NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, width, height - 22)));
            w.tabView->addTabViewItem(item);
        }
        const NSRect barFrame = vertical ? NSMakeRect(0, 0, 120, height) : NSMakeRect(0, height - 22, width, 22);
        w.bar = static_ref_cast<TBCTabBarControl>(NSObject::alloc<TBCTabBarControl>()->initWithFrame(barFrame));
        w.bar->setTearOffStyle(tearOffStyle);
        if (vertical) {
            w.bar->setOrientation(TBCVerticalOrientation);
            w.tabView->setFrame(NSMakeRect(120, 0, width - 120, height));
        }
        w.window->contentView()->addSubview(w.tabView);
        w.window->contentView()->addSubview(w.bar);
        w.bar->setTabView(w.tabView);
        w.bar->setDelegate(delegate);
        w.bar->update(false);
        w.window->makeKeyAndOrderFront(nullptr);
        return w;
    }

    std::vector<std::string> labels() const
    {
        std::vector<std::string> out;
        const auto items = tabView->tabViewItems();
        for (const auto& item : items->objects()) out.push_back(labelOf(static_cast<NSTabViewItem*>(item.get())));
        return out;
    }
    // The bar's cells: a label per tab, "_" per closed gap, "#" per open one.
    std::vector<std::string> cells() const
    {
        std::vector<std::string> out;
        const auto entries = bar->cells();
        for (const auto& entry : entries->objects()) {
            auto* cell = static_cast<TBCTabBarCell*>(entry.get());
            if (cell->isPlaceholder()) out.push_back(cell->currentStep() > 0 ? "#" : "_");
            else out.push_back(labelOf(dynamic_cast<NSTabViewItem*>(cell->representedObject().get())));
        }
        return out;
    }
    // The middle of the cell at the index, on the screen.
    NSPoint cellCentre(NSUInteger index) const
    {
        auto cell = static_ref_cast<TBCTabBarCell>(bar->cells()->objectAtIndex(index));
        const NSRect f = cell->frame();
        const NSPoint inWindow = bar->convertPoint(NSMakePoint(NSMidX(f), NSMidY(f)), nullptr);
        return window->convertBaseToScreen(inWindow);
    }
};

class TabDragDelegate : public NSObject, public TBCTabBarControlDelegate {
    NS_OBJECT(TabDragDelegate, NSObject)
protected:
    TabDragDelegate() = default;

public:
    bool allowsTearOff = false;
    bool answersNoBar = false;
    int32_t tearOffStyle = 0;
    std::vector<std::string> log;
    std::vector<TabWindow> made;

    std::optional<bool> tabViewShouldDropTabViewItemInTabBar(NSTabView*, NSTabViewItem*, TBCTabBarControl* bar) override
    {
        return bar ? true : allowsTearOff;
    }
    void tabViewDidDropTabViewItemInTabBar(NSTabView*, NSTabViewItem* item, TBCTabBarControl*) override
    {
        log.push_back("dropped " + labelOf(item));
    }
    std::optional<Ref<TBCTabBarControl>> tabViewNewTabBarForDraggedTabViewItemAtPoint(NSTabView*, NSTabViewItem* item,
                                                                                      NSPoint) override
    {
        if (!allowsTearOff) return std::nullopt;
        log.push_back("new bar for " + labelOf(item));
        if (answersNoBar) return Ref<TBCTabBarControl>();
        made.push_back(TabWindow::make(NSMakeRect(1200, 200, 400, 200), {}, Id(this), tearOffStyle));
        return made.back().bar;
    }
    void tabViewCloseWindowForLastTabViewItem(NSTabView*, NSTabViewItem* item) override
    {
        log.push_back("last tab left: " + labelOf(item));
    }
};

// Records the engine's notifications, in order, with their object. Used
// on the main thread only.
struct DragNotifications {
    std::vector<std::string> names;
    bool objectsNil = true;
    Id begin, end;

    ~DragNotifications() { stop(); }
    void stop()
    {
        for (auto* token : {&begin, &end})
            if (*token) NSNotificationCenter::defaultCenter()->removeObserver(*token);
        begin = end = nullptr;
    }

    void observe()
    {
        auto centre = NSNotificationCenter::defaultCenter();
        for (const char* name : {TBCTabDragDidBeginNotification, TBCTabDragDidEndNotification}) {
            auto& token = name == TBCTabDragDidBeginNotification ? begin : end;
            token = centre->addObserverForName(NSString::stringWithUTF8String(name), nullptr, nullptr,
                                               [this](const Ref<NSNotification>& note) {
                                                   names.push_back(note->name()->UTF8String());
                                                   objectsNil = objectsNil && !note->object();
                                               });
        }
    }
};

// Runs a program with nothing of its own; the test makes its windows on the
// main thread.
inline void runTabProgram(const std::function<void(AppDriver&)>& body)
{
    const int result = AppHarness::run([] { return NSApplicationMain(0, nullptr); }, body);
    EXPECT_EQ(result, 0);
}

// Steps of the 1/30 s timers.
inline void ticks(AppDriver& d, int n)
{
    for (int i = 0; i < n; ++i) d.advance(1.0 / 30);
}

// Presses at the point and moves 15 points to the right, which starts a
// tab drag; the drag then runs until the test releases the button.
inline void pickUp(AppDriver& d, NSPoint p)
{
    d.mouseDown(p);
    d.moveMouse(NSMakePoint(p.x + 5, p.y));
    d.moveMouse(NSMakePoint(p.x + 15, p.y));
    ticks(d, 2);
}

// Moves in steps of 10 points to the point, letting the gaps follow.
inline void glide(AppDriver& d, NSPoint from, NSPoint to)
{
    const int steps = std::max(1, int(std::hypot(to.x - from.x, to.y - from.y) / 10));
    for (int i = 1; i <= steps; ++i) {
        d.moveMouse(NSMakePoint(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps));
        ticks(d, 1);
    }
    ticks(d, 8);
}
