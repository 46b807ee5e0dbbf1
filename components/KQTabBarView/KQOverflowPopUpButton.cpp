/*
 * Replaces the pop-up button's own drawing with a stroked double chevron.
 */
#include "KQTabBarView/KQOverflowPopUpButton.h"

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(KQOverflowPopUpButton)

// A double chevron pointing right, centred; darker while pressed.
void KQOverflowPopUpButton::drawRect(const NSRect&)
{
    const NSRect b = bounds();
    const CGFloat cx = NSMidX(b), cy = NSMidY(b);
    auto path = NSBezierPath::bezierPath();
    // Each chevron is 3 points wide and 7 tall; the offsets -3 and +1 place the pair 4 points
    // apart around the centre.
    for (CGFloat dx : {-3.0, 1.0}) {
        path->moveToPoint(NSMakePoint(cx + dx - 1.5, cy - 3.5));
        path->lineToPoint(NSMakePoint(cx + dx + 1.5, cy));
        path->lineToPoint(NSMakePoint(cx + dx - 1.5, cy + 3.5));
    }
    path->setLineWidth(1.5);
    const bool pressed = cell() && cell()->isHighlighted();
    // A highlighted cell strokes at 10% white and an unhighlighted one at 30%; both are opaque.
    NSColor::colorWithCalibratedWhite(pressed ? 0.1 : 0.3, 1.0)->setStroke();
    path->stroke();
}
