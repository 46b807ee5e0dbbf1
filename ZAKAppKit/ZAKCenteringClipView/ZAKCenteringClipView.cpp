/*
 * Keeps the document view centred along any axis where it is smaller than the clip view. Every
 * change that can move or resize the clip view, or replace its document, ends in centerDocument.
 * constrainScrollPoint pins any scroll along such an axis to the same offset. Both go through
 * centred, so the two paths always agree on that offset.
 */
#include "ZAKAppKit/ZAKCenteringClipView/ZAKCenteringClipView.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(ZAKCenteringClipView)

void ZAKCenteringClipView::initialize() { classRecord().setVersion(1); }

namespace {

// Half the difference, in single precision, halves away from zero.
CGFloat centred(CGFloat document, CGFloat visible) { return std::round(float(document - visible) / 2.0f); }

}  // namespace

// Only an axis where the clip view is larger is changed; the other keeps the current bounds
// origin, so the user's scroll position along it survives.
void ZAKCenteringClipView::centerDocument()
{
    auto document = documentView();
    if (!document) return;
    const NSRect d = document->frame();
    const NSRect v = bounds();
    NSPoint origin = v.origin;
    // Example: a document 200 wide in a clip view 300 wide gives origin.x = round(-100 / 2) = -50.
    if (v.size.width > d.size.width) origin.x = centred(d.size.width, v.size.width);
    if (v.size.height > d.size.height) origin.y = centred(d.size.height, v.size.height);
    scrollToPoint(origin);
}

NSPoint ZAKCenteringClipView::constrainScrollPoint(NSPoint p)
{
    auto document = documentView();
    if (!document) return NSClipView::constrainScrollPoint(p);
    const NSSize d = document->frame().size;
    const NSSize v = bounds().size;
    // When the sizes are equal the axis is not centred: the clamp gives 0..0, so the origin is 0.
    auto axis = [](CGFloat proposed, CGFloat doc, CGFloat visible) {
        if (visible > doc) return centred(doc, visible);
        // Example: document 1000, visible 300, proposed 800 gives min(800, 700) = 700; proposed
        // -20 gives 0.
        return std::round(std::max<CGFloat>(std::min(proposed, doc - visible), 0));
    };
    return NSMakePoint(axis(p.x, d.width, v.width), axis(p.y, d.height, v.height));
}

// Without a document view no menu is shown; the clip view's own menu is not consulted.
Id ZAKCenteringClipView::menuForEvent(const Ref<NSEvent>& event)
{
    auto document = documentView();
    return document ? document->menuForEvent(event) : nullptr;
}

void ZAKCenteringClipView::viewBoundsChanged()
{
    // The base class runs first, so bounds and frame are current when centring reads them.
    NSClipView::viewBoundsChanged();
    centerDocument();
}

void ZAKCenteringClipView::viewFrameChanged()
{
    NSClipView::viewFrameChanged();
    centerDocument();
}

void ZAKCenteringClipView::setFrame(const NSRect& frame)
{
    NSClipView::setFrame(frame);
    centerDocument();
}

void ZAKCenteringClipView::setFrameOrigin(NSPoint origin)
{
    NSClipView::setFrameOrigin(origin);
    centerDocument();
}

void ZAKCenteringClipView::setFrameSize(NSSize size)
{
    NSClipView::setFrameSize(size);
    centerDocument();
}

void ZAKCenteringClipView::setFrameRotation(CGFloat angle)
{
    NSClipView::setFrameRotation(angle);
    centerDocument();
}

void ZAKCenteringClipView::scaleUnitSquareToSize(NSSize size)
{
    NSClipView::scaleUnitSquareToSize(size);
    centerDocument();
}

void ZAKCenteringClipView::setDocumentView(const Ref<NSView>& view)
{
    NSClipView::setDocumentView(view);
    centerDocument();
}
