/*
 * Draws the thin gradient bar above or below a row of anchored buttons. Inside a vertical split
 * view, the bar's resize handle drags the split view's divider. Layout state lives in four fields
 * set by setSelectedIndex, the coder and viewDidMoveToSuperview. drawRect reads them and, through
 * drawLastButtonInsetInRect, tells each anchored button whether it touches an end of the bar.
 * splitView and handleDividerIndex connect the bar to its divider for mouseDown, and each delegate
 * method first asks the weakly held splitViewDelegate, falling back to a fixed answer.
 */
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredButtonBar.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "AppKitExtensions/NSColor+ZAKExtension.h"
#include "AppKitExtensions/ZAKMultiGradient.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredBarMember.h"
#include "ZAKAppKit/ZAKViewExtensions/NSView+ZAKNSViewExtension.h"

NS_CLASS_DEFINE(ZAKAnchoredButtonBar)

namespace {

// One flag for the whole process, shared by every bar and read through wasBorderedBar; as a
// function-local static it exists from first use, and being atomic each read or write happens
// whole.
std::atomic<bool>& borderedFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

// White levels are given out of 255, so 202.0 / 255 is a light grey and 170.0 / 255 a darker one.
struct BarLook {
    Ref<NSColor> bottomBarTopLine = NSColor::colorWithCalibratedWhite(202.0 / 255, 1);
    Ref<NSColor> topBarTopLine = NSColor::colorWithCalibratedWhite(190.0 / 255, 1);
    Ref<NSColor> topBarBorder = NSColor::colorWithCalibratedWhite(170.0 / 255, 1);
    Ref<NSColor> lastButtonInset = NSColor::colorWithCalibratedWhite(1, 0.5);
    Ref<NSColor> handleGroove = NSColor::colorWithCalibratedWhite(0, 0.598);
    Ref<NSColor> handleHighlight = NSColor::colorWithCalibratedWhite(1, 0.55);
    Ref<ZAKMultiGradient> background = ZAKMultiGradient::aquaNormalGradient();
};

const BarLook& look()
{
    // Built on the first call and never deleted, so no destructor runs for these shared objects at
    // exit.
    static const BarLook* shared = new BarLook;
    return *shared;
}

ZAKAnchoredBarMember* barMember(const Ref<NSView>& view) { return dynamic_cast<ZAKAnchoredBarMember*>(view.get()); }

// isMemberOfClass wants the exact class, so a subclass of the member's own class does not count as
// an anchored button.
bool isAnchoredButton(const Ref<NSView>& view)
{
    auto* member = barMember(view);
    return member && view->isMemberOfClass(member->anchoredBarMemberClass());
}

// Views that are not bar members are left untouched.
void setEdges(const Ref<NSView>& view, bool left, bool right)
{
    if (auto* member = barMember(view)) {
        member->setAtLeftEdgeOfBar(left);
        member->setAtRightEdgeOfBar(right);
    }
}

}

Ref<NSView> ZAKAnchoredButtonBar::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    // These match style 0 of setSelectedIndex, which is why m_selectedIndex can be stored directly
    // without calling the setter.
    m_isResizable = true;
    m_isAtBottom = true;
    m_handleIsRightAligned = false;
    m_selectedIndex = 0;
    return this;
}

void ZAKAnchoredButtonBar::encodeWithCoder(NSCoder* coder) const
{
    // The view's own keys go first, matched by decodeViewKeys at the start of initWithCoder.
    encodeViewKeys(coder);
    coder->encodeBool(m_isResizable, "ZAKABBIsResizable"_ns);
    coder->encodeBool(m_isAtBottom, "ZAKABBIsAtBottom"_ns);
    coder->encodeBool(m_handleIsRightAligned, "ZAKABBHandleIsRightAligned"_ns);
    coder->encodeInt32(m_selectedIndex, "ZAKABBSelectedIndex"_ns);
}

Id ZAKAnchoredButtonBar::initWithCoder(NSCoder* coder)
{
    decodeViewKeys(coder);
    setResizable(coder->decodeBoolForKey("ZAKABBIsResizable"_ns));
    setAtBottom(coder->decodeBoolForKey("ZAKABBIsAtBottom"_ns));
    setHandleIsRightAligned(coder->decodeBoolForKey("ZAKABBHandleIsRightAligned"_ns));
    // Applied last, so an index of 0, 1 or 2 overwrites the two flags decoded above; it also marks
    // the bar for redraw.
    setSelectedIndex(coder->decodeInt32ForKey("ZAKABBSelectedIndex"_ns));
    return this;
}

void ZAKAnchoredButtonBar::awakeFromNib()
{
    NSView::awakeFromNib();
    // The bar installs itself without saving the split view's previous delegate; forwarding only
    // reaches a delegate set through setSplitViewDelegate.
    if (auto split = splitView(); split && split->isVertical() && m_isResizable) split->setDelegate(Id(this));
    NSViewZAKAppKitExt::zakBringToFront(this);
}

void ZAKAnchoredButtonBar::viewDidMoveToSuperview()
{
    NSView::viewDidMoveToSuperview();
    // Outside a split view the decoded or set value stays; inside one it is recomputed on every
    // move, so a bar moved into another pane changes which end carries its handle.
    if (splitView()) m_handleIsRightAligned = isInLastSubview();
}

Ref<NSSplitView> ZAKAnchoredButtonBar::splitView() const
{
    // Starts at the superview and stops at the first split view met, so with nested split views
    // the innermost one wins.
    for (auto view = superview(); view; view = view->superview())
        if (auto split = dynamic_ref_cast<NSSplitView>(view)) return split;
    return nullptr;
}

bool ZAKAnchoredButtonBar::isInLastSubview() const
{
    auto split = splitView();
    if (!split) return false;
    const auto& panes = split->subviews();
    // Compares with the direct superview only, so a bar nested deeper inside the last pane gives
    // false.
    return !panes.empty() && panes.back() == superview();
}

void ZAKAnchoredButtonBar::setSelectedIndex(int32_t index)
{
    m_selectedIndex = index;
    // Example: index 2 turns both at-bottom and resizable off; index 5 is stored but leaves both
    // flags as they were.
    switch (index) {
    case 0:
        setAtBottom(true);
        setResizable(true);
        break;
    case 1:
        setAtBottom(true);
        setResizable(false);
        break;
    case 2:
        setAtBottom(false);
        setResizable(false);
        break;
    default: break;
    }
    setNeedsDisplay(true);
}

void ZAKAnchoredButtonBar::setIsAtBottom(bool flag)
{
    m_isAtBottom = flag;
    NSRect f = frame();
    // Only the height changes, e.g. a 23-point bottom bar becomes 24 points when moved to the top.
    f.size.height = flag ? 23 : 24;
    setFrame(f);
    // Only this setter writes the shared flag; setAtBottom and setSelectedIndex leave it alone.
    borderedFlag() = !flag;
    setNeedsDisplay(true);
}

bool ZAKAnchoredButtonBar::wasBorderedBar() { return borderedFlag(); }

void ZAKAnchoredButtonBar::drawRect(const NSRect&)
{
    using NSColorAppKitExt::zakDrawPixelThickLineAtPosition;
    const NSRect b = bounds();
    // At the bottom the fill stops one point short of the height, leaving the top row for the line
    // drawn next; at the top it is inset one point at both ends for the border lines drawn last.
    const NSRect background =
        m_isAtBottom ? NSMakeRect(b.origin.x, b.origin.y, b.size.width, b.size.height - 1) : NSInsetRect(b, 0, 1);
    look().background->fillRect(background, 270);
    zakDrawPixelThickLineAtPosition(m_isAtBottom ? look().bottomBarTopLine : look().topBarTopLine, 0, 0, b, this, true,
                                    true);
    if (m_isResizable) {
        // The handle goes at the end facing the divider: with m_handleIsRightAligned at x 4,
        // otherwise 11 points in from the right, e.g. x 189 on a 200-point-wide bar.
        const NSRect handle =
            m_handleIsRightAligned ? NSMakeRect(4, 6, 6, 10) : NSMakeRect(b.origin.x + b.size.width - 11, 6, 6, 10);
        drawResizeHandleInRect(handle, look().handleGroove);
        // The highlight copy is offset by (1, -1), so each dark groove gets a light edge beside
        // it.
        drawResizeHandleInRect(NSOffsetRect(handle, 1, -1), look().handleHighlight);
    }
    // Also refreshes each anchored button's edge flags, which the button cells read when they
    // draw.
    drawLastButtonInsetInRect(b);
    if (!m_isAtBottom) {
        // A top bar also gets the bottom line and, one point in, both side lines.
        zakDrawPixelThickLineAtPosition(look().topBarBorder, 0, 0, b, this, true, false);
        zakDrawPixelThickLineAtPosition(look().topBarBorder, 0, 1, b, this, false, false);
        zakDrawPixelThickLineAtPosition(look().topBarBorder, 0, 1, b, this, false, true);
    }
}

NSInteger ZAKAnchoredButtonBar::handleDividerIndex() const
{
    auto split = splitView();
    if (!m_isResizable || !split || !split->isVertical()) return -1;
    // The split view's pane that holds the bar.
    Ref<NSView> pane = Ref<NSView>(const_cast<ZAKAnchoredButtonBar*>(this));
    while (pane && pane->superview() != split) pane = pane->superview();
    const auto& panes = split->subviews();
    const auto at = std::find(panes.begin(), panes.end(), pane);
    if (at == panes.end()) return -1;
    // The handle lies at the end of the bar that faces the divider.
    const NSInteger index = NSInteger(at - panes.begin()) - (m_handleIsRightAligned ? 1 : 0);
    return index >= 0 && index + 1 < NSInteger(panes.size()) ? index : -1;
}

void ZAKAnchoredButtonBar::mouseDown(const Ref<NSEvent>& event)
{
    const NSInteger divider = handleDividerIndex();
    const NSRect b = bounds();
    // The strip is kHandleStripWidth wide at the handle's end, wider than the drawn handle.
    const NSRect strip = m_handleIsRightAligned
                             ? NSMakeRect(b.origin.x, b.origin.y, kHandleStripWidth, b.size.height)
                             : NSMakeRect(NSMaxX(b) - kHandleStripWidth, b.origin.y, kHandleStripWidth, b.size.height);
    const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
    // A press off the strip, or with no divider to drive, gets the plain view behaviour.
    if (divider < 0 || !NSMouseInRect(p, strip, isFlipped())) return NSView::mouseDown(event);
    splitView()->dragDivider(divider, event);
}

void ZAKAnchoredButtonBar::drawResizeHandleInRect(const NSRect& rect, const Ref<NSColor>& color)
{
    // Each groove is one pixel thick, at offsets 0, 3 and 6 across the given rect.
    for (NSInteger position : {0, 3, 6})
        NSColorAppKitExt::zakDrawPixelThickLineAtPosition(color, position, 0, rect, this, false, false);
}

void ZAKAnchoredButtonBar::drawLastButtonInsetInRect(const NSRect& rect)
{
    const auto views = subviews();
    if (views.empty()) return;
    // Starts from the first subview, so if that is not an anchored button and no anchored button
    // reaches further right, last stays a non-button and no line is drawn.
    auto last = views.front();
    const NSRect b = bounds();
    for (const auto& view : views) {
        if (!isAnchoredButton(view)) continue;
        const NSRect f = view->frame();
        if (NSMaxX(f) > NSMaxX(last->frame())) last = view;
        // Exact comparisons: a button is at the left edge only when its x is exactly 0, and at the
        // right edge when its max x equals the bar's.
        setEdges(view, f.origin.x == 0, NSMaxX(f) == b.origin.x + b.size.width);
    }
    if (!isAnchoredButton(last)) return;
    // The line sits at the truncated max x of the rightmost button, e.g. 64.6 gives 64, within the
    // rect shifted down one point.
    NSColorAppKitExt::zakDrawPixelThickLineAtPosition(look().lastButtonInset,
                                                      NSInteger(std::trunc(NSMaxX(last->frame()))), 0,
                                                      NSOffsetRect(rect, 0, -1), this, false, false);
}

NSSplitViewDelegate* ZAKAnchoredButtonBar::forwardee() const
{
    // Null when no delegate was set, the weak reference has emptied, or the object is not a split
    // view delegate.
    return dynamic_cast<NSSplitViewDelegate*>(m_splitViewDelegate.get().get());
}

std::optional<NSRect> ZAKAnchoredButtonBar::splitViewAdditionalEffectiveRectOfDividerAtIndex(NSSplitView* split,
                                                                                             NSInteger index)
{
    // A forwarded answer that holds a value wins; only an empty one falls through to the bar's own
    // strip.
    if (auto* d = forwardee())
        if (auto answer = d->splitViewAdditionalEffectiveRectOfDividerAtIndex(split, index)) return answer;
    const NSRect s = split->frame();
    const NSRect f = frame();
    const NSRect b = bounds();
    // Example: a split view 300 high with the bar at y 0 and 23 high gives y 277.
    const CGFloat y = s.size.height - f.origin.y - b.size.height;
    const CGFloat x =
        m_handleIsRightAligned ? s.size.width - b.size.width : b.origin.x + b.size.width - kHandleStripWidth;
    return NSMakeRect(x, y, kHandleStripWidth, b.size.height);
}

std::optional<CGFloat> ZAKAnchoredButtonBar::splitViewConstrainMinCoordinateOfSubviewAt(NSSplitView* split,
                                                                                        CGFloat proposed,
                                                                                        NSInteger index)
{
    if (auto* d = forwardee())
        if (auto answer = d->splitViewConstrainMinCoordinateOfSubviewAt(split, proposed, index)) return answer;
    // Without a forwarded answer the proposed coordinate passes through unchanged, as in the two
    // methods below.
    return proposed;
}

std::optional<CGFloat> ZAKAnchoredButtonBar::splitViewConstrainMaxCoordinateOfSubviewAt(NSSplitView* split,
                                                                                        CGFloat proposed,
                                                                                        NSInteger index)
{
    if (auto* d = forwardee())
        if (auto answer = d->splitViewConstrainMaxCoordinateOfSubviewAt(split, proposed, index)) return answer;
    return proposed;
}

std::optional<CGFloat> ZAKAnchoredButtonBar::splitViewConstrainSplitPositionOfSubviewAt(NSSplitView* split,
                                                                                        CGFloat proposed,
                                                                                        NSInteger index)
{
    if (auto* d = forwardee())
        if (auto answer = d->splitViewConstrainSplitPositionOfSubviewAt(split, proposed, index)) return answer;
    return proposed;
}

bool ZAKAnchoredButtonBar::splitViewResizeSubviewsWithOldSize(NSSplitView* split, NSSize oldSize)
{
    if (auto* d = forwardee())
        if (d->splitViewResizeSubviewsWithOldSize(split, oldSize)) return true;
    // When the forwardee does not handle it, the split view sizes its panes itself; either way
    // true reports the resize as done.
    split->adjustSubviews();
    return true;
}

std::optional<bool> ZAKAnchoredButtonBar::splitViewCanCollapseSubview(NSSplitView* split, NSView* subview)
{
    if (auto* d = forwardee())
        if (auto answer = d->splitViewCanCollapseSubview(split, subview)) return answer;
    // By default no pane collapses; the double-click collapse and divider hiding questions below
    // also default to false.
    return false;
}

std::optional<bool> ZAKAnchoredButtonBar::splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(
    NSSplitView* split, NSView* subview, NSInteger index)
{
    if (auto* d = forwardee())
        if (auto answer = d->splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(split, subview, index))
            return answer;
    return false;
}

std::optional<bool> ZAKAnchoredButtonBar::splitViewShouldHideDividerAtIndex(NSSplitView* split, NSInteger index)
{
    if (auto* d = forwardee())
        if (auto answer = d->splitViewShouldHideDividerAtIndex(split, index)) return answer;
    return false;
}

std::optional<NSRect> ZAKAnchoredButtonBar::splitViewEffectiveRectForDrawnRectOfDividerAtIndex(
    NSSplitView* split, const NSRect& proposedEffectiveRect, const NSRect& drawnRect, NSInteger index)
{
    if (auto* d = forwardee())
        if (auto answer =
                d->splitViewEffectiveRectForDrawnRectOfDividerAtIndex(split, proposedEffectiveRect, drawnRect, index))
            return answer;
    // The divider keeps the effective rect the split view proposed.
    return proposedEffectiveRect;
}
