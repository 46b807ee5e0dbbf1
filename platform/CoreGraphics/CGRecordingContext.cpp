/*
 * Implements a context that draws nothing and instead appends one CGRecordedOperation per drawing
 * call to m_operations, in call order. Each call goes through record(), which stamps the entry
 * with the current graphics state, and then fills in the call's own arguments. create sets only
 * the device size; operations() exposes the log and clear() empties it.
 */
#include "CoreGraphics/CGRecordingContext.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(CGRecordingContext)

Ref<CGRecordingContext> CGRecordingContext::create(CGSize deviceSize)
{
    auto context = alloc<CGRecordingContext>();
    context->m_size = deviceSize;
    return context;
}

// Copies the state fields every kind shares. The returned reference points into the vector, so a
// later emplace_back may move it; each caller fills it in immediately.
CGRecordedOperation& CGRecordingContext::record(CGRecordedOperation::Kind kind)
{
    CGRecordedOperation& op = m_operations.emplace_back();
    const CGGState& s = gstate();
    op.kind = kind;
    op.ctm = s.ctm;
    // Fill paint by default; strokePath overwrites it with the stroke paint.
    op.paint = s.fill;
    op.strokeStyle = s.strokeStyle;
    op.operation = s.operation;
    op.alpha = s.alpha;
    op.antialias = s.antialias;
    op.shadow = s.shadow;
    return op;
}

void CGRecordingContext::clipToPath(const CGPathElements& path, CGPathFillRule rule)
{
    auto& op = record(CGRecordedOperation::Kind::Clip);
    op.path = path;
    op.rule = rule;
}

void CGRecordingContext::replaceClip(const CGPathElements& path, CGPathFillRule rule)
{
    auto& op = record(CGRecordedOperation::Kind::ReplaceClip);
    op.path = path;
    op.rule = rule;
}

void CGRecordingContext::clipToMask(const CGRect& rect, const Ref<CGImage>& mask)
{
    auto& op = record(CGRecordedOperation::Kind::ClipToMask);
    op.rect = rect;
    op.image = mask;
}

void CGRecordingContext::fillPath(const CGPathElements& path, CGPathFillRule rule)
{
    auto& op = record(CGRecordedOperation::Kind::Fill);
    op.path = path;
    op.rule = rule;
}

void CGRecordingContext::strokePath(const CGPathElements& path, const CGStrokeStyle& style)
{
    auto& op = record(CGRecordedOperation::Kind::Stroke);
    op.path = path;
    // Strokes log the style passed in, replacing the gstate style that record() copied.
    op.paint = gstate().stroke;
    op.strokeStyle = style;
}

void CGRecordingContext::drawImage(const Ref<CGImage>& image, const CGRect& sourcePixels,
                                   const CGAffineTransform& sourceToUser, CGFloat fraction)
{
    auto& op = record(CGRecordedOperation::Kind::Image);
    op.image = image;
    // rect holds the source pixel rectangle here, while ClipToMask stores the mask rectangle in
    // the same field.
    op.rect = sourcePixels;
    op.imageToUser = sourceToUser;
    op.fraction = fraction;
}

void CGRecordingContext::drawLinearGradient(const std::vector<CGGradientStop>& stops, CGPoint start, CGPoint end,
                                            uint32_t options)
{
    auto& op = record(CGRecordedOperation::Kind::LinearGradient);
    op.stops = stops;
    op.start = start;
    op.end = end;
    op.options = options;
}

void CGRecordingContext::drawRadialGradient(const std::vector<CGGradientStop>& stops, CGPoint startCenter,
                                            CGFloat startRadius, CGPoint endCenter, CGFloat endRadius, uint32_t options)
{
    auto& op = record(CGRecordedOperation::Kind::RadialGradient);
    op.stops = stops;
    // Radial gradients reuse start and end as the two centres.
    op.start = startCenter;
    op.startRadius = startRadius;
    op.end = endCenter;
    op.endRadius = endRadius;
    op.options = options;
}

void CGRecordingContext::showGlyphs(const Ref<CGFont>& font, CGFloat size, std::span<const uint32_t> glyphs,
                                    std::span<const CGPoint> positions, const std::u16string& text)
{
    auto& op = record(CGRecordedOperation::Kind::Glyphs);
    op.font = font;
    op.fontSize = size;
    // The spans do not own their storage, so the glyphs and positions are copied into the entry.
    // Their two lengths are not checked against each other.
    op.glyphs.assign(glyphs.begin(), glyphs.end());
    op.positions.assign(positions.begin(), positions.end());
    op.text = text;
}
