#include "TBCTabBarControl/TBCOverflowPopUpButton.h"

#include "Foundation/NSClass.h"

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGraphicsContext.h"

#include <cmath>

NS_CLASS_DEFINE(TBCOverflowPopUpButton)

Ref<TBCOverflowPopUpButton> TBCOverflowPopUpButton::initWithFrame(const NSRect& frame, bool pullsDown)
{
    NSPopUpButton::initWithFrame(frame, pullsDown);
    setBordered(false);
    return this;
}

void TBCOverflowPopUpButton::drawRect(const NSRect&)
{
    const NSRect b = bounds();
    const double midY = std::floor(NSMidY(b)) + 0.5;
    const double left = std::floor(NSMidX(b)) - 4.5;
    auto path = NSBezierPath::bezierPath();
    for (double x : {left, left + 4.0}) {
        path->moveToPoint(NSMakePoint(x, midY - 3.5));
        path->lineToPoint(NSMakePoint(x + 3.5, midY));
        path->lineToPoint(NSMakePoint(x, midY + 3.5));
    }
    path->setLineWidth(1.5);
    NSColor::colorWithCalibratedWhite(cell() && cell()->isHighlighted() ? 0.1 : 0.3, 1.0)->set();
    path->stroke();
}
