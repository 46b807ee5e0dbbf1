/*
 * Draws one ruler: scale images every 100 points, close and rotate icons, a length caption,
 * numbers, and a red marker with the pointer's value. The orientation lives in the controller,
 * reached through the window, and every draw first checks it: a mismatch turns the window and
 * draws nothing that pass. mouseDown hit-tests the close and rotate boxes in window coordinates
 * before passing the click to GeneralRulerView. Each draw also moves the resize button to the
 * ruler's current far end.
 */
#include "SingleRulerView.h"
#include "Foundation/NSClass.h"

#include "AppKit/NSAffineTransform.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSWindow.h"
#include "AppText.h"
#include "RulerDrawing.h"
#include "SharedRulerStore.h"
#include "SingleRulerController.h"

NS_CLASS_DEFINE(SingleRulerView)

namespace {
// The mouse-in-rectangle rule for unflipped 16 x 16 boxes.
bool inBox(NSPoint p, CGFloat x, CGFloat y) { return x <= p.x && p.x < x + 16 && y < p.y && p.y <= y + 16; }
}  // namespace

Ref<NSView> SingleRulerView::initWithFrame(const NSRect& frame)
{
    GeneralRulerView::initWithFrame(frame);
    // The attributes and images are built once here and reused on every draw.
    m_dSmallDict = RulerDrawing::smallAttributes();
    m_dMarkerDict = RulerDrawing::markerAttributes();
    m_rotateHorImage = NSImage::imageNamed("rotate_hor.pdf"_ns);
    m_rotateVerImage = NSImage::imageNamed("rotate_ver.pdf"_ns);
    m_horRuler = NSImage::imageNamed("horgrid.pdf"_ns);
    m_verRuler = NSImage::imageNamed("vergrid.pdf"_ns);
    m_exitImage = NSImage::imageNamed("abortcross.pdf"_ns);
    m_resizeHorImage = NSImage::imageNamed("resize.pdf"_ns);
    m_resizeVerImage = NSImage::imageNamed("resize2.pdf"_ns);
    // The marker is a 1 by 23 red line across a horizontal ruler, and a 23 by 1 line across a
    // vertical one.
    m_horRulerMarker = RulerDrawing::redImage(NSMakeSize(1, 23));
    m_verRulerMarker = RulerDrawing::redImage(NSMakeSize(23, 1));
    return this;
}

void SingleRulerView::awakeFromNib()
{
    // If the first subview is not a ResizeButton, m_resizeButton stays null and the draws skip
    // moving it.
    if (!subviews().empty()) m_resizeButton = dynamic_ref_cast<ResizeButton>(subviews().front());
}

Ref<SingleRulerController> SingleRulerView::controller() const
{
    auto w = window();
    return w ? dynamic_ref_cast<SingleRulerController>(w->windowController()) : nullptr;
}

bool SingleRulerView::horizontal() const
{
    auto c = controller();
    // With no controller, the view reports horizontal, matching the controller's initial
    // m_horizontal.
    return c ? c->horizontal() : true;
}

void SingleRulerView::drawRect(const NSRect&)
{
    auto c = controller();
    auto w = window();
    if (!c || !w) return;
    // rotateView resets the window's frame with display, so drawing happens on the pass after the
    // orientation matches.
    if (c->horizontal() != c->hasToBeHorizontal()) {
        rotateView();
        return;
    }
    RulerDrawing::fillWhiteAndStroke(bounds(), true);
    // The length comes from the window's frame, not from the view's bounds.
    if (c->horizontal()) drawHorizontal(w->frame().size.width, mouseLocation());
    else drawVertical(w->frame().size.height, mouseLocation());
    RulerDrawing::fillWhiteAndStroke(bounds(), false);
}

void SingleRulerView::drawHorizontal(CGFloat W, NSPoint m)
{
    // Tiles start at x 1 every 100: W 250 gives x 1, 101 and 201.
    if (W >= 1)
        for (CGFloat x = 1; x <= W; x += 100) RulerDrawing::drawImage(m_horRuler, NSMakePoint(x, 0));
    RulerDrawing::drawImage(m_exitImage, NSMakePoint(2, 2));
    RulerDrawing::drawImage(m_rotateHorImage, NSMakePoint(20, 2));
    // The caption shows one less than the window's width: a 301-point window reads 300.
    RulerDrawing::drawText(NSString::stringWithFormat(AppText::text("LSRulerWidth"), W - 1), NSMakePoint(40, 3),
                           m_dSmallDict);
    // Numbers 0, 100 and up to W sit 2 points right of their tick. drawLabel drops any that would
    // pass the bounds, such as "300" at x 302 on a 300-point ruler.
    for (int n = 0; n <= W; n += 100)
        RulerDrawing::drawLabel(NSString::stringWithFormat("%d"_ns, n), NSMakePoint(n + 2, 28), m_dSmallDict, bounds());
    // The marker and its number above the scale's numbers.
    if (m.x > 0) {
        // The readout is drawn before the marker image, so the red line lies over its white
        // backing at m.x.
        RulerDrawing::drawReadout(NSString::stringWithFormat(" %li"_ns, static_cast<long>(m.x)), NSMakePoint(m.x, 27),
                                  m_dMarkerDict);
        RulerDrawing::drawImage(m_horRulerMarker, NSMakePoint(m.x, 27));
    }
    // Keeps the button 14 points from the right end as the length changes.
    if (m_resizeButton) m_resizeButton->setFrameOrigin(NSMakePoint(W - 14, 1));
}

void SingleRulerView::drawVertical(CGFloat H, NSPoint m)
{
    const long N = static_cast<long>(H);
    // The loop runs down from y = N by 100 and stops only after drawing at or below 0: H 250 draws
    // at 250, 150, 50 and -50.
    if (N > -100) {
        for (long y = N;; y -= 100) {
            RulerDrawing::drawImage(m_verRuler, NSMakePoint(0, static_cast<CGFloat>(y)));
            if (y <= 0) break;
        }
    }
    RulerDrawing::drawImage(m_exitImage, NSMakePoint(2, H - 18));
    RulerDrawing::drawImage(m_rotateVerImage, NSMakePoint(2, H - 37));
    NSGraphicsContext::saveGraphicsState();
    auto rotation = NSAffineTransform::transform();
    // Rotating by 270 degrees maps (x, y) to (y, -x), so the caption's point (57 - H, 2) lands at
    // (2, H - 57) in view space and the text reads downwards. The save and restore keep the
    // rotation off everything drawn later.
    rotation->rotateByDegrees(270);
    rotation->concat();
    RulerDrawing::drawText(NSString::stringWithFormat(AppText::text("LSRulerHeight"), H - 1), NSMakePoint(57 - H, 2),
                           m_dSmallDict);
    NSGraphicsContext::restoreGraphicsState();
    // k counts up while N - 100k is still positive before the increment: N 250 draws the numbers 0
    // to 300. Each 8-wide rectangle ends at its tick, N - 100k, and drawLabel drops those leaving
    // the bounds, such as the one for 300 here.
    if (N >= -99) {
        long k = 0;
        do {
            RulerDrawing::drawLabel(NSString::stringWithFormat("%ld"_ns, 100 * k),
                                    NSMakeRect(30, static_cast<CGFloat>(N - 100 * k - 50), 8, 50), m_dSmallDict,
                                    bounds());
        } while (N - 100 * k++ > 0);
    }
    // The marker and its number above the scale's numbers.
    if (m.y > 0) {
        // The value is counted from the top: H 300 with m.y 100 reads 200. The rectangle ends at
        // m.y, left of the marker drawn at x 26.
        RulerDrawing::drawReadout(NSString::stringWithFormat("%li"_ns, static_cast<long>(H - m.y)),
                                  NSMakeRect(18, m.y - 50, 8, 50), m_dMarkerDict);
        RulerDrawing::drawImage(m_verRulerMarker, NSMakePoint(26, m.y));
    }
    // On a vertical ruler the button sits at the bottom-left corner.
    if (m_resizeButton) m_resizeButton->setFrameOrigin(NSMakePoint(1, 0));
}

void SingleRulerView::mouseDown(const Ref<NSEvent>& event)
{
    // removeAndCloseRuler can release the window and this view, so the view is held until the
    // method returns.
    Ref<SingleRulerView> keep(this);
    auto c = controller();
    auto w = window();
    if (c && w) {
        const NSPoint p = event->locationInWindow();
        const CGFloat H = w->frame().size.height;
        const bool h = c->horizontal();
        // Boxes are 16 points square in unflipped window coordinates. inBox includes a box's top
        // edge and excludes its bottom, so a box at y 0 takes clicks with 0 < y <= 16.
        const NSPoint close = h ? NSMakePoint(0, 0) : NSMakePoint(0, H - 17);
        const NSPoint rotate = h ? NSMakePoint(18, 0) : NSMakePoint(0, H - 36);
        if (inBox(p, close.x, close.y)) {
            // The window is gone after this: the click is not passed on.
            SharedRulerStore::getSharedRulerStore()->removeAndCloseRuler(c);
            return;
        }
        if (inBox(p, rotate.x, rotate.y)) {
            // The wanted orientation is set to the opposite of the current one and the turn
            // happens at once. The click then still goes on to GeneralRulerView.
            c->setHasToBeHorizontal(!c->horizontal());
            rotateView();
        }
    }
    GeneralRulerView::mouseDown(event);
}

void SingleRulerView::rotateView()
{
    auto c = controller();
    auto w = window();
    if (!c || !w) return;
    const NSRect f = w->frame();
    NSRect next;
    // The turn swaps width and height and keeps the top edge, with a thickness of 50. A vertical
    // frame (100, 200, 50, 400) has its top at 600 and becomes (100, 550, 400, 50), and that
    // becomes (100, 200, 50, 400) again on the way back, as SingleRulerController::shownParts
    // expects.
    if (c->hasToBeHorizontal()) {
        c->setHorizontal(true);
        next = NSMakeRect(f.origin.x, f.origin.y + f.size.height - 50, f.size.height, 50);
        if (m_resizeButton) m_resizeButton->setImage(m_resizeHorImage);
    } else {
        c->setHorizontal(false);
        next = NSMakeRect(f.origin.x, f.origin.y + 50 - f.size.width, 50, f.size.width);
        if (m_resizeButton) m_resizeButton->setImage(m_resizeVerImage);
    }
    // Applied three times (the middle one a point longer) so the window and
    // its subviews are laid out and drawn anew.
    NSRect longer = next;
    // One point longer along the ruler's length; the last setFrame returns the window to exactly
    // next.
    if (c->horizontal()) longer.size.width += 1;
    else longer.size.height += 1;
    w->setFrame(next, true);
    w->setFrame(longer, true);
    w->setFrame(next, true);
}
