/*
 * Keeps a tree of views inside a window and draws, hit-tests and converts coordinates through it.
 * Subviews are held strongly, back to front, while superview, window, controller and key-view
 * links are weak. Moving a view runs the will/did hooks, relinks the responder chain and pushes
 * the window down the subtree. Geometry and visibility setters mark window-base rectangles dirty
 * through setNeedsDisplayInRect. The window's display pass then walks prepareForDisplay and
 * drawInWindow, which set the port's transform and clip from one toWindow walk before each
 * drawRect.
 */
#include "AppKit/NSView.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSMenu.h"
#include "AppKit/NSViewAnimator.h"
#include "AppKit/NSViewLayer.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSCoding.h"
#include "Foundation/NSNotificationCenter.h"

NS_CLASS_DEFINE(NSView)

namespace {

// Each addTrackingRect takes the current value and increments it, so the first tag handed out is 1
// and tags keep rising for the life of the process.
NSInteger g_nextTrackingTag = 1;

NSRect intersect(const NSRect& a, const NSRect& b) { return NSIntersectionRect(a, b); }

}

void NSView::describeClass(NSClassMembers<NSView>& m)
{
    // Frame, bounds and hidden get getter/setter pairs. nextKeyView is an outlet with only its
    // setter, so connecting it goes through setNextKeyView and marks the link as set by hand.
    m.property("frame", &NSView::frame, &NSView::setFrame);
    m.property("bounds", &NSView::bounds, &NSView::setBounds);
    m.property("hidden", &NSView::isHidden, &NSView::setHidden);
    m.outlet("nextKeyView", &NSView::setNextKeyView);
}

NSView::~NSView()
{
    // Other references can keep a subview alive after this view is destroyed, so each one is
    // detached: its superview link and its next responder are cleared.
    for (auto& v : m_subviews) {
        v->m_superview = nullptr;
        v->setNextResponder(nullptr);
    }
}

Ref<NSView> NSView::initWithFrame(const NSRect& frame)
{
    m_frame = frame;
    // Bounds start at the origin with the frame's size, giving a frame-to-bounds scale of 1;
    // setFrame keeps the two sizes matched until someone changes the bounds size.
    m_bounds = NSMakeRect(0, 0, frame.size.width, frame.size.height);
    return this;
}

Ref<NSWindow> NSView::window() const { return m_window.get(); }

// --- Hierarchy ---

void NSView::addSubview(const Ref<NSView>& view) { addSubview(view, NSWindowAbove, nullptr); }

void NSView::addSubview(const Ref<NSView>& view, NSWindowOrderingMode place, const Ref<NSView>& relativeTo)
{
    // Nil is ignored, and so is the view itself, which would otherwise become its own superview.
    if (!view || view.get() == this) return;
    // Holds the view while it leaves its old superview, whose vector may have held the only other
    // reference.
    Ref<NSView> keep = view;
    if (view->superview()) view->removeFromSuperviewWithoutNeedingDisplay();
    view->viewWillMoveToSuperview(this);
    // The end of the vector is the front. With subviews [A,B,C] and relativeTo B, NSWindowBelow
    // gives [A,X,B,C] and any other mode gives [A,B,X,C]. If relativeTo is not a subview, X goes
    // to the end. Below with no relativeTo puts X first, at the back.
    auto at = m_subviews.end();
    if (relativeTo) {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), relativeTo);
        if (it != m_subviews.end()) at = place == NSWindowBelow ? it : it + 1;
    } else if (place == NSWindowBelow) {
        at = m_subviews.begin();
    }
    m_subviews.insert(at, view);
    view->m_superview = this;
    // Goes through the view's setNextResponder override, so a subview with a controller gets this
    // view after its controller.
    view->setNextResponder(this);
    // May be nil when this view is not in a window; the whole subtree then leaves any window it
    // was in.
    view->setWindowRecursively(m_window.get().get());
    didAddSubview(view);
    view->viewDidMoveToSuperview();
    view->setNeedsDisplay(true);
}

void NSView::removeFromSuperview()
{
    auto sup = superview();
    if (!sup) return;
    // m_frame is in the superview's coordinates, so this marks the area the view covered there. It
    // must run before the superview link is cleared.
    sup->setNeedsDisplayInRect(m_frame);
    removeFromSuperviewWithoutNeedingDisplay();
}

void NSView::removeFromSuperviewWithoutNeedingDisplay()
{
    auto sup = superview();
    if (!sup) return;
    // Holds this view alive while the superview's vector drops its reference at the erase below.
    Ref<NSView> self(this);
    sup->willRemoveSubview(self);
    viewWillMoveToSuperview(nullptr);
    // If the first responder is this view or lies inside it, the window's first responder is
    // cleared. This happens before the window is unset, so keyboard focus does not stay on a view
    // that has left the window.
    if (auto w = window()) {
        auto first = w->firstResponder();
        auto firstView = dynamic_ref_cast<NSView>(first);
        if (firstView && (firstView.get() == this || firstView->isDescendantOf(self))) w->makeFirstResponder(nullptr);
    }
    std::erase(sup->m_subviews, self);
    m_superview = nullptr;
    setNextResponder(nullptr);
    setWindowRecursively(nullptr);
    viewDidMoveToSuperview();
    // Hands the reference to the autorelease pool, so a view whose only owner was its superview
    // lives until the pool drains rather than dying inside this call.
    NSAutoreleasePool::keepAlive(self);
}

void NSView::replaceSubview(const Ref<NSView>& oldView, const Ref<NSView>& newView)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), oldView);
    if (it == m_subviews.end() || !newView) return;
    // Remembers the view just in front of oldView so newView takes the same place. [A,Old,C]
    // becomes [A,New,C]. If oldView was frontmost, newView is simply appended.
    Ref<NSView> below = it + 1 != m_subviews.end() ? *(it + 1) : nullptr;
    oldView->removeFromSuperview();
    if (below) addSubview(newView, NSWindowBelow, below);
    else addSubview(newView);
}

void NSView::setSubviews(const std::vector<Ref<NSView>>& views)
{
    // Copied because removeFromSuperview erases from m_subviews while the loop runs.
    auto old = m_subviews;
    for (auto& v : old)
        if (std::find(views.begin(), views.end(), v) == views.end()) v->removeFromSuperview();
    // Views already present are taken out and appended again by addSubview, so the final order
    // follows views; their move hooks run too.
    for (auto& v : views) addSubview(v);
}

bool NSView::isDescendantOf(const Ref<NSView>& view) const
{
    // Starts at the view itself, so a view counts as its own descendant.
    for (auto v = Ref<NSView>(const_cast<NSView*>(this)); v; v = v->superview())
        if (v == view) return true;
    return false;
}

void NSView::sortSubviewsUsingFunction(NSComparisonResult (*compare)(NSView*, NSView*, void*), void* context)
{
    // Only NSOrderedAscending counts as less. Views the function calls equal keep their current
    // order, as std::stable_sort guarantees.
    std::stable_sort(m_subviews.begin(), m_subviews.end(), [&](const Ref<NSView>& a, const Ref<NSView>& b) {
        return compare(a.get(), b.get(), context) == NSOrderedAscending;
    });
    setNeedsDisplay(true);
}

Ref<NSView> NSView::viewWithTag(NSInteger tag)
{
    // Depth-first: this view first, then each subview's tree from back to front; the first match
    // wins. The default tag is -1, so asking for -1 finds the first view whose class keeps that
    // default.
    if (this->tag() == tag) return this;
    for (auto& v : m_subviews)
        if (auto found = v->viewWithTag(tag)) return found;
    return nullptr;
}

void NSView::setWindowRecursively(NSWindow* window)
{
    // Stops the walk at a subtree already in this window and avoids running the hooks twice.
    if (m_window.get().get() == window) return;
    Ref<NSWindow> w(window);
    viewWillMoveToWindow(w);
    m_window = w;
    // Iterates a copy because the window hooks may add or remove subviews.
    for (auto& v : std::vector<Ref<NSView>>(m_subviews)) v->setWindowRecursively(window);
    viewDidMoveToWindow();
    // On joining a window, tracking areas are rebuilt and the window is told to ask for cursor
    // rectangles again.
    if (window) {
        updateTrackingAreas();
        window->m_cursorRectsValid = false;
    }
}

// --- Geometry ---

void NSView::setFrame(const NSRect& frame)
{
    if (frame == m_frame) return;
    const NSRect old = m_frame;
    // Marks where the view was. The new area is marked by didChangeFrame, which marks the view's
    // bounds.
    if (auto sup = superview()) sup->setNeedsDisplayInRect(old);
    // Read from the old frame. If the bounds size already differed from it, the view has its own
    // scale and the bounds stay, so the scale follows the frame. Frame 100x50 with bounds 100x50
    // resized to 200x50 gives bounds 200x50. With bounds 50x25, the bounds stay 50x25 and the
    // scale goes from 2 to 4 horizontally.
    const bool scaled = m_bounds.size != old.size;
    m_frame = frame;
    const bool sizeChanged = old.size != frame.size;
    if (sizeChanged && !scaled) m_bounds.size = frame.size;
    didChangeFrame(old.size, sizeChanged);
}

void NSView::setFrameOrigin(NSPoint origin) { setFrame({origin, m_frame.size}); }

void NSView::setFrameSize(NSSize size) { setFrame({m_frame.origin, size}); }

void NSView::didChangeFrame(NSSize oldSize, bool sizeChanged)
{
    // Subviews are resized against the old size only when the size really changed; moving the
    // origin leaves them alone.
    if (sizeChanged && autoresizesSubviews()) resizeSubviewsWithOldSize(oldSize);
    setNeedsDisplay(true);
    // Cursor rectangles follow the view: the window asks for them again.
    if (auto w = window()) w->m_cursorRectsValid = false;
    // Posted on every change, including a move of the origin only.
    if (m_postsFrameChanged)
        NSNotificationCenter::defaultCenter()->postNotificationName(
            NSString::stringWithUTF8String(NSViewFrameDidChangeNotification), Ref<NSView>(this));
}

void NSView::setFrameRotation(CGFloat angle)
{
    if (angle == m_frameRotation) return;
    // The area the view covered before and after the turn is redrawn.
    auto covered = [this] {
        if (auto sup = superview()) sup->setNeedsDisplayInRect(sup->convertRectFromView(m_bounds, Ref<NSView>(this)));
    };
    covered();
    m_frameRotation = angle;
    covered();
    // Passes the current size with sizeChanged false, so subviews are not resized while display,
    // cursor rectangles and the frame notification still follow.
    didChangeFrame(m_frame.size, false);
}

void NSView::setBounds(const NSRect& bounds)
{
    if (bounds == m_bounds) return;
    // The frame is left as it is; only the mapping from bounds to frame (origin and scale)
    // changes.
    m_bounds = bounds;
    setNeedsDisplay(true);
    if (m_postsBoundsChanged)
        NSNotificationCenter::defaultCenter()->postNotificationName(
            NSString::stringWithUTF8String(NSViewBoundsDidChangeNotification), Ref<NSView>(this));
}

void NSView::setBoundsOrigin(NSPoint origin) { setBounds({origin, m_bounds.size}); }

void NSView::setBoundsSize(NSSize size) { setBounds({m_bounds.origin, size}); }

void NSView::scaleUnitSquareToSize(NSSize size)
{
    // Zero or negative sizes are ignored, since they would divide by zero or mirror the axis.
    if (size.width <= 0 || size.height <= 0) return;
    // Dividing the bounds makes one old unit span size units. Bounds {0,0,100,100} with size {2,2}
    // become {0,0,50,50}, so with a 100-point frame each unit is drawn 2 points wide.
    setBounds({{m_bounds.origin.x / size.width, m_bounds.origin.y / size.height},
               {m_bounds.size.width / size.width, m_bounds.size.height / size.height}});
}

namespace {

// One level of the way to the window: the view's coordinates to its
// superview's (or the window's, for the top view).
CGAffineTransform stepToSuperview(const NSView& v, const NSView* sup)
{
    // Maps x to f.x + (x - b.x)*sx. Unless inverted, y maps to f.y + (y - b.y)*sy. Inverted, y
    // maps to f.y + f.h - (y - b.y)*sy. For frame {10,20,100,50} and bounds {0,0,100,50} inverted,
    // (0,0) goes to (10,70), the frame's top, and (0,50) goes to (10,20).
    const NSRect f = v.frame();
    const NSRect b = v.bounds();
    // A zero bounds dimension is treated as scale 1 rather than dividing by zero.
    const CGFloat sx = b.size.width != 0 ? f.size.width / b.size.width : 1;
    const CGFloat sy = b.size.height != 0 ? f.size.height / b.size.height : 1;
    const bool superFlipped = sup && sup->isFlipped();
    // y is mirrored only when this view and its superview disagree on flipping. The top view is
    // compared with unflipped window coordinates.
    const bool inverted = v.isFlipped() != superFlipped;
    const CGAffineTransform step = {sx,
                                    0,
                                    0,
                                    inverted ? -sy : sy,
                                    f.origin.x - b.origin.x * sx,
                                    inverted ? f.origin.y + f.size.height + b.origin.y * sy
                                             : f.origin.y - b.origin.y * sy};
    // Unrotated views skip the extra matrices. Otherwise the step is followed by a move of the
    // frame's origin to zero, the turn (degrees converted to radians) and the move back.
    if (v.frameRotation() == 0) return step;
    // Turned about the frame's origin, in the superview's coordinates.
    const CGAffineTransform about = CGAffineTransformMakeTranslation(f.origin.x, f.origin.y);
    const CGAffineTransform turn =
        CGAffineTransformConcat(CGAffineTransformConcat(CGAffineTransformInvert(about),
                                                        CGAffineTransformMakeRotation(v.frameRotation() * M_PI / 180)),
                                about);
    return CGAffineTransformConcat(step, turn);
}

// The view's transform to the window and, when asked, the part of the window
// that it and every ancestor's bounds cover, built from the top down in one
// walk: the display pass asks this of every view, so no ancestor's transform
// is worked out twice.
CGAffineTransform toWindow(const NSView& v, NSRect* visible)
{
    // The recursion reaches the top view first, and each level then composes its own step onto its
    // parent's result on the way back down.
    Ref<NSView> sup = v.superview();
    const CGAffineTransform step = stepToSuperview(v, sup.get());
    if (!sup) {
        if (visible) *visible = CGRectApplyAffineTransform(v.bounds(), step);
        return step;
    }
    // CGAffineTransformConcat applies its first argument first: this view's step into the
    // superview, then the superview's path to the window.
    const CGAffineTransform t = CGAffineTransformConcat(step, toWindow(*sup, visible));
    // Shrinks the visible area to what also lies inside this view's bounds. Through a rotation the
    // mapped bounds are their bounding box, so the area is an axis-aligned cover.
    if (visible) *visible = intersect(*visible, CGRectApplyAffineTransform(v.bounds(), t));
    return t;
}

}

CGAffineTransform NSView::transformToWindow() const { return toWindow(*this, nullptr); }

namespace {

CGAffineTransform between(const NSView* from, const NSView* to)
{
    // A nil view means window base coordinates, so that side of the conversion is the identity.
    CGAffineTransform up = from ? from->transformToWindow() : CGAffineTransformIdentity;
    CGAffineTransform down = to ? CGAffineTransformInvert(to->transformToWindow()) : CGAffineTransformIdentity;
    // Goes up from the source's bounds to the window, then down through the inverse of the
    // target's path.
    return CGAffineTransformConcat(up, down);
}

// A y flip or a turn can give negative components; sizes are reported as magnitudes.
CGSize absSize(CGSize s) { return {std::fabs(s.width), std::fabs(s.height)}; }

// A rectangle through a transform that may flip y keeps a positive height.
NSRect applyRect(const NSRect& r, const CGAffineTransform& t) { return CGRectApplyAffineTransform(r, t); }

}

NSPoint NSView::convertPointFromView(NSPoint point, const Ref<NSView>& view) const
{
    return CGPointApplyAffineTransform(point, between(view.get(), this));
}

NSPoint NSView::convertPointToView(NSPoint point, const Ref<NSView>& view) const
{
    return CGPointApplyAffineTransform(point, between(this, view.get()));
}

NSRect NSView::convertRectFromView(const NSRect& rect, const Ref<NSView>& view) const
{
    return applyRect(rect, between(view.get(), this));
}

NSRect NSView::convertRectToView(const NSRect& rect, const Ref<NSView>& view) const
{
    return applyRect(rect, between(this, view.get()));
}

NSSize NSView::convertSizeFromView(NSSize size, const Ref<NSView>& view) const
{
    return absSize(CGSizeApplyAffineTransform(size, between(view.get(), this)));
}

NSSize NSView::convertSizeToView(NSSize size, const Ref<NSView>& view) const
{
    return absSize(CGSizeApplyAffineTransform(size, between(this, view.get())));
}

NSRect NSView::visibleRectInWindow() const
{
    // Only the visible-area output of toWindow is wanted here; the transform it returns is
    // dropped.
    NSRect r;
    toWindow(*this, &r);
    return r;
}

NSRect NSView::visibleRect() const
{
    // Hidden views, and views under a hidden ancestor, show nothing.
    if (isHiddenOrHasHiddenAncestor()) return NSZeroRect;
    NSRect r = visibleRectInWindow();
    if (NSIsEmptyRect(r)) return NSZeroRect;
    // The window-base area is mapped back into bounds coordinates and clipped to the bounds; under
    // a turn it is a bounding box.
    return intersect(convertRectFromView(r, nullptr), bounds());
}

// --- Autoresizing ---

void NSView::resizeSubviewsWithOldSize(NSSize oldSize)
{
    // Iterates a copy because resizing a subview runs setFrame and its hooks.
    for (auto& v : std::vector<Ref<NSView>>(m_subviews)) v->resizeWithOldSuperviewSize(oldSize);
}

namespace {

// Shares the change among the flexible parts of one axis in proportion to
// their sizes (equally when they are all zero).
void distribute(CGFloat delta, bool flexMin, bool flexSize, bool flexMax, CGFloat& origin, CGFloat& size,
                CGFloat maxMargin)
{
    // Each flexible part takes a share of delta in proportion to its current size. With delta 30,
    // origin 10 and size 20 flexible and the max margin fixed, the total is 30: origin gains 10
    // and size gains 20. When every flexible part is zero, each takes delta/count. The max
    // margin's share is never written back; it is whatever origin and size leave.
    const int count = flexMin + flexSize + flexMax;
    if (count == 0 || delta == 0) return;
    const CGFloat parts[3] = {flexMin ? origin : 0, flexSize ? size : 0, flexMax ? maxMargin : 0};
    const CGFloat total = parts[0] + parts[1] + parts[2];
    auto share = [&](int i, bool flexible) {
        if (!flexible) return 0.0;
        return total > 0 ? delta * parts[i] / total : delta / count;
    };
    const CGFloat dMin = share(0, flexMin);
    const CGFloat dSize = share(1, flexSize);
    origin += dMin;
    size += dSize;
}

}

void NSView::resizeWithOldSuperviewSize(NSSize oldSize)
{
    auto sup = superview();
    // Views with no superview or with an empty mask keep their frame.
    if (!sup || m_autoresizingMask == NSViewNotSizable) return;
    const NSSize newSize = sup->bounds().size;
    NSRect f = m_frame;
    const NSUInteger m = m_autoresizingMask;
    distribute(newSize.width - oldSize.width, m & NSViewMinXMargin, m & NSViewWidthSizable, m & NSViewMaxXMargin,
               f.origin.x, f.size.width, oldSize.width - NSMaxX(m_frame));
    distribute(newSize.height - oldSize.height, m & NSViewMinYMargin, m & NSViewHeightSizable, m & NSViewMaxYMargin,
               f.origin.y, f.size.height, oldSize.height - NSMaxY(m_frame));
    // Shrinking can drive a size below zero; it is clamped to zero.
    f.size.width = std::max(0.0, f.size.width);
    f.size.height = std::max(0.0, f.size.height);
    setFrame(f);
}

// --- Display ---

void NSView::setNeedsDisplay(bool flag)
{
    // Passing false does nothing: nothing is unmarked, the dirty region belongs to the window.
    if (flag) setNeedsDisplayInRect(bounds());
}

void NSView::setNeedsDisplayInRect(const NSRect& rect)
{
    auto w = window();
    if (!w || isHiddenOrHasHiddenAncestor()) return;
    // The rectangle is taken to window base and clipped to the visible part, so areas cut off by
    // ancestors' bounds are not invalidated.
    NSRect r = intersect(convertRectToView(rect, nullptr), visibleRectInWindow());
    if (NSIsEmptyRect(r)) return;
    // Whole pixels: a pixel drawn in part would blend the old picture in.
    w->invalidateRectInBase(NSIntegralRect(r));
}

bool NSView::needsDisplay() const
{
    // No per-view flag exists: the answer is whether any of the window's dirty rectangles meets
    // this view's visible area.
    auto w = window();
    if (!w) return false;
    const NSRect visible = visibleRectInWindow();
    for (const auto& r : w->m_dirty)
        if (NSIntersectsRect(r, visible)) return true;
    return false;
}

void NSView::display() { displayRect(bounds()); }

void NSView::displayIfNeeded()
{
    if (auto w = window()) w->displayIfNeeded();
}

void NSView::displayRect(const NSRect& rect)
{
    auto w = window();
    if (!w) return;
    // Marks the rectangle, then the window draws everything dirty, including areas other views
    // marked.
    setNeedsDisplayInRect(rect);
    w->displayIfNeeded();
}

void NSView::drawRect(const NSRect&) { }

bool NSView::needsToDrawRect(const NSRect& rect) const
{
    // m_rectsBeingDrawn is filled only during drawInWindow, so outside drawRect this answers
    // false.
    for (const auto& r : m_rectsBeingDrawn)
        if (NSIntersectsRect(r, rect)) return true;
    return false;
}

void NSView::getRectsBeingDrawn(std::vector<NSRect>* rects) const
{
    if (rects) *rects = m_rectsBeingDrawn;
}

bool NSView::canDraw() const
{
    auto w = window();
    return w && !isHiddenOrHasHiddenAncestor();
}

bool NSView::lockFocusIfCanDraw()
{
    if (!canDraw()) return false;
    lockFocus();
    return true;
}

void NSView::lockFocus()
{
    auto w = window();
    // State is saved and the depth raised even with no window or surface, so every lockFocus has a
    // matching restore in unlockFocus.
    NSGraphicsContext::saveGraphicsState();
    ++m_focusDepth;
    if (!w) return;
    Ref<CGImage> surface;
    auto context = w->makeSurfaceContext(surface);
    if (!context) return;
    CGContext* port = context->graphicsPort();
    // The clip is set with the base-to-surface transform alone, so it is the visible area in
    // window coordinates; only then is the view's full transform installed.
    port->setCTM(w->baseToSurfaceTransform());
    port->clipToRect(visibleRectInWindow());
    port->setCTM(CGAffineTransformConcat(transformToWindow(), w->baseToSurfaceTransform()));
    context->setFlipped(isFlipped());
    NSGraphicsContext::setCurrentContext(context);
}

void NSView::unlockFocus()
{
    // An unlockFocus with no lockFocus outstanding is ignored rather than restoring state it never
    // saved.
    if (m_focusDepth == 0) return;
    --m_focusDepth;
    if (auto c = NSGraphicsContext::currentContext()) c->flushGraphics();
    NSGraphicsContext::restoreGraphicsState();
    if (auto w = window()) w->flushWindow();
}

Ref<NSView> NSView::opaqueAncestor() const
{
    // Starts at the view itself, so an opaque view is its own opaque ancestor.
    for (auto v = Ref<NSView>(const_cast<NSView*>(this)); v; v = v->superview())
        if (v->isOpaque()) return v;
    return nullptr;
}

void NSView::setHidden(bool hidden)
{
    if (hidden == m_hidden) return;
    // setNeedsDisplayInRect ignores hidden views. Marking happens before hiding, and after
    // showing, so the area is marked in both cases.
    if (hidden) setNeedsDisplay(true);
    m_hidden = hidden;
    if (!hidden) setNeedsDisplay(true);
    if (hidden) {
        if (auto w = window()) {
            auto first = dynamic_ref_cast<NSView>(w->firstResponder());
            // isDescendantOf includes the view itself, so focus on the hidden view is cleared too.
            if (first && first->isDescendantOf(this)) w->makeFirstResponder(nullptr);
        }
    }
}

bool NSView::isHiddenOrHasHiddenAncestor() const
{
    for (auto v = Ref<NSView>(const_cast<NSView*>(this)); v; v = v->superview())
        if (v->isHidden()) return true;
    return false;
}

void NSView::setKeyboardFocusRingNeedsDisplayInRect(const NSRect& rect)
{
    // The ring is drawn up to 3 points outside the rectangle, and may reach
    // past the superview: the window redraws the area itself.
    auto w = window();
    if (!w || isHiddenOrHasHiddenAncestor()) return;
    // The rectangle grows by 4 on each side and NSIntegralRect rounds outward. Unlike
    // setNeedsDisplayInRect, it is not clipped to the visible area.
    w->invalidateRectInBase(NSIntegralRect(convertRectToView(NSInsetRect(rect, -4, -4), nullptr)));
}

void NSView::setAlphaValue(CGFloat alpha)
{
    // Values outside 0 to 1 are clamped: 1.5 becomes 1 and -0.2 becomes 0.
    m_alphaValue = std::clamp<CGFloat>(alpha, 0, 1);
    setNeedsDisplay(true);
}

CGFloat NSView::effectiveAlpha() const
{
    CGFloat alpha = 1;
    // An alpha of 0.5 on the view and 0.5 on its superview gives 0.25.
    for (const NSView* v = this; v; v = v->superview().get()) alpha *= v->m_alphaValue;
    return alpha;
}

Ref<NSViewAnimator> NSView::animator() { return NSViewAnimator::animatorForView(this); }

void NSView::drawInWindow(const NSRect& windowRect)
{
    // A hidden view returns before its subviews are reached, so a hidden ancestor hides the whole
    // subtree.
    if (isHidden()) return;
    auto w = window();
    if (!w) return;
    NSRect visible;
    // One walk gives both the transform and the visible area.
    const CGAffineTransform toWindowTransform = toWindow(*this, &visible);
    const NSRect area = intersect(windowRect, visible);
    // A subview's visible area lies inside its parent's, so when this area is empty the subviews
    // have nothing to draw either.
    if (NSIsEmptyRect(area)) return;
    auto context = NSGraphicsContext::currentContext();
    if (!context) return;
    CGContext* port = context->graphicsPort();
    const CGAffineTransform base = w->baseToSurfaceTransform();
    // The clip is set in base coordinates and the visible area is recorded as the base clip in
    // surface coordinates. Only then is the view's transform installed; restoreGState below undoes
    // all of it.
    port->saveGState();
    port->setCTM(base);
    port->clipToRect(area);
    port->setBaseClip(CGRectApplyAffineTransform(visible, base));
    port->setCTM(CGAffineTransformConcat(toWindowTransform, base));
    port->setAlpha(effectiveAlpha());
    const bool wasFlipped = context->isFlipped();
    context->setFlipped(isFlipped());
    // The drawn area mapped back into bounds and clipped to them. It is both the rectangle
    // drawRect gets and the one needsToDrawRect tests.
    const NSRect local =
        intersect(CGRectApplyAffineTransform(area, CGAffineTransformInvert(toWindowTransform)), bounds());
    m_rectsBeingDrawn = {local};
    // Keeps the view alive while drawRect runs, in case drawing removes it from its superview.
    Ref<NSView> self(this);
    drawRect(local);
    // A layer-backed view's layer is drawn over what drawRect drew.
    NSViewDrawLayerIfBacked(*this, port);
    m_rectsBeingDrawn.clear();
    context->setFlipped(wasFlipped);
    port->restoreGState();
    // Runs after the restore and in array order, so later subviews are drawn over earlier ones;
    // each works out its own transform and clip.
    for (auto& v : std::vector<Ref<NSView>>(m_subviews)) v->drawInWindow(windowRect);
}

void NSView::prepareForDisplay(const NSRect& windowRect)
{
    if (isHidden() || !NSIntersectsRect(windowRect, visibleRectInWindow())) return;
    Ref<NSView> self(this);
    needsDisplay();
    // Iterates a copy because an overriding needsDisplay may lay out and change the subviews.
    for (auto& v : std::vector<Ref<NSView>>(m_subviews)) v->prepareForDisplay(windowRect);
}

// --- Events ---

bool NSView::mouse(NSPoint point, const NSRect& rect) const { return NSMouseInRect(point, rect, isFlipped()); }

Ref<NSView> NSView::hitTest(NSPoint pointInSuperview)
{
    if (isHidden()) return nullptr;
    auto sup = superview();
    // An unrotated view is rejected against its frame, using the superview's flipping. A turned
    // frame is not its real shape, so that test waits for bounds coordinates.
    if (m_frameRotation == 0 && !NSMouseInRect(pointInSuperview, frame(), sup && sup->isFlipped())) return nullptr;
    // The top view has no superview, so its point is treated as window base and taken through the
    // inverse of its whole transform.
    NSPoint local = sup ? convertPointFromView(pointInSuperview, sup)
                        : CGPointApplyAffineTransform(pointInSuperview, CGAffineTransformInvert(transformToWindow()));
    // A turned view is hit inside its turned shape, which its bounds are.
    if (m_frameRotation != 0 && !NSMouseInRect(local, bounds(), isFlipped())) return nullptr;
    // Front to back, the reverse of drawing order, so the view drawn on top is hit first.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        Ref<NSView> sub = *it;
        if (auto hit = sub->hitTest(local)) return hit;
    }
    // No subview contains the point, so the view itself is the hit.
    return this;
}

bool NSView::performKeyEquivalent(const Ref<NSEvent>& event)
{
    // Hidden subviews are skipped; the first subview, from the back, that handles the event stops
    // the search.
    for (auto& v : std::vector<Ref<NSView>>(m_subviews))
        if (!v->isHidden() && v->performKeyEquivalent(event)) return true;
    return false;
}

Id NSView::menuForEvent(const Ref<NSEvent>&) { return menu(); }

void NSView::rightMouseDown(const Ref<NSEvent>& event)
{
    // menuForEvent answers menu() unless overridden; only an NSMenu pops up, anything else passes
    // the event up the responder chain.
    if (auto menu = dynamic_ref_cast<NSMenu>(menuForEvent(event))) {
        NSMenu::popUpContextMenu(menu, event, Ref<NSView>(this));
        return;
    }
    NSResponder::rightMouseDown(event);
}

void NSView::setNextKeyView(const Ref<NSView>& next)
{
    linkNextKeyView(next);
    // A nil next view clears the hand-set flag, so the window's own ordering may link this view
    // again.
    m_keyViewSetByHand = next != nullptr;
}

void NSView::linkNextKeyView(const Ref<NSView>& next)
{
    // The old next view no longer comes after this one.
    if (auto old = m_nextKeyView.get(); old && old->m_previousKeyView.get().get() == this)
        old->m_previousKeyView = nullptr;
    m_nextKeyView = next;
    if (next) next->m_previousKeyView = Ref<NSView>(this);
}

void NSView::setFocusRingType(NSFocusRingType type)
{
    if (type == m_focusRingType) return;
    m_focusRingType = type;
    noteFocusRingMaskChanged();
}

void NSView::noteFocusRingMaskChanged() { setKeyboardFocusRingNeedsDisplayInRect(bounds()); }

// A view outside any window can never become key, whatever it accepts.
bool NSView::canBecomeKeyView() const { return acceptsFirstResponder() && !isHiddenOrHasHiddenAncestor() && window(); }

namespace {

// Follows the loop from the view's neighbour until a view that can become
// key, stopping when the loop comes round.
Ref<NSView> validKeyView(const NSView* start, bool forward)
{
    auto step = [forward](const NSView* v) { return forward ? v->nextKeyView() : v->previousKeyView(); };
    // The start view is counted as seen, so it is never returned. Reaching any seen view ends the
    // walk: in A->B->C->A where none can become key, the walk visits B and C, meets A and answers
    // nil.
    std::vector<const NSView*> seen{start};
    for (auto v = step(start); v; v = step(v.get())) {
        if (std::find(seen.begin(), seen.end(), v.get()) != seen.end()) return nullptr;
        if (v->canBecomeKeyView()) return v;
        seen.push_back(v.get());
    }
    return nullptr;
}

Ref<NSString> viewKey(const char* name) { return NSString::stringWithUTF8String(name); }

}

Ref<NSView> NSView::nextValidKeyView() const { return validKeyView(this, true); }

Ref<NSView> NSView::previousValidKeyView() const { return validKeyView(this, false); }

std::vector<Id> NSView::codableSubviews() const
{
    std::vector<Id> codable;
    for (auto& v : m_subviews)
        if (dynamic_cast<const NSCoding*>(v.get())) codable.push_back(v);
    return codable;
}

void NSView::encodeViewKeys(NSCoder* coder, const NSRect& archivedFrame, bool withSubviews) const
{
    // A sequential coder has no keys, so decodeViewKeys must read the same values in the same
    // order.
    if (!coder->allowsKeyedCoding()) {
        for (double v :
             {archivedFrame.origin.x, archivedFrame.origin.y, archivedFrame.size.width, archivedFrame.size.height})
            coder->encodeDouble(v);
        coder->encodeInt64(int64_t(autoresizingMask()));
        coder->encodeChar(isHidden() ? 1 : 0);
        // The sequential form always writes the array when asked, even empty; the keyed form below
        // leaves NSSubviews out when no subview is codable.
        if (withSubviews) coder->encodeObject(NSArray::arrayWithVector(codableSubviews()));
        return;
    }
    coder->encodeRect(archivedFrame, viewKey("NSFrame"));
    coder->encodeInteger(NSInteger(autoresizingMask()), viewKey("NSAutoresizingMask"));
    coder->encodeBool(isHidden(), viewKey("NSHidden"));
    if (!withSubviews) return;
    auto codable = codableSubviews();
    if (!codable.empty()) coder->encodeObject(NSArray::arrayWithVector(std::move(codable)), viewKey("NSSubviews"));
}

void NSView::decodeViewKeys(NSCoder* coder, bool withSubviews)
{
    Ref<NSArray> subviews;
    if (!coder->allowsKeyedCoding()) {
        NSRect f;
        f.origin.x = coder->decodeDouble();
        f.origin.y = coder->decodeDouble();
        f.size.width = coder->decodeDouble();
        f.size.height = coder->decodeDouble();
        // Calls the virtual initWithFrame, which sets both frame and bounds; with no window yet,
        // the setters below mark nothing dirty.
        initWithFrame(f);
        setAutoresizingMask(NSUInteger(coder->decodeInt64()));
        setHidden(coder->decodeChar() != 0);
        if (withSubviews) subviews = dynamic_ref_cast<NSArray>(coder->decodeObject());
    } else {
        initWithFrame(coder->decodeRectForKey(viewKey("NSFrame")));
        setAutoresizingMask(NSUInteger(coder->decodeIntegerForKey(viewKey("NSAutoresizingMask"))));
        setHidden(coder->decodeBoolForKey(viewKey("NSHidden")));
        if (withSubviews) subviews = dynamic_ref_cast<NSArray>(coder->decodeObjectForKey(viewKey("NSSubviews")));
    }
    if (!subviews) return;
    // Objects in the array that are not views are skipped; addSubview appends, so archived order
    // is drawing order.
    for (auto& object : subviews->snapshot())
        if (auto view = dynamic_ref_cast<NSView>(object)) addSubview(view);
}

NSTrackingRectTag NSView::addTrackingRect(const NSRect& rect, const Id& owner, void* userData, bool assumeInside)
{
    // A tracking rectangle is an area reporting entry and exit whatever the window's state;
    // assumeInside adds the flag that treats the pointer as starting inside.
    auto area =
        alloc<NSTrackingArea>()->initWithRect(rect,
                                              NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways |
                                                  (assumeInside ? NSUInteger(NSTrackingAssumeInside) : NSUInteger(0)),
                                              owner, nullptr);
    // The tag comes from the process-wide counter and is what removeTrackingRect later matches.
    area->m_tag = g_nextTrackingTag++;
    area->m_userData = userData;
    addTrackingArea(area);
    return area->m_tag;
}

void NSView::removeTrackingRect(NSTrackingRectTag tag)
{
    // Removes every area carrying the tag.
    std::erase_if(m_trackingAreas, [&](const Ref<NSTrackingArea>& a) { return a->m_tag == tag; });
}

void NSView::addTrackingArea(const Ref<NSTrackingArea>& area)
{
    if (!area) return;
    // Back link so the area knows the view its rectangle is measured in.
    area->m_view = this;
    m_trackingAreas.push_back(area);
}

void NSView::removeTrackingArea(const Ref<NSTrackingArea>& area) { std::erase(m_trackingAreas, area); }

void NSView::addCursorRect(const NSRect& rect, const Id& cursor) { m_cursorRects.push_back({rect, cursor}); }

void NSView::removeCursorRect(const NSRect& rect, const Id& cursor)
{
    // Both rectangle and cursor must match; every matching entry is removed, duplicates included.
    std::erase_if(m_cursorRects, [&](const CursorRect& c) { return c.rect == rect && c.cursor == cursor; });
}

void NSView::setViewController(const Ref<NSResponder>& controller)
{
    Ref<NSResponder> old = m_viewController.get();
    // Nil twice still mends the chain a dead controller left broken.
    if (controller && old == controller) return;
    // What follows the view when no controller sits in between; a
    // controller that is gone took that link with it.
    Ref<NSResponder> next = old ? old->nextResponder() : nextResponder();
    if (!next) next = superview();
    if (old) old->setNextResponder(nullptr);
    m_viewController = controller;
    // Calls the base setter directly, since the override below would forward the link to the
    // controller.
    NSResponder::setNextResponder(controller ? controller : next);
    if (controller) controller->setNextResponder(next);
}

void NSView::setNextResponder(const Ref<NSResponder>& responder)
{
    Ref<NSResponder> controller = m_viewController.get();
    // While a controller is set, a new next responder is placed after the controller, keeping the
    // chain view -> controller -> responder.
    if (controller && responder != controller) return controller->setNextResponder(responder);
    NSResponder::setNextResponder(responder);
}

void NSView::discardCursorRects() { m_cursorRects.clear(); }

void NSView::notifyTrackingAreasChanged() { updateTrackingAreas(); }
