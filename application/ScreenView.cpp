/*
 * Holds the frame colour, read from AppDefaults at init and again on each ScreenColorHasChanged
 * notification, and draws the frame's bottom and right edges. setOutlinedSize and a colour change
 * both only mark the view for redisplay; drawRect then strokes at the outlined size, or at the
 * bounds' size when no size is set.
 */
#include "ScreenView.h"
#include "Foundation/NSClass.h"

#include "AppDefaults.h"
#include "AppKit/NSBezierPath.h"
#include "Foundation/NSNotificationCenter.h"

NS_CLASS_DEFINE(ScreenView)

void ScreenView::describeClass(NSClassMembers<ScreenView>& m)
{
    m.action("handleScreenColorHasChanged:", &ScreenView::handleScreenColorHasChanged);
}

Ref<NSView> ScreenView::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    m_screenColor = AppDefaults::colorForKey("ScreenColor");
    NSNotificationCenter::defaultCenter()->addObserver(
        Id(this), "handleScreenColorHasChanged:", "ScreenColorHasChanged"_ns, nullptr);
    return this;
}

void ScreenView::handleScreenColorHasChanged(const Ref<NSNotification>&)
{
    m_screenColor = AppDefaults::colorForKey("ScreenColor");
    setNeedsDisplay(true);
}

void ScreenView::setOutlinedSize(NSSize size)
{
    // An unchanged size triggers no redraw.
    if (size == m_outlinedSize) return;
    m_outlinedSize = size;
    setNeedsDisplay(true);
}

void ScreenView::drawRect(const NSRect&)
{
    // Both sides must be positive: a size of 800 by 0 falls back to the bounds for both sides.
    const bool outlined = m_outlinedSize.width > 0 && m_outlinedSize.height > 0;
    const CGFloat w = outlined ? m_outlinedSize.width : bounds().size.width;
    const CGFloat h = outlined ? m_outlinedSize.height : bounds().size.height;
    auto path = NSBezierPath::bezierPath();
    // With the flipped view, y = h is the bottom edge. The path runs bottom-left, bottom-right,
    // top-right, leaving the top and left edges undrawn, and parts beyond the view are clipped.
    path->moveToPoint(NSMakePoint(0, h));
    path->lineToPoint(NSMakePoint(w, h));
    path->lineToPoint(NSMakePoint(w, 0));
    path->setLineWidth(2.5);
    m_screenColor->setStroke();
    path->stroke();
}
