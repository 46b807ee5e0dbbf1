/*
 * Keeps a scrolling window onto a document view: the clip view's bounds origin is the scroll
 * position, and constrainBoundsRect pins it to the document's extent. Setting a document view
 * subscribes to that view's frame and bounds notifications; each such change, and each resize of
 * the clip view, re-pins the origin and tells an enclosing NSScrollView through
 * reflectScrolledClipView. scrollToPoint reports only when the origin actually moved. Unflipped
 * documents shorter than the clip view sit at its top.
 */
#include "AppKit/NSClipView.h"

#include <algorithm>

#include "AppKit/NSGraphics.h"
#include "AppKit/NSScrollView.h"
#include "AppKit/ViewCoding.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNotificationCenter.h"

NS_CLASS_DEFINE(NSClipView)

NSClipView::~NSClipView() { stopObservingDocument(); }

Ref<NSView> NSClipView::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    m_backgroundColor = NSColor::controlBackgroundColor();
    m_drawsBackground = true;
    m_copiesOnScroll = true;
    // The document view's frame is left alone when the clip view resizes; only the scroll origin
    // is re-pinned.
    setAutoresizesSubviews(false);
    return this;
}

void NSClipView::setDocumentView(const Ref<NSView>& view)
{
    // Passing the current document returns here, so observers are not added twice and the scroll
    // position is kept.
    if (view == m_documentView) return;
    // Observers come off before the swap so the old document's notifications no longer move this
    // view.
    stopObservingDocument();
    if (m_documentView) m_documentView->removeFromSuperview();
    m_documentView = view;
    if (view) {
        addSubview(view);
        observeDocument();
    }
    // Start at the document's top: its origin when flipped, its top edge
    // otherwise (constrainScrollPoint pins a short document to its start).
    const NSRect doc = view ? view->frame() : NSZeroRect;
    const NSRect b = bounds();
    // For example, an unflipped document at (0,0) that is 1000 high, in a clip view 300 high,
    // starts at (0,700), which shows its top 300 points.
    scrollToPoint(isFlipped() ? doc.origin : NSMakePoint(doc.origin.x, NSMaxY(doc) - b.size.height));
    reflectInScrollView();
}

void NSClipView::observeDocument()
{
    auto center = NSNotificationCenter::defaultCenter();
    // The blocks hold the clip view weakly, so they do not keep it alive and do nothing once it is
    // gone.
    Weak<NSClipView> weak(this);
    m_frameObserver = center->addObserverForName(NSString::stringWithUTF8String(NSViewFrameDidChangeNotification),
                                                 m_documentView, nullptr, [weak](const Ref<NSNotification>&) {
                                                     if (auto self = weak.get()) self->viewFrameChanged();
                                                 });
    m_boundsObserver = center->addObserverForName(NSString::stringWithUTF8String(NSViewBoundsDidChangeNotification),
                                                  m_documentView, nullptr, [weak](const Ref<NSNotification>&) {
                                                      if (auto self = weak.get()) self->viewBoundsChanged();
                                                  });
}

void NSClipView::stopObservingDocument()
{
    auto center = NSNotificationCenter::defaultCenter();
    if (m_frameObserver) center->removeObserver(m_frameObserver);
    if (m_boundsObserver) center->removeObserver(m_boundsObserver);
    m_frameObserver = nullptr;
    m_boundsObserver = nullptr;
}

bool NSClipView::isFlipped() const { return m_documentView && m_documentView->isFlipped(); }

NSRect NSClipView::documentRect() const
{
    // With no document the allowed range is the current bounds, so no scroll can move the origin.
    if (!m_documentView) return bounds();
    NSRect doc = m_documentView->frame();
    const NSSize size = bounds().size;
    // A document narrower or shorter than the clip view is treated as clip-sized. For example,
    // width 200 in a 500-wide clip becomes 500, which leaves only its minimum x as a valid origin.
    doc.size.width = std::max(doc.size.width, size.width);
    doc.size.height = std::max(doc.size.height, size.height);
    return doc;
}

NSRect NSClipView::documentVisibleRect() const
{
    if (!m_documentView) return NSZeroRect;
    // The clip bounds are expressed in document coordinates and then cut to the document, so empty
    // area past its edges is not counted.
    const NSRect visible = m_documentView->convertRectFromView(bounds(), Ref<NSView>(const_cast<NSClipView*>(this)));
    return NSIntersectionRect(visible, m_documentView->bounds());
}

NSRect NSClipView::constrainBoundsRect(const NSRect& proposed)
{
    const NSRect doc = documentRect();
    NSRect r = proposed;
    // For example, a document spanning x 0 to 1000 and a 300-wide clip clamp a proposed x of 900
    // to 700.
    r.origin.x = std::clamp(r.origin.x, NSMinX(doc), std::max(NSMinX(doc), NSMaxX(doc) - r.size.width));
    // An unflipped document shorter than the clip view sits at its top.
    if (!isFlipped() && m_documentView && m_documentView->frame().size.height < r.size.height)
        r.origin.y = NSMaxY(m_documentView->frame()) - r.size.height;
    else r.origin.y = std::clamp(r.origin.y, NSMinY(doc), std::max(NSMinY(doc), NSMaxY(doc) - r.size.height));
    return r;
}

NSPoint NSClipView::constrainScrollPoint(NSPoint proposedOrigin)
{
    return constrainBoundsRect({proposedOrigin, bounds().size}).origin;
}

void NSClipView::scrollToPoint(NSPoint newOrigin)
{
    const NSPoint origin = constrainScrollPoint(newOrigin);
    // When the origin does not change, nothing is set and the scroll view is not told.
    if (origin == bounds().origin) return;
    setBoundsOrigin(origin);
    reflectInScrollView();
}

bool NSClipView::autoscroll(const Ref<NSEvent>& event)
{
    if (!event || !m_documentView) return false;
    // Passing nil converts from window coordinates.
    const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
    const NSRect b = bounds();
    NSPoint origin = b.origin;
    // The view scrolls by the distance the pointer lies outside the bounds. For example, bounds x
    // 0 to 300 and a pointer at 320 move the origin 20 right.
    if (p.x < NSMinX(b)) origin.x -= NSMinX(b) - p.x;
    else if (p.x > NSMaxX(b)) origin.x += p.x - NSMaxX(b);
    if (p.y < NSMinY(b)) origin.y -= NSMinY(b) - p.y;
    else if (p.y > NSMaxY(b)) origin.y += p.y - NSMaxY(b);
    const NSPoint before = b.origin;
    scrollToPoint(origin);
    // This answers NO when the document edge stopped the scroll.
    return bounds().origin != before;
}

void NSClipView::viewFrameChanged() { followDocument(); }

void NSClipView::viewBoundsChanged() { followDocument(); }

void NSClipView::followDocument()
{
    // The origin is re-pinned after the document changes size. The scroll view is always told, so
    // its scrollers follow even when the origin stays.
    const NSPoint before = bounds().origin;
    const NSPoint origin = constrainScrollPoint(before);
    if (origin != before) setBoundsOrigin(origin);
    reflectInScrollView();
}

void NSClipView::reflectInScrollView()
{
    if (auto scrollView = dynamic_ref_cast<NSScrollView>(superview())) scrollView->reflectScrolledClipView(this);
}

void NSClipView::setFrame(const NSRect& frame)
{
    // A larger clip view can leave the old origin out of range, so it is re-pinned here.
    NSView::setFrame(frame);
    viewFrameChanged();
}

// Going through setFrame makes a size-only change re-pin the origin too.
void NSClipView::setFrameSize(NSSize size) { setFrame({frame().origin, size}); }

void NSClipView::setDrawsBackground(bool flag)
{
    if (flag == m_drawsBackground) return;
    m_drawsBackground = flag;
    setNeedsDisplay(true);
}

void NSClipView::setBackgroundColor(const Ref<NSColor>& color)
{
    m_backgroundColor = color;
    setNeedsDisplay(true);
}

void NSClipView::drawRect(const NSRect& dirtyRect)
{
    // With drawing off or no colour, nothing is filled and whatever lies beneath shows through.
    if (!m_drawsBackground || !m_backgroundColor) return;
    m_backgroundColor->setFill();
    NSRectFill(dirtyRect);
}

void NSClipView::encodeWithCoder(NSCoder* coder) const
{
    ViewCoding::encodeView(*this, coder);
    ViewCoding::encodeIfCodable(coder, m_documentView, "NSDocView");
    ViewCoding::encodeIfCodable(coder, m_backgroundColor, "NSBGColor");
    coder->encodeBool(m_drawsBackground, ViewCoding::key("NSDrawsBackground"));
}

Id NSClipView::initWithCoder(NSCoder* coder)
{
    ViewCoding::decodeView(*this, coder);
    // As in initWithFrame, subviews are not resized with the clip view.
    setAutoresizesSubviews(false);
    m_drawsBackground = coder->decodeBoolForKey(ViewCoding::key("NSDrawsBackground"));
    m_backgroundColor = dynamic_ref_cast<NSColor>(coder->decodeObjectForKey(ViewCoding::key("NSBGColor")));
    // The document is set last, so it is observed and scrolled to its start. A missing key or a
    // non-view object decodes to null, which leaves the clip view empty.
    setDocumentView(dynamic_ref_cast<NSView>(coder->decodeObjectForKey(ViewCoding::key("NSDocView"))));
    return this;
}
