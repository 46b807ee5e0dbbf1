// A tab dragged along a tab bar view of 30 buttons (1,600 x 22, Metal): one
// step moves the pointer 7 points (the bar's draggingUpdated:), advances the
// buttons' slide by 1/60 s of the virtual clock and displays the window.
// Steps are timed inside the platform's drag loop (the delegate is asked
// about the gap once a step) and reported per step; each iteration is one
// drag of 60 steps, 30 to the right and 30 back, dropped where it started.
// Baseline: the same buttons drawn straight by their cells'
// drawWithFrame:inView: at the frames each step showed.
// Run with --benchmark_enable_random_interleaving=true for interleaved
// medians.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSTabView.h"
#include "AppKit/NSTabViewItem.h"
#include "AppKit/NSWindow.h"
#include "Foundation/Clock.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "HeadlessApplication.h"
#include "KQTabBarView/KQTabBarView.h"
#include "backend/headless/HeadlessWindowServer.h"

namespace {

constexpr int kButtons = 30, kSteps = 30;
constexpr CGFloat kWidth = 1600, kHeight = 22, kStep = 7;
using Steady = std::chrono::steady_clock;

// Times the steps: the bar asks it once a step, as the gap is placed.
class StepClock : public NSObject, public KQTabBarViewDelegate {
    NS_OBJECT(StepClock, NSObject)
protected:
    StepClock() = default;

public:
    Ref<KQTabBarView> bar;
    Steady::time_point last;
    bool started = false;
    double total = 0;
    int steps = 0;
    std::vector<std::vector<std::pair<Ref<KQAttachedTabBarButton>, NSRect>>> frames;

    std::optional<NSUInteger> tabViewValidateSlideOfProposedItemProposedIndexInTabBarView(NSTabView*, NSTabViewItem*,
                                                                                          NSUInteger,
                                                                                          KQTabBarView*) override
    {
        NSRunLoop::currentRunLoop()->advance(1.0 / 60, NSEventTrackingRunLoopMode);
        bar->window()->displayIfNeeded();
        const auto now = Steady::now();
        if (started) {
            total += std::chrono::duration<double>(now - last).count();
            ++steps;
        }
        started = true;
        // What this step shows, for the baseline (not timed).
        std::vector<std::pair<Ref<KQAttachedTabBarButton>, NSRect>> shown;
        for (auto& b : bar->orderedAttachedButtons()) shown.emplace_back(b, b->frame());
        frames.push_back(std::move(shown));
        last = Steady::now();
        return std::nullopt;
    }
};
NS_CLASS_DEFINE(StepClock)

struct Bar {
    Ref<NSWindow> window;
    Ref<NSTabView> tabView;
    Ref<KQTabBarView> bar;
    Ref<StepClock> clock;

    Bar()
    {
        bench::useHeadlessApplication();
        Clock::useVirtualClock();
        window = NSObject::alloc<NSWindow>()->initWithContentRect(
            NSMakeRect(100, 500, kWidth, 200), NSBorderlessWindowMask, NSBackingStoreBuffered, false);
        tabView =
            static_ref_cast<NSTabView>(NSObject::alloc<NSTabView>()->initWithFrame(NSMakeRect(0, 0, kWidth, 178)));
        tabView->setTabViewType(NSNoTabsNoBorder);
        for (int i = 0; i < kButtons; ++i) {
            auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(NSNumber::numberWithInt(i));
            item->setLabel(NSString::stringWithFormat("Tab %d", i));
            tabView->addTabViewItem(item);
        }
        window->contentView()->addSubview(tabView);
        bar = static_ref_cast<KQTabBarView>(
            NSObject::alloc<KQTabBarView>()->initWithFrame(NSMakeRect(0, 178, kWidth, kHeight)));
        bar->setStyleNamed("Metal"_ns);
        bar->setButtonMinWidth(40);
        bar->setButtonOptimumWidth(50);
        window->contentView()->addSubview(bar);
        bar->setTabView(tabView);
        clock = NSObject::make<StepClock>();
        clock->bar = bar;
        bar->setDelegate(clock);
        bar->update(false);
        window->orderFront(nullptr);
        window->display();
        pump();
    }

    static void pump()
    {
        while (auto e = NSApp->nextEventMatchingMask(NSAnyEventMask, nullptr, NSDefaultRunLoopMode, true))
            NSApp->sendEvent(e);
        NSRunLoop::currentRunLoop()->runUntilIdle();
    }

    // One drag from the middle of the tenth button, there and back.
    void drag()
    {
        auto& server = *HeadlessWindowServer::current();
        const auto b = bar->orderedAttachedButtons()[10];
        const NSRect r = window->convertRectToScreen(b->convertRectToView(b->bounds(), nullptr));
        NSPoint p = NSMakePoint(NSMidX(r), NSMidY(r));
        server.injectMouse(NSEventTypeLeftMouseDown, p, 0);
        for (int i = 0; i < 2 * kSteps; ++i) {
            p.x += i < kSteps ? kStep : -kStep;
            server.injectPointer(p, 0);
        }
        server.injectMouse(NSEventTypeLeftMouseUp, p, 0);
        clock->started = false;
        clock->total = 0;
        clock->steps = 0;
        clock->frames.clear();
        pump();
        NSRunLoop::currentRunLoop()->advance(1);
    }
};

Bar& barOnce()
{
    static Bar bar;  // built once: building is not measured
    return bar;
}

void BM_TabDragStep(benchmark::State& state)
{
    Bar& bar = barOnce();
    for (auto _ : state) {
        bar.drag();
        state.SetIterationTime(bar.clock->steps ? bar.clock->total / bar.clock->steps : 0);
    }
    state.counters["steps"] = double(bar.clock->steps);
}
BENCHMARK(BM_TabDragStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_TabDragStepBaseline(benchmark::State& state)
{
    Bar& bar = barOnce();
    bar.drag();
    const auto frames = bar.clock->frames;
    const NSSize size = NSMakeSize(kWidth, kHeight);
    for (auto _ : state) {
        const auto start = Steady::now();
        for (const auto& step : frames)
            NSGraphicsContext::imageByDrawing(NSInteger(kWidth), NSInteger(kHeight), size, true, [&] {
                for (const auto& [button, frame] : step) button->cell()->drawWithFrame(frame, button);
            });
        state.SetIterationTime(std::chrono::duration<double>(Steady::now() - start).count() / double(frames.size()));
    }
}
BENCHMARK(BM_TabDragStepBaseline)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace

// Measured (Release, 8-core machine at 2.6 GHz with a load average of 20-21
// from other builds; medians of 5 interleaved repetitions of at least 0.5 s,
// wall time per step):
//   drag step 19.5 ms, baseline 15.1 ms (1.29 x): within 1.5 x of drawing
//   the buttons alone; not under 8 ms on this loaded machine, where drawing
//   the 30 buttons alone takes 15 ms.
