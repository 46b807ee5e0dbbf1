/*
 * Scrolls by moving the bounds origin through setBounds, along only the axes the scroll mode
 * allows. scrollToRect picks the least move on each axis and goes through scrollToPoint, so the
 * mode also limits it.
 */
#include "QuartzCore/CAScrollLayer.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(CAScrollLayer)

void CAScrollLayer::scrollToPoint(CGPoint p)
{
    CGRect b = bounds();
    // With "none", or any other mode, neither axis moves, but setBounds is still called.
    const bool horizontal =
        m_scrollMode->isEqualToString(kCAScrollHorizontally) || m_scrollMode->isEqualToString(kCAScrollBoth);
    const bool vertical =
        m_scrollMode->isEqualToString(kCAScrollVertically) || m_scrollMode->isEqualToString(kCAScrollBoth);
    if (horizontal) b.origin.x = p.x;
    if (vertical) b.origin.y = p.y;
    setBounds(b);
}

void CAScrollLayer::scrollToRect(const CGRect& r)
{
    const CGRect b = bounds();
    CGPoint origin = b.origin;
    // For example, bounds spanning 0–100 and a rectangle spanning 150–180 give an origin of 80; a
    // rectangle wider than the bounds shows its near edge.
    if (r.origin.x < b.origin.x) origin.x = r.origin.x;
    else if (NSMaxX(r) > NSMaxX(b)) origin.x = NSMaxX(r) - b.size.width;
    if (r.origin.y < b.origin.y) origin.y = r.origin.y;
    else if (NSMaxY(r) > NSMaxY(b)) origin.y = NSMaxY(r) - b.size.height;
    scrollToPoint(origin);
}

void CAScrollLayer::copyLayerValuesFrom(const CALayer& other)
{
    CALayer::copyLayerValuesFrom(other);
    if (auto o = dynamic_cast<const CAScrollLayer*>(&other)) m_scrollMode = o->m_scrollMode;
}
