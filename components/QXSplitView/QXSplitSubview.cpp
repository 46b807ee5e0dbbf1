/*
 * One pane of a QXSplitView: it knows its split view through its superview, keeps its own minimum
 * and maximum size along the split axis, and remembers the share of the total it had when
 * collapsed. Size changes from callers (setDimension, changeDimensionBy, collapse, expand,
 * setHidden) change the frame and then ask the split view to adjust or clear fractions. During
 * layout the split view copies each pane into a subviewCache, works on the cache, and writes
 * results back through QX___updateFromCache, which decides between expanding, collapsing and a
 * plain frame change. Collapse and expand both stop any animation, clear focus inside the pane
 * when it closes, and tell the delegate afterwards.
 */
#include "QXSplitView/QXSplitSubview.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSGraphics.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "QXSplitView/QXSplitAxis.h"
#include "QXSplitView/QXSplitView.h"

NS_CLASS_DEFINE(QXSplitSubview)

using namespace QXSplitAxis;

// Exposes identifier and dimension as settable properties, the limits as read-only ones, and
// collapse, expand and the animation step as actions.
void QXSplitSubview::describeClass(NSClassMembers<QXSplitSubview>& m)
{
    m.property("identifier", &QXSplitSubview::identifier, &QXSplitSubview::setIdentifier);
    m.property("minDimension", &QXSplitSubview::minDimension);
    m.property("maxDimension", &QXSplitSubview::maxDimension);
    m.property("dimension", &QXSplitSubview::dimension, &QXSplitSubview::setDimension);
    m.action("collapse", &QXSplitSubview::collapse);
    m.action("expand", &QXSplitSubview::expand);
    m.action("QX___stepAnimation", &QXSplitSubview::QX___stepAnimation);
}

// The limits start at 1 and the default maximum; NSNotFound marks that no divider is being acted
// on.
void QXSplitSubview::setPaneDefaults(NSSize savedSize)
{
    m_identifier = ""_ns;
    m_tag = 0;
    m_minDimension = 1.0;
    m_maxDimension = QXSplitSubviewDefaultMaxDimension;
    m_fraction = 0.0;
    m_previous = NSZeroRect;
    m_savedSize = savedSize;
    m_actDivider = NSNotFound;
    m_canDragWindow = false;
    m_canCollapse = false;
    m_notInLimits = false;
    m_collapsedByArchive = false;
}

Ref<NSView> QXSplitSubview::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    setPaneDefaults(frame.size);
    return Ref<NSView>(this);
}

QXSplitSubview::~QXSplitSubview() = default;

// --- Relations ---

Ref<QXSplitView> QXSplitSubview::splitView() const
{
    Ref<NSView> superview = this->superview();
    if (!superview) return nullptr;
    // The cast is redone only when the superview changes; a superview that is not a QXSplitView
    // gives a null split view.
    if (!m_splitViewOf.refersTo(superview.get())) {
        m_splitViewOf = superview;
        m_splitViewCast = dynamic_cast<QXSplitView*>(superview.get());
    }
    return Ref<QXSplitView>(m_splitViewCast);
}

Ref<QXSplitView> QXSplitSubview::couplingSplitView() const { return splitView(); }

Ref<QXSplitView> QXSplitSubview::outermostSplitView() const
{
    Ref<QXSplitView> outermost;
    // Climbs while each split view is itself a pane of another; the last one found is the
    // outermost, null when there is none.
    for (auto sv = splitView(); sv; sv = sv->splitView()) outermost = sv;
    return outermost;
}

bool QXSplitSubview::splitViewIsHorizontal() const
{
    auto sv = splitView();
    return sv && sv->isHorizontal();
}

NSUInteger QXSplitSubview::position() const
{
    auto sv = splitView();
    if (!sv) return 0;
    const auto& all = sv->subviews();
    auto it = std::find(all.begin(), all.end(), Ref<NSView>(const_cast<QXSplitSubview*>(this)));
    // A pane not found among the subviews reports 0, the same as the first position.
    return it == all.end() ? 0 : NSUInteger(it - all.begin());
}

void QXSplitSubview::setPosition(NSUInteger position)
{
    auto sv = splitView();
    if (!sv) return;
    // Holds the pane alive while it is out of the view tree between removal and reinsertion.
    Ref<QXSplitSubview> self(this);
    removeFromSuperviewWithoutNeedingDisplay();
    sv->addSubview(self, position);
}

// --- Identity ---

void QXSplitSubview::setIdentifier(const Ref<NSString>& identifier)
{
    // Stored as a copy; null becomes the empty identifier.
    m_identifier = identifier ? static_ref_cast<NSString>(identifier->copy()) : ""_ns;
}

Ref<NSString> QXSplitSubview::description() const
{
    auto base = NSView::description();
    if (!m_identifier || m_identifier->length() == 0) return base;
    return NSString::stringWithFormat("%@(%@)", base, m_identifier);
}

// --- Size and limits ---

void QXSplitSubview::setMinDimension(double minDimension, double maxDimension)
{
    // Limits are whole points and at least 1: e.g. (20.9, 10) gives min 20, then max 10 is raised
    // to 20; a non-finite or sub-1 maximum takes the default.
    m_minDimension = std::isfinite(minDimension) ? std::max(std::floor(minDimension), 1.0) : 1.0;
    m_maxDimension =
        std::isfinite(maxDimension) && maxDimension >= 1 ? std::floor(maxDimension) : QXSplitSubviewDefaultMaxDimension;
    m_maxDimension = std::max(m_maxDimension, m_minDimension);
    const double d = dimension();
    // The split view is told to lay out again only if the current size now falls outside the new
    // limits.
    if (auto sv = splitView(); sv && (d < m_minDimension || d > m_maxDimension)) sv->setMustAdjust();
}

double QXSplitSubview::QX___visibleDimension() const
{
    // A pane restored as collapsed reads as 0 whatever its frame says, until a size change clears
    // the flag in setFrame.
    if (m_collapsedByArchive) return 0;
    return std::max(0.0, along(frame().size, splitViewIsHorizontal()));
}

double QXSplitSubview::dimension() const
{
    const double visible = QX___visibleDimension();
    // A visible pane answers its frame size; a collapsed one answers the size it would get back.
    if (visible > 0) return visible;
    auto sv = splitView();
    const double length = sv ? sv->QX___dimensionWithoutDividers() : 0;
    const double share = m_fraction * length;
    if (!std::isfinite(share)) return m_minDimension;
    // Example: fraction 0.25 of 400 points gives 100, then clamped to the limits; a non-finite
    // share gives the minimum.
    return std::min(std::max(share, m_minDimension), m_maxDimension);
}

void QXSplitSubview::setDimension(double value)
{
    auto sv = splitView();
    if (!sv || !std::isfinite(value)) return;
    value = std::min(std::max(value, m_minDimension), m_maxDimension);
    if (isCollapsed()) {
        // A collapsed pane keeps only the new share; it stays collapsed.
        m_fraction = value / sv->QX___dimensionWithoutDividers();
        return;
    }
    NSSize size = frame().size;
    setAlong(size, sv->isHorizontal(), value);
    setFrameSize(size);
    // The other panes give or take the space, this one keeping the size just set.
    sv->adjustSubviewsExcepting(Ref<QXSplitSubview>(this));
}

double QXSplitSubview::changeDimensionBy(double delta, bool mayCollapse, bool move)
{
    auto sv = splitView();
    // Changes smaller than one point in size, and NaN, do nothing and report 0.
    if (!sv || !(std::fabs(delta) >= 1)) return 0;
    const bool horizontal = sv->isHorizontal();
    const double old = QX___visibleDimension();
    double now = std::max(old + delta, 0.0);
    if (now < old) {
        if (now < m_minDimension) {
            // Example with minimum 100: shrinking to 40 collapses (below 45) when allowed;
            // shrinking to 50 stops at 100.
            if (mayCollapse && canCollapse() && now < std::max(0.45 * m_minDimension, 1.0)) return QX___collapse();
            now = m_minDimension;
        }
    } else if (now > old) {
        if (old < 1) {
            // A collapsed pane opens only when the drag passes 55% of its minimum, e.g. beyond 55
            // for a minimum of 100.
            if (!(now > 0.55 * m_minDimension)) return 0;
            now = std::max(QX___expandAndSetToMinimum(true), now);
        }
        now = std::min(now, m_maxDimension);
    }
    // Within the same whole point the frame is left alone, but the fractional change is still
    // reported.
    if (std::trunc(now) == std::trunc(old)) return now - old;
    NSRect f = frame();
    setAlong(f.size, horizontal, now);
    // Moving the origin against the change keeps the far edge still: growing by 30 from origin 200
    // puts the origin at 170.
    if (move) setAlong(f.origin, horizontal, along(f.origin, horizontal) - (now - old));
    setFrame(f);
    sv->QX___setMustClearFractions();
    sv->setMustAdjust();
    return now - old;
}

// --- States ---

bool QXSplitSubview::canShrink() const
{
    const double visible = QX___visibleDimension();
    // A collapsible pane can shrink while any of it is visible; otherwise only while above its
    // minimum.
    return canCollapse() ? visible > 0 : visible > m_minDimension;
}

bool QXSplitSubview::canExpand() const { return QX___visibleDimension() < m_maxDimension; }

bool QXSplitSubview::canCollapse() const
{
    auto sv = splitView();
    // A lone pane never collapses; the delegate's answer, when it gives one, overrides the pane's
    // own setting.
    if (!sv || sv->QX___numberOfSubviews() < 2) return false;
    if (auto* delegate = sv->delegateProtocol())
        if (auto answer = delegate->splitViewCanCollapse(sv.get(), const_cast<QXSplitSubview*>(this))) return *answer;
    return m_canCollapse;
}

// --- Collapse and expand ---

double QXSplitSubview::collapse() { return QX___collapse(); }

double QXSplitSubview::expand() { return QX___expandAndSetToMinimum(false); }

bool QXSplitSubview::collapseWithAnimation() { return collapseWithAnimation(true, true); }

bool QXSplitSubview::expandWithAnimation() { return expandWithAnimation(true, true); }

double QXSplitSubview::QX___collapse()
{
    auto sv = splitView();
    // Returns 0 when there is no split view, the pane is already collapsed, or collapsing is not
    // allowed.
    if (!sv || isCollapsed() || !canCollapse()) return 0;
    QX___clearResponder();
    const double old = QX___visibleDimension();
    NSRect f = frame();
    setAlong(f.size, sv->isHorizontal(), 0);
    // The share of the total it had is kept so expand can restore it.
    QX___finishCollapse(f, old / sv->QX___dimensionWithoutDividers());
    // Negative: the space the pane gave up.
    return -old;
}

double QXSplitSubview::QX___expandAndSetToMinimum(bool toMinimum)
{
    auto sv = splitView();
    if (!sv || !isCollapsed()) return 0;
    double size = m_minDimension;
    double answer = m_minDimension;
    if (!toMinimum) {
        const double length = sv->QX___dimensionWithoutDividers();
        const double f = m_fraction;
        // The share of a total that now also holds this pane.
        size = f >= 1 ? std::floor(length * f) : std::floor(length * f / (1 - f));
        answer = std::floor(length * f);
        // A non-finite or negative size, e.g. from a share of exactly 1, reopens the pane at zero.
        if (!std::isfinite(size) || size < 0) size = 0;
        if (!std::isfinite(answer)) answer = 0;
    }
    NSRect f = frame();
    setAlong(f.size, sv->isHorizontal(), size);
    QX___finishExpand(f, 0);
    return answer;
}

// Pins both limits to the value clamped into the current range, handing back the old limits so
// they can be restored: e.g. limits 50 to 200 and value 300 pin both at 200.
double QXSplitSubview::QX___setMinAndMaxTo(double value, double* savedMin, double* savedMax)
{
    if (savedMin) *savedMin = m_minDimension;
    if (savedMax) *savedMax = m_maxDimension;
    value = std::min(std::max(value, m_minDimension), m_maxDimension);
    m_minDimension = m_maxDimension = value;
    return value;
}

bool QXSplitSubview::QX___clearResponder()
{
    auto window = this->window();
    if (!window) return false;
    auto responder = dynamic_ref_cast<NSView>(window->firstResponder());
    // Only focus held by a view inside this pane is taken away.
    if (!responder || !responder->isDescendantOf(Ref<NSView>(this))) return false;
    // The window may refuse to give up the first responder; then nothing changes.
    if (!window->makeFirstResponder(nullptr)) return false;
    responder->setNeedsDisplay(true);
    return true;
}

void QXSplitSubview::setHidden(bool hidden)
{
    // Setting the same state again does no layout.
    if (hidden == isHidden()) return;
    NSView::setHidden(hidden);
    auto sv = splitView();
    if (!sv) return;
    // A hidden pane gives its space to all the others; a shown one keeps its size and the others
    // adjust around it.
    if (hidden) sv->adjustSubviews();
    else sv->adjustSubviewsExcepting(Ref<QXSplitSubview>(this));
}

// --- Frames set by the layout pass ---

void QXSplitSubview::setFrame(const NSRect& frame)
{
    // Only a change of size ends the archive-collapsed state; a move alone keeps it.
    if (frame.size != this->frame().size) m_collapsedByArchive = false;
    NSView::setFrame(frame);
}

void QXSplitSubview::QX___copyIntoCache(subviewCache& entry)
{
    entry.rect = frame();
    entry.fraction = m_fraction;
    entry.subview = this;
    entry.dimension = QX___visibleDimension();
    // Entries start unfixed; the layout pass decides which to hold.
    entry.fixed = false;
}

void QXSplitSubview::QX___updateFromCache(const subviewCache& entry, double totalDimension)
{
    const double visible = QX___visibleDimension();
    // The cache decides: a pane that became visible is expanded, one that dropped below a point is
    // collapsed, any other just takes the new frame.
    if (entry.dimension >= 1 && visible < 1) {
        QX___finishExpand(entry.rect, entry.fraction);
    } else if (entry.dimension < 1 && visible >= 1) {
        QX___clearResponder();
        // Whole points, as a saved layout brings back a collapsed pane's
        // share: saved again, it reads the same.
        QX___finishCollapse(entry.rect, std::floor(visible) / totalDimension);
    } else {
        QX___setFrame(entry.rect, entry.fraction, true);
    }
}

void QXSplitSubview::QX___setFrame(const NSRect& frame, double fraction, bool notify)
{
    auto sv = splitView();
    if (sv) sv->setMustAdjust();
    m_collapsedByArchive = false;
    setFrame(frame);
    m_fraction = fraction;
    auto* delegate = sv ? sv->delegateProtocol() : nullptr;
    // The delegate is asked only for a frame that differs from the last one it accepted.
    if (notify && delegate && frame != m_previous &&
        delegate->splitViewChangedFrameOfSubviewFromTo(sv.get(), this, m_previous, frame)) {
        // A true answer records the frame, so the same frame again is not reported; any other
        // outcome resets the record so the next call reports.
        m_previous = frame;
        return;
    }
    m_previous = NSZeroRect;
}

void QXSplitSubview::QX___setFrameSize(NSSize size, double fraction)
{
    // Unlike QX___setFrame, sets only the size and tells no delegate.
    if (auto sv = splitView()) sv->setMustAdjust();
    setFrameSize(size);
    m_fraction = fraction;
}

void QXSplitSubview::QX___finishCollapse(const NSRect& frame, double fraction)
{
    // Keeps the pane alive in case the delegate removes it from the split view.
    Ref<QXSplitSubview> self(this);
    const bool stopped = QX___stopAnimation();
    QX___setFrame(frame, fraction, true);
    auto sv = splitView();
    if (sv) sv->QX___setMustClearFractions();
    // A stopped animation may have left a partial drawing behind.
    if (stopped) setNeedsDisplay(true);
    if (auto* delegate = sv ? sv->delegateProtocol() : nullptr) delegate->splitViewDidCollapse(sv.get(), this);
}

void QXSplitSubview::QX___finishExpand(const NSRect& frame, double fraction)
{
    Ref<QXSplitSubview> self(this);
    const bool stopped = QX___stopAnimation();
    QX___setFrame(frame, fraction, true);
    auto sv = splitView();
    if (sv) sv->QX___setMustClearFractions();
    if (stopped) setNeedsDisplay(true);
    if (auto* delegate = sv ? sv->delegateProtocol() : nullptr) delegate->splitViewDidExpand(sv.get(), this);
}

// --- Contents ---

void QXSplitSubview::resizeSubviewsWithOldSize(NSSize oldSize)
{
    auto sv = splitView();
    if (!sv) return;
    const bool horizontal = sv->isHorizontal();
    const NSSize size = frame().size;
    double lower = m_minDimension;
    // During an animation that does not resize the contents, its dimension replaces the minimum as
    // the lower bound.
    if (auto* animation = QX___animationData(false, false); animation && !animation->resize)
        lower = animation->dimension;
    const double alongSize = along(size, horizontal), acrossSize = across(size, horizontal);
    const bool inside = alongSize >= lower && alongSize <= m_maxDimension && acrossSize >= sv->minDimension() &&
                        acrossSize <= sv->maxDimension();
    // Outside its limits the pane leaves its contents where they are and remembers that it did.
    if (!inside) {
        m_notInLimits = true;
        return;
    }
    // Coming back inside the limits, the contents resize from the last size they were laid out
    // for, not from the out-of-limits size.
    NSView::resizeSubviewsWithOldSize(m_notInLimits ? m_savedSize : oldSize);
    m_notInLimits = false;
    m_savedSize = size;
}

// --- Drawing ---

bool QXSplitSubview::isOpaque() const
{
    auto coupling = QXSplitSubview::couplingSplitView();
    // Opaque only when it belongs to a split view that is opaque itself.
    return coupling && coupling->isOpaque();
}

void QXSplitSubview::drawRect(const NSRect& rect)
{
    auto sv = splitView();
    if (!sv) return;
    if (auto background = sv->background()) {
        background->set();
        // Composited over, so a partly transparent background does not wipe what is beneath.
        NSRectFillUsingOperation(rect, NSCompositingOperationSourceOver);
    }
    if (auto* delegate = sv->delegateProtocol()) delegate->splitViewWillDrawSubviewInRect(sv.get(), this, rect);
}

void QXSplitSubview::display()
{
    auto sv = splitView();
    if (!sv) return;
    // While the split view still has to lay out, it is displayed as a whole so this pane draws at
    // its final frame.
    if (sv->mustAdjust()) return sv->display();
    NSView::display();
}
