/*
 * Keeps one stack of transaction levels per thread. Getters walk it from the innermost level
 * outwards to a default, and setters write the top level, opening an implicit one when the stack
 * is empty. Layers report changes and layout requests into per-thread lists of weak references.
 * The outermost commit drains those lists: it lays out first, then marks the changed layers and
 * redraws each distinct root's host, and then releases the level's completion.
 */
#include "QuartzCore/CATransaction.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CALayer.h"

void CATransactionCompletion::animationStopped()
{
    if (pending > 0) --pending;
    fireIfDone();
}

// Runs the block at most once, and only after the commit with no animation pending. The block is
// moved out and cleared first, so a re-entrant call finds no block.
void CATransactionCompletion::fireIfDone()
{
    if (!committed || pending > 0 || !block) return;
    auto run = std::move(block);
    block = nullptr;
    run();
}

namespace {

// The optionals and timingSet tell an unset value from a set one, so a lookup falls through unset
// levels, and a nil timing function set explicitly still ends the search.
struct Level {
    bool implicit = false;
    std::optional<NSTimeInterval> duration;
    std::optional<bool> disableActions;
    Ref<CAMediaTimingFunction> timing;
    bool timingSet = false;
    std::shared_ptr<CATransactionCompletion> completion = std::make_shared<CATransactionCompletion>();
    std::unordered_map<std::string, Id> others;
};

// Weak references let a layer freed before the commit be skipped rather than kept alive.
struct ThreadState {
    std::vector<Level> stack;
    std::vector<Weak<CALayer>> changed;
    std::vector<Weak<CALayer>> needLayout;
    bool observing = false;
};

ThreadState& state()
{
    thread_local ThreadState s;
    return s;
}

void watchEndOfTurn(ThreadState& s)
{
    if (s.observing) return;
    s.observing = true;
    // Before the windows display (order 0), so that they show the committed
    // layout.
    NSRunLoop::currentRunLoop()->addObserver(
        {NSRunLoopCommonModes}, [] { CATransaction::flush(); }, -10);
}

// Setters and layer notifications outside begin land in the implicit level this pushes, which the
// end-of-turn observer then commits.
Level& top()
{
    auto& s = state();
    if (s.stack.empty()) {
        s.stack.push_back(Level{});
        s.stack.back().implicit = true;
        watchEndOfTurn(s);
    }
    return s.stack.back();
}

// Runs at most eight rounds; marks still left after that wait in needLayout for the next outermost
// commit.
void layOutPending(ThreadState& s)
{
    // Laying out may mark more layers; each round takes what was marked.
    for (int round = 0; round < 8 && !s.needLayout.empty(); ++round) {
        // Moved out first, so layers marked while laying out go to the emptied list for the next
        // round.
        auto pending = std::move(s.needLayout);
        s.needLayout.clear();
        // Each tree is laid out once from its root, however many of its
        // layers were marked.
        std::vector<Ref<CALayer>> roots;
        for (const auto& w : pending) {
            auto layer = w.get();
            if (!layer) continue;
            while (auto parent = layer->superlayer()) layer = parent;
            if (std::find(roots.begin(), roots.end(), layer) == roots.end()) roots.push_back(layer);
        }
        for (const auto& root : roots) root->layoutIfNeeded();
    }
}

}

void CATransaction::begin() { state().stack.push_back(Level{}); }

// Layout runs while the outermost level is still on the stack, so changes made during layout are
// recorded in this commit's changed list.
void CATransaction::commit()
{
    auto& s = state();
    if (s.stack.empty()) return;
    if (s.stack.size() == 1) layOutPending(s);
    // Popped before the completion fires, so a block that changes layers records into the
    // enclosing level or a new implicit one.
    Level level = std::move(s.stack.back());
    s.stack.pop_back();
    if (s.stack.empty()) {
        auto changed = std::move(s.changed);
        s.changed.clear();
        // What the trees show changed: each host draws its tree again. An
        // animation's frames ask the same, but a change without one (actions
        // off, a picture that arrives later) would not be seen otherwise.
        std::vector<Ref<CALayer>> roots;
        for (const auto& w : changed) {
            auto layer = w.get();
            if (!layer) continue;
            layer->markCommitted();
            auto root = layer->rootLayer();
            if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
        }
        for (const auto& root : roots) root->redrawHost();
    }
    // Nested levels' completions are marked committed too; pending animations keep the block
    // waiting, and with none it runs here.
    level.completion->committed = true;
    level.completion->fireIfDone();
}

void CATransaction::flush()
{
    auto& s = state();
    if (s.stack.size() == 1 && s.stack.back().implicit) commit();
}

// Example: the outer level sets 1.0 and the inner sets nothing, so the result is 1.0; with no
// level setting it, the result is 0.25.
NSTimeInterval CATransaction::animationDuration()
{
    const auto& stack = state().stack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (it->duration) return *it->duration;
    return 0.25;
}

void CATransaction::setAnimationDuration(NSTimeInterval seconds) { top().duration = seconds; }

Ref<CAMediaTimingFunction> CATransaction::animationTimingFunction()
{
    const auto& stack = state().stack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (it->timingSet) return it->timing;
    return nullptr;
}

void CATransaction::setAnimationTimingFunction(const Ref<CAMediaTimingFunction>& function)
{
    auto& level = top();
    level.timing = function;
    level.timingSet = true;
}

bool CATransaction::disableActions()
{
    const auto& stack = state().stack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (it->disableActions) return *it->disableActions;
    return false;
}

void CATransaction::setDisableActions(bool flag) { top().disableActions = flag; }

void CATransaction::setCompletionBlock(std::function<void()> block) { top().completion->block = std::move(block); }

// Named keys go through their getters and so fall back to defaults; other keys are found by their
// UTF-8 text, innermost level first.
Id CATransaction::valueForKey(const Ref<NSString>& key)
{
    if (!key) return nullptr;
    if (key->isEqualToString(kCATransactionAnimationDuration)) return NSNumber::numberWithDouble(animationDuration());
    if (key->isEqualToString(kCATransactionDisableActions)) return NSNumber::numberWithBool(disableActions());
    if (key->isEqualToString(kCATransactionAnimationTimingFunction)) return animationTimingFunction();
    const auto& stack = state().stack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        auto found = it->others.find(key->UTF8String());
        if (found != it->others.end()) return found->second;
    }
    return nullptr;
}

// A non-number leaves the duration unchanged but sets disableActions false. A non-function sets
// the timing function to nil, which still counts as set.
void CATransaction::setValueForKey(const Id& value, const Ref<NSString>& key)
{
    if (!key) return;
    auto number = dynamic_ref_cast<NSNumber>(value);
    if (key->isEqualToString(kCATransactionAnimationDuration)) {
        if (number) setAnimationDuration(number->doubleValue());
        return;
    }
    if (key->isEqualToString(kCATransactionDisableActions)) {
        setDisableActions(number && number->boolValue());
        return;
    }
    if (key->isEqualToString(kCATransactionAnimationTimingFunction)) {
        setAnimationTimingFunction(dynamic_ref_cast<CAMediaTimingFunction>(value));
        return;
    }
    top().others[key->UTF8String()] = value;
}

void CATransaction::layerChanged(CALayer* layer)
{
    top();
    if (!layer) return;
    auto& changed = state().changed;
    // A layer changed several times in a row is noted once.
    if (!changed.empty() && changed.back().get() == layer) return;
    // Only consecutive repeats are folded: A, B, A gives three entries, and the commit's root list
    // removes the rest.
    changed.emplace_back(Ref<CALayer>(layer));
}

void CATransaction::layerNeedsLayout(CALayer* layer)
{
    top();
    if (layer) state().needLayout.emplace_back(Ref<CALayer>(layer));
}

std::vector<std::shared_ptr<CATransactionCompletion>> CATransaction::openCompletions()
{
    std::vector<std::shared_ptr<CATransactionCompletion>> open;
    for (const auto& level : state().stack)
        if (level.completion->block) open.push_back(level.completion);
    return open;
}
