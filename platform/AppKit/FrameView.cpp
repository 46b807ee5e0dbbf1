/*
 * Paints each window's frame and handles presses on the title bar it draws itself. drawRect fills
 * the background, then draws the title bar with its close and zoom circles and the clipped title,
 * then the sheet edges. A mouse-down enters one of three modes, each recorded in a flag: pressing
 * close, pressing zoom, or dragging the window. mouseDragged and mouseUp act on whichever flag is
 * set, and a button acts only when the mouse-up is still inside it. All bar geometry comes from
 * titleBarHeight(), which is zero without a window, so no bar, button or drag exists then.
 */
#include "AppKit/FrameView.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSButton.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(FrameView)

CGFloat FrameView::titleBarHeightFor(NSUInteger styleMask)
{
    if (!(styleMask & NSTitledWindowMask)) return 0;
    // Untitled windows get no bar, and neither do titled ones when the window server decorates
    // them.
    return WindowServer::shared().decoratesTitledWindows() ? 0 : kNSWindowTitleBarHeight;
}

CGFloat FrameView::titleBarHeight() const
{
    auto w = window();
    return w ? w->titleBarHeight() : 0;
}

NSRect FrameView::titleBarRect() const
{
    const CGFloat height = titleBarHeight();
    // The bar hugs the top of the unflipped bounds: with bounds height 300 and bar height h, its
    // origin y is 300 - h.
    return NSMakeRect(0, bounds().size.height - height, bounds().size.width, height);
}

NSRect FrameView::closeBoxRect() const
{
    const NSRect bar = titleBarRect();
    // Centred using the constant bar height, not titleBarHeight(), so the rectangle exists even
    // with no bar; callers gate on hasCloseBox(). The 12-point box starts 8 points from the left
    // edge.
    return NSMakeRect(8, bar.origin.y + (kNSWindowTitleBarHeight - 12) / 2, 12, 12);
}

bool FrameView::hasCloseBox() const
{
    auto w = window();
    return w && titleBarHeight() > 0 && (w->styleMask() & NSClosableWindowMask);
}

NSRect FrameView::zoomBoxRect() const
{
    NSRect box = closeBoxRect();
    // With a close box at x 8 to 20, the zoom box starts at 28; without one it takes the close
    // box's place at x 8.
    if (hasCloseBox()) box.origin.x = NSMaxX(box) + 8;
    return box;
}

// Shown on any window with a drawn bar, whatever its style mask; whether a click does anything is
// decided separately by zoomEnabled.
bool FrameView::hasZoomBox() const { return window() && titleBarHeight() > 0; }

bool FrameView::movesWindowAt(NSPoint p) const
{
    if (titleBarHeight() <= 0 || !mouse(p, titleBarRect())) return false;
    // A button excludes its area only while it is shown, so a window without a close box can be
    // dragged from that corner.
    return !(hasCloseBox() && mouse(p, closeBoxRect())) && !(hasZoomBox() && mouse(p, zoomBoxRect()));
}

namespace {

bool zoomEnabled(const Ref<NSWindow>& w)
{
    // Enabled only when the window has a standard zoom button and that button is enabled; without
    // one, the box is grey and inert.
    auto button = w ? w->standardWindowButton(NSWindowZoomButton) : nullptr;
    return button && button->isEnabled();
}

}  // namespace

void FrameView::drawRect(const NSRect& dirtyRect)
{
    auto w = window();
    if (!w) return;
    auto colour = w->backgroundColor();
    if (colour) colour->setFill();
    else NSColor::clearColor()->setFill();
    // Copy replaces the pixels rather than blending, so a clear background leaves the frame
    // transparent.
    NSRectFillUsingOperation(dirtyRect, NSCompositingOperationCopy);
    // Drawn after the fill so the background does not cover it.
    if (titleBarHeight() > 0) drawTitleBar(w);
    if (w->hangsAsSheet()) {
        const NSSize size = bounds().size;
        NSColor::colorWithCalibratedWhite(0.6, 1)->setFill();
        // Left, right and bottom edges only; the top edge of a sheet is not drawn.
        NSRectFill(NSMakeRect(0, 0, kNSSheetEdgeWidth, size.height));
        NSRectFill(NSMakeRect(size.width - kNSSheetEdgeWidth, 0, kNSSheetEdgeWidth, size.height));
        NSRectFill(NSMakeRect(0, 0, size.width, kNSSheetEdgeWidth));
    }
}

void FrameView::mouseDown(const Ref<NSEvent>& event)
{
    const NSPoint p = convertPoint(event->locationInWindow(), nullptr);
    if (hasCloseBox() && mouse(p, closeBoxRect())) {
        // A press only records and redraws the box in its pressed colour; the window closes on
        // mouse-up.
        m_closePressed = true;
        setNeedsDisplayInRect(closeBoxRect());
        return;
    }
    if (hasZoomBox() && mouse(p, zoomBoxRect())) {
        // On a disabled zoom box the flag stays false, so later drags and the mouse-up pass on to
        // NSView.
        m_zoomPressed = zoomEnabled(window());
        setNeedsDisplayInRect(zoomBoxRect());
        return;
    }
    // The rest of the bar moves the window, as a window manager's does.
    auto w = window();
    if (!w || !movesWindowAt(p)) return NSView::mouseDown(event);
    m_dragging = true;
    // Both positions are kept in screen coordinates because the window moves under the pointer,
    // which would shift any window-relative point.
    m_dragStartPointer = event->screenLocation();
    m_dragStartOrigin = w->frame().origin;
}

void FrameView::mouseDragged(const Ref<NSEvent>& event)
{
    if (m_dragging) {
        // Screen positions: the window moves under the pointer.
        const NSPoint now = event->screenLocation();
        if (auto w = window())
            w->setFrameOrigin(NSMakePoint(m_dragStartOrigin.x + now.x - m_dragStartPointer.x,
                                          m_dragStartOrigin.y + now.y - m_dragStartPointer.y));
        return;
    }
    // While a box is pressed, drags are swallowed rather than passed on.
    if (!m_closePressed && !m_zoomPressed) return NSView::mouseDragged(event);
}

void FrameView::mouseUp(const Ref<NSEvent>& event)
{
    if (m_dragging) {
        m_dragging = false;
        return;
    }
    if (m_zoomPressed) {
        m_zoomPressed = false;
        setNeedsDisplayInRect(zoomBoxRect());
        const NSPoint p = convertPoint(event->locationInWindow(), nullptr);
        // Zooms only if the button is still enabled and the release is inside the box; releasing
        // outside cancels.
        if (auto w = window(); w && zoomEnabled(w) && mouse(p, zoomBoxRect())) w->zoom(Ref<FrameView>(this));
        return;
    }
    if (!m_closePressed) return NSView::mouseUp(event);
    m_closePressed = false;
    setNeedsDisplayInRect(closeBoxRect());
    const NSPoint p = convertPoint(event->locationInWindow(), nullptr);
    // Closes only when the release lands inside the close box, as with zoom.
    if (auto w = window(); w && hasCloseBox() && mouse(p, closeBoxRect())) w->performClose(Ref<FrameView>(this));
}

void FrameView::drawTitleBar(const Ref<NSWindow>& w)
{
    const NSRect bar = titleBarRect();
    NSColor::colorWithCalibratedWhite(0.85, 1)->setFill();
    NSRectFill(bar);
    NSColor::colorWithCalibratedWhite(0.7, 1)->setFill();
    // A one-point line along the bar's bottom edge separates it from the content.
    NSRectFill(NSMakeRect(0, bar.origin.y, bar.size.width, 1));

    CGFloat left = 8;
    if (hasCloseBox()) {
        const NSRect box = closeBoxRect();
        (m_closePressed ? NSColor::colorWithCalibratedRed(0.75, 0.25, 0.22, 1)
                        : NSColor::colorWithCalibratedRed(1.0, 0.37, 0.34, 1))
            ->setFill();
        NSBezierPath::bezierPathWithOvalInRect(box)->fill();
        // left follows the right edge of the last button drawn plus 8, so the title's clip starts
        // past them.
        left = NSMaxX(box) + 8;
    }
    if (hasZoomBox()) {
        const NSRect box = zoomBoxRect();
        if (!zoomEnabled(w)) NSColor::colorWithCalibratedWhite(0.78, 1)->setFill();
        else if (m_zoomPressed) NSColor::colorWithCalibratedRed(0.16, 0.6, 0.2, 1)->setFill();
        else NSColor::colorWithCalibratedRed(0.2, 0.8, 0.25, 1)->setFill();
        NSBezierPath::bezierPathWithOvalInRect(box)->fill();
        left = NSMaxX(box) + 8;
    }

    auto title = w->title();
    if (!title || title->length() == 0) return;
    auto attributes = NSDictionary::dictionaryWithObjectsAndKeys(
        {NSFont::systemFontOfSize(NSFont::systemFontSize()), NSFontAttributeName,
         NSColor::colorWithCalibratedWhite(0.2, 1), NSForegroundColorAttributeName});
    const NSSize size = NSStringExt::sizeWithAttributes(title, attributes);
    // Centred in the bar, but never over the close box; a long title is
    // clipped at the right edge.
    const CGFloat x = std::max(left, std::floor((bar.size.width - size.width) / 2));
    const CGFloat y = bar.origin.y + std::floor((kNSWindowTitleBarHeight - size.height) / 2);
    NSGraphicsContext::saveGraphicsState();
    // Clip width is the bar less left and an 8-point margin, floored at 0 so a narrow window
    // yields an empty clip instead of a negative width.
    NSRectClip(NSMakeRect(left, bar.origin.y, std::max<CGFloat>(0, bar.size.width - left - 8), bar.size.height));
    NSStringExt::drawAtPoint(title, NSMakePoint(x, y), attributes);
    // Restoring here keeps the title's clip from limiting later drawing.
    NSGraphicsContext::restoreGraphicsState();
}
