/*
 * Draws a text field cell row made of an optional leading image, an info text, trailing status and
 * right images, the text itself and an optional colour-label capsule. calcDrawInfo carves these
 * pieces out of the drawing rectangle and stores each in a member rect. Drawing, editing and
 * selecting all run it first and then use those rects, and the text and field editor get
 * m_textRect. In a plain row the capsule fills the free space behind the text; in a highlighted
 * row it shrinks to a small pill drawn over everything else.
 */
#include "ZAKAppKit/ZAKOutlineSourceList/ZAKLabeledImageTextCell.h"

#include <algorithm>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSGradient.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKitExtensions/NSBezierPath+ZAKNSBezierPathExtension.h"
#include "AppKitExtensions/ZAKColorLabelColors.h"
#include "Foundation/NSAttributedString.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(ZAKLabeledImageTextCell)

Ref<NSCell> ZAKLabeledImageTextCell::initTextCell(const Ref<NSString>& text)
{
    NSTextFieldCell::initTextCell(text);
    // m_labelColor is cleared directly rather than through setColorLabelType, so a fresh cell
    // draws no label until a type other than 0 is set.
    m_colorLabelType = 0;
    m_image = m_rightImage = m_statusImage = nullptr;
    m_infoText = nullptr;
    m_labelColor = nullptr;
    m_minImageWidth = m_leftInset = m_rightInset = 0;
    m_middleAlignedText = false;
    clearLayout();
    m_textAttrs = nullptr;
    return this;
}

void ZAKLabeledImageTextCell::clearLayout()
{
    m_capRadius = 0;
    m_imageRect = m_rightImageRect = m_infoTextRect = m_statusImageRect = m_textRect = m_labelRect = NSZeroRect;
}

void ZAKLabeledImageTextCell::setColorLabelType(int32_t type)
{
    // Setting the current type again keeps the colour already looked up.
    if (type == m_colorLabelType) return;
    m_colorLabelType = type;
    m_labelColor = ZAKColorLabelColors::getLabelColorForLabelType(type);
}

void ZAKLabeledImageTextCell::copyValuesFrom(const NSCell& other)
{
    NSTextFieldCell::copyValuesFrom(other);
    const auto* o = dynamic_cast<const ZAKLabeledImageTextCell*>(&other);
    // A cell of another class gets only the base text field values.
    if (!o) return;
    // The copy shares the images, texts, colour and attributes.
    m_colorLabelType = o->m_colorLabelType;
    m_image = o->m_image;
    m_rightImage = o->m_rightImage;
    m_infoText = o->m_infoText;
    m_labelColor = o->m_labelColor;
    m_statusImage = o->m_statusImage;
    m_minImageWidth = o->m_minImageWidth;
    m_leftInset = o->m_leftInset;
    m_rightInset = o->m_rightInset;
    m_middleAlignedText = o->m_middleAlignedText;
    m_capRadius = o->m_capRadius;
    m_imageRect = o->m_imageRect;
    m_rightImageRect = o->m_rightImageRect;
    m_infoTextRect = o->m_infoTextRect;
    m_statusImageRect = o->m_statusImageRect;
    m_textRect = o->m_textRect;
    m_labelRect = o->m_labelRect;
    m_textAttrs = o->m_textAttrs;
}

// --- Layout ---

void ZAKLabeledImageTextCell::calcDrawInfo(const NSRect& rect)
{
    NSTextFieldCell::calcDrawInfo(rect);
    const bool highlighted = isHighlighted();
    NSRect r = drawingRectForBounds(rect);
    // The attributes are rebuilt from the current font on every layout; the info text is measured
    // and drawn with them.
    m_textAttrs = NSMutableDictionary::dictionary();
    m_textAttrs->setObject(font(), NSFontAttributeName);
    clearLayout();
    // Half the drawing height; the label cases below reserve space in multiples of it.
    m_capRadius = r.size.height / 2;

    r.origin.x += m_leftInset;
    r.size.width -= m_leftInset + m_rightInset;

    NSRect slice;
    if (m_image) {
        const NSSize size = m_image->size();
        // Example: a 16-point image with m_minImageWidth 20 takes a 24-point slice from the left
        // and is placed 3 points in, 16 wide.
        NSDivideRect(r, &slice, &r, std::max<CGFloat>(m_minImageWidth, size.width) + 4, NSMinXEdge);
        m_imageRect = NSMakeRect(slice.origin.x + 3, slice.origin.y, size.width, size.height);
    }
    if (m_statusImage) {
        const NSSize size = m_statusImage->size();
        // The status image is cut from the right first, so the right image, cut next, sits to its
        // left.
        NSDivideRect(r, &slice, &r, size.width + 4, NSMaxXEdge);
        m_statusImageRect = NSMakeRect(slice.origin.x + 3, slice.origin.y, size.width, size.height);
    }
    if (m_rightImage) {
        const NSSize size = m_rightImage->size();
        NSDivideRect(r, &slice, &r, size.width + 4, NSMaxXEdge);
        m_rightImageRect = NSMakeRect(slice.origin.x, slice.origin.y, size.width, size.height);
    }
    if (m_infoText && m_infoText->length()) {
        NSDivideRect(r, &slice, &r, NSStringExt::sizeWithAttributes(m_infoText, m_textAttrs).width + 4, NSMinXEdge);
        m_infoTextRect = slice;
    }

    const CGFloat cap = m_capRadius;
    // Without a label colour the text is inset by half the cap radius on each side; an
    // unhighlighted row's label covers all the space left, with the text inset inside it.
    if (!m_labelColor) {
        r = NSInsetRect(r, cap / 2, 0);
    } else if (!highlighted) {
        m_labelRect = r;
        r = NSInsetRect(r, cap / 2, 0);
    } else if (m_statusImage) {
        r.origin.x += cap / 2;
        r.size.width -= cap / 2;
    } else {
        // A highlighted row keeps only a small capsule at the right end.
        m_labelRect = NSMakeRect(NSMaxX(r) - 2 * cap, r.origin.y, 2 * cap, r.size.height - 1);
        // Example: an 18-point height gives cap 9 and an 18 × 17 capsule at the right end; the
        // text loses 22 points there plus 4.5 on the left.
        r.size.width -= 2 * cap + 4;
        r.origin.x += cap / 2;
        r.size.width -= cap / 2;
    }

    m_textRect = r;
    if (m_middleAlignedText) {
        auto attributed = dynamic_ref_cast<NSAttributedString>(objectValue());
        // An attributed object value is measured with its own attributes, plain text with the cell
        // font.
        const CGFloat height = attributed ? NSAttributedStringExt::size(attributed).height
                                          : NSStringExt::sizeWithAttributes(stringValue(), m_textAttrs).height;
        // Example: a 20-point text rect holding 14-point-high text has its origin.y raised by 3 −
        // 0.5 = 2.5.
        m_textRect.origin.y = m_textRect.origin.y - 0.5 + (m_textRect.size.height - height) / 2;
    }
}

// --- Drawing ---

void ZAKLabeledImageTextCell::drawImage(const Ref<NSImage>& image, const NSRect& rect) const
{
    if (!image) return;
    if (drawsBackground()) {
        (backgroundColor() ? backgroundColor() : NSColor::textBackgroundColor())->setFill();
        NSRectFill(rect);
    }
    image->drawInRect(rect, NSZeroRect, NSCompositeSourceOver, 1, true, nullptr);
}

void ZAKLabeledImageTextCell::drawInteriorWithFrame(const NSRect& cellFrame, const Ref<NSView>& controlView)
{
    const NSRect d = drawingRectForBounds(cellFrame);
    calcDrawInfo(d);
    const bool highlighted = isHighlighted();
    const bool hasLabel = m_labelColor && !NSEqualRects(m_labelRect, NSZeroRect);
    // Unhighlighted, the capsule is painted first so the text and images lie on top of it.
    if (!highlighted && hasLabel) drawLabelColorWithFrame(d, controlView);
    NSTextFieldCell::drawInteriorWithFrame(m_textRect, controlView);
    drawImage(m_image, m_imageRect);
    if (m_infoText && m_infoText->length()) NSStringExt::drawAtPoint(m_infoText, m_infoTextRect.origin, m_textAttrs);
    drawImage(m_statusImage, m_statusImageRect);
    drawImage(m_rightImage, m_rightImageRect);
    if (highlighted && hasLabel) drawLabelColorWithFrame(d, controlView);
}

void ZAKLabeledImageTextCell::drawLabelColorWithFrame(const NSRect& rect, const Ref<NSView>&)
{
    if (!m_labelColor) return;
    // In a highlighted row the pill goes over the text and images already
    // drawn: a background fill there would wipe them out.
    if (drawsBackground() && !isHighlighted()) {
        (backgroundColor() ? backgroundColor() : NSColor::textBackgroundColor())->setFill();
        NSRectFill(rect);
    }
    NSGraphicsContext::saveGraphicsState();
    auto path = NSBezierPath::bezierPath();
    // The corner radius is half the full drawing height passed in, so a capsule of that height has
    // fully round ends.
    NSBezierPathAppKitExt::appendBezierPathWithRoundedRectangle(path, m_labelRect, rect.size.height / 2);
    auto light = m_labelColor->blendedColorWithFraction(0.5, NSColor::whiteColor());
    // The gradient runs from the label colour to that colour half blended with white, and falls
    // back to the plain label colour if the blend gives nothing; 270 degrees sets its direction.
    auto gradient = NSGradient::initWithColorsAndLocations({{m_labelColor, 0.0}, {light ? light : m_labelColor, 1.0}});
    gradient->drawInBezierPath(path, 270);
    NSGraphicsContext::restoreGraphicsState();
}

// --- Editing ---

// Drawing lays the cell out for the drawing rectangle of its frame; editing
// does the same, so the field editor lies exactly over the drawn text.
void ZAKLabeledImageTextCell::editWithFrame(const NSRect& frame, const Ref<NSView>& controlView,
                                            const Ref<NSText>& textObj, const Id& delegate, const Ref<NSEvent>&)
{
    calcDrawInfo(drawingRectForBounds(frame));
    // Editing selects the whole text; the layout must not run a second time.
    NSTextFieldCell::selectWithFrame(m_textRect, controlView, textObj, delegate, 0,
                                     NSInteger(editingString()->length()));
}

void ZAKLabeledImageTextCell::selectWithFrame(const NSRect& frame, const Ref<NSView>& controlView,
                                              const Ref<NSText>& textObj, const Id& delegate, NSInteger start,
                                              NSInteger length)
{
    calcDrawInfo(drawingRectForBounds(frame));
    // The base selects within m_textRect, the same rect the text is drawn in.
    NSTextFieldCell::selectWithFrame(m_textRect, controlView, textObj, delegate, start, length);
}
