/*
 * Builds a two-window scene for tab drag tests and records, in order, what each drag produces.
 * SetUp makes window "one" with tabs A, B, C above window "two" with D and E, gives each bar its
 * own TabDragDelegate, and subscribes to the drag begin and end notifications. Both the delegates
 * and the notification observers append to the same log vector, so one list shows the order of
 * notices and delegate messages. drag() only queues a press, the moves and a release; the drag
 * engine runs them during the pump() that follows, so every delegate hook fires inside that pump.
 */
#pragma once
// Two windows, each with a tab view mirrored by a tab bar view, and a
// delegate that records what the drag engine tells it. Drags are injected
// as mouse events and run by the platform's drag loop on pump().
#include <functional>
#include <string>
#include <vector>

#include "AppKit/NSTabView.h"
#include "AppKit/NSTabViewItem.h"
#include "Foundation/NSNotificationCenter.h"
#include "KQTabBarView/KQAttachedTabBarButton.h"
#include "KQTabBarView/KQTabBarView.h"
#include "KQTabBarView/KQTabBarViewDelegate.h"
#include "KQTabBarView/KQTabDragAssistant.h"
#include "KQTabBarView/KQTabDragWindow.h"
#include "TabBarFixture.h"

// Answers the bar's delegate queries from public fields a test can set, and logs the messages that
// matter for the drag outcome as short strings.
class TabDragDelegate : public NSObject, public KQTabBarViewDelegate {
    NS_OBJECT(TabDragDelegate, NSObject)
protected:
    TabDragDelegate() = default;

public:
    // Points at the fixture's log so delegate notes land between the notification names; while it
    // is null, note() drops everything.
    std::vector<std::string>* log = nullptr;
    // Returned unchanged by the leave query, so false keeps every drag of this bar's tabs inside
    // it.
    bool mayLeave = true;
    // While false, the tear-off query gives no answer at all and logs nothing, which lets a test
    // tell "not offered" from "offered but no bar given".
    bool offersNewBar = false;
    // What a tear-off answers (nil: no bar); called at the drop.
    std::function<Ref<KQTabBarView>()> newBar;
    // A null array yields nullopt, meaning no answer, rather than an empty list of types.
    Ref<NSArray> extraTypes;
    // Called whenever the engine shows room for a tab in the bar.
    std::function<void()> onSlide;

    std::optional<Ref<NSArray>> allowedDraggedTypesForTabView(NSTabView*) override
    {
        if (!extraTypes) return std::nullopt;
        return extraTypes;
    }
    std::optional<bool> tabViewShouldAllowTabViewItemToLeaveTabBarView(NSTabView*, NSTabViewItem*,
                                                                       KQTabBarView*) override
    {
        return mayLeave;
    }
    // The note is logged before the factory runs, so "new bar for X" appears even when the factory
    // returns nil; with no factory set the answer is nullptr.
    std::optional<Ref<KQTabBarView>> tabViewNewTabBarViewForDraggedTabViewItemAtPoint(NSTabView*, NSTabViewItem* item,
                                                                                      NSPoint) override
    {
        if (!offersNewBar) return std::nullopt;
        note("new bar for " + item->label()->UTF8String());
        return newBar ? newBar() : nullptr;
    }
    // Serves only as a hook for onSlide and returns nullopt, so it never proposes an index of its
    // own.
    std::optional<NSUInteger> tabViewValidateSlideOfProposedItemProposedIndexInTabBarView(NSTabView*, NSTabViewItem*,
                                                                                          NSUInteger,
                                                                                          KQTabBarView*) override
    {
        if (onSlide) onSlide();
        return std::nullopt;
    }
    // Logs "dropped <label> in <window title>"; the window part is left off when the receiving bar
    // has no window.
    void tabViewDidDropTabViewItemInTabBarView(NSTabView*, NSTabViewItem* item, KQTabBarView* bar) override
    {
        note("dropped " + item->label()->UTF8String() +
             (bar->window() ? " in " + std::string(bar->window()->title()->UTF8String()) : ""));
    }
    // Logged when the engine asks to close a window whose last tab has left; tests expect it after
    // the end notice.
    void tabViewCloseWindowForLastTabViewItem(NSTabView*, NSTabViewItem* item) override
    {
        note("close window for " + item->label()->UTF8String());
    }

private:
    void note(const std::string& s)
    {
        if (log) log->push_back(s);
    }
};

// Fixture shared by every tab drag test; tests that loop over cases call TearDown and SetUp
// themselves, so both must leave the fixture reusable.
class TabDragTest : public TabBarTest {
protected:
    // One window with its tab view, bar and delegate; a default-constructed Side has null members,
    // which tests check to see whether a factory ran.
    struct Side {
        Ref<NSWindow> window;
        Ref<NSTabView> tabView;
        Ref<KQTabBarView> bar;
        Ref<TabDragDelegate> delegate;
    };

    void SetUp() override
    {
        TabBarTest::SetUp();
        // Clears pasteboard state so a drag pasteboard left by an earlier test or case cannot
        // reach this one.
        NSPasteboard::resetForTesting();
        // Both windows are 500 wide at x 100; window one is at y 600 and window two at y 200, so a
        // pointer can travel between the bars, while x 1500 lies outside both.
        first = makeSide("one", NSMakeRect(100, 600, 500, 200), {"A", "B", "C"});
        second = makeSide("two", NSMakeRect(100, 200, 500, 200), {"D", "E"});
        auto center = NSNotificationCenter::defaultCenter();
        for (const char* name : {KQTabDragDidBeginNotification, KQTabDragDidEndNotification}) {
            // The block captures this, which is why TearDown removes these observers before the
            // fixture can go away.
            observers.push_back(center->addObserverForName(NSString::stringWithUTF8String(name), nullptr, nullptr,
                                                           [this](const Ref<NSNotification>& n) {
                                                               notices.push_back(n);
                                                               log.push_back(n->name()->UTF8String());
                                                           }));
        }
        // Lets the windows and bars settle before any test injects events.
        pump();
    }

    void TearDown() override
    {
        // The tokens are cleared as well as removed, because a later SetUp in the same test pushes
        // new ones.
        for (auto& o : observers) NSNotificationCenter::defaultCenter()->removeObserver(o);
        observers.clear();
        // Slides and fades end.
        advance(1);
        TabBarTest::TearDown();
    }

    // Places the tab view over the content except a 22-point strip at the top, which the bar
    // takes: for content height h, the tab view spans 0 to h-22 and the bar h-22 to h.
    Side makeSide(const char* title, NSRect frame, std::vector<const char*> labels)
    {
        Side s;
        s.window = makeWindow(frame, NSColor::whiteColor());
        s.window->setTitle(NSString::stringWithUTF8String(title));
        const NSRect content = s.window->contentView()->bounds();
        s.tabView = NSObject::alloc<NSTabView>();
        s.tabView->initWithFrame(NSMakeRect(0, 0, content.size.width, content.size.height - 22));
        s.tabView->setTabViewType(NSNoTabsNoBorder);
        for (const char* label : labels) addItem(s.tabView, label);
        s.window->contentView()->addSubview(s.tabView);
        s.bar = NSObject::alloc<KQTabBarView>();
        s.bar->initWithFrame(NSMakeRect(0, content.size.height - 22, content.size.width, 22));
        s.window->contentView()->addSubview(s.bar);
        s.bar->setTabView(s.tabView);
        s.delegate = NSObject::alloc<TabDragDelegate>();
        s.delegate->init();
        // Every side logs into the same vector, so messages from all bars interleave in one order.
        s.delegate->log = &log;
        s.bar->setDelegate(s.delegate);
        // Lays out the buttons at once, so tests can find and measure them right after makeSide.
        s.bar->update(false);
        return s;
    }

    // The identifier and the label are both the given text; the view is filled blue so a picture
    // of it can be told apart on screen.
    static void addItem(const Ref<NSTabView>& tabView, const char* label)
    {
        auto item = NSObject::alloc<NSTabViewItem>();
        item->initWithIdentifier(NSString::stringWithUTF8String(label));
        item->setLabel(NSString::stringWithUTF8String(label));
        auto view = NSObject::alloc<RecordingView>();
        view->initWithFrame(NSMakeRect(0, 0, 100, 100));
        view->fill = NSColor::blueColor();
        item->setView(view);
        tabView->addTabViewItem(item);
    }

    // Concatenates the labels in model order, e.g. "ABC"; a tab view with no items gives "".
    static std::string labels(const Ref<NSTabView>& tabView)
    {
        std::string s;
        const auto list = tabView->tabViewItems();
        for (const auto& o : list->objects()) s += static_ref_cast<NSTabViewItem>(o)->label()->UTF8String();
        return s;
    }
    // The titles of the bar's buttons in their order.
    static std::string buttons(const Ref<KQTabBarView>& bar)
    {
        std::string s;
        for (const auto& b : bar->orderedAttachedButtons()) s += b->tabViewItem()->label()->UTF8String();
        return s;
    }
    // Returns nullptr when no button has that label, e.g. after the tab has moved to another bar.
    static Ref<KQAttachedTabBarButton> button(const Ref<KQTabBarView>& bar, const char* label)
    {
        for (const auto& b : bar->orderedAttachedButtons()) {
            if (b->tabViewItem()->label()->isEqualToString(NSString::stringWithUTF8String(label))) return b;
        }
        return nullptr;
    }
    // A point of the button on the screen: fx, fy are fractions of its
    // width and height from its left and bottom edges.
    static NSPoint onScreen(const Ref<NSView>& view, CGFloat fx = 0.5, CGFloat fy = 0.5)
    {
        const NSRect r = view->window()->convertRectToScreen(view->convertRectToView(view->bounds(), nullptr));
        return NSMakePoint(r.origin.x + r.size.width * fx, r.origin.y + r.size.height * fy);
    }

    // Presses at the start, moves through the points in small steps and
    // releases at the last one (Escape first, when asked); then lets the loop
    // run.
    void drag(NSPoint start, std::vector<NSPoint> through, bool escape = false)
    {
        server().injectMouse(NSEventTypeLeftMouseDown, start, 0);
        NSPoint at = start;
        // Each leg becomes four pointer moves at its quarter points; from x 0 to 100 they land on
        // 25, 50, 75 and 100, so the engine sees the path and not a jump.
        for (auto p : through) {
            for (int i = 1; i <= 4; ++i)
                server().injectPointer(NSMakePoint(at.x + (p.x - at.x) * i / 4, at.y + (p.y - at.y) * i / 4), 0);
            at = p;
        }
        // The key is queued before the release, so the drag is cancelled before the button comes
        // up.
        if (escape) server().injectKey(kVK_Escape, 0, true);
        server().injectMouse(NSEventTypeLeftMouseUp, at, 0);
        pump();
    }

    // Moves the virtual clock, firing timers and animation frames on the way.
    static void advance(NSTimeInterval seconds)
    {
        NSRunLoop::currentRunLoop()->advance(seconds);
        pump();
    }

    // Rebuilt by each SetUp, so a Side or button kept from before a TearDown belongs to an old
    // scene.
    Side first, second;
    std::vector<std::string> log;
    // Keeps the notifications themselves, so tests can inspect their objects; log keeps only their
    // names.
    std::vector<Ref<NSNotification>> notices;
    std::vector<Id> observers;
};
