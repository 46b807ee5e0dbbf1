/*
 * Draws and hit-tests a scroller with fixed geometry: a 16-point slot along the bottom edge, inset
 * 15 points from each side, with 30-point round arrow buttons over its ends. rectForPart is the
 * single source of that geometry; testPart, arrowPath and every drawing method ask it. The knob is
 * placed from integerValue rather than the raw float value, so it moves in whole increments.
 * Colours come from three sets built once and chosen by the window's key state or by a pressed
 * arrow.
 */
#include "ZAKAppKit/ZAKCoverFlowView/ZAKCoverFlowScroller.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGradient.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(ZAKCoverFlowScroller)

namespace {

// One set for a key window, one for other windows, one for a pressed arrow.
struct ScrollerColours {
    // Per set: the stroke of every outline, the body gradient's two ends, the gloss gradient's two
    // ends and the slot's fill.
    Ref<NSColor> outline, gradientStart, gradientEnd, glossStart, glossEnd, slotFill;
};

// Indexes into the array in colours, so the order must match it.
enum ColourSet { KeySet, OtherSet, HighlightSet };

const ScrollerColours& colours(ColourSet set)
{
    // Built on first use and kept for the life of the process.
    static const ScrollerColours sets[3] = {
        {NSColor::colorWithCalibratedWhite(1, 0.5), NSColor::colorWithCalibratedWhite(0.1, 1),
         NSColor::colorWithCalibratedWhite(0, 1), NSColor::colorWithCalibratedWhite(1, 0.3),
         NSColor::colorWithCalibratedWhite(1, 0.1), NSColor::colorWithCalibratedWhite(1, 0.3)},
        {NSColor::colorWithCalibratedWhite(1, 0.3), NSColor::colorWithCalibratedWhite(0.1, 1),
         NSColor::colorWithCalibratedWhite(0, 1), NSColor::colorWithCalibratedWhite(1, 0.3),
         NSColor::colorWithCalibratedWhite(1, 0), NSColor::colorWithCalibratedWhite(1, 0.2)},
        {NSColor::colorWithCalibratedWhite(1, 1), NSColor::colorWithCalibratedWhite(0.8, 1),
         NSColor::colorWithCalibratedWhite(0.4, 1), NSColor::colorWithCalibratedWhite(1, 0.3),
         NSColor::colorWithCalibratedWhite(1, 0.1), NSColor::colorWithCalibratedWhite(1, 0.3)},
    };
    return sets[set];
}

const Ref<NSColor>& slotLineColour()
{
    static const Ref<NSColor> colour = NSColor::colorWithCalibratedWhite(0, 0.2);
    return colour;
}

// The body of an arrow or the knob: the vertical gradient, then a lighter
// rounded gloss over its upper half.
void fillWithGloss(const Ref<NSBezierPath>& path, const NSRect& rect, const ScrollerColours& c)
{
    NSGradient::initWithStartingColor(c.gradientStart, c.gradientEnd)->drawInBezierPath(path, 90);
    // The gloss is inset 3 points at each side and 1.5 from the rect's origin, and is half the
    // height less 1.5; max keeps a small rect from going negative. Example: a 30 x 16 rect gives a
    // 24 x 6.5 gloss.
    const NSRect gloss = NSMakeRect(rect.origin.x + 3, rect.origin.y + 1.5, std::max<CGFloat>(0, rect.size.width - 6),
                                    std::max<CGFloat>(0, rect.size.height / 2 - 1.5));
    NSGradient::initWithStartingColor(c.glossStart, c.glossEnd)
        ->drawInBezierPath(NSBezierPath::bezierPathWithRoundedRect(gloss, 4, 4), 90);
}

}

void ZAKCoverFlowScroller::setNumberOfIncrements(NSUInteger increments)
{
    m_numberOfIncrements = increments;
    // Example: 4 increments give a proportion of 0.2. A proportion of 1.0 makes drawRect draw
    // nothing.
    setKnobProportion(increments == 0 ? 1.0 : 1.0 / (double(increments) + 1));
    setNeedsDisplay(true);
}

NSInteger ZAKCoverFlowScroller::integerValue() const
{
    if (m_numberOfIncrements == 0) return 0;
    // Example: with 4 increments, value 0.5 reads as floor(2.0) = 2 and value 1.0 reads as 4.
    return NSInteger(std::floor(floatValue() * float(m_numberOfIncrements)));
}

void ZAKCoverFlowScroller::setIntegerValue(NSInteger value)
{
    if (m_numberOfIncrements == 0) return setFloatValue(0);
    // Example: value 2 of 4 is stored as 0.51, which reads back as floor(2.04) = 2.
    setFloatValue(float(value) / float(m_numberOfIncrements) + 0.01f);
}

NSRect ZAKCoverFlowScroller::rectForPart(NSScrollerPart part) const
{
    const NSRect b = bounds();
    // Example: bounds 400 wide give a slot at x 15, 370 wide and 16 high.
    const NSRect slot = NSMakeRect(15, b.size.height - 16, b.size.width - 30, 16);
    switch (part) {
    case NSScrollerKnobSlot: return slot;
    // Each arrow reaches 30 points in from its side, so it covers 15 points of the slot's end.
    case NSScrollerDecrementLine: return NSMakeRect(0, slot.origin.y, 30, slot.size.height);
    case NSScrollerIncrementLine: return NSMakeRect(b.size.width - 30, slot.origin.y, 30, slot.size.height);
    case NSScrollerKnob: {
        // Length is proportion x slot width, at least 30 and at most the whole slot. Example: slot
        // 370 and 4 increments give floor(0.2 x 370) = 74.
        const CGFloat length =
            std::min(slot.size.width, std::max<CGFloat>(30, std::floor(knobProportion() * slot.size.width)));
        // Example: integerValue 2 of 4 gives 0.5, so the knob starts at 15 + round((370 - 74) x
        // 0.5) = 163.
        const double at =
            m_numberOfIncrements ? std::clamp(double(integerValue()) / double(m_numberOfIncrements), 0.0, 1.0) : 0;
        return NSMakeRect(slot.origin.x + std::round((slot.size.width - length) * at), slot.origin.y, length,
                          slot.size.height);
    }
    default: return NSZeroRect;
    }
}

Ref<NSBezierPath> ZAKCoverFlowScroller::arrowPath(NSScrollerArrow arrow) const
{
    const NSRect r = rectForPart(arrow == NSScrollerDecrementArrow ? NSScrollerDecrementLine : NSScrollerIncrementLine);
    // Inset by half a point so the 1-point stroke drawn on this path stays inside the part's rect.
    return NSBezierPath::bezierPathWithRoundedRect(NSInsetRect(r, 0.5, 0.5), 8, 8);
}

NSScrollerPart ZAKCoverFlowScroller::testPart(NSPoint pointInWindow) const
{
    // A nil view converts from window coordinates. The arrows are tested first and by their
    // rounded paths, so where an arrow covers the slot it wins over the knob. A click on the bare
    // slot gives NSScrollerNoPart.
    const NSPoint p = convertPointFromView(pointInWindow, nullptr);
    if (arrowPath(NSScrollerDecrementArrow)->containsPoint(p)) return NSScrollerDecrementLine;
    if (arrowPath(NSScrollerIncrementArrow)->containsPoint(p)) return NSScrollerIncrementLine;
    if (NSMouseInRect(p, rectForPart(NSScrollerKnob), true)) return NSScrollerKnob;
    return NSScrollerNoPart;
}

// The rect is ignored.
void ZAKCoverFlowScroller::setNeedsDisplayInRect(const NSRect&) { NSScroller::setNeedsDisplayInRect(bounds()); }

void ZAKCoverFlowScroller::drawRect(const NSRect&)
{
    // With no increments the proportion is 1, and not even the arrows are drawn.
    if (knobProportion() >= 1) return;
    // Drawn slot first, then arrows, then the knob, so the knob paints over them.
    drawKnobSlotInRect(rectForPart(NSScrollerKnobSlot), false);
    drawArrow(NSScrollerIncrementArrow, hitPart() == NSScrollerIncrementLine);
    drawArrow(NSScrollerDecrementArrow, hitPart() == NSScrollerDecrementLine);
    drawKnob();
}

void ZAKCoverFlowScroller::drawKnobSlotInRect(const NSRect& slotRect, bool)
{
    // The slot has no pressed look: the highlight flag is ignored.
    const auto& c = colours(window() && window()->isKeyWindow() ? KeySet : OtherSet);
    const NSRect inset = NSInsetRect(slotRect, 0.5, 0.5);
    c.slotFill->setFill();
    NSBezierPath::fillRect(inset);
    c.outline->setStroke();
    auto outline = NSBezierPath::bezierPathWithRect(inset);
    outline->setLineWidth(1);
    outline->stroke();
    // One point above the bottom edge (the scroller is flipped).
    const CGFloat y = NSMaxY(slotRect) - 1.5;
    slotLineColour()->setStroke();
    auto line = NSBezierPath::bezierPath();
    line->moveToPoint(NSMakePoint(NSMinX(inset), y));
    line->lineToPoint(NSMakePoint(NSMaxX(inset), y));
    line->setLineWidth(1);
    line->stroke();
}

void ZAKCoverFlowScroller::drawArrow(NSScrollerArrow arrow, bool highlight)
{
    // A pressed arrow takes the highlight set whatever the window's key state.
    const auto& c = colours(highlight ? HighlightSet : window() && window()->isKeyWindow() ? KeySet : OtherSet);
    const NSRect r = rectForPart(arrow == NSScrollerDecrementArrow ? NSScrollerDecrementLine : NSScrollerIncrementLine);
    auto path = arrowPath(arrow);
    fillWithGloss(path, r, c);
    c.outline->setStroke();
    path->setLineWidth(1);
    path->stroke();
    // A small triangle pointing away from the slot.
    const CGFloat cx = NSMidX(r), cy = NSMidY(r), dir = arrow == NSScrollerDecrementArrow ? -1 : 1;
    auto triangle = NSBezierPath::bezierPath();
    triangle->moveToPoint(NSMakePoint(cx + dir * 3.5, cy));
    triangle->lineToPoint(NSMakePoint(cx - dir * 2.5, cy - 4));
    triangle->lineToPoint(NSMakePoint(cx - dir * 2.5, cy + 4));
    triangle->closePath();
    c.outline->setFill();
    triangle->fill();
}

void ZAKCoverFlowScroller::drawKnob()
{
    const NSRect knob = rectForPart(NSScrollerKnob);
    if (NSIsEmptyRect(knob)) return;
    const auto& c = colours(window() && window()->isKeyWindow() ? KeySet : OtherSet);
    const NSRect inset = NSInsetRect(knob, 1, 1);
    // A radius of half the height makes the ends fully round. Example: a 16-high knob insets to
    // 14, radius 7.
    const CGFloat radius = inset.size.height / 2;
    auto capsule = NSBezierPath::bezierPathWithRoundedRect(inset, radius, radius);
    fillWithGloss(capsule, inset, c);
    c.outline->setStroke();
    capsule->setLineWidth(2);
    capsule->stroke();
}
