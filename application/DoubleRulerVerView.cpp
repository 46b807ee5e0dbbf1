/*
 * Draws the vertical arm of the corner ruler. It fills the box white and stacks grid tiles 100
 * points tall down from the top edge. Labels every 100 points count downward. The mouse's number
 * and marker come next, and the stroke is drawn last. Work outside the dirty rectangle is skipped.
 */
#include "DoubleRulerVerView.h"
#include "Foundation/NSClass.h"

#include "AppKit/NSWindow.h"
#include "RulerDrawing.h"

NS_CLASS_DEFINE(DoubleRulerVerView)

Ref<NSView> DoubleRulerVerView::initWithFrame(const NSRect& frame)
{
    GeneralRulerView::initWithFrame(frame);
    m_dSmallDict = RulerDrawing::smallAttributes();
    m_dMarkerDict = RulerDrawing::markerAttributes();
    m_ruler = NSImage::imageNamed("doublevergrid.pdf"_ns);
    m_rulerMarker = RulerDrawing::redImage(NSMakeSize(23, 1));
    return this;
}

void DoubleRulerVerView::drawRect(const NSRect& dirtyRect)
{
    auto w = window();
    // H is the window's height, falling back to the view's. h is the view's own height, used to
    // flip positions so they count down from the top.
    const CGFloat H = w ? w->frame().size.height : bounds().size.height;
    const CGFloat h = bounds().size.height;
    const NSPoint m = mouseLocation();
    RulerDrawing::fillWhiteAndStroke(bounds(), true);
    // Each tile sits at h - r while r stays at most H + 200. For example, H 300 gives r = 101,
    // 201, 301 and 401.
    for (CGFloat r = 101; r <= H + 200; r += 100)
        if (RulerDrawing::touches(NSMakeRect(13, h - r, 23, 100), dirtyRect))
            RulerDrawing::drawImage(m_ruler, NSMakePoint(13, h - r));
    if (H >= 0)
        for (long n = 0; n <= H; n += 100)
            if (RulerDrawing::touches(NSMakeRect(18, h - n - 50, 8, 50), dirtyRect))
                RulerDrawing::drawLabel(NSString::stringWithFormat("%ld"_ns, n), NSMakeRect(18, h - n - 50, 8, 50),
                                        m_dSmallDict, bounds());
    // The marker and its number above the scale's numbers.
    if (m.y >= 0) {
        // The readout counts down from the top: h 300 with the mouse at y 249 shows 50. Unlike the
        // horizontal arm, a position of zero still draws.
        RulerDrawing::drawReadout(NSString::stringWithFormat("%li"_ns, static_cast<long>(h - m.y - 1)),
                                  NSMakeRect(6, m.y - 50, 8, 50), m_dMarkerDict);
        RulerDrawing::drawImage(m_rulerMarker, NSMakePoint(13, m.y));
    }
    RulerDrawing::fillWhiteAndStroke(bounds(), false);
}
