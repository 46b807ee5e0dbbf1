/*
 * Turns the window server's global pointer monitor into a listen-only event tap. The monitor set
 * up in create reaches the tap only through a weak reference, so a destroyed tap gets no calls.
 * Each pointer event must pass the type, mask and enabled checks; it then gets a Quartz location
 * and goes to deliver, and the callback runs only if the tap is still enabled. Destroying the tap
 * or invalidating its port removes the monitor.
 */
#include "Carbon/CGEventTap.h"

#include "Foundation/NSClass.h"
#include "WindowServer/WindowServer.h"

NS_CLASS_DEFINE(CGEventTap)

namespace {

// Quartz's global space has its origin at the top left of the main screen.
CGPoint quartzLocation(NSPoint location)
{
    const auto screens = WindowServer::shared().screens();
    // With no screen, the location is returned unflipped.
    if (screens.empty()) return location;
    const NSRect main = screens.front().frame;
    // Example: a main frame at y 0 with height 900 maps y 100 to 800.
    return {location.x, main.origin.y + main.size.height - location.y};
}

// The tap behind a port, or null for a port of another kind.
CGEventTap* eventTapOf(const CFMachPortRef& port)
{
    return port && port->isKindOfClass(CGEventTap::classRecord()) ? static_cast<CGEventTap*>(port.get()) : nullptr;
}

}

Ref<CGEventTap> CGEventTap::create(CGEventTapLocation, CGEventTapPlacement, CGEventTapOptions options,
                                   CGEventMask eventsOfInterest, CGEventTapCallBack callback, void* userInfo)
{
    // Only listen-only taps with a callback are made; location and placement are ignored.
    if (options != kCGEventTapOptionListenOnly || !callback) return nullptr;
    auto tap = alloc<CGEventTap>();
    tap->m_mask = eventsOfInterest;
    tap->m_callback = callback;
    tap->m_userInfo = userInfo;
    Weak<CGEventTap> weak(tap);
    tap->m_monitor = WindowServer::shared().addGlobalPointerMonitor([weak](NSPoint location, NSUInteger type) {
        if (auto t = weak.get()) t->pointerMoved(location, type);
    });
    return tap;
}

CGEventTap::~CGEventTap() { stopMonitoring(); }

void CGEventTap::stopMonitoring()
{
    if (!m_monitor) return;
    // The exchange zeroes the id first, so a later call (the destructor after invalidation)
    // returns early.
    WindowServer::shared().removeGlobalPointerMonitor(std::exchange(m_monitor, 0));
}

void CGEventTap::portWillInvalidate() { stopMonitoring(); }

void CGEventTap::pointerMoved(NSPoint location, NSUInteger eventType)
{
    const auto type = static_cast<CGEventType>(eventType);
    // Types past kCGEventOtherMouseDragged are never passed on, whatever the mask holds.
    if (type > kCGEventOtherMouseDragged || !(m_mask & CGEventMaskBit(type)) || !isEnabled()) return;
    // This strong reference keeps the tap alive until the delivered block has run.
    Ref<CGEventTap> self(this);
    Ref<CGEvent> event = CGEvent::create(type, quartzLocation(location));
    deliver([self, type, event] {
        // Disabled between the move and the pass: the event is not seen.
        if (!self->isEnabled()) return;
        self->m_callback(reinterpret_cast<CGEventTapProxy>(self.get()), type, event, self->m_userInfo);
    });
}

CFMachPortRef CGEventTapCreate(CGEventTapLocation tap, CGEventTapPlacement place, CGEventTapOptions options,
                               CGEventMask eventsOfInterest, CGEventTapCallBack callback, void* userInfo)
{
    return CGEventTap::create(tap, place, options, eventsOfInterest, callback, userInfo);
}

void CGEventTapEnable(const CFMachPortRef& tap, bool enable)
{
    // Ports that are not taps are ignored.
    if (auto* eventTap = eventTapOf(tap)) eventTap->setEnabled(enable);
}

bool CGEventTapIsEnabled(const CFMachPortRef& tap)
{
    const auto* eventTap = eventTapOf(tap);
    return eventTap && eventTap->isEnabled();
}
