// The raised editor: a framed rectangle with a soft shadow around the value
// being edited, drawn over the text; the selection is drawn only inside it.
// The rollover operations outline a range as a capsule; nothing in the
// inspector uses them yet.
#include <cmath>

#include "AppKit/NSAffineTransform.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSShadow.h"
#include "AppKit/NSWindow.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspector.h"

void ZAKTextViewInspector::drawRect(const NSRect& dirtyRect)
{
    calcSelectedRect();
    NSTextView::drawRect(dirtyRect);
    drawRaisedEditorIfNecessaryInRect(dirtyRect);
}

// How far the raised editor's frame and shadow reach past the value's glyphs
// (the shadow image's margin, the frame's inset and rounding).
constexpr CGFloat kRaisedEditorReach = 18;

void ZAKTextViewInspector::setNeedsDisplayInRect(const NSRect& rect)
{
    // A change near the raised editor moves its frame and shadow, which reach
    // past the lines the change touched: their whole reach is drawn again.
    const NSRect reach = NSInsetRect(m_selectedRect, -kRaisedEditorReach, -kRaisedEditorReach);
    if (NSIsEmptyRect(m_selectedRect) || !NSIntersectsRect(rect, reach)) return NSTextView::setNeedsDisplayInRect(rect);
    NSTextView::setNeedsDisplayInRect(NSUnionRect(NSInsetRect(rect, 0, -kRaisedEditorReach), reach));
}

void ZAKTextViewInspector::calcSelectedRect()
{
    const NSRange glyphs = currentEditingGlyphRange();
    auto manager = layoutManager();
    auto container = textContainer();
    if (glyphs.location == NSNotFound || glyphs.length == 0 || !manager || !container) {
        m_selectedRect = NSZeroRect;
        return;
    }
    auto glyphRect = [&](NSUInteger g) { return manager->boundingRectForGlyphRange(NSMakeRange(g, 1), container); };
    const NSRect first = glyphRect(glyphs.location), last = glyphRect(NSMaxRange(glyphs) - 1);
    NSRect box = first;
    for (NSUInteger g = glyphs.location + 1; g < NSMaxRange(glyphs); ++g) box = NSUnionRect(box, glyphRect(g));
    // A value ending in a line break reaches onto the next line (the break's
    // own box may have no width, which a union would ignore).
    const NSRange characters = currentEditingCharRange();
    if (textStorage()->utf16()[NSMaxRange(characters) - 1] == 0x2028)
        box = NSUnionRect(box, NSMakeRect(first.origin.x, last.origin.y + first.size.height,
                                          std::max<CGFloat>(last.size.width, 1), last.size.height));
    m_selectedRect = NSOffsetRect(box, textContainerOrigin().x, textContainerOrigin().y);
}

void ZAKTextViewInspector::drawRaisedEditorIfNecessaryInRect(const NSRect&)
{
    if (NSEqualRects(m_selectedRect, NSZeroRect)) return;
    const NSRect frame = NSInsetRect(m_selectedRect, -2, -2);
    const NSSize size = NSMakeSize(std::floor(frame.size.width + 0.5), std::floor(frame.size.height + 0.5));
    // A blur costs more than the text around it: the image is made once for
    // the widest frame of that height and focus. Away from its corners the
    // shadow of a rectangle is the same all along, so a narrower frame is its
    // left part and its right part side by side.
    constexpr CGFloat kCorner = 24;
    const bool focused = hasKeyboardFocus();
    const bool fits = m_shadowImage && m_shadowSize.height == size.height && m_shadowFocused == focused &&
                      (m_shadowSize.width == size.width || (m_shadowSize.width > size.width && size.width >= kCorner));
    if (!fits) {
        const CGFloat widest = std::max(size.width, textContainer() ? textContainer()->containerSize().width : 0);
        const CGFloat width = size.width >= kCorner ? widest : size.width;
        m_shadowImage = shadowImageAroundPath(NSBezierPath::bezierPathWithRect(NSMakeRect(0, 0, width, size.height)));
        m_shadowSize = NSMakeSize(width, size.height);
        m_shadowFocused = focused;
    }
    const NSSize made = m_shadowImage->size();
    const CGFloat wanted = size.width + 30, left = std::floor(wanted / 2);
    NSGraphicsContext::saveGraphicsState();
    // The view is flipped: the image is drawn upside down into an upright place.
    auto transform = NSAffineTransform::transform();
    transform->translateXBy(frame.origin.x - 15, frame.origin.y + made.height - 15);
    transform->scaleXBy(1, -1);
    transform->concat();
    if (made.width == wanted) {
        m_shadowImage->drawAtPoint(NSZeroPoint, NSZeroRect, NSCompositingOperationSourceOver, 1.0);
    } else {
        m_shadowImage->drawInRect(NSMakeRect(0, 0, left, made.height), NSMakeRect(0, 0, left, made.height),
                                  NSCompositingOperationSourceOver, 1.0);
        m_shadowImage->drawInRect(NSMakeRect(left, 0, wanted - left, made.height),
                                  NSMakeRect(made.width - (wanted - left), 0, wanted - left, made.height),
                                  NSCompositingOperationSourceOver, 1.0);
    }
    NSGraphicsContext::restoreGraphicsState();
}

Ref<NSImage> ZAKTextViewInspector::shadowImageAroundPath(const Ref<NSBezierPath>& path)
{
    const NSRect bounds = path ? path->bounds() : NSZeroRect;
    auto image = NSImage::initWithSize(NSMakeSize(bounds.size.width + 30, bounds.size.height + 30));
    if (!path) return image;
    image->lockFocus();
    auto transform = NSAffineTransform::transform();
    transform->translateXBy(15, 15);
    transform->concat();
    if (hasKeyboardFocus()) {
        NSGraphicsContext::saveGraphicsState();
        auto shadow = make<NSShadow>();
        shadow->setShadowOffset(NSMakeSize(0, -4.479167));
        shadow->setShadowBlurRadius(5.520833);
        shadow->set();
        NSColor::whiteColor()->setFill();
        path->fill();
        NSGraphicsContext::restoreGraphicsState();
    }
    // Only the shadow outside the frame stays: the inside shows the text.
    NSGraphicsContext::saveGraphicsState();
    path->addClip();
    NSColor::clearColor()->setFill();
    NSRectFillUsingOperation(bounds, NSCompositingOperationCopy);
    NSGraphicsContext::restoreGraphicsState();
    NSColor::colorWithDeviceRed(0.6, 0.6, 0.6, 1.0)->setStroke();
    path->stroke();
    image->unlockFocus();
    return image;
}

bool ZAKTextViewInspector::hasKeyboardFocus() const
{
    auto w = window();
    return w && w->isKeyWindow() && w->firstResponder() == Ref<NSResponder>(const_cast<ZAKTextViewInspector*>(this));
}

Ref<NSBezierPath> ZAKTextViewInspector::rolloverForCharacterRange(NSRange range)
{
    auto manager = layoutManager();
    auto path = make<NSBezierPath>();
    if (!manager) return path;
    const NSRect box =
        manager->boundingRectForGlyphRange(manager->glyphRangeForCharacterRange(range, nullptr), textContainer());
    const CGFloat r = box.size.height / 2;
    path->appendBezierPathWithArcWithCenter(NSMakePoint(box.origin.x, box.origin.y + r), r, 90, 270, false);
    path->appendBezierPathWithArcWithCenter(NSMakePoint(NSMaxX(box), box.origin.y + r), r, 270, 90, false);
    path->closePath();
    return path;
}

void ZAKTextViewInspector::drawRolloverIfNecessaryInRect(const NSRect&)
{
    auto manager = layoutManager();
    if (!m_rollover || !manager) return;
    NSColor::grayColor()->setFill();
    m_rollover->fill();
    const bool background = drawsBackground();
    setDrawsBackground(false);
    const NSRect bounds = m_rollover->bounds();
    manager->drawGlyphsForGlyphRange(manager->glyphRangeForBoundingRect(bounds, textContainer()),
                                     textContainerOrigin());
    setDrawsBackground(background);
}
