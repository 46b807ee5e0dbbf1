#pragma once
// The cover-flow view's dark horizontal scroller: a slot between two round
// arrows and a capsule knob. Its value moves in whole increments, one per
// item after the first; with no increments there is nothing to scroll, the
// knob fills the slot and nothing is drawn.
#include "AppKit/NSScroller.h"

class ZAKCoverFlowScroller : public NSScroller {
    NS_OBJECT(ZAKCoverFlowScroller, NSScroller)
protected:
    ZAKCoverFlowScroller() = default;

public:
    NSUInteger numberOfIncrements() const { return m_numberOfIncrements; }
    // Also sets the knob proportion to 1/(n + 1), 1.0 for none.
    void setNumberOfIncrements(NSUInteger increments);
    // floor(value x increments); 0 without increments.
    NSInteger integerValue() const;
    // Puts the value just past the increment's start, so that integerValue
    // reads the same increment back; 0 without increments.
    void setIntegerValue(NSInteger value) override;

    NSRect rectForPart(NSScrollerPart part) const override;
    NSRect drawingRectForPart(NSScrollerPart part) const { return rectForPart(part); }
    NSScrollerPart testPart(NSPoint pointInWindow) const override;

    // Any change repaints the whole scroller: its parts overlap.
    void setNeedsDisplayInRect(const NSRect& rect) override;
    void drawRect(const NSRect& dirtyRect) override;
    void drawKnobSlotInRect(const NSRect& slotRect, bool highlight) override;
    void drawKnob() override;
    void drawArrow(NSScrollerArrow arrow, bool highlight) override;
    void drawArrowHighlightPart(NSScrollerArrow arrow, bool highlight) { drawArrow(arrow, highlight); }

private:
    Ref<class NSBezierPath> arrowPath(NSScrollerArrow arrow) const;
    NSUInteger m_numberOfIncrements = 0;
};
