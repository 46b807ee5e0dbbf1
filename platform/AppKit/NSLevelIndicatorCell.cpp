/*
 * Implements the level-indicator cell, which keeps a value clamped between minValue and maxValue
 * and draws it either as stars in 13-point slots or as a filled bar. Every value setter and both
 * range setters go through setDoubleValue, so each change is clamped and redisplayed. An editable
 * rating sets its value from the star under the mouse while tracking. One process-wide hook may
 * override isHighlighted. Coding stores min, max, value and style; decoding restores the range
 * before the value so the value is clamped to it.
 */
#include "AppKit/NSLevelIndicatorCell.h"

#include "Foundation/NSClass.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSNumber.h"

NS_CLASS_DEFINE(NSLevelIndicatorCell)

namespace {

// Stars of a rating sit in square slots of this width.
constexpr CGFloat kStarSlot = 13;

// A function-local static, so one hook is shared by every cell and is built on first use.
NSLevelIndicatorCell::IsHighlightedHook& isHighlightedHook()
{
    static NSLevelIndicatorCell::IsHighlightedHook hook;
    return hook;
}

// Pointing up on screen: in a flipped view y grows downwards.
Ref<NSBezierPath> starPath(const NSRect& slot, bool flipped)
{
    // `up` flips the sign of the y offsets so the top point lies above the centre in both flipped
    // and unflipped views.
    const CGFloat cx = NSMidX(slot), cy = NSMidY(slot), up = flipped ? -1 : 1;
    // Half a point of margin inside the slot; for a 13-point slot the outer radius is 6 and the
    // inner 2.4.
    const CGFloat outer = slot.size.width / 2 - 0.5, inner = outer * 0.4;
    auto path = NSBezierPath::bezierPath();
    // Ten points alternating outer and inner radius, 36 degrees apart, starting straight up at 90
    // degrees.
    for (int i = 0; i < 10; ++i) {
        const CGFloat r = i % 2 ? inner : outer;
        const CGFloat angle = CGFloat(M_PI) / 2 + CGFloat(i) * CGFloat(M_PI) / 5;
        const NSPoint p = NSMakePoint(cx + r * std::cos(angle), cy + up * r * std::sin(angle));
        if (i == 0) path->moveToPoint(p);
        else path->lineToPoint(p);
    }
    path->closePath();
    return path;
}

}

// isHighlighted tests the hook for emptiness, so an empty function turns the override off.
void NSLevelIndicatorCell::setIsHighlightedHook(IsHighlightedHook hook) { isHighlightedHook() = std::move(hook); }

Ref<NSCell> NSLevelIndicatorCell::initTextCell(const Ref<NSString>& text)
{
    NSActionCell::initTextCell(text);
    m_minValue = 0;
    m_maxValue = 1;
    m_value = 0;
    return this;
}

Ref<NSLevelIndicatorCell> NSLevelIndicatorCell::initWithLevelIndicatorStyle(NSLevelIndicatorStyle style)
{
    initTextCell(""_ns);
    setLevelIndicatorStyle(style);
    return this;
}

void NSLevelIndicatorCell::setLevelIndicatorStyle(NSLevelIndicatorStyle style)
{
    m_style = style;
    redisplay();
}

void NSLevelIndicatorCell::setMinValue(double v)
{
    m_minValue = v;
    // Re-clamps the current value into the new range: value 4 with setMaxValue(3) becomes 3.
    setDoubleValue(m_value);
}

void NSLevelIndicatorCell::setMaxValue(double v)
{
    m_maxValue = v;
    setDoubleValue(m_value);
}

void NSLevelIndicatorCell::setDoubleValue(double v)
{
    // std::clamp would let NaN through unchanged, so NaN is taken as the minimum.
    if (std::isnan(v)) v = m_minValue;
    // min/max of the bounds keep std::clamp's lower bound not above its upper bound when the range
    // is reversed: min 5, max 1, value 7 gives 5.
    m_value = std::clamp(v, std::min(m_minValue, m_maxValue), std::max(m_minValue, m_maxValue));
    redisplay();
}

void NSLevelIndicatorCell::setObjectValue(const Id& value)
{
    if (auto n = dynamic_ref_cast<NSNumber>(value)) return setDoubleValue(n->doubleValue());
    // A non-number is parsed from its description; nil means the minimum.
    setDoubleValue(value ? value->description()->doubleValue() : m_minValue);
}

void NSLevelIndicatorCell::setStringValue(const Ref<NSString>& value)
{
    setDoubleValue(value ? value->doubleValue() : m_minValue);
}

// llround rounds halves away from zero, so 2.5 reads as 3.
NSInteger NSLevelIndicatorCell::integerValue() const { return NSInteger(std::llround(m_value)); }

Id NSLevelIndicatorCell::objectValue() const { return NSNumber::numberWithDouble(m_value); }

Ref<NSString> NSLevelIndicatorCell::stringValue() const { return NSNumber::numberWithDouble(m_value)->stringValue(); }

bool NSLevelIndicatorCell::isHighlighted() const
{
    const bool own = NSActionCell::isHighlighted();
    const auto& hook = isHighlightedHook();
    // The hook gets the cell's own answer and may return either value.
    return hook ? hook(*this, own) : own;
}

NSRect NSLevelIndicatorCell::ratingStarRect(NSInteger index, const NSRect& frame) const
{
    // Slots stay 13 points apart, but a frame lower than 13 shrinks each star and centres it in
    // its slot: height 10 gives side 10 and an x inset of 1.5.
    const CGFloat side = std::min(kStarSlot, frame.size.height);
    return NSMakeRect(frame.origin.x + CGFloat(index) * kStarSlot + (kStarSlot - side) / 2,
                      frame.origin.y + (frame.size.height - side) / 2, side, side);
}

double NSLevelIndicatorCell::ratingForPoint(NSPoint p, const NSRect& frame) const
{
    const CGFloat x = p.x - frame.origin.x;
    if (x < 0) return m_minValue;
    // x from 0 up to below 13 gives 1, 13 gives 2; there is no upper bound here, setDoubleValue
    // clamps it to the maximum.
    return std::floor(x / kStarSlot) + 1;
}

bool NSLevelIndicatorCell::startTrackingAt(NSPoint p, const Ref<NSView>& view)
{
    // Only an editable rating tracks; style and editability are checked only at this start.
    if (m_style != NSRatingLevelIndicatorStyle || !m_editable || !view) return false;
    setDoubleValue(ratingForPoint(p, view->bounds()));
    return true;
}

bool NSLevelIndicatorCell::continueTracking(NSPoint, NSPoint p, const Ref<NSView>& view)
{
    if (!view) return false;
    setDoubleValue(ratingForPoint(p, view->bounds()));
    return true;
}

NSSize NSLevelIndicatorCell::cellSizeForBounds(const NSRect&) const
{
    if (m_style == NSRatingLevelIndicatorStyle)
        return NSMakeSize(kStarSlot * CGFloat(std::max(0.0, std::ceil(m_maxValue))), kStarSlot);
    return NSMakeSize(100, 16);
}

void NSLevelIndicatorCell::drawWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    // Flipping is passed on so the stars point up on screen.
    if (m_style == NSRatingLevelIndicatorStyle) drawRating(frame, controlView && controlView->isFlipped());
    else drawBar(frame);
}

// Filled stars up to the value; an editable or highlighted rating marks the
// free places with dots. On a dark background (a selected row) the stars
// are white.
void NSLevelIndicatorCell::drawRating(const NSRect& frame, bool flipped)
{
    const bool onDark = backgroundStyle() == NSBackgroundStyleDark;
    const bool showsFreePlaces = m_editable || isHighlighted();
    const CGFloat alpha = m_enabled ? 1 : 0.5;
    // The same star count as cellSizeForBounds; filled rounds the value, so 2.5 fills 3 stars.
    const NSInteger places = NSInteger(std::max(0.0, std::ceil(m_maxValue)));
    const NSInteger filled = NSInteger(std::llround(m_value));
    for (NSInteger i = 0; i < places; ++i) {
        const NSRect slot = ratingStarRect(i, frame);
        if (i < filled) {
            auto star = starPath(slot, flipped);
            (onDark ? NSColor::colorWithCalibratedWhite(1, alpha) : NSColor::colorWithCalibratedWhite(0.25, alpha))
                ->setFill();
            star->fill();
            // Only on a dark background does a filled star get an outline.
            if (onDark) {
                NSColor::colorWithCalibratedWhite(0.35, alpha)->setStroke();
                star->setLineWidth(0.75);
                star->stroke();
            }
        } else if (showsFreePlaces) {
            // A 3-by-3 dot centred in the slot.
            const NSRect dot = NSMakeRect(NSMidX(slot) - 1.5, NSMidY(slot) - 1.5, 3, 3);
            (onDark ? NSColor::colorWithCalibratedWhite(1, alpha) : NSColor::colorWithCalibratedWhite(0.55, alpha))
                ->setFill();
            NSBezierPath::bezierPathWithOvalInRect(dot)->fill();
        }
    }
}

void NSLevelIndicatorCell::drawBar(const NSRect& frame)
{
    // The vertical inset keeps the track at most 12 high and at least half a point inside: height
    // 20 gives inset 4 and a 12-point track, height 10 gives inset 0.5 and a 9-point track.
    const NSRect track = NSInsetRect(frame, 0.5, std::max<CGFloat>(0.5, (frame.size.height - 12) / 2));
    NSColor::colorWithCalibratedWhite(0.92, 1)->setFill();
    NSRectFill(track);
    const double span = m_maxValue - m_minValue;
    // An empty range draws no level instead of dividing by zero; min 0, max 10, value 2.5 gives
    // 0.25 of the width.
    const double fraction = span != 0 ? (m_value - m_minValue) / span : 0;
    NSRect level = track;
    level.size.width = track.size.width * CGFloat(fraction);
    (m_style == NSRelevancyLevelIndicatorStyle ? NSColor::grayColor()
                                               : NSColor::colorWithCalibratedRed(0.25, 0.75, 0.3, 1))
        ->setFill();
    NSRectFill(level);
    NSColor::grayColor()->setStroke();
    NSBezierPath::strokeRect(track);
}

void NSLevelIndicatorCell::copyValuesFrom(const NSCell& other)
{
    NSActionCell::copyValuesFrom(other);
    auto o = dynamic_cast<const NSLevelIndicatorCell*>(&other);
    // From a cell of another class only the base values are taken.
    if (!o) return;
    m_style = o->m_style;
    m_minValue = o->m_minValue;
    m_maxValue = o->m_maxValue;
    m_value = o->m_value;
}

void NSLevelIndicatorCell::encodeWithCoder(NSCoder* c) const
{
    NSActionCell::encodeWithCoder(c);
    c->encodeDouble(m_minValue, "NSMinValue"_ns);
    c->encodeDouble(m_maxValue, "NSMaxValue"_ns);
    c->encodeDouble(m_value, "NSValue"_ns);
    c->encodeInteger(NSInteger(m_style), "NSIndicatorStyle"_ns);
}

Id NSLevelIndicatorCell::initWithCoder(NSCoder* c)
{
    NSActionCell::initWithCoder(c);
    // The decoded style is clamped to 0...3, the defined styles.
    m_style = NSLevelIndicatorStyle(std::clamp<NSInteger>(c->decodeIntegerForKey("NSIndicatorStyle"_ns), 0, 3));
    m_minValue = c->decodeDoubleForKey("NSMinValue"_ns);
    // Without a stored maximum, 1 is used.
    m_maxValue = c->containsValueForKey("NSMaxValue"_ns) ? c->decodeDoubleForKey("NSMaxValue"_ns) : 1;
    // The value is decoded after the range so setDoubleValue clamps it to that range.
    setDoubleValue(c->decodeDoubleForKey("NSValue"_ns));
    return this;
}
