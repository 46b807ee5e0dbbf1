/*
 * Draws and tracks a scroller whose knob length and position come from two unit values,
 * knobProportion and the value, both clamped to 0...1 on every set and decode. rectForPart turns
 * those values into slot, knob and page rectangles along whichever axis is longer. testPart,
 * mouseDown and drawRect all build on rectForPart, so a subclass that overrides it changes hit
 * testing and drawing together. mouseDown pages once, drags the knob, or hands arrow parts to
 * trackArrow. Every change reaches the target through sendActionForPart, which records the part in
 * hitPart first so the action can read it.
 */
#include "AppKit/NSScroller.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSApplication.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSWindow.h"
#include "AppKit/ViewCoding.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(NSScroller)

CGFloat NSScroller::scrollerWidthForControlSize(NSUInteger controlSize, NSScrollerStyle)
{
    // Regular, small, mini.
    switch (controlSize) {
    case 1: return 11;
    case 2: return 11;
    default: return kWidth;
    }
}

bool NSScroller::isVertical() const
{
    const NSRect b = bounds();
    // A square scroller counts as vertical.
    return b.size.height >= b.size.width;
}

void NSScroller::setDoubleValue(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    // The comparison comes after clamping, so setting 1.5 twice, or any value already held, causes
    // no redraw.
    if (value == m_value) return;
    m_value = value;
    setNeedsDisplay(true);
}

void NSScroller::setKnobProportion(CGFloat proportion)
{
    proportion = std::clamp(proportion, 0.0, 1.0);
    if (proportion == m_knobProportion) return;
    m_knobProportion = proportion;
    setNeedsDisplay(true);
}

void NSScroller::setEnabled(bool flag)
{
    // Nothing is forwarded to the control when the state is unchanged.
    if (flag == isEnabled()) return;
    NSControl::setEnabled(flag);
}

NSUsableScrollerParts NSScroller::usableParts() const
{
    // A proportion of 1 or more means the whole document shows, and 0 or less means there is no
    // knob. A slot shorter than the 16-point minimum knob leaves no room to drag, so it too yields
    // no parts.
    if (!isEnabled() || m_knobProportion >= 1 || m_knobProportion <= 0) return NSNoScrollerParts;
    const NSRect b = bounds();
    const CGFloat length = isVertical() ? b.size.height : b.size.width;
    return length < kMinKnobLength ? NSNoScrollerParts : NSAllScrollerParts;
}

NSRect NSScroller::rectForPart(NSScrollerPart part) const
{
    const NSRect b = bounds();
    const bool vertical = isVertical();
    const CGFloat length = vertical ? b.size.height : b.size.width;
    auto span = [&](CGFloat start, CGFloat size) {
        return vertical ? NSMakeRect(b.origin.x, b.origin.y + start, b.size.width, size)
                        : NSMakeRect(b.origin.x + start, b.origin.y, size, b.size.height);
    };
    if (part == NSScrollerKnobSlot) return b;
    // The slot is reported even when the scroller is unusable; every other part is then empty.
    if (usableParts() != NSAllScrollerParts) return NSZeroRect;
    // The knob takes its proportion of the slot, never shorter than kMinKnobLength nor longer than
    // the slot, and the value places its start in the room left over. For a 200-point slot,
    // proportion 0.25 and value 0.5, the knob is 50 long and starts at round(150 × 0.5) = 75. The
    // decrement page then spans 0...75 and the increment page 125...200.
    const CGFloat knobLength = std::min(length, std::max(kMinKnobLength, std::round(length * m_knobProportion)));
    const CGFloat knobStart = std::round((length - knobLength) * m_value);
    switch (part) {
    case NSScrollerKnob: return span(knobStart, knobLength);
    case NSScrollerDecrementPage: return span(0, knobStart);
    case NSScrollerIncrementPage: return span(knobStart + knobLength, length - knobStart - knobLength);
    default: return NSZeroRect;
    }
}

NSScrollerPart NSScroller::testPart(NSPoint pointInWindow) const
{
    // The point arrives in window coordinates and is converted with a nil view.
    const NSPoint p = convertPointFromView(pointInWindow, nullptr);
    if (!NSMouseInRect(p, bounds(), true)) return NSScrollerNoPart;
    for (NSScrollerPart part : {NSScrollerKnob, NSScrollerDecrementPage, NSScrollerIncrementPage})
        if (NSMouseInRect(p, rectForPart(part), true)) return part;
    // A point inside the bounds but on none of the tested parts counts as the slot, as happens
    // whenever the parts are empty. Line parts are never returned here.
    return NSScrollerKnobSlot;
}

void NSScroller::sendActionForPart(NSScrollerPart part)
{
    // hitPart is set before the action runs so the target can tell what moved the scroller. With
    // an empty action nothing is sent.
    m_hitPart = part;
    if (!action().empty()) NSControl::sendAction(action(), target());
}

void NSScroller::mouseDown(const Ref<NSEvent>& event)
{
    const NSScrollerPart part = testPart(event->locationInWindow());
    if (part == NSScrollerDecrementLine || part == NSScrollerIncrementLine) return trackArrow(part);
    if (part == NSScrollerDecrementPage || part == NSScrollerIncrementPage) {
        sendActionForPart(part);
        // Paging sends a single action per click, and hitPart is reset at once.
        m_hitPart = NSScrollerNoPart;
        return;
    }
    if (part != NSScrollerKnob) return;
    // Drag the knob: the grab offset inside the knob stays under the pointer.
    const NSRect knob = rectForPart(NSScrollerKnob);
    // grab is the pointer's offset into the knob. It stays fixed during the drag, so the knob does
    // not jump to put its start under the pointer.
    const CGFloat grab = along(convertPointFromView(event->locationInWindow(), nullptr)) - along(knob.origin);
    const NSRect b = rectForPart(NSScrollerKnobSlot);
    // travel is how far the knob's start can move. For example, a 200-point slot and a 50-point
    // knob give a travel of 150. A pointer at 110 with a grab of 10 then puts the start at 100,
    // for a value of 100 / 150 ≈ 0.667.
    const CGFloat travel =
        (isVertical() ? b.size.height : b.size.width) - (isVertical() ? knob.size.height : knob.size.width);
    // A reference to the scroller is held for the whole loop, during which target code runs.
    Ref<NSScroller> self(this);
    auto app = NSApplication::sharedApplication();
    for (;;) {
        auto next = app->nextEventMatchingMask(NSLeftMouseDraggedMask | NSLeftMouseUpMask, NSDate::distantFuture(),
                                               NSEventTrackingRunLoopMode, true);
        // A nil event ends tracking as a release would.
        if (!next) break;
        // With a knob as long as the slot there is no travel, and the drag changes nothing.
        if (travel > 0) {
            const CGFloat start =
                along(convertPointFromView(next->locationInWindow(), nullptr)) - grab - along(b.origin);
            const double value = std::clamp(double(start / travel), 0.0, 1.0);
            // Only real changes send the action, so dragging past either end sends nothing more
            // once the value sits at 0 or 1.
            if (value != m_value) {
                setDoubleValue(value);
                sendActionForPart(NSScrollerKnob);
            }
        }
        // The release is handled after its position is applied, so the final pointer location
        // counts.
        if (next->type() == NSEventTypeLeftMouseUp) break;
    }
    m_hitPart = NSScrollerNoPart;
}

void NSScroller::trackArrow(NSScrollerPart part)
{
    Ref<NSScroller> self(this);
    sendActionForPart(part);
    setNeedsDisplay(true);
    auto app = NSApplication::sharedApplication();
    // Hold to repeat: a wait that ends without an event is one more line
    // while the pointer stays on the arrow it pressed.
    bool onArrow = true;
    // The first repeat waits 0.5 seconds and each later one 0.1 seconds.
    NSTimeInterval wait = kFirstRepeatDelay;
    for (;;) {
        auto until = NSDate::dateWithTimeIntervalSinceNow(wait);
        auto e = app->nextEventMatchingMask(NSLeftMouseUpMask | NSLeftMouseDraggedMask, until,
                                            NSEventTrackingRunLoopMode, true);
        if (!e) {
            // Nil before the date: the loop was interrupted or the program ends.
            if (until->timeIntervalSinceNow() > 0) break;
            if (onArrow) sendActionForPart(part);
            wait = kRepeatInterval;
            continue;
        }
        if (e->type() == NSEventTypeLeftMouseUp) break;
        // Dragging off the arrow pauses the repeats and the highlight without ending tracking, and
        // coming back resumes both.
        onArrow = testPart(e->locationInWindow()) == part;
        m_hitPart = onArrow ? part : NSScrollerNoPart;
        setNeedsDisplay(true);
    }
    m_hitPart = NSScrollerNoPart;
    setNeedsDisplay(true);
}

void NSScroller::drawKnobSlotInRect(const NSRect& slotRect, bool)
{
    // The slot gets a light fill, then a darker 1-point line along its leading edge: the left side
    // of a vertical scroller, the top of a horizontal one.
    NSColor::colorWithCalibratedWhite(0.96, 1)->setFill();
    NSRectFill(slotRect);
    NSColor::colorWithCalibratedWhite(0.86, 1)->setFill();
    const NSRect b = bounds();
    NSRectFill(isVertical() ? NSMakeRect(b.origin.x, b.origin.y, 1, b.size.height)
                            : NSMakeRect(b.origin.x, b.origin.y, b.size.width, 1));
}

void NSScroller::drawKnob()
{
    const NSRect knob = rectForPart(NSScrollerKnob);
    if (NSIsEmptyRect(knob)) return;
    // The knob is inset 3.5 points across and 2 along, then rounded with half its thinner side,
    // which makes a pill. In a 15-point scroller that gives an 8-point-wide knob with radius 4.
    const NSRect inset = isVertical() ? NSInsetRect(knob, 3.5, 2) : NSInsetRect(knob, 2, 3.5);
    const CGFloat radius = std::min(inset.size.width, inset.size.height) / 2;
    NSColor::colorWithCalibratedWhite(0.6, 1)->setFill();
    NSBezierPath::bezierPathWithRoundedRect(inset, radius, radius)->fill();
}

void NSScroller::drawRect(const NSRect&)
{
    drawKnobSlotInRect(rectForPart(NSScrollerKnobSlot), false);
    drawKnob();
}

void NSScroller::encodeWithCoder(NSCoder* coder) const
{
    NSControl::encodeWithCoder(coder);
    // These keys are written after the control's, and initWithCoder reads the same keys.
    coder->encodeDouble(m_value, ViewCoding::key("NSCurValue"));
    coder->encodeDouble(m_knobProportion, ViewCoding::key("NSPercent"));
}

Id NSScroller::initWithCoder(NSCoder* coder)
{
    NSControl::initWithCoder(coder);
    // Decoded values that are NaN or infinite become 0, and others are clamped to 0...1. This
    // matches the setters but triggers no redraw.
    auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    m_value = unit(coder->decodeDoubleForKey(ViewCoding::key("NSCurValue")));
    m_knobProportion = unit(coder->decodeDoubleForKey(ViewCoding::key("NSPercent")));
    return this;
}
