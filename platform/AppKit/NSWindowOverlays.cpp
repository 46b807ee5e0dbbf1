// Dialogs and the windows floating above them. A program's floating windows
// (rulers, palettes) stay above its ordinary windows, so that they can
// measure what lies below; a window that opens under one would be unreadable.
// An opening window therefore takes the nearest place clear of them, and
// where there is none it stands above them for as long as it shows.
#include <algorithm>
#include <cmath>
#include <optional>

#include "AppKit/NSScreen.h"
#include "AppKit/NSWindow.h"
#include "WindowServer/WindowServer.h"

namespace {

// What a window manager adds around a titled window it decorates: its title
// bar above, thin edges at the sides and a handle below. Reserved generously,
// as themes differ.
constexpr CGFloat kDecorationTop = 28, kDecorationSide = 4, kDecorationBottom = 8;
// The distance kept from a floating window where there is room for it.
constexpr CGFloat kGap = 8;

// The area the window takes on the screen, decorations included.
NSRect shownArea(const NSRect& frame, bool decorated)
{
    if (!decorated) return frame;
    return NSMakeRect(frame.origin.x - kDecorationSide, frame.origin.y - kDecorationBottom,
                      frame.size.width + 2 * kDecorationSide, frame.size.height + kDecorationBottom + kDecorationTop);
}

// Floating over the opening window: shown above its level, taking clicks,
// and neither a see-through layer (guidelines, a frame outline), a menu nor
// the menu bar. A window covering the whole visible area is a layer too.
bool floatsOver(const Ref<NSWindow>& w, const NSWindow& opening, const NSRect& visible)
{
    if (w.get() == &opening || !w->isVisible() || w->level() <= opening.level() || w->ignoresMouseEvents())
        return false;
    switch (w->windowType()) {
    case WSWindowType::overlay:
    case WSWindowType::popUpMenu:
    case WSWindowType::dock: return false;
    default: break;
    }
    return !NSContainsRect(w->frame(), visible);
}

// The place nearest to the area's own, within the visible frame, that meets
// none of the taken rectangles; the area's own when it is clear. Each place
// tried lies against a taken rectangle or the visible frame's edge, the gap
// apart, which is where the nearest clear place of each side lies.
std::optional<NSRect> nearestClearPlace(const NSRect& area, const std::vector<NSRect>& taken, const NSRect& visible,
                                        CGFloat gap)
{
    auto clear = [&](const NSRect& r) {
        if (!NSContainsRect(visible, r)) return false;
        return std::none_of(taken.begin(), taken.end(), [&](const NSRect& t) { return NSIntersectsRect(t, r); });
    };
    if (clear(area)) return area;
    const CGFloat w = area.size.width, h = area.size.height;
    std::vector<CGFloat> xs{area.origin.x, NSMinX(visible), NSMaxX(visible) - w};
    std::vector<CGFloat> ys{area.origin.y, NSMinY(visible), NSMaxY(visible) - h};
    for (const NSRect& t : taken) {
        xs.insert(xs.end(), {NSMaxX(t) + gap, NSMinX(t) - gap - w});
        ys.insert(ys.end(), {NSMaxY(t) + gap, NSMinY(t) - gap - h});
    }
    std::optional<NSRect> best;
    CGFloat bestDistance = 0;
    for (CGFloat x : xs) {
        for (CGFloat y : ys) {
            const NSRect r = NSMakeRect(x, y, w, h);
            const CGFloat distance = std::hypot(x - area.origin.x, y - area.origin.y);
            if ((!best || distance < bestDistance) && clear(r)) best = r, bestDistance = distance;
        }
    }
    return best;
}

}

void NSWindow::setDialogParent(const Ref<NSWindow>& parent)
{
    if (parent.get() == this || parent == m_dialogParent.get()) return;
    m_dialogParent = parent;
    windowControlsChanged();
}

void NSWindow::openClearOfOverlays(bool placedItself)
{
    // Sheets and child windows go where their parent puts them.
    if (!((m_styleMask & NSTitledWindowMask) || placedItself) || m_hangsFrom || isSheet() || m_parentWindow.get())
        return;
    auto onScreen = screen();
    if (!onScreen) onScreen = NSScreen::mainScreen();
    if (!onScreen) return;
    const NSRect visible = onScreen->visibleFrame();
    std::vector<NSRect> taken;
    NSInteger highest = m_level;
    for (const auto& w : allWindows()) {
        if (!floatsOver(w, *this, visible)) continue;
        taken.push_back(w->frame());
        highest = std::max(highest, w->level());
    }
    const bool decorated = (m_styleMask & NSTitledWindowMask) && WindowServer::shared().decoratesTitledWindows();
    const NSRect area = shownArea(m_frame, decorated);
    // A window none of them covers stays where it is, on screen or not.
    if (std::none_of(taken.begin(), taken.end(), [&](const NSRect& t) { return NSIntersectsRect(t, area); })) return;
    std::optional<NSRect> place = nearestClearPlace(area, taken, visible, kGap);
    if (!place) place = nearestClearPlace(area, taken, visible, 0);
    if (place) {
        if (place->origin != area.origin)
            setFrameOrigin(NSMakePoint(m_frame.origin.x + place->origin.x - area.origin.x,
                                       m_frame.origin.y + place->origin.y - area.origin.y));
        return;
    }
    // Nowhere clear: above them while shown, yet below the menus.
    m_liftedLevel = std::min<NSInteger>(highest + 1, NSPopUpMenuWindowLevel - 1);
    if (m_windowID) WindowServer::shared().setLevel(m_windowID, std::max(m_level, m_liftedLevel));
}

void NSWindow::dropLift()
{
    if (!m_liftedLevel) return;
    m_liftedLevel = 0;
    if (m_windowID) WindowServer::shared().setLevel(m_windowID, m_level);
}
