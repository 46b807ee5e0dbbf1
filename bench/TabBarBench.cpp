// The tab bar control on the headless window server, each row beside a
// baseline that draws the same picture straight. Run with repetitions and
// --benchmark_enable_random_interleaving=true for interleaved medians.
//
// TBCLayout_*: a horizontal bar 1,600 x 22 in the Metal style, cells sized to
// fit, 20 or 200 tabs titled with 5 to 40 characters. One step is update:
// without animation, then display. The baseline draws the style's background
// and each visible cell through the style's drawTabCell: at the frames the
// control gave them.
//
// TBCDrag_*: one step of a tab drag over a bar of 30 cells: the pointer moves
// 7 points (what the bar's draggingUpdated: hands the engine), one 1/30 s
// tick of the gap animation runs, and the bar displays. The baseline draws
// the same picture straight: the style's background, then every cell and gap
// at the frames the step gave them. Both run inside a real drag session,
// started by injected mouse events.
//
// KQLayout_*: the same layout and drawing for a KQTabBarView, buttons sized
// to fit. The baseline draws the bar's bezel and each visible button by its
// cell's drawWithFrame:inView: at the frames the bar gave them.
//
// KQDrag_*: one step of a tab drag over a KQTabBarView of 30 buttons: the
// bar hears draggingUpdated: for a pointer 7 points on, the virtual clock
// moves 1/60 s (one frame of the buttons' slide) and the bar displays. The
// baseline draws the bezel and the same buttons straight at the frames each
// step gave them.
//
// TBCAddTabs/n, KQAddTabs/n: n tabs added one at a time to a bar whose row
// is full already (20 tabs on a 1,600-point bar, 16 or 17 of them shown),
// each in a turn of the run loop of its own, as in the running program: the
// bar makes the tab's cell or button, lays itself out and the window draws
// it. Every tab added goes to the overflow menu, so the two rows differ only
// in how many tabs the bar holds. The window, the tab view with its first
// tabs and the bar are made and let go outside the timing. Compare /1000
// with /50: a bar whose cost per tab does not grow with the tabs it has
// takes 20 times as long. Within one row, firstTabs_us and lastTabs_us are
// the median CPU time of a tab among the first and the last 100 added (a
// quarter of the tabs, for fewer than 400): equal for such a bar.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "AppKit/NSDragging.h"
#include "AppKit/NSPasteboard.h"
#include "AppKit/NSPopUpButton.h"
#include "AppKit/NSTabView.h"
#include "AppKit/NSTabViewItem.h"
#include "AppKit/NSWindow.h"
#include "Foundation/Clock.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "HeadlessApplication.h"
#include "KQTabBarView/KQAttachedTabBarButton.h"
#include "KQTabBarView/KQTabBarView.h"
#include "KQTabBarView/KQTabDragAssistant.h"
#include "TBCTabBarControl/TBCTabBarControl.h"
#include "TBCTabBarControl/TBCTabDragAssistant.h"
#include "backend/headless/HeadlessWindowServer.h"

namespace {

// --- Layout and drawing ---

constexpr CGFloat kLayoutWidth = 1600, kLayoutHeight = 22;

// A title of 5 to 40 characters, the same for a tab in every run.
Ref<NSString> titleOf(int i)
{
    uint32_t x = uint32_t(i) * 2654435761u + 12345u;
    const int length = 5 + int((x >> 16) % 36);
    std::string title;
    for (int k = 0; k < length; ++k) {
        x = x * 1664525u + 1013904223u;
        const uint32_t r = (x >> 24) % 27;
        title += (r == 26 && k > 0 && k + 1 < length && title.back() != ' ') ? ' ' : char('a' + r % 26);
    }
    return NSString::stringWithUTF8String(title.c_str());
}

// A borderless headless window, and a tabless tab view of that many items
// labelled by label(i), as every bar of these rows mirrors.
Ref<NSWindow> benchWindow(const NSRect& frame)
{
    bench::useHeadlessApplication();
    auto window =
        NSObject::alloc<NSWindow>()->initWithContentRect(frame, NSBorderlessWindowMask, NSBackingStoreBuffered, false);
    window->setReleasedWhenClosed(false);
    return window;
}

template <class Label> Ref<NSTabView> tabViewOf(const NSRect& frame, int items, Label label)
{
    auto tabView = static_ref_cast<NSTabView>(NSObject::alloc<NSTabView>()->initWithFrame(frame));
    tabView->setTabViewType(NSNoTabsNoBorder);
    for (int i = 0; i < items; ++i) {
        auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(NSNumber::numberWithInt(i));
        item->setLabel(label(i));
        tabView->addTabViewItem(item);
    }
    return tabView;
}

struct LayoutBar {
    Ref<NSWindow> window;
    Ref<NSTabView> tabView;
    Ref<TBCTabBarControl> bar;

    explicit LayoutBar(int tabs)
    {
        window = benchWindow(NSMakeRect(100, 300, kLayoutWidth, kLayoutHeight));
        tabView = tabViewOf(NSMakeRect(0, 0, kLayoutWidth, kLayoutHeight), tabs, titleOf);
        bar = static_ref_cast<TBCTabBarControl>(
            NSObject::alloc<TBCTabBarControl>()->initWithFrame(NSMakeRect(0, 0, kLayoutWidth, kLayoutHeight)));
        bar->setStyleNamed("Metal"_ns);
        bar->setOrientation(TBCHorizontalOrientation);
        bar->setSizeCellsToFit(true);
        window->contentView()->addSubview(bar);
        bar->setTabView(tabView);
        bar->update(false);
        window->makeKeyAndOrderFront(nullptr);
        window->display();
    }
};

LayoutBar& layoutBar(int tabs)
{
    static std::map<int, std::unique_ptr<LayoutBar>> bars;  // built once per size: building is not measured
    auto& b = bars[tabs];
    if (!b) b = std::make_unique<LayoutBar>(tabs);
    return *b;
}

void TBCLayout_Control(benchmark::State& state)
{
    auto& b = layoutBar(int(state.range(0)));
    for (auto _ : state) {
        b.bar->update(false);
        b.bar->display();
    }
    NSUInteger shown = 0;
    for (const auto& cell : b.bar->cells()->objects())
        if (!static_cast<TBCTabBarCell*>(cell.get())->isInOverflowMenu()) ++shown;
    state.counters["cells shown"] = double(shown);
}

void TBCLayout_Baseline(benchmark::State& state)
{
    auto& b = layoutBar(int(state.range(0)));
    b.bar->update(false);
    std::vector<TBCTabBarCell*> shown;
    for (const auto& cell : b.bar->cells()->objects()) {
        auto* c = static_cast<TBCTabBarCell*>(cell.get());
        if (!c->isInOverflowMenu()) shown.push_back(c);
    }
    auto* style = b.bar->tabStyle();
    for (auto _ : state) {
        b.bar->lockFocus();
        style->drawBackgroundInRect(b.bar->bounds());
        for (auto* cell : shown) style->drawTabCell(cell);
        b.bar->unlockFocus();
        b.window->flushWindow();
    }
}

// --- Tab drag ---

constexpr int kCells = 30;
constexpr CGFloat kBarWidth = 1600;
constexpr CGFloat kStep = 7;
// The pointer sweeps the bar from the first cell to the last and back.
constexpr CGFloat kFrom = 40, kTo = 1480;

struct Bar {
    Ref<NSWindow> window;
    Ref<NSTabView> tabView;
    Ref<TBCTabBarControl> bar;
};

Bar& theBar()
{
    static Bar b = [] {
        bench::useHeadlessApplication();
        Clock::useVirtualClock();
        Bar b;
        b.window = benchWindow(NSMakeRect(100, 500, kBarWidth, 200));
        b.tabView = tabViewOf(NSMakeRect(0, 0, kBarWidth, 178), kCells,
                              [](int i) { return NSString::stringWithFormat("Tab %d"_ns, i); });
        b.bar = static_ref_cast<TBCTabBarControl>(
            NSObject::alloc<TBCTabBarControl>()->initWithFrame(NSMakeRect(0, 178, kBarWidth, 22)));
        b.bar->setCellMinWidth(40);
        b.bar->setCellOptimumWidth(50);
        b.window->contentView()->addSubview(b.tabView);
        b.window->contentView()->addSubview(b.bar);
        b.bar->setTabView(b.tabView);
        b.bar->update(false);
        b.window->makeKeyAndOrderFront(nullptr);
        b.window->display();
        return b;
    }();
    return b;
}

// Runs body inside a drag of the bar's fifth tab, started and ended by
// injected mouse events.
void insideDrag(const std::function<void()>& body)
{
    auto& b = theBar();
    auto& server = *HeadlessWindowServer::current();
    auto cell = static_ref_cast<TBCTabBarCell>(b.bar->cells()->objectAtIndex(4));
    const NSRect f = cell->frame();
    const NSPoint start =
        b.window->convertBaseToScreen(b.bar->convertPoint(NSMakePoint(NSMidX(f), NSMidY(f)), nullptr));
    server.injectMouse(NSEventTypeLeftMouseDown, start);
    server.injectPointer(NSMakePoint(start.x + 5, start.y));
    server.injectPointer(NSMakePoint(start.x + 15, start.y));
    NSRunLoop::mainRunLoop()->performBlock({NSEventTrackingRunLoopMode}, [&] {
        body();
        server.injectMouse(NSEventTypeLeftMouseUp, start);
    });
    while (auto e = NSApp->nextEventMatchingMask(NSAnyEventMask, nullptr, NSDefaultRunLoopMode, true))
        NSApp->sendEvent(e);
    NSRunLoop::currentRunLoop()->runUntilIdle();
}

// The pointer of step k, in the bar's coordinates.
NSPoint pointerAt(long k)
{
    const long span = long((kTo - kFrom) / kStep);
    const long phase = k % (2 * span);
    const CGFloat x = kFrom + kStep * CGFloat(phase < span ? phase : 2 * span - phase);
    return NSMakePoint(x, 11);
}

void TBCDrag_Control(benchmark::State& state)
{
    auto& b = theBar();
    auto engine = TBCTabDragAssistant::sharedDragAssistant();
    insideDrag([&] {
        long k = 0;
        for (auto _ : state) {
            engine->draggingUpdatedInTabBar(b.bar, pointerAt(k++));
            engine->animateDrag(nullptr);
            b.bar->display();
        }
        state.counters["cells"] = double(b.bar->cells()->count());
    });
}

void TBCDrag_Baseline(benchmark::State& state)
{
    auto& b = theBar();
    auto engine = TBCTabDragAssistant::sharedDragAssistant();
    insideDrag([&] {
        // The frames of one sweep, taken from the engine once.
        const long steps = 2 * long((kTo - kFrom) / kStep);
        std::vector<std::vector<NSRect>> frames;
        const auto cells = b.bar->cells();
        for (long k = 0; k < steps; ++k) {
            engine->draggingUpdatedInTabBar(b.bar, pointerAt(k));
            engine->animateDrag(nullptr);
            std::vector<NSRect> step;
            for (const auto& cell : cells->objects()) step.push_back(static_cast<TBCTabBarCell*>(cell.get())->frame());
            frames.push_back(std::move(step));
        }
        auto* style = b.bar->tabStyle();
        long k = 0;
        for (auto _ : state) {
            const auto& step = frames[size_t(k++ % steps)];
            b.bar->lockFocus();
            style->drawBackgroundInRect(b.bar->bounds());
            for (size_t i = 0; i < step.size(); ++i) {
                auto* cell = static_cast<TBCTabBarCell*>(cells->objectAtIndex(i).get());
                cell->setFrame(step[i]);
                if (!cell->isInOverflowMenu()) cell->drawWithFrame(step[i], b.bar);
            }
            b.bar->unlockFocus();
            b.window->flushWindow();
        }
    });
}

// --- KQTabBarView: layout and drawing ---

struct KQLayoutBar {
    Ref<NSWindow> window;
    Ref<NSTabView> tabView;
    Ref<KQTabBarView> bar;

    explicit KQLayoutBar(int tabs)
    {
        window = benchWindow(NSMakeRect(100, 300, kLayoutWidth, kLayoutHeight));
        tabView = tabViewOf(NSMakeRect(0, 0, kLayoutWidth, kLayoutHeight), tabs, titleOf);
        bar = NSObject::alloc<KQTabBarView>();
        bar->initWithFrame(NSMakeRect(0, 0, kLayoutWidth, kLayoutHeight));
        bar->setStyleNamed("Metal"_ns);
        bar->setOrientation(KQTabBarHorizontalOrientation);
        bar->setSizeButtonsToFit(true);
        window->contentView()->addSubview(bar);
        bar->setTabView(tabView);
        bar->update(false);
        window->makeKeyAndOrderFront(nullptr);
        window->display();
    }
};

KQLayoutBar& kqLayoutBar(int tabs)
{
    static std::map<int, std::unique_ptr<KQLayoutBar>> bars;  // built once per size: building is not measured
    auto& b = bars[tabs];
    if (!b) b = std::make_unique<KQLayoutBar>(tabs);
    return *b;
}

// The buttons a user sees: the attached ones the layout left shown, then the
// overflow pull-down when it is there.
std::vector<Ref<NSButton>> shownButtons(const Ref<KQTabBarView>& bar)
{
    std::vector<Ref<NSButton>> shown;
    for (const auto& b : bar->orderedAttachedButtons())
        if (!b->isHidden() && NSIntersectsRect(b->frame(), bar->bounds())) shown.push_back(b);
    if (auto overflow = bar->overflowPopUpButton(); overflow && !overflow->isHidden()) shown.push_back(overflow);
    return shown;
}

void KQLayout_View(benchmark::State& state)
{
    auto& b = kqLayoutBar(int(state.range(0)));
    for (auto _ : state) {
        b.bar->update(false);
        b.bar->display();
    }
    state.counters["buttons shown"] = double(shownButtons(b.bar).size());
}

void KQLayout_Baseline(benchmark::State& state)
{
    auto& b = kqLayoutBar(int(state.range(0)));
    b.bar->update(false);
    const auto shown = shownButtons(b.bar);
    for (auto _ : state) {
        b.bar->lockFocus();
        b.bar->drawBezelInRect(b.bar->bounds());
        for (const auto& button : shown) button->cell()->drawWithFrame(button->frame(), b.bar);
        b.bar->unlockFocus();
        b.window->flushWindow();
    }
}

// --- KQTabBarView: tab drag ---

struct KQBar {
    Ref<NSWindow> window;
    Ref<NSTabView> tabView;
    Ref<KQTabBarView> bar;
};

KQBar& kqBar()
{
    static KQBar b = [] {
        bench::useHeadlessApplication();
        Clock::useVirtualClock();
        KQBar b;
        // Below the control's drag window: interleaved rows keep both on
        // screen, and a press meant for this bar must not start a drag there.
        b.window = benchWindow(NSMakeRect(100, 150, kBarWidth, 200));
        b.tabView = tabViewOf(NSMakeRect(0, 0, kBarWidth, 178), kCells,
                              [](int i) { return NSString::stringWithFormat("Tab %d"_ns, i); });
        b.bar = NSObject::alloc<KQTabBarView>();
        b.bar->initWithFrame(NSMakeRect(0, 178, kBarWidth, 22));
        b.bar->setStyleNamed("Metal"_ns);
        b.bar->setButtonMinWidth(40);
        b.bar->setButtonOptimumWidth(50);
        b.window->contentView()->addSubview(b.tabView);
        b.window->contentView()->addSubview(b.bar);
        b.bar->setTabView(b.tabView);
        b.bar->update(false);
        b.window->makeKeyAndOrderFront(nullptr);
        b.window->display();
        return b;
    }();
    return b;
}

// Runs body inside a drag of the bar's fifth tab, started and ended by
// injected mouse events, once the engine runs the drag.
void insideKQDrag(const std::function<void()>& body)
{
    auto& b = kqBar();
    auto& server = *HeadlessWindowServer::current();
    const NSRect f = b.bar->orderedAttachedButtons()[4]->frame();
    const NSPoint start =
        b.window->convertBaseToScreen(b.bar->convertPoint(NSMakePoint(NSMidX(f), NSMidY(f)), nullptr));
    server.injectMouse(NSEventTypeLeftMouseDown, start);
    server.injectPointer(NSMakePoint(start.x + 5, start.y));
    server.injectPointer(NSMakePoint(start.x + 15, start.y));
    std::function<void()> whenDragging = [&] {
        if (!KQTabDragAssistant::sharedDragAssistant()->isDragging()) {
            NSRunLoop::mainRunLoop()->performBlock({NSEventTrackingRunLoopMode}, whenDragging);
            return;
        }
        body();
        server.injectMouse(NSEventTypeLeftMouseUp, start);
    };
    NSRunLoop::mainRunLoop()->performBlock({NSEventTrackingRunLoopMode}, whenDragging);
    while (auto e = NSApp->nextEventMatchingMask(NSAnyEventMask, nullptr, NSDefaultRunLoopMode, true))
        NSApp->sendEvent(e);
    NSRunLoop::currentRunLoop()->runUntilIdle();
    NSRunLoop::currentRunLoop()->advance(1);
}

// Moves the drag's pointer to step k over the bar and lets the bar hear it.
void kqDragStep(const Ref<NSDraggingInfo>& info, long k)
{
    auto& b = kqBar();
    const NSPoint inWindow = b.bar->convertPoint(pointerAt(k), nullptr);
    info->update(b.window, inWindow, inWindow, NSDragOperationEvery);
    b.bar->draggingUpdated(info);
    NSRunLoop::currentRunLoop()->advance(1.0 / 60, NSEventTrackingRunLoopMode);
}

Ref<NSDraggingInfo> kqDraggingInfo()
{
    return NSDraggingInfo::draggingInfo(NSPasteboard::pasteboardWithName(NSDragPboard), kqBar().bar, nullptr, 1);
}

void KQDrag_View(benchmark::State& state)
{
    auto& b = kqBar();
    insideKQDrag([&] {
        const auto info = kqDraggingInfo();
        long k = 0;
        for (auto _ : state) {
            kqDragStep(info, k++);
            b.bar->display();
        }
        state.counters["buttons"] = double(b.bar->numberOfAttachedButtons());
    });
}

void KQDrag_Baseline(benchmark::State& state)
{
    auto& b = kqBar();
    insideKQDrag([&] {
        // The frames of one sweep, taken from the bar once.
        const auto info = kqDraggingInfo();
        const long steps = 2 * long((kTo - kFrom) / kStep);
        const auto buttons = b.bar->orderedAttachedButtons();
        std::vector<std::vector<NSRect>> frames;
        for (long k = 0; k < steps; ++k) {
            kqDragStep(info, k);
            std::vector<NSRect> step;
            for (const auto& button : buttons) step.push_back(button->frame());
            frames.push_back(std::move(step));
        }
        long k = 0;
        for (auto _ : state) {
            const auto& step = frames[size_t(k++ % steps)];
            b.bar->lockFocus();
            b.bar->drawBezelInRect(b.bar->bounds());
            for (size_t i = 0; i < step.size(); ++i) buttons[i]->cell()->drawWithFrame(step[i], b.bar);
            b.bar->unlockFocus();
            b.window->flushWindow();
        }
    });
}

// --- Adding tabs one at a time ---

constexpr int kFullRow = 20;

// The thread's CPU time in microseconds.
double threadMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// The median of the entries in [from, to).
double medianOf(std::vector<double>::const_iterator from, std::vector<double>::const_iterator to)
{
    std::vector<double> part(from, to);
    if (part.empty()) return 0;
    std::nth_element(part.begin(), part.begin() + std::ptrdiff_t(part.size() / 2), part.end());
    return part[part.size() / 2];
}

// A window with a tab view of a full row of tabs under a bar of the kind,
// made outside the timing, and the tab view items to add, labelled as the
// layout rows' tabs.
struct BarToFill {
    Ref<NSWindow> window;
    Ref<NSTabView> tabView;
    Id bar;
    std::vector<Ref<NSTabViewItem>> items;

    template <class MakeBar> BarToFill(MakeBar makeBar, int tabs, CGFloat top)
    {
        window = benchWindow(NSMakeRect(100, top, kLayoutWidth, 200));
        tabView = tabViewOf(NSMakeRect(0, 0, kLayoutWidth, 178), kFullRow, titleOf);
        window->contentView()->addSubview(tabView);
        bar = makeBar(window, tabView);
        window->makeKeyAndOrderFront(nullptr);
        NSRunLoop::currentRunLoop()->runUntilIdle();
        for (int i = kFullRow; i < kFullRow + tabs; ++i) {
            items.push_back(NSObject::alloc<NSTabViewItem>()->initWithIdentifier(NSNumber::numberWithInt(i)));
            items.back()->setLabel(titleOf(i));
        }
    }
    ~BarToFill()
    {
        window->orderOut(nullptr);
        bar = nullptr;
        tabView = nullptr;
        window = nullptr;
        NSRunLoop::currentRunLoop()->runUntilIdle();
    }

    // Adds item i in a turn of the run loop of its own; the CPU time it took.
    double add(size_t i)
    {
        const double start = threadMicroseconds();
        tabView->addTabViewItem(items[i]);
        NSRunLoop::currentRunLoop()->runUntilIdle();
        return threadMicroseconds() - start;
    }
};

// The timed part of a row, a function of its own so that a profiler can
// count it alone (callgrind --toggle-collect=*addEachInATurnOfItsOwn*).
// Each tab's CPU time goes into perTab.
[[gnu::noinline]] void addEachInATurnOfItsOwn(BarToFill& bar, std::vector<double>& perTab)
{
    for (size_t i = 0; i < bar.items.size(); ++i) perTab.push_back(bar.add(i));
}

template <class MakeBar> void addTabsOneAtATime(benchmark::State& state, MakeBar makeBar)
{
    const int tabs = int(state.range(0));
    std::vector<double> perTab, firstTabs, lastTabs;
    for (auto _ : state) {
        state.PauseTiming();
        {
            BarToFill bar(makeBar, tabs, 300);
            perTab.clear();
            perTab.reserve(bar.items.size());
            state.ResumeTiming();
            addEachInATurnOfItsOwn(bar, perTab);
            state.PauseTiming();
        }
        // A tab's cost among the first tabs added and among the last, apart
        // from the bar's set-up and the run's other rows: what a growing
        // cost shows in, where the ratio of two rows' medians scatters.
        const auto few = std::ptrdiff_t(std::min<size_t>(100, perTab.size() / 4));
        firstTabs.push_back(medianOf(perTab.begin(), perTab.begin() + few));
        lastTabs.push_back(medianOf(perTab.end() - few, perTab.end()));
        state.ResumeTiming();
    }
    state.counters["firstTabs_us"] = medianOf(firstTabs.begin(), firstTabs.end());
    state.counters["lastTabs_us"] = medianOf(lastTabs.begin(), lastTabs.end());
}

// 1,000 tabs added to one bar, each followed by a tab added to a bar of
// 50, a fresh one for every 50: both kinds of bar meet the machine at the
// same moments and come to each tab as warm, where rows run apart met a
// speed that moved from one second to the next (their medians' ratio
// scattered from 10 to 25 x). ratio is the large bar's CPU time over a
// small bar's, 20 for a bar whose tabs cost the same however many it has.
template <class MakeBar> void addTabsSideBySide(benchmark::State& state, MakeBar makeBar)
{
    constexpr int kLarge = 1000, kSmall = 50;
    double large = 0, small = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            BarToFill largeBar(makeBar, kLarge, 300);
            for (int first = 0; first < kLarge; first += kSmall) {
                BarToFill smallBar(makeBar, kSmall, 550);
                state.ResumeTiming();
                for (int i = 0; i < kSmall; ++i) {
                    large += largeBar.add(size_t(first + i));
                    small += smallBar.add(size_t(i));
                }
                state.PauseTiming();
            }
        }
        state.ResumeTiming();
    }
    state.counters["ratio"] = small > 0 ? large / (small / (kLarge / kSmall)) : 0;
}

Id makeControl(const Ref<NSWindow>& window, const Ref<NSTabView>& tabView)
{
    auto bar = static_ref_cast<TBCTabBarControl>(
        NSObject::alloc<TBCTabBarControl>()->initWithFrame(NSMakeRect(0, 178, kLayoutWidth, 22)));
    bar->setSizeCellsToFit(true);
    window->contentView()->addSubview(bar);
    bar->setTabView(tabView);
    return bar;
}

Id makeView(const Ref<NSWindow>& window, const Ref<NSTabView>& tabView)
{
    auto bar = NSObject::alloc<KQTabBarView>();
    bar->initWithFrame(NSMakeRect(0, 178, kLayoutWidth, 22));
    bar->setSizeButtonsToFit(true);
    window->contentView()->addSubview(bar);
    bar->setTabView(tabView);
    return bar;
}

void TBCAddTabs(benchmark::State& state) { addTabsOneAtATime(state, makeControl); }
void KQAddTabs(benchmark::State& state) { addTabsOneAtATime(state, makeView); }
void TBCAddTabsSideBySide(benchmark::State& state) { addTabsSideBySide(state, makeControl); }
void KQAddTabsSideBySide(benchmark::State& state) { addTabsSideBySide(state, makeView); }

}  // namespace

BENCHMARK(TBCLayout_Control)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(TBCLayout_Baseline)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(TBCDrag_Control)->Unit(benchmark::kMicrosecond);
BENCHMARK(TBCDrag_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(KQLayout_View)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(KQLayout_Baseline)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(KQDrag_View)->Unit(benchmark::kMicrosecond);
BENCHMARK(KQDrag_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(TBCAddTabs)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(KQAddTabs)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(TBCAddTabsSideBySide)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(KQAddTabsSideBySide)->Iterations(1)->Unit(benchmark::kMillisecond);

// Measured (Release, 8-core 2.6 GHz Intel Xeon shared with other builds;
// CPU time, medians of 9 interleaved repetitions). Layout, three runs at a
// load average of 13-17:
//   TBCLayout  20 tabs   544-570 us, baseline 505-517 us (1.07-1.10 x)
//             200 tabs   586-596 us, baseline 514-530 us (1.12-1.14 x);
//                        1.05-1.09 x the 20 tabs
// Drag, two runs at a load average of 19-20, and one at 17:
//   TBCDrag   30 cells   802, 656 and 593 us, baseline 732, 635 and 654 us
//                        (1.10, 1.03, 0.91 x)
// With the overflow menu's items made on every layout (184 of them with 200
// tabs), the same three runs, alternated with these, gave 676-695 us for
// 200 tabs: 1.32-1.36 x the baseline and 1.20-1.23 x the 20 tabs. With the
// title attributes built for every title and each cell's state marking the
// bar for display on every layout, 200 tabs took 1.78 x the baseline and
// 1.51 x the 20 tabs.
//
// The tab bar view, same machine at a load average of 17-19, two runs with
// --benchmark_filter=KQ:
//   KQLayout  20 tabs  1014 and 1070 us, baseline 1165 and 1214 us (0.87, 0.88 x)
//           200 tabs  1194 and 1197 us, baseline 1143 and 1212 us (1.04, 0.99 x);
//                       1.18 and 1.12 x the 20 tabs
//   KQDrag  30 buttons  1052 and 1291 us, baseline 873 and 1141 us (1.21, 1.13 x)
// Both bars show 17 buttons. Before the bar kept the buttons of the tabs that
// do not fit, each update built every one of them again (cell, close button,
// bindings, tracking areas: about 75 us each), and the layout stopped at 11
// buttons, reporting a failure: 1388 against 747 us for 20 tabs (1.86 x),
// 14666 against 758 us for 200 (19.3 x).
