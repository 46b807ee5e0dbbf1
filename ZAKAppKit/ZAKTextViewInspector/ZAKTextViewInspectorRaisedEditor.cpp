// The raised editor: a framed rectangle with a soft shadow around the value
// being edited, drawn over the text; the selection is drawn only inside it.
// The rollover operations outline a range as a capsule; nothing in the
// inspector uses them yet.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "AppKit/NSAffineTransform.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSShadow.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSNotificationCenter.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspector.h"

void ZAKTextViewInspector::drawRect(const NSRect& dirtyRect)
{
    calcSelectedRect();
    NSTextView::drawRect(dirtyRect);
    drawRaisedEditorIfNecessaryInRect(dirtyRect);
}

bool ZAKTextViewInspector::needsDisplay() const
{
    const_cast<ZAKTextViewInspector*>(this)->markRaisedEditorChange();
    return NSTextView::needsDisplay();
}

void ZAKTextViewInspector::windowKeyStateChanged(const Id&) { markRaisedEditorChange(); }

void ZAKTextViewInspector::watchKeyStateOfWindow(bool watch)
{
    auto w = window();
    if (watch == m_watchesKeyState || !w) return;
    m_watchesKeyState = watch;
    // Only while an editor is shown: every post searches the centre's
    // registrations.
    auto center = NSNotificationCenter::defaultCenter();
    const Ref<ZAKTextViewInspector> self(this);
    for (const char* name : {NSWindowDidBecomeKeyNotification, NSWindowDidResignKeyNotification}) {
        if (watch) center->addObserver(self, "windowKeyStateChanged:", NSString::stringWithUTF8String(name), w);
        else center->removeObserver(self, NSString::stringWithUTF8String(name), w);
    }
}

void ZAKTextViewInspector::forgetShownRaisedEditor()
{
    watchKeyStateOfWindow(false);
    m_shownRaisedEditor = RaisedEditorLook();
}

void ZAKTextViewInspector::markRaisedEditorChange()
{
    if (!window()) return;
    calcSelectedRect();
    const RaisedEditorLook look = raisedEditorLook(), shown = m_shownRaisedEditor;
    if (look == shown) return;
    m_shownRaisedEditor = look;
    watchKeyStateOfWindow(look.shown);
    // An editor only wider or narrower (a keystroke in its value) draws the
    // same image columns up to the nearer split point.
    if (look.shown && shown.shown && look.image == shown.image && look.frame.origin == shown.frame.origin &&
        look.frame.size.height == shown.frame.size.height) {
        NSRect changed = NSUnionRect(look.ink, shown.ink);
        const CGFloat from = look.origin.x + std::min(look.left, shown.left) - 1;
        changed.size.width = std::max<CGFloat>(NSMaxX(changed) - std::max(from, NSMinX(changed)), 0);
        changed.origin.x = std::max(from, changed.origin.x);
        return setNeedsDisplayInRect(changed);
    }
    if (shown.shown) setNeedsDisplayInRect(shown.ink);
    if (look.shown) setNeedsDisplayInRect(look.ink);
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
    // The union of the glyphs' boxes.
    NSRect box = manager->boundingRectForGlyphRange(glyphs, container);
    // A value ending in a line break reaches onto the next line (the break's
    // own box may have no width, which a union would ignore).
    const NSRange characters = currentEditingCharRange();
    if (textStorage()->utf16()[NSMaxRange(characters) - 1] == 0x2028) {
        auto glyphRect = [&](NSUInteger g) { return manager->boundingRectForGlyphRange(NSMakeRange(g, 1), container); };
        const NSRect first = glyphRect(glyphs.location), last = glyphRect(NSMaxRange(glyphs) - 1);
        box = NSUnionRect(box, NSMakeRect(first.origin.x, last.origin.y + first.size.height,
                                          std::max<CGFloat>(last.size.width, 1), last.size.height));
    }
    m_selectedRect = NSOffsetRect(box, textContainerOrigin().x, textContainerOrigin().y);
}

namespace {

// The part of an image that is not transparent, in points from its top left
// (its pixels are its points).
NSRect inkOfImage(const Ref<NSImage>& image)
{
    auto pixels = image->CGImageForDrawing();
    if (!pixels) return NSZeroRect;
    const size_t width = pixels->width(), height = pixels->height();
    size_t left = width, right = 0, top = height, bottom = 0;
    for (size_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(pixels->data() + y * pixels->bytesPerRow());
        for (size_t x = 0; x < width; ++x) {
            if ((row[x] >> 24) == 0) continue;
            left = std::min(left, x), right = std::max(right, x + 1);
            top = std::min(top, y), bottom = y + 1;
        }
    }
    if (left >= right) return NSZeroRect;
    return NSMakeRect(CGFloat(left), CGFloat(top), CGFloat(right - left), CGFloat(bottom - top));
}

}

ZAKTextViewInspector::RaisedEditorLook ZAKTextViewInspector::raisedEditorLook()
{
    RaisedEditorLook look;
    if (NSEqualRects(m_selectedRect, NSZeroRect)) return look;
    look.shown = true;
    look.frame = NSInsetRect(m_selectedRect, -2, -2);
    const NSSize size = NSMakeSize(std::floor(look.frame.size.width + 0.5), std::floor(look.frame.size.height + 0.5));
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
        m_shadowInk = inkOfImage(m_shadowImage);
        ++m_shadowImageCount;
    }
    const NSSize made = m_shadowImage->size();
    look.image = m_shadowImageCount;
    look.origin = NSMakePoint(look.frame.origin.x - 15, look.frame.origin.y - 15);
    look.width = size.width + 30;
    look.height = made.height;
    look.left = made.width == look.width ? look.width : std::floor(look.width / 2);
    // The ink's margins at either end, around the drawn width; one point
    // more all round for the placement on whole pixels.
    const NSRect ink =
        NSMakeRect(look.origin.x + m_shadowInk.origin.x, look.origin.y + m_shadowInk.origin.y,
                   look.width - m_shadowInk.origin.x - (made.width - NSMaxX(m_shadowInk)), m_shadowInk.size.height);
    look.ink = NSIsEmptyRect(m_shadowInk) ? NSZeroRect : NSInsetRect(ink, -1, -1);
    return look;
}

void ZAKTextViewInspector::drawRaisedEditorIfNecessaryInRect(const NSRect&)
{
    const RaisedEditorLook look = raisedEditorLook();
    if (!look.shown) return;
    const NSSize made = m_shadowImage->size();
    NSGraphicsContext::saveGraphicsState();
    // The view is flipped: the image is drawn upside down into an upright place.
    auto transform = NSAffineTransform::transform();
    transform->translateXBy(look.origin.x, look.origin.y + look.height);
    transform->scaleXBy(1, -1);
    transform->concat();
    // On whole pixels the image's pixels are copied as they are, without
    // being filtered.
    auto context = NSGraphicsContext::currentContext();
    if (auto* port = context ? context->graphicsPort() : nullptr) {
        CGAffineTransform ctm = port->getCTM();
        if (ctm.b == 0 && ctm.c == 0 && std::fabs(ctm.a) == 1 && std::fabs(ctm.d) == 1) {
            ctm.tx = std::round(ctm.tx), ctm.ty = std::round(ctm.ty);
            port->setCTM(ctm);
        }
    }
    if (look.left == look.width) {
        m_shadowImage->drawAtPoint(NSZeroPoint, NSZeroRect, NSCompositingOperationSourceOver, 1.0);
    } else {
        const CGFloat right = look.width - look.left;
        m_shadowImage->drawInRect(NSMakeRect(0, 0, look.left, made.height), NSMakeRect(0, 0, look.left, made.height),
                                  NSCompositingOperationSourceOver, 1.0);
        m_shadowImage->drawInRect(NSMakeRect(look.left, 0, right, made.height),
                                  NSMakeRect(made.width - right, 0, right, made.height),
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
