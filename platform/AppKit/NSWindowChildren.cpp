// NSWindow's child windows: windows that move with their parent and are
// ordered next to it.
#include "AppKit/NSWindow.h"

#include <algorithm>

#include "AppKit/NSWindowInternals.h"

void NSWindow::addChildWindow(const Ref<NSWindow>& child, NSWindowOrderingMode place)
{
    if (!child || child.get() == this || place == NSWindowOut) return;
    // A window has one parent; no window becomes its own ancestor.
    for (auto up = parentWindow(); up; up = up->parentWindow())
        if (up == child) return;
    if (auto old = child->parentWindow()) old->removeChildWindow(child);
    m_childWindows.push_back({Weak<NSWindow>(child.get()), place});
    child->m_parentWindow = Weak<NSWindow>(this);
    ensureServerWindow();
    child->ensureServerWindow();
    WindowServer::shared().setParentWindow(child->m_windowID, m_windowID);
    if (m_visible) child->orderWindow(place, m_windowID);
}

void NSWindow::removeChildWindow(const Ref<NSWindow>& child)
{
    if (!child || !child->m_parentWindow.refersTo(this)) return;
    std::erase_if(m_childWindows,
                  [&](const ChildWindow& c) { return !c.window.get() || c.window.refersTo(child.get()); });
    child->m_parentWindow = nullptr;
    if (child->m_windowID) WindowServer::shared().setParentWindow(child->m_windowID, 0);
}

std::vector<Ref<NSWindow>> NSWindow::childWindows() const
{
    std::vector<Ref<NSWindow>> list;
    for (const auto& c : m_childWindows)
        if (auto w = c.window.get()) list.push_back(w);
    return list;
}

void NSWindow::moveChildWindows(NSPoint delta)
{
    // Copies: a child may leave the list while it moves.
    for (const auto& child : childWindows()) {
        const NSPoint origin = child->frame().origin;
        child->setFrameOrigin(NSMakePoint(origin.x + delta.x, origin.y + delta.y));
    }
}

void NSWindow::orderChildWindows()
{
    const auto children = m_childWindows;
    for (const auto& c : children)
        if (auto w = c.window.get()) w->orderWindow(c.place, m_windowID);
}

void NSWindow::orderOutChildWindows()
{
    for (const auto& child : childWindows()) child->orderOut(nullptr);
}
