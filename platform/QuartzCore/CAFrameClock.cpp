/*
 * Runs the frames of layer animations from one shared state. `addAnimatingLayer` records a layer
 * weakly and, if no timer runs, starts a repeating timer at 1/rate seconds. Each `tick` advances
 * every live layer at the current media time, then drops layers that are gone or have no running
 * animations, and stops the timer once none remain.
 */
#include "QuartzCore/CAFrameClock.h"

#include <algorithm>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"

namespace {

// Layers are held weakly, so the clock keeps no layer alive. `frames` counts every tick since the
// state was created.
struct FrameClockState {
    double rate = 60;
    std::function<double()> source;
    std::vector<Weak<CALayer>> layers;
    Ref<NSTimer> timer;
    uint64_t frames = 0;
};

FrameClockState& state()
{
    // Allocated once and never deleted, so the state stays usable during exit.
    static auto* s = new FrameClockState;  // main thread; kept until exit
    return *s;
}

void tick()
{
    auto& s = state();
    ++s.frames;
    const NSTimeInterval now = CACurrentMediaTime();
    // Strong references are taken first, so each layer lives through its own `advanceAnimations`
    // even if callbacks release it.
    std::vector<Ref<CALayer>> live;
    for (const auto& w : s.layers)
        if (auto l = w.get()) live.push_back(l);
    for (const auto& layer : live) layer->advanceAnimations(now);
    // This runs after advancing, so animations that ended this frame are already marked and their
    // layers can drop out.
    std::erase_if(s.layers, [&](const Weak<CALayer>& w) {
        auto l = w.get();
        return !l || !l->hasRunningAnimations(now);
    });
    // Clearing the timer lets the next `addAnimatingLayer` start a new one and ask the rate source
    // again.
    if (s.layers.empty() && s.timer) {
        s.timer->invalidate();
        s.timer = nullptr;
    }
}

}

namespace CAFrameClock {

double framesPerSecond() { return state().rate; }

// For example, 0 or -5 sets the rate to 60.
void setFramesPerSecond(double rate) { state().rate = rate > 0 ? rate : 60; }

void setRefreshRateSource(std::function<double()> source) { state().source = std::move(source); }

void addAnimatingLayer(const Ref<CALayer>& layer)
{
    auto& s = state();
    // A layer already listed is not added twice.
    if (std::none_of(s.layers.begin(), s.layers.end(), [&](const Weak<CALayer>& w) { return w.get() == layer; }))
        s.layers.emplace_back(layer);
    // The rate is read only when the timer starts, so a rate change while frames run takes effect
    // at the next start.
    if (s.timer) return;
    if (s.source) setFramesPerSecond(s.source());
    // For example, a rate of 120 gives a repeat interval of 1/120 second.
    s.timer = NSTimer::timerWithTimeInterval(1.0 / s.rate, true, [](const Ref<NSTimer>&) { tick(); });
    NSRunLoop::currentRunLoop()->addTimer(s.timer, NSRunLoopCommonModes);
}

uint64_t frameCount() { return state().frames; }

}
