// The bar as a drag source and destination: tab drags go to the shared drag
// engine; other data held over a tab springs that tab open after a delay,
// or at once while the space bar is held alone.
#include <cmath>
#include <cstdlib>
#include <string>

#include "Carbon/KeyState.h"
#include "Foundation/CFPreferences.h"
#include "Foundation/NSAssertionHandler.h"
#include "Foundation/NSNumber.h"
#include "TBCTabBarControl/TBCTabBarControl.h"
#include "TBCTabBarControl/TBCTabDragAssistant.h"
#include "WindowServer/USKeyboardLayout.h"

namespace {

// The spring delay in seconds, used whenever the preference is missing, unreadable or out of
// range.
constexpr NSTimeInterval kDefaultSpringingDelay = 0.668;
// The longest preference value accepted, in milliseconds (ten seconds).
constexpr double kLongestSpringingDelayMilliseconds = 10000;

bool carriesTabs(const Ref<NSDraggingInfo>& info)
{
    // A null types array counts as a drag without tabs.
    auto types = info->draggingPasteboard()->types();
    return types && types->containsObject(NSString::stringWithUTF8String(TBCTabBarControlItemPBType));
}

// A number, or a string that is a number and nothing else.
std::optional<double> millisecondsOf(const Id& value)
{
    if (auto number = dynamic_ref_cast<NSNumber>(value)) return number->doubleValue();
    auto text = dynamic_ref_cast<NSString>(value);
    if (!text) return std::nullopt;
    const std::string s = text->UTF8String();
    // Leading whitespace is rejected because strtod would skip it silently. For example, " 500"
    // gives nullopt.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return std::nullopt;
    char* end = nullptr;
    const double parsed = std::strtod(s.c_str(), &end);
    // The whole string must be consumed. "500" gives 500, while "500ms" stops at 'm' and gives
    // nullopt.
    if (end != s.c_str() + s.size()) return std::nullopt;
    return parsed;
}

bool spaceBarHeldAlone()
{
    KeyMap keys{};
    GetKeys(keys);
    const auto* bytes = reinterpret_cast<const uint8_t*>(keys);
    // KeyMap is a bit array indexed by virtual key code. The key's byte is code >> 3 and its bit
    // within that byte is code & 7.
    const bool space = (bytes[kVK_Space >> 3] >> (kVK_Space & 7)) & 1;
    // Any modifier held with the space bar means the space bar is not held alone.
    return space && GetCurrentEventKeyModifiers() == 0;
}

}  // namespace

NSTimeInterval TBCTabBarControl::springingDelay()
{
    // The value is read from another application's preference domain, so it can be any type, or
    // missing.
    auto value = CFPreferencesCopyAppValue("SpringingDelayMilliseconds"_ns, "com.apple.finder"_ns);
    const auto milliseconds = millisecondsOf(value);
    // NaN, infinity, negative values and anything above 10000 all fall back to the default. For
    // example, 250 gives 0.25 s and 20000 gives 0.668 s.
    if (!milliseconds || !std::isfinite(*milliseconds) || *milliseconds < 0 ||
        *milliseconds > kLongestSpringingDelayMilliseconds)
        return kDefaultSpringingDelay;
    return *milliseconds / 1000;
}

bool TBCTabBarControl::isOwnTabDrag(const Ref<NSDraggingInfo>& info) const
{
    // Only a drag the shared engine runs, from one of this process's bars.
    auto engine = TBCTabDragAssistant::sharedDragAssistant();
    // Without an active engine drag that has a source bar, no tab drag can be this process's own.
    if (!engine->isDragging() || !engine->sourceTabBar()) return false;
    return info->draggingSource().get() == engine->sourceTabBar().get();
}

bool TBCTabBarControl::acceptsDraggedTab() const
{
    // With no dragged cell, the item is null, and the delegate is still asked.
    auto cell = TBCTabDragAssistant::sharedDragAssistant()->draggedCell();
    auto* item = cell ? dynamic_cast<NSTabViewItem*>(cell->representedObject().get()) : nullptr;
    auto* delegate = tabBarDelegate();
    // When there is no delegate, or it returns nullopt, the tab is accepted.
    if (!delegate) return true;
    return delegate->tabViewShouldDropTabViewItemInTabBar(m_tabView.get(), item, const_cast<TBCTabBarControl*>(this))
        .value_or(true);
}

// --- Source ---

std::optional<NSDragOperation> TBCTabBarControl::draggingSourceOperationMaskForLocal(bool local)
{
    // Tabs can only move within the application. Outside it, the drag offers no operation.
    return local ? NSDragOperationMove : NSDragOperationNone;
}

void TBCTabBarControl::draggedImageBeganAt(const Ref<NSImage>&, NSPoint screenPoint)
{
    // The source callbacks only forward screen points to the shared engine, which keeps all state
    // for the drag.
    TBCTabDragAssistant::sharedDragAssistant()->draggingBeganAt(screenPoint);
}

void TBCTabBarControl::draggedImageMovedTo(const Ref<NSImage>&, NSPoint screenPoint)
{
    TBCTabDragAssistant::sharedDragAssistant()->draggingMovedTo(screenPoint);
}

void TBCTabBarControl::draggedImageEndedAtOperation(const Ref<NSImage>&, NSPoint screenPoint, NSDragOperation operation)
{
    TBCTabDragAssistant::sharedDragAssistant()->draggedImageEndedAt(screenPoint, operation);
}

// --- Destination ---

std::optional<NSDragOperation> TBCTabBarControl::draggingEntered(const Ref<NSDraggingInfo>& info)
{
    // Data that is not a tab goes to spring loading. A tab drag must be this process's own and
    // must pass the delegate before the engine is told, in bar coordinates.
    if (!carriesTabs(info)) return springLoad(info);
    if (!isOwnTabDrag(info) || !acceptsDraggedTab()) return NSDragOperationNone;
    TBCTabDragAssistant::sharedDragAssistant()->draggingEnteredTabBar(this,
                                                                      convertPoint(info->draggingLocation(), nullptr));
    return NSDragOperationMove;
}

std::optional<NSDragOperation> TBCTabBarControl::draggingUpdated(const Ref<NSDraggingInfo>& info)
{
    if (!carriesTabs(info)) return springLoad(info);
    if (!isOwnTabDrag(info) || !acceptsDraggedTab()) return NSDragOperationNone;
    TBCTabDragAssistant::sharedDragAssistant()->draggingUpdatedInTabBar(
        this, convertPoint(info->draggingLocation(), nullptr));
    return NSDragOperationMove;
}

void TBCTabBarControl::draggingExited(const Ref<NSDraggingInfo>& info)
{
    // The spring is cancelled on every exit, whether or not tabs are being dragged.
    cancelSpring();
    auto engine = TBCTabDragAssistant::sharedDragAssistant();
    // A bar that refused the tab never had it.
    if (carriesTabs(info) && isOwnTabDrag(info) && engine->destinationTabBar().get() == this)
        engine->draggingExitedTabBar(this);
}

std::optional<bool> TBCTabBarControl::performDragOperation(const Ref<NSDraggingInfo>& info)
{
    cancelSpring();
    if (carriesTabs(info)) {
        // A foreign tab drag is refused. For an own drag the engine performs the drop, and
        // acceptance is not checked again here.
        if (!isOwnTabDrag(info)) return false;
        TBCTabDragAssistant::sharedDragAssistant()->performDragOperation();
        return true;
    }
    // Other data dropped on a real tab is handed to the delegate. It counts as accepted even when
    // no delegate takes it.
    auto cell = cellForPoint(convertPoint(info->draggingLocation(), nullptr), nullptr);
    if (!cell || cell->isPlaceholder()) return false;
    if (auto* delegate = tabBarDelegate())
        delegate->tabViewAcceptedDraggingInfoOnTabViewItem(
            m_tabView.get(), info.get(), dynamic_cast<NSTabViewItem*>(cell->representedObject().get()));
    return true;
}

// Every end of a drag cancels any pending spring.
void TBCTabBarControl::concludeDragOperation(const Ref<NSDraggingInfo>&) { cancelSpring(); }

void TBCTabBarControl::draggingEnded(const Ref<NSDraggingInfo>&) { cancelSpring(); }

// --- Spring-loaded tabs ---

NSDragOperation TBCTabBarControl::springLoad(const Ref<NSDraggingInfo>& info)
{
    // Over empty space or a placeholder, the pending spring is dropped and no operation is
    // offered.
    auto cell = cellForPoint(convertPoint(info->draggingLocation(), nullptr), nullptr);
    if (!cell || cell->isPlaceholder()) {
        cancelSpring();
        return NSDragOperationNone;
    }
    auto item = dynamic_ref_cast<NSTabViewItem>(cell->representedObject());
    // The timer restarts only when the pointer reaches a different tab or no timer exists. While
    // hovering the same tab, the delay keeps counting from the first entry.
    if (item != m_tabViewItemWithSpring || !m_springTimer) {
        cancelSpring();
        m_tabViewItemWithSpring = item;
        // The timer holds the bar weakly, so it does nothing once the bar is gone.
        Weak<TBCTabBarControl> weakSelf = Ref<TBCTabBarControl>(this);
        m_springTimer = NSTimer::timerWithTimeInterval(springingDelay(), false, [weakSelf](const Ref<NSTimer>& timer) {
            if (auto bar = weakSelf.get()) bar->fireSpring(timer);
        });
        auto loop = NSRunLoop::currentRunLoop();
        // Adding the timer in both modes lets it fire while the drag's event-tracking loop runs.
        loop->addTimer(m_springTimer, NSDefaultRunLoopMode);
        loop->addTimer(m_springTimer, NSEventTrackingRunLoopMode);
    }
    // Passing the current timer lets the identity check in fireSpring succeed for an immediate
    // spring.
    if (spaceBarHeldAlone()) fireSpring(m_springTimer);
    return NSDragOperationCopy;
}

void TBCTabBarControl::fireSpring(const Id& timer)
{
    // Only the current timer may open a tab. Any other sender is reported to the assertion
    // handler, and the selection is left alone.
    if (!timer || timer.get() != m_springTimer.get()) {
        NSAssertionHandler::currentHandler()->handleFailureInMethod(
            "fireSpring:", this, "TBCTabBarControl"_ns, 1553,
            NSString::stringWithFormat("Spring fired by unrecognized timer %@"_ns, timer));
        return;
    }
    // The item is saved first because cancelSpring clears it. It is selected only if the tab view
    // still contains it.
    auto item = m_tabViewItemWithSpring;
    cancelSpring();
    if (item && m_tabView && m_tabView->indexOfTabViewItem(item) != NSNotFound) m_tabView->selectTabViewItem(item);
}

void TBCTabBarControl::cancelSpring()
{
    // Invalidating stops an already scheduled timer from firing later. Timer and item are always
    // cleared together.
    if (m_springTimer) m_springTimer->invalidate();
    m_springTimer = nullptr;
    m_tabViewItemWithSpring = nullptr;
}
