// One step of a tab drag over a bar of 30 cells: the pointer moves 7 points
// (what the bar's draggingUpdated: hands the engine), one 1/30 s tick of
// the gap animation runs, and the bar displays. The baseline draws the same
// picture straight: the style's background, then every cell and gap at the
// frames the step gave them. Both run inside a real drag session on the
// headless window server, started by injected mouse events. Run with
// --benchmark_enable_random_interleaving=true and repetitions for
// interleaved medians.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "AppKit/NSTabView.h"
#include "AppKit/NSTabViewItem.h"
#include "AppKit/NSWindow.h"
#include "Foundation/Clock.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "HeadlessApplication.h"
#include "TBCTabBarControl/TBCTabBarControl.h"
#include "TBCTabBarControl/TBCTabDragAssistant.h"
#include "backend/headless/HeadlessWindowServer.h"

namespace {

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
        b.window = NSObject::alloc<NSWindow>()->initWithContentRect(
            NSMakeRect(100, 500, kBarWidth, 200), NSBorderlessWindowMask, NSBackingStoreBuffered, false);
        b.window->setReleasedWhenClosed(false);
        b.tabView =
            static_ref_cast<NSTabView>(NSObject::alloc<NSTabView>()->initWithFrame(NSMakeRect(0, 0, kBarWidth, 178)));
        b.tabView->setTabViewType(NSNoTabsNoBorder);
        for (int i = 0; i < kCells; ++i) {
            auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(NSNumber::numberWithInt(i));
            item->setLabel(NSString::stringWithFormat("Tab %d"_ns, i));
            b.tabView->addTabViewItem(item);
        }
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

void TabDragStep(benchmark::State& state)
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

void TabDragStepBaseline(benchmark::State& state)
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

}  // namespace

BENCHMARK(TabDragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(TabDragStepBaseline)->Unit(benchmark::kMicrosecond);
