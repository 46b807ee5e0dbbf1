/*
 * Arranges subviews as panes, side by side across the width when vertical or stacked along the
 * height otherwise, with a divider after every pane but the last. Pane offsets are not stored:
 * spans derives every pane and divider offset from the panes' current frames, so the frames hold
 * the layout, and hidden or collapsed panes take no room. fitted reconciles pane extents with the
 * room left after the dividers, and placePanes applies them as frames. setPosition moves one
 * divider under the delegate's constraints, collapsing a pane when it is dragged well past its
 * limit. Collapsed panes are kept in m_collapsed along with the side they collapsed through, which
 * decides the one divider each may hide.
 */
#include "AppKit/NSSplitView.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"

NS_CLASS_DEFINE(NSSplitView)

namespace {

// Builds a fresh key string on each call.
Ref<NSString> key(const char* name) { return NSString::stringWithUTF8String(name); }

}

void NSSplitView::describeClass(NSClassMembers<NSSplitView>& m)
{
    // Only the vertical flag is exposed as a class property.
    m.property("vertical", &NSSplitView::isVertical, &NSSplitView::setVertical);
}

Ref<NSView> NSSplitView::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    // New split views stack their panes along the height and use the 9-point thick divider.
    m_vertical = false;
    m_dividerStyle = NSSplitViewDividerStyleThick;
    return this;
}

void NSSplitView::setVertical(bool flag)
{
    // Layout is redone only on an actual change, whereas setDividerStyle redoes it every time
    // because the thickness may differ.
    if (m_vertical == flag) return;
    m_vertical = flag;
    adjustSubviews();
}

void NSSplitView::setDividerStyle(NSSplitViewDividerStyle style)
{
    m_dividerStyle = style;
    adjustSubviews();
}

CGFloat NSSplitView::dividerThickness() const
{
    // Thin gives 1 point, pane splitter 10, and thick or any other value 9.
    switch (m_dividerStyle) {
    case NSSplitViewDividerStyleThin: return 1;
    case NSSplitViewDividerStylePaneSplitter: return 10;
    case NSSplitViewDividerStyleThick: break;
    }
    return 9;
}

Ref<NSColor> NSSplitView::dividerColor() const
{
    return m_dividerStyle == NSSplitViewDividerStyleThin ? NSColor::colorWithCalibratedWhite(0.6, 1)
                                                         : NSColor::colorWithCalibratedWhite(0.9, 1);
}

void NSSplitView::setDelegate(const Id& delegate)
{
    m_delegate = delegate;
    // Cursor rects are rebuilt because the new delegate may give different divider grab areas.
    if (auto w = window()) w->invalidateCursorRectsForView(this);
}

NSSplitViewDelegate* NSSplitView::delegateProtocol() const
{
    // Returns null when there is no delegate or it does not implement the split view protocol.
    // Every delegate question below then takes its default.
    return dynamic_cast<NSSplitViewDelegate*>(m_delegate.get().get());
}

// --- Geometry along the split axis ---

CGFloat NSSplitView::length() const { return m_vertical ? bounds().size.width : bounds().size.height; }

CGFloat NSSplitView::extentOf(const Ref<NSView>& pane) const
{
    return m_vertical ? pane->frame().size.width : pane->frame().size.height;
}

// Collapsing a pane also hides it, so either state gives the pane a zero extent.
bool NSSplitView::takesRoom(const Ref<NSView>& pane) const { return !pane->isHidden() && !isSubviewCollapsed(pane); }

bool NSSplitView::isSubviewCollapsed(const Ref<NSView>& subview) const
{
    return subview && m_collapsed.count(subview.get()) > 0;
}

bool NSSplitView::canCollapse(const Ref<NSView>& pane) const
{
    auto* delegate = delegateProtocol();
    // Without a delegate, or without an answer, panes cannot collapse.
    auto answer =
        delegate ? delegate->splitViewCanCollapseSubview(const_cast<NSSplitView*>(this), pane.get()) : std::nullopt;
    return answer.value_or(false);
}

void NSSplitView::setCollapsed(const Ref<NSView>& pane, bool collapsed, int through)
{
    if (collapsed) {
        // through is 1 when the pane collapsed via the divider after it and -1 when via the
        // divider before it.
        m_collapsed[pane.get()] = through;
        pane->setHidden(true);
    } else if (m_collapsed.erase(pane.get())) {
        pane->setHidden(false);
    }
}

bool NSSplitView::isDividerHidden(NSInteger dividerIndex) const
{
    const auto& views = subviews();
    // Indices outside 0...count-2 name no divider and count as hidden.
    if (dividerIndex < 0 || size_t(dividerIndex) + 1 >= views.size()) return true;
    // A collapsed pane may hide one divider only, the one it collapsed
    // through, so the panes left keep a divider between them and the pane
    // comes back where it was.
    const size_t last = views.size() - 1;
    auto hidesThisDivider = [&](size_t pane, int side) {
        auto it = m_collapsed.find(views[pane].get());
        if (it == m_collapsed.end()) return false;
        if (pane == 0 || pane == last) return true;  // its only divider
        // side 1 asks about the divider after the pane and -1 about the one before it. For
        // example, with three panes and the middle one collapsed through 1, only divider 1 may be
        // hidden; divider 0 stays.
        return side == 1 ? it->second == 1 : it->second != 1;
    };
    // Even a divider that a collapse could hide stays unless the delegate says to hide it.
    if (!hidesThisDivider(size_t(dividerIndex), 1) && !hidesThisDivider(size_t(dividerIndex) + 1, -1)) return false;
    auto* delegate = delegateProtocol();
    auto answer = delegate ? delegate->splitViewShouldHideDividerAtIndex(const_cast<NSSplitView*>(this), dividerIndex)
                           : std::nullopt;
    return answer.value_or(false);
}

NSSplitView::Spans NSSplitView::spans() const
{
    Spans s;
    const auto& views = subviews();
    // Offsets run from 0. Two panes of 100 and 200 with a thick divider give panes {0, 100} and
    // {109, 200} and a divider {100, 9}.
    CGFloat cursor = 0;
    for (size_t k = 0; k < views.size(); ++k) {
        const CGFloat extent = takesRoom(views[k]) ? extentOf(views[k]) : 0;
        s.panes.push_back({cursor, extent});
        cursor += extent;
        if (k + 1 == views.size()) break;
        // A hidden divider keeps its slot with zero thickness, so divider indices stay aligned
        // with pane indices.
        const CGFloat thickness = isDividerHidden(NSInteger(k)) ? 0 : dividerThickness();
        s.dividers.push_back({cursor, thickness});
        cursor += thickness;
    }
    return s;
}

CGFloat NSSplitView::minPossiblePositionOfDividerAtIndex(NSInteger dividerIndex) const
{
    const Spans s = spans();
    if (dividerIndex < 0 || size_t(dividerIndex) >= s.dividers.size()) return 0;
    // A divider can move back to the start of the pane before it, shrinking that pane to zero.
    return s.panes[dividerIndex].start;
}

CGFloat NSSplitView::maxPossiblePositionOfDividerAtIndex(NSInteger dividerIndex) const
{
    const Spans s = spans();
    if (dividerIndex < 0 || size_t(dividerIndex) >= s.dividers.size()) return 0;
    const Span& next = s.panes[dividerIndex + 1];
    // A divider can move forward until the pane after it has zero extent. In the two-pane example,
    // divider 0 ranges over 0...300.
    return next.start + next.extent - s.dividers[dividerIndex].extent;
}

NSRect NSSplitView::dividerRectAtIndex(NSInteger dividerIndex) const
{
    const Spans s = spans();
    if (dividerIndex < 0 || size_t(dividerIndex) >= s.dividers.size()) return NSZeroRect;
    const Span& d = s.dividers[dividerIndex];
    const NSRect b = bounds();
    // Dividers span the full breadth of the bounds.
    return m_vertical ? NSMakeRect(d.start, b.origin.y, d.extent, b.size.height)
                      : NSMakeRect(b.origin.x, d.start, b.size.width, d.extent);
}

NSRect NSSplitView::effectiveRectOfDividerAtIndex(NSInteger dividerIndex) const
{
    const NSRect drawn = dividerRectAtIndex(dividerIndex);
    // Hidden dividers have no grab area at all.
    if (isDividerHidden(dividerIndex)) return NSZeroRect;
    // Thin dividers are hard to hit: the grab area is at least 5 points.
    constexpr CGFloat kMinimumGrab = 5;
    NSRect grab = drawn;
    CGFloat& along = m_vertical ? grab.size.width : grab.size.height;
    CGFloat& origin = m_vertical ? grab.origin.x : grab.origin.y;
    // A 1-point thin divider at 100 grows into a grab area that starts at 98 and is 5 wide,
    // centred on the line.
    if (along < kMinimumGrab) {
        origin -= (kMinimumGrab - along) / 2;
        along = kMinimumGrab;
    }
    auto* delegate = delegateProtocol();
    auto answer = delegate ? delegate->splitViewEffectiveRectForDrawnRectOfDividerAtIndex(
                                 const_cast<NSSplitView*>(this), grab, drawn, dividerIndex)
                           : std::nullopt;
    // The delegate may replace the grab area; without an answer the widened rectangle is used.
    return answer.value_or(grab);
}

// --- Layout ---

std::vector<CGFloat> NSSplitView::fitted(std::vector<CGFloat> extents, NSInteger absorber) const
{
    const auto& views = subviews();
    const Spans s = spans();
    CGFloat available = length();
    // Room for panes is the length less every divider's thickness, with hidden dividers counting
    // zero.
    for (const Span& d : s.dividers) available -= d.extent;
    CGFloat sum = 0;
    for (size_t k = 0; k < views.size(); ++k)
        if (takesRoom(views[k])) sum += extents[k];
    CGFloat delta = available - sum;
    // An exact fit returns the extents unchanged.
    if (delta == 0) return extents;
    // An absorber pane takes the whole difference if that leaves it at zero or more. Otherwise the
    // difference is spread across the panes.
    if (absorber >= 0 && size_t(absorber) < views.size() && takesRoom(views[absorber]) &&
        extents[absorber] + delta >= 0) {
        extents[absorber] += delta;
        return extents;
    }
    auto* delegate = delegateProtocol();
    std::vector<size_t> adjustable;
    for (size_t k = 0; k < views.size(); ++k) {
        if (!takesRoom(views[k])) continue;
        auto answer = delegate
                          ? delegate->splitViewShouldAdjustSizeOfSubview(const_cast<NSSplitView*>(this), views[k].get())
                          : std::nullopt;
        // Panes the delegate does not rule out are adjustable; with no delegate, all of them are.
        if (answer.value_or(true)) adjustable.push_back(k);
    }
    // If the delegate rules out every pane, all panes with room adjust anyway.
    if (adjustable.empty())
        for (size_t k = 0; k < views.size(); ++k)
            if (takesRoom(views[k])) adjustable.push_back(k);
    // Shares in whole points, the last pane taking the rest; panes that
    // would go below zero stop at zero and pass the rest on, to the other
    // panes once no adjustable one is left.
    while (delta != 0 && !adjustable.empty()) {
        CGFloat base = 0;
        for (size_t k : adjustable) base += extents[k];
        CGFloat given = 0;
        CGFloat leftover = 0;
        std::vector<size_t> next;
        for (size_t n = 0; n < adjustable.size(); ++n) {
            const size_t k = adjustable[n];
            CGFloat share = n + 1 == adjustable.size()
                                ? delta - given
                                : std::round(base > 0 ? delta * extents[k] / base : delta / CGFloat(adjustable.size()));
            given += share;
            CGFloat now = extents[k] + share;
            if (now < 0) {
                // leftover is negative: it is the shrink this pane could not take, carried into
                // the next round.
                leftover += now;
                now = 0;
            } else if (now > 0) {
                // Panes left at exactly zero drop out of later rounds.
                next.push_back(k);
            }
            extents[k] = now;
        }
        // The loop stops once delta is used up, or once no pane with room is above zero, in which
        // case the remainder is dropped.
        delta = leftover;
        adjustable = std::move(next);
        // Adjustable panes used up: the others give the rest.
        if (delta != 0 && adjustable.empty())
            for (size_t k = 0; k < views.size(); ++k)
                if (takesRoom(views[k]) && extents[k] > 0) adjustable.push_back(k);
    }
    return extents;
}

void NSSplitView::placePanes(std::vector<CGFloat> extents, NSInteger absorber)
{
    const auto views = subviews();
    // Extents are fitted before spans is taken. spans supplies only the divider thicknesses, which
    // depend on collapse state rather than on pane extents.
    extents = fitted(std::move(extents), absorber);
    const Spans s = spans();
    const NSRect b = bounds();
    CGFloat cursor = 0;
    for (size_t k = 0; k < views.size(); ++k) {
        // Hidden and collapsed panes keep their old frames, and only the divider after them
        // advances the cursor.
        if (takesRoom(views[k])) {
            const CGFloat extent = std::max<CGFloat>(0, extents[k]);
            views[k]->setFrame(m_vertical ? NSMakeRect(cursor, b.origin.y, extent, b.size.height)
                                          : NSMakeRect(b.origin.x, cursor, b.size.width, extent));
            cursor += extent;
        }
        if (k < s.dividers.size()) cursor += s.dividers[k].extent;
    }
    setNeedsDisplay(true);
    // Divider positions may have moved, so the window's cursor rects for this view are rebuilt.
    if (auto w = window()) w->invalidateCursorRectsForView(this);
}

void NSSplitView::adjustSubviews()
{
    std::vector<CGFloat> extents;
    for (const auto& v : subviews()) extents.push_back(extentOf(v));
    // With no absorber, any mismatch with the current length is shared out proportionally.
    placePanes(std::move(extents), -1);
}

void NSSplitView::resizeSubviewsWithOldSize(NSSize oldSize)
{
    if (auto* delegate = delegateProtocol())
        if (delegate->splitViewResizeSubviewsWithOldSize(this, oldSize)) return;
    adjustSubviews();
}

void NSSplitView::setPosition(CGFloat position, NSInteger dividerIndex)
{
    const auto views = subviews();
    if (dividerIndex < 0 || size_t(dividerIndex) + 1 >= views.size()) return;
    const Ref<NSView> leading = views[dividerIndex];
    const Ref<NSView> trailing = views[dividerIndex + 1];
    auto* delegate = delegateProtocol();
    // The delegate may move the requested position first, and a NaN result cancels the move.
    if (delegate)
        position =
            delegate->splitViewConstrainSplitPositionOfSubviewAt(this, position, dividerIndex).value_or(position);
    if (std::isnan(position)) return;
    const CGFloat minPossible = minPossiblePositionOfDividerAtIndex(dividerIndex);
    const CGFloat maxPossible = maxPossiblePositionOfDividerAtIndex(dividerIndex);
    CGFloat minLimit = minPossible;
    CGFloat maxLimit = maxPossible;
    // minLimit and maxLimit are the delegate's tighter bounds. Between each limit and the possible
    // extreme beyond it lies a collapse zone.
    if (delegate) {
        minLimit =
            delegate->splitViewConstrainMinCoordinateOfSubviewAt(this, minPossible, dividerIndex).value_or(minPossible);
        maxLimit =
            delegate->splitViewConstrainMaxCoordinateOfSubviewAt(this, maxPossible, dividerIndex).value_or(maxPossible);
    }
    bool collapseLeading = false;
    bool collapseTrailing = false;
    if (position <= minLimit) {
        // Past the limit, the leading pane collapses if it is allowed to and the position is at or
        // past the possible minimum, or more than halfway toward it. Otherwise the divider stops
        // at the limit. For example, with a possible minimum of 0 and a limit of 100, position 40
        // collapses the pane and position 70 snaps to 100.
        if ((position <= minPossible || position < minPossible + (minLimit - minPossible) / 2) &&
            canCollapse(leading)) {
            collapseLeading = true;
            position = minPossible;
        } else {
            position = minLimit;
        }
    } else if (position >= maxLimit) {
        // The same rule, mirrored for the pane after the divider.
        if ((position >= maxPossible || position > maxLimit + (maxPossible - maxLimit) / 2) && canCollapse(trailing)) {
            collapseTrailing = true;
            position = maxPossible;
        } else {
            position = maxLimit;
        }
    }
    // Keeps the position within the possible range even if the delegate's limits lie outside it.
    // The max guards against an empty range, which std::clamp does not allow.
    position = std::clamp(position, minPossible, std::max(minPossible, maxPossible));

    // Spans are taken before any collapse state changes, so they describe the layout the move
    // starts from.
    const Spans before = spans();
    const Span& a = before.panes[dividerIndex];
    const Span& b = before.panes[dividerIndex + 1];
    const CGFloat trailingEnd = b.start + b.extent;
    std::vector<CGFloat> extents;
    for (const auto& v : views) extents.push_back(extentOf(v));
    const CGFloat leadingExtent = position - a.start;
    if (collapseLeading) {
        setCollapsed(leading, true, 1);
    } else {
        // A collapsed leading pane comes back only when its new extent is positive.
        if (leadingExtent > 0) setCollapsed(leading, false);
        extents[dividerIndex] = leadingExtent;
    }
    if (collapseTrailing) {
        setCollapsed(trailing, true, -1);
    } else {
        // The divider shows again once the pane beyond it does.
        CGFloat trailingExtent = trailingEnd - position - dividerThickness();
        if (trailingExtent > 0) setCollapsed(trailing, false);
        // A divider that is still hidden takes no room, so its thickness goes to the trailing
        // pane.
        if (isDividerHidden(dividerIndex)) trailingExtent += dividerThickness();
        extents[dividerIndex + 1] = std::max<CGFloat>(0, trailingExtent);
    }
    // The pane past the divider absorbs any mismatch, so the divider stays where it was put. If
    // that pane takes no room, the leading pane absorbs it instead.
    placePanes(std::move(extents), takesRoom(trailing) ? dividerIndex + 1 : dividerIndex);
}

void NSSplitView::willRemoveSubview(const Ref<NSView>& subview)
{
    // A removed pane is dropped from the collapse record and unhidden, so it does not leave this
    // view still hidden.
    if (m_collapsed.erase(subview.get())) subview->setHidden(false);
    NSView::willRemoveSubview(subview);
}

// --- Drawing ---

void NSSplitView::drawRect(const NSRect& dirtyRect)
{
    // With no subviews count is -1, and nothing is drawn.
    const NSInteger count = NSInteger(subviews().size()) - 1;
    for (NSInteger i = 0; i < count; ++i) {
        if (isDividerHidden(i)) continue;
        const NSRect r = dividerRectAtIndex(i);
        if (NSIntersectsRect(r, dirtyRect)) drawDividerInRect(r);
    }
}

void NSSplitView::drawDividerInRect(const NSRect& rect)
{
    dividerColor()->set();
    NSRectFill(rect);
    // Thin dividers are a plain line, while thick and pane-splitter dividers get a 6-point dimple
    // centred in them.
    if (m_dividerStyle == NSSplitViewDividerStyleThin) return;
    // A dimple in the middle shows the thick divider can be grabbed.
    constexpr CGFloat kDimple = 6;
    const NSRect dimple = NSMakeRect(NSMidX(rect) - kDimple / 2, NSMidY(rect) - kDimple / 2, kDimple, kDimple);
    NSColor::colorWithCalibratedWhite(0.55, 1)->set();
    NSBezierPath::bezierPathWithOvalInRect(dimple)->fill();
}

// --- Coding ---

void NSSplitView::encodeWithCoder(NSCoder* coder) const
{
    encodeViewKeys(coder);
    if (!coder->allowsKeyedCoding()) {
        // Unkeyed archives hold the vertical flag as a char and then the style as a 64-bit
        // integer; initWithCoder reads them back in that order.
        coder->encodeChar(m_vertical ? 1 : 0);
        coder->encodeInt64(m_dividerStyle);
        return;
    }
    coder->encodeBool(m_vertical, key("NSIsVertical"));
    coder->encodeInteger(m_dividerStyle, key("NSDividerStyle"));
}

Id NSSplitView::initWithCoder(NSCoder* coder)
{
    decodeViewKeys(coder);
    NSInteger style = 0;
    if (!coder->allowsKeyedCoding()) {
        m_vertical = coder->decodeChar() != 0;
        style = NSInteger(coder->decodeInt64());
    } else {
        m_vertical = coder->decodeBoolForKey(key("NSIsVertical"));
        style = coder->decodeIntegerForKey(key("NSDividerStyle"));
    }
    // Styles outside the known range fall back to thick.
    m_dividerStyle = style >= NSSplitViewDividerStyleThick && style <= NSSplitViewDividerStylePaneSplitter
                         ? NSSplitViewDividerStyle(style)
                         : NSSplitViewDividerStyleThick;
    return this;
}
