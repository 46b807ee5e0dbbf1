/*
 * A segmented cell that draws itself from a theme looked up by its key, falling back to
 * NSSegmentedCell's drawing when no theme is found. drawWithFrame strokes the outline with the
 * theme's shadow and clips to it. It then hands each segment to drawSegment, which fills the
 * segment by state, adds a separator and calls drawInteriorForSegment for the image and label. The
 * key is read and written under a lock, copied on set, carried into copies and archived.
 */
#include "ZAKAppKit/ZAKTSegmentedCell/ZAKTSegmentedCell.h"

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSStringDrawing.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSLog.h"
#include "ZAKAppKit/ZAKThemes/ZAKThemedCellDrawing.h"

NS_CLASS_DEFINE(ZAKTSegmentedCell)

namespace {

const Ref<NSString> kThemeKey = "themeKey"_ns;
constexpr CGFloat kImageLabelGap = 5;
constexpr CGFloat kLeftmostText = 3;

}

Ref<NSString> ZAKTSegmentedCell::themeKey() const
{
    // The lock covers only reading and writing the key, not the theme it resolves to.
    std::lock_guard guard(m_keyLock);
    return m_themeKey;
}

void ZAKTSegmentedCell::setThemeKey(const Ref<NSString>& key)
{
    // The copy is made before locking, so only the assignment happens under the lock.
    auto copy = copiedString(key);
    std::lock_guard guard(m_keyLock);
    m_themeKey = copy;
}

Ref<ZAKTheme> ZAKTSegmentedCell::theme() const { return ZAKThemedCellDrawing::themeForKey(themeKey()); }

void ZAKTSegmentedCell::setSegmentStyle(NSInteger style)
{
    // Any other style is left unapplied and only logged.
    if (style == NSSegmentStyleRounded || style == NSSegmentStyleSmallSquare)
        return NSSegmentedCell::setSegmentStyle(style);
    NSLog("Warning: unsupported segment style for:%@", className());
}

bool ZAKTSegmentedCell::hasText() const
{
    for (NSInteger i = 0; i < segmentCount(); ++i) {
        auto label = labelForSegment(i);
        if (label && label->length() > 0) return true;
    }
    return false;
}

NSRect ZAKTSegmentedCell::drawingRectForBounds(const NSRect& bounds) const
{
    NSRect r = NSSegmentedCell::drawingRectForBounds(bounds);
    auto t = theme();
    // Without a theme, or with one that applies no shadows, the rect is the superclass's. With
    // shadows it shrinks: (0, 0, 100, 24) becomes (1.5, 0.5, 97, 21).
    if (!t || !t->applyShadows()) return r;
    r.origin.x += 1.5;
    r.origin.y += 0.5;
    r.size.width -= 3;
    r.size.height -= 3;
    return r;
}

void ZAKTSegmentedCell::drawWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    auto t = theme();
    if (!t) return NSSegmentedCell::drawWithFrame(frame, controlView);
    const NSRect r = drawingRectForBounds(frame);
    auto outline = segmentStyle() == NSSegmentStyleRounded ? NSBezierPath::bezierPathWithRoundedRect(r, 4, 4)
                                                           : NSBezierPath::bezierPathWithRect(r);
    NSGraphicsContext::saveGraphicsState();
    // The shadow is set only for the outline stroke; the restore keeps it off the segment fills.
    if (isEnabled() && t->applyShadows())
        if (auto shadow = t->dropShadowForBackgroundStyle(backgroundStyle())) shadow->set();
    auto stroke = t->strokeColorForStateMask(0);
    if (!stroke) return NSGraphicsContext::restoreGraphicsState();
    stroke->set();
    outline->stroke();
    NSGraphicsContext::restoreGraphicsState();
    // The clip is set after the restore so it stays for the segments, whose fills stop at the
    // outline.
    outline->addClip();
    for (NSInteger i = 0; i < segmentCount(); ++i)
        drawSegment(i, NSIntersectionRect(rectForSegment(i, frame), r), controlView);
}

void ZAKTSegmentedCell::drawSegment(NSInteger segment, const NSRect& frame, const Ref<NSView>& controlView)
{
    auto t = theme();
    if (!t) return NSSegmentedCell::drawSegment(segment, frame, controlView);
    // Disabled wins over selected; the selected segment asks for the highlighted gradient.
    NSUInteger mask = 0;
    if (!isEnabled()) mask = ZAKThemeStateDisabled;
    else if (segment == selectedSegment()) mask = ZAKThemeStateHighlighted;
    if (auto gradient = t->gradientForStateMask(mask))
        gradient->drawInBezierPath(NSBezierPath::bezierPathWithRect(frame), 90);
    // The light themes answer one gradient for every state; their pressed
    // fill marks the selected segment. The dark ones change the gradient.
    if ((mask & ZAKThemeStateHighlighted) && t->backgroundStyle() == ZAKBackgroundStyleLight)
        if (auto fill = t->fillColorForStateMask(mask)) {
            fill->setFill();
            NSRectFillUsingOperation(frame, NSCompositingOperationSourceOver);
        }
    auto stroke = t->strokeColorForStateMask(0);
    // A separator is drawn at every segment's right edge except the last one's.
    if (stroke && segment != segmentCount() - 1) {
        stroke->set();
        NSBezierPath::strokeLineFromPoint(NSMakePoint(NSMaxX(frame), frame.origin.y),
                                          NSMakePoint(NSMaxX(frame), NSMaxY(frame)));
    }
    drawInteriorForSegment(segment, frame);
}

void ZAKTSegmentedCell::drawInteriorForSegment(NSInteger segment, const NSRect& frame)
{
    auto t = theme();
    if (!t) return;
    // The label's mask follows the cell's highlight, not the segment's selection.
    NSUInteger mask = isEnabled() ? 0 : NSUInteger(ZAKThemeStateDisabled);
    if (isHighlighted()) mask |= ZAKThemeStateHighlighted;
    const CGFloat alpha = t->alphaValueForStateMask(mask);
    auto font = NSFont::controlContentFontOfSize(NSFont::systemFontSizeForControlSize(NSControlSize(controlSize())));
    auto attributes = NSDictionary::dictionaryWithObjectsAndKeys(
        {font, NSFontAttributeName, t->textColorForBackgroundStyle(backgroundStyle(), mask),
         NSForegroundColorAttributeName});
    auto label = labelForSegment(segment);
    if (!label) label = ""_ns;
    const NSSize textSize = NSStringExt::sizeWithAttributes(label, attributes);
    const CGFloat x = frame.origin.x, y = frame.origin.y, w = frame.size.width, h = frame.size.height;

    if (auto image = imageForSegment(segment)) {
        // Named and shared images keep their size: a copy is resized.
        if (imageScalingForSegment(segment) == NSImageScaleProportionallyDown && image->size().height > 0) {
            const NSSize original = image->size();
            image = static_ref_cast<NSImage>(image->copy());
            image->setScalesWhenResized(true);
            image->setSize(NSMakeSize(original.width * (h - 4) / original.height, h - 4));
        }
        const NSSize size = image->size();
        NSRect imageRect = NSMakeRect(x + w / 2 - size.width / 2, y + h / 2 - size.height / 2, size.width, size.height);
        // With a label, the image, the gap and the label are centred as one group. With w 100, a
        // 16-point image and 40 points of text, the group is 61 wide and the image starts at x +
        // 50 - 30.5.
        if (label->length() > 0) imageRect.origin.x = x + w / 2 - (size.width + textSize.width + kImageLabelGap) / 2;
        image->drawInRect(imageRect, NSZeroRect, NSCompositingOperationSourceAtop, alpha, true, nullptr);
        if (label->length() == 0) return;
        NSStringExt::drawInRect(label,
                                NSMakeRect(NSMaxX(imageRect) + kImageLabelGap, y + h / 2 - textSize.height / 2,
                                           textSize.width, textSize.height),
                                attributes);
        return;
    }
    // Without an image the label is centred, with its x kept at no less than kLeftmostText.
    const CGFloat textX = std::max(x + w / 2 - textSize.width / 2, kLeftmostText);
    NSStringExt::drawInRect(label, NSMakeRect(textX, y + h / 2 - textSize.height / 2, textSize.width, textSize.height),
                            attributes);
}

Id ZAKTSegmentedCell::copy() const
{
    auto clone = dynamic_ref_cast<ZAKTSegmentedCell>(NSSegmentedCell::copy());
    if (clone) clone->setThemeKey(themeKey());
    return clone;
}

void ZAKTSegmentedCell::encodeWithCoder(NSCoder* coder) const
{
    NSSegmentedCell::encodeWithCoder(coder);
    coder->encodeObject(themeKey(), kThemeKey);
}

Id ZAKTSegmentedCell::initWithCoder(NSCoder* coder)
{
    NSSegmentedCell::initWithCoder(coder);
    // An archive without the key leaves the cell with a null key.
    setThemeKey(coder->containsValueForKey(kThemeKey) ? ZAKThemedCellDrawing::decodeString(coder, kThemeKey) : nullptr);
    return this;
}
