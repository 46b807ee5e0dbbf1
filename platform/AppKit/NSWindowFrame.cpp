// NSWindow's frame: content and frame rectangles, moves and resizes, screen
// conversions and the frame saved in the user defaults.
#include "AppKit/NSWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "AppKit/FrameView.h"
#include "AppKit/NSApplication.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSPanel.h"
#include "AppKit/NSScreen.h"
#include "AppKit/NSWindowInternals.h"
#include "Foundation/NSUserDefaults.h"

namespace {

// Builds the user-defaults key shared by saveFrameUsingName and setFrameUsingName; a name "Main"
// gives the key "NSWindow Frame Main".
Ref<NSString> frameKey(const Ref<NSString>& name) { return NSString::stringWithFormat("NSWindow Frame %@", name); }

}

// --- Frame ---

NSRect NSWindow::frameRectForContentRect(const NSRect& contentRect, NSUInteger styleMask)
{
    NSRect f = contentRect;
    // Only the style's title bar is added, with no toolbar strip or sheet edge; the origin stays,
    // so the extra height goes on top of the content.
    f.size.height += FrameView::titleBarHeightFor(styleMask);
    return f;
}

NSRect NSWindow::contentRectForFrameRect(const NSRect& frameRect, NSUInteger styleMask)
{
    NSRect c = frameRect;
    // The height is clamped at zero, so a frame shorter than the bar gives an empty content
    // rectangle rather than a negative one.
    if (const CGFloat bar = FrameView::titleBarHeightFor(styleMask))
        c.size.height = std::max<CGFloat>(0, c.size.height - bar);
    return c;
}

// A window that hangs from another as a sheet has no title bar, whatever its style mask says.
CGFloat NSWindow::titleBarHeight() const { return m_hangsFrom ? 0 : FrameView::titleBarHeightFor(m_styleMask); }

NSRect NSWindow::frameRectForContentRect(const NSRect& contentRect) const
{
    // Unlike the class method, this counts the visible toolbar strip and, for a hanging sheet, an
    // edge of kNSSheetEdgeWidth on the left, right and bottom but none on top.
    NSRect f = contentRect;
    f.size.height += titleBarHeight();
    if (m_toolbar && m_toolbar->isVisible()) f.size.height += m_toolbar->stripHeight();
    if (!m_hangsFrom) return f;
    // A hanging sheet's edge at its sides and bottom.
    return NSMakeRect(f.origin.x - kNSSheetEdgeWidth, f.origin.y - kNSSheetEdgeWidth,
                      f.size.width + 2 * kNSSheetEdgeWidth, f.size.height + kNSSheetEdgeWidth);
}

NSRect NSWindow::contentRectForFrameRect(const NSRect& frameRect) const
{
    NSRect c = frameRect;
    // Undoes the sheet edge from frameRectForContentRect: left and bottom insets move the origin,
    // and the width loses both sides while the height loses only the bottom edge.
    if (m_hangsFrom) {
        c.origin.x += kNSSheetEdgeWidth;
        c.origin.y += kNSSheetEdgeWidth;
        c.size.width = std::max<CGFloat>(0, c.size.width - 2 * kNSSheetEdgeWidth);
        c.size.height = std::max<CGFloat>(0, c.size.height - kNSSheetEdgeWidth);
    }
    // The title bar and the strip sit at the top, so they shorten the content without moving its
    // origin.
    const CGFloat above = titleBarHeight() + (m_toolbar && m_toolbar->isVisible() ? m_toolbar->stripHeight() : 0);
    c.size.height = std::max<CGFloat>(0, c.size.height - above);
    return c;
}

void NSWindow::setToolbar(const Ref<NSToolbar>& toolbar)
{
    if (toolbar == m_toolbar) return;
    // Measured before the swap, because afterwards contentRectForFrameRect would subtract the new
    // strip's height instead of the old one.
    const NSRect content = contentRectForFrameRect(m_frame);
    if (m_toolbar) {
        m_toolbar->stripView()->removeFromSuperview();
        m_toolbar->setWindow(nullptr);
    }
    willChangeValueForKey("toolbar"_ns);
    m_toolbar = toolbar;
    didChangeValueForKey("toolbar"_ns);
    if (m_toolbar) m_toolbar->setWindow(this);
    // The frame grows or shrinks by the strip's height so that the content keeps its size, with
    // the top edge held.
    keepContentSize(content);
}

// An empty rectangle makes keepContentSize read the content view's frame, which still has its size
// from before the height change.
void NSWindow::toolbarDidChangeHeight() { keepContentSize(NSZeroRect); }

void NSWindow::setHangsFromWindow(const Ref<NSWindow>& parent)
{
    // A window number of zero means the window hangs from nothing.
    const WSWindowID number = parent ? parent->windowNumber() : 0;
    if (number == m_hangsFrom) return;
    const NSRect content = contentRectForFrameRect(m_frame);
    // The frame changes only when switching between hanging and not hanging; moving to another
    // parent keeps the same edge and no bar.
    const bool lookChanges = (m_hangsFrom == 0) != (number == 0);
    m_hangsFrom = number;
    // The server is told only once the window exists there.
    if (m_windowID) WindowServer::shared().setSheetParent(m_windowID, number);
    // The content stays where it is; the bar or the edge come and go around it.
    if (lookChanges) applyFrameAroundContent(frameRectForContentRect(content));
}

void NSWindow::keepContentSize(NSRect content)
{
    // The strip's height before the change is gone from the window already
    // when asked for after it: the caller passes the content rectangle.
    if (NSIsEmptyRect(content)) {
        content = m_contentView ? m_contentView->frame() : contentRectForFrameRect(m_frame);
        // Only the size is used from here on; x and y are recomputed from the current frame below.
        content.origin = m_frame.origin;
    }
    NSRect f = frameRectForContentRect(content);
    // The top edge stays fixed: a frame at y 100 with height 300 has its top at 400, and a new
    // height of 340 puts the origin at y 60.
    f.origin.y = NSMaxY(m_frame) - f.size.height;
    f.origin.x = m_frame.origin.x;
    applyFrameAroundContent(f);
}

void NSWindow::applyFrameAroundContent(const NSRect& frame)
{
    // The content is placed at its size, not stretched with the frame and
    // back.
    const bool autoresizes = m_frameView->autoresizesSubviews();
    // Autoresizing is off while applyFrame resizes the frame view, then restored to its earlier
    // setting, because placeToolbarStrip sets the content frame directly.
    m_frameView->setAutoresizesSubviews(false);
    applyFrame(frame, false);
    m_frameView->setAutoresizesSubviews(autoresizes);
    placeToolbarStrip();
    if (!m_displaying) displayIfNeeded();
}

void NSWindow::placeToolbarStrip()
{
    // Computed in the window's own coordinates, with its origin at zero, because it is used for
    // subview frames.
    const NSRect inner = contentRectForFrameRect(NSMakeRect(0, 0, m_frame.size.width, m_frame.size.height));
    if (m_contentView) m_contentView->setFrame(inner);
    if (!m_toolbar) return;
    auto strip = m_toolbar->stripView();
    if (!m_toolbar->isVisible()) {
        strip->removeFromSuperview();
        return;
    }
    if (strip->superview() != m_frameView) m_frameView->addSubview(strip);
    // Width-sizable with a flexible bottom margin keeps the strip full width and pinned to the top
    // on later resizes.
    strip->setAutoresizingMask(NSViewWidthSizable | NSViewMinYMargin);
    // The strip lies directly above the content, spanning the window's full width.
    strip->setFrame(NSMakeRect(0, NSMaxY(inner), m_frame.size.width, m_toolbar->stripHeight()));
    m_toolbar->itemsDidChange();
}

void NSWindow::setFrame(const NSRect& frame, bool display)
{
    // A direct setFrame ends any frame animation, whereas setFrameOrigin hands its move to a
    // running one.
    stopFrameAnimation();
    applyFrame(frame, display);
}

void NSWindow::setFrameOrigin(NSPoint origin)
{
    // The offset is the difference from the current origin; when shiftFrameAnimation returns true,
    // nothing is applied here.
    if (shiftFrameAnimation(NSMakePoint(origin.x - m_frame.origin.x, origin.y - m_frame.origin.y))) return;
    applyFrame({origin, m_frame.size}, false);
}

void NSWindow::setFrameTopLeftPoint(NSPoint point)
{
    // Origins are bottom-left, so the top-left point is lowered by the frame's height.
    setFrameOrigin(NSMakePoint(point.x, point.y - m_frame.size.height));
}

void NSWindow::setMinSize(NSSize size)
{
    // Only stored and reported; the current frame is left as it is until the next change goes
    // through applyFrame.
    m_minSize = size;
    windowControlsChanged();
}

void NSWindow::setMaxSize(NSSize size)
{
    m_maxSize = size;
    windowControlsChanged();
}

void NSWindow::windowControlsChanged()
{
    if (m_windowID) WindowServer::shared().windowControlsChanged(m_windowID);
}

void NSWindow::setContentSize(NSSize size)
{
    NSRect f = frameRectForContentRect(NSMakeRect(m_frame.origin.x, m_frame.origin.y, size.width, size.height));
    // The top edge is held here as well, and the change is displayed.
    f.origin.y = NSMaxY(m_frame) - f.size.height;
    setFrame(f, true);
}

void NSWindow::applyFrame(const NSRect& requested, bool display)
{
    const NSRect frame = clampWindowSize(requested);
    // Compared after clamping, so a request clamped back to the current frame does nothing at all.
    if (frame == m_frame) return;
    // Keeps the window alive while the notifications below run.
    Ref<NSWindow> self(this);
    const NSRect old = m_frame;
    // Any move counts as placed, so placeWhenShown will no longer center or cascade the window.
    if (old.origin != frame.origin) m_placesItselfWhenShown = false;
    m_frame = frame;
    if (m_windowID) WindowServer::shared().setFrame(m_windowID, frame);
    const bool resized = old.size != frame.size;
    if (resized) {
        // The server made a new, clear surface: everything is drawn again.
        m_frameView->setFrameSize(frame.size);
        // The dirty region becomes the whole window.
        m_dirty = {NSMakeRect(0, 0, frame.size.width, frame.size.height)};
    }
    if (old.origin != frame.origin) {
        // Child windows move by the same offset as this frame.
        moveChildWindows(NSMakePoint(frame.origin.x - old.origin.x, frame.origin.y - old.origin.y));
        postWindowNotification(NSWindowDidMoveNotification);
    }
    if (resized) postWindowNotification(NSWindowDidResizeNotification);
    // Each applied change is written to the defaults while an autosave name is set.
    if (m_autosaveName) saveFrameUsingName(m_autosaveName);
    if (display && !m_displaying) displayIfNeeded();
}

namespace {

// The screen holding the point, else the main screen.
Ref<NSScreen> screenAt(NSPoint point)
{
    // The first screen that contains the point wins; with no screen list, the main screen is used.
    auto screens = NSScreen::screens();
    for (NSUInteger i = 0; screens && i < screens->count(); ++i) {
        auto s = static_ref_cast<NSScreen>(screens->objectAtIndex(i));
        if (NSMouseInRect(point, s->frame(), false)) return s;
    }
    return NSScreen::mainScreen();
}

// The offset of a cascade: the height of a title bar.
constexpr CGFloat kCascadeStep = 22;

}

void NSWindow::center()
{
    auto screen = screenAt(NSEvent::mouseLocation());
    if (!screen) return;
    const NSRect v = screen->visibleFrame();
    const CGFloat x = v.origin.x + std::floor((v.size.width - m_frame.size.width) / 2);
    // The window is centered across and placed two thirds up the free height: with 900 visible and
    // a window of 300, the origin lies 400 up, leaving 200 above; floor keeps whole points.
    const CGFloat y = v.origin.y + std::floor((v.size.height - m_frame.size.height) * 2 / 3);
    setFrameOrigin(NSMakePoint(x, y));
}

NSPoint NSWindow::cascadeTopLeftFromPoint(NSPoint topLeft)
{
    // A zero point means the window is not moved, and only the next cascade point is returned.
    if (topLeft.x != 0 || topLeft.y != 0) {
        NSPoint origin = NSMakePoint(topLeft.x, topLeft.y - m_frame.size.height);
        if (auto screen = screenAt(topLeft)) {
            // Kept on the screen: back to its left or top edge when it would
            // run off the right or the bottom.
            const NSRect v = screen->visibleFrame();
            // With a visible frame from 0 to 1000 across and a window 400 wide, an origin x of 700
            // would end at 1100, so it goes back to 0.
            if (origin.x + m_frame.size.width > NSMaxX(v)) origin.x = v.origin.x;
            if (origin.y < v.origin.y) origin.y = NSMaxY(v) - m_frame.size.height;
            origin.x = std::max(origin.x, v.origin.x);
            origin.y = std::min(origin.y, NSMaxY(v) - m_frame.size.height);
        }
        setFrameOrigin(origin);
    }
    // The next window's top-left point lies one step right of and below this window's top-left
    // corner.
    return NSMakePoint(m_frame.origin.x + kCascadeStep, NSMaxY(m_frame) - kCascadeStep);
}

void NSWindow::placeWhenShown()
{
    // Cleared first, so the placement below happens once per showing.
    m_placesItselfWhenShown = false;
    auto key = NSApp ? NSApp->keyWindow() : nullptr;
    const bool panel = dynamic_cast<NSPanel*>(this) != nullptr;
    // Only panels cascade, off a visible titled key window other than themselves; any other case
    // is centered.
    if (panel && key && key.get() != this && key->isVisible() && (key->styleMask() & NSTitledWindowMask)) {
        const NSRect k = key->frame();
        cascadeTopLeftFromPoint(NSMakePoint(k.origin.x + kCascadeStep, NSMaxY(k) - kCascadeStep));
    } else {
        center();
    }
}

Ref<NSScreen> NSWindow::screen() const
{
    // The screen with the largest overlap wins, ties keeping the first; a window that overlaps
    // none gives null.
    Ref<NSScreen> best;
    CGFloat bestArea = 0;
    auto screens = NSScreen::screens();
    for (NSUInteger i = 0; i < screens->count(); ++i) {
        auto s = static_ref_cast<NSScreen>(screens->objectAtIndex(i));
        const NSRect overlap = NSIntersectionRect(s->frame(), m_frame);
        const CGFloat area = overlap.size.width * overlap.size.height;
        if (area > bestArea) best = s, bestArea = area;
    }
    return best;
}

NSPoint NSWindow::convertBaseToScreen(NSPoint p) const
{
    // Base coordinates have their origin at the frame's bottom-left corner, so converting only
    // shifts by the origin and leaves sizes alone.
    return NSMakePoint(p.x + m_frame.origin.x, p.y + m_frame.origin.y);
}

NSPoint NSWindow::convertScreenToBase(NSPoint p) const
{
    return NSMakePoint(p.x - m_frame.origin.x, p.y - m_frame.origin.y);
}

NSRect NSWindow::convertRectToScreen(const NSRect& r) const { return {convertBaseToScreen(r.origin), r.size}; }

NSRect NSWindow::convertRectFromScreen(const NSRect& r) const { return {convertScreenToBase(r.origin), r.size}; }

NSPoint NSWindow::mouseLocationOutsideOfEventStream() const
{
    // The pointer position is read from the window server, not from queued events.
    return convertScreenToBase(WindowServer::shared().pointerLocation());
}

// --- Frame autosave ---

Ref<NSString> NSWindow::stringWithSavedFrame() const
{
    NSRect s = NSZeroRect;
    if (auto sc = screen()) s = sc->visibleFrame();
    else if (auto main = NSScreen::mainScreen()) s = main->visibleFrame();
    // lround rounds halves away from zero, so a frame x of 100.5 is saved as 101.
    auto i = [](CGFloat v) { return static_cast<int>(std::lround(v)); };
    // Eight integers and a trailing space: the frame, then the visible frame of the window's
    // screen, falling back to the main screen, or zeros when there is no screen.
    return NSString::stringWithFormat("%d %d %d %d %d %d %d %d ", i(m_frame.origin.x), i(m_frame.origin.y),
                                      i(m_frame.size.width), i(m_frame.size.height), i(s.origin.x), i(s.origin.y),
                                      i(s.size.width), i(s.size.height));
}

void NSWindow::setFrameFromString(const Ref<NSString>& string)
{
    if (!string) return;
    double v[4];
    // Only the first four numbers, the frame, are read, and the screen numbers are ignored; a
    // string with fewer than four leaves the frame unchanged.
    if (std::sscanf(string->UTF8String().c_str(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]) != 4) return;
    setFrame(NSMakeRect(v[0], v[1], v[2], v[3]), true);
}

bool NSWindow::setFrameAutosaveName(const Ref<NSString>& name)
{
    // Cleared first, so the frame loaded below is not written back under the previous name.
    m_autosaveName = nullptr;
    if (name && name->length()) {
        setFrameUsingName(name);
        m_autosaveName = name;
        // A window still to be placed is saved once it has its place.
        if (!m_placesItselfWhenShown) saveFrameUsingName(name);
    }
    // True in every case, including an empty or null name.
    return true;
}

void NSWindow::saveFrameUsingName(const Ref<NSString>& name)
{
    if (!name || !name->length()) return;
    NSUserDefaults::standardUserDefaults()->setObject(stringWithSavedFrame(), frameKey(name));
}

bool NSWindow::setFrameUsingName(const Ref<NSString>& name)
{
    if (!name || !name->length()) return false;
    auto saved = NSUserDefaults::standardUserDefaults()->stringForKey(frameKey(name));
    if (!saved) return false;
    setFrameFromString(saved);
    // Set even when the saved string could not be parsed, so a window whose key exists is never
    // centered or cascaded when shown.
    m_placesItselfWhenShown = false;
    return true;
}
