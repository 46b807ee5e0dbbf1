/*
 * Implements the state half of the context: whole-state save and restore, transform and style
 * setters, and helpers that turn rectangles, images and colour samples into calls on the backend's
 * virtual path, image and gradient operations.
 */
#include "CoreGraphics/CGContext.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(CGContext)

void CGContext::saveGState()
{
    // Pushes a full copy first, then lets the backend mirror the save through didSave.
    m_stack.push_back(m_state);
    didSave();
}

void CGContext::restoreGState()
{
    if (m_stack.empty()) return;
    // The state is restored before didRestore, so the backend sees the restored values.
    m_state = std::move(m_stack.back());
    m_stack.pop_back();
    didRestore();
}

void CGContext::concatCTM(const CGAffineTransform& t) { m_state.ctm = CGAffineTransformConcat(t, m_state.ctm); }

void CGContext::setCTM(const CGAffineTransform& t) { m_state.ctm = t; }

void CGContext::drawLinearSamples(const std::vector<CGRGBA>& samples, CGPoint start, CGPoint end, uint32_t options)
{
    std::vector<CGGradientStop> stops;
    stops.reserve(samples.size());
    // Spreads the stops evenly over 0 to 1. Three samples give 0, 0.5 and 1. A single sample sits
    // at 0 because the divisor falls back to 1, and no samples give no stops.
    CGFloat last = samples.size() > 1 ? CGFloat(samples.size() - 1) : 1;
    for (size_t i = 0; i < samples.size(); ++i) stops.push_back({CGFloat(i) / last, samples[i]});
    drawLinearGradient(stops, start, end, options);
}

void CGContext::setLineDash(CGFloat phase, const CGFloat* lengths, size_t count)
{
    m_state.strokeStyle.dashPhase = phase;
    // A null lengths array gives no dash, whatever the count.
    m_state.strokeStyle.dash.assign(lengths, lengths + (lengths ? count : 0));
}

void CGContext::setShadow(CGSize offset, CGFloat blur, const CGRGBA& color)
{
    // The shadow is enabled only when its colour has some alpha.
    m_state.shadow = {color.a > 0, offset, blur, color};
}

namespace {
CGPathElements rectPath(const CGRect& rect)
{
    CGPathElements path;
    path.appendRect(rect);
    return path;
}
}

void CGContext::clipToRect(const CGRect& rect) { clipToPath(rectPath(rect), CGPathFillRule::NonZero); }

void CGContext::clipToRects(const std::vector<CGRect>& rects)
{
    // Every outline runs the same way: under non-zero overlaps stay inside.
    CGPathElements path;
    for (const CGRect& r : rects) path.append(rectPath(r));
    clipToPath(path, CGPathFillRule::NonZero);
}

void CGContext::fillRect(const CGRect& rect) { fillPath(rectPath(rect), CGPathFillRule::NonZero); }

void CGContext::strokeRect(const CGRect& rect) { strokePath(rectPath(rect)); }

void CGContext::drawImageInRect(const CGRect& rect, const Ref<CGImage>& image)
{
    if (!image) return;
    CGRect r = CGRectStandardize(rect);
    CGFloat w = static_cast<CGFloat>(image->width()), h = static_cast<CGFloat>(image->height());
    // Pixel row 0 is the image's top, at the rectangle's max y.
    CGAffineTransform toUser{r.size.width / w, 0, 0, -r.size.height / h, r.origin.x, NSMaxY(r)};
    drawImage(image, CGRectMake(0, 0, w, h), toUser, 1);
}

bool CGContext::userSpaceIsYUp() const
{
    const CGAffineTransform& t = m_state.ctm;
    // A negative determinant means the mapping reverses orientation against the y-down device. For
    // an unrotated flip such as scale (1, -1), that is a y-up space.
    return t.a * t.d - t.b * t.c < 0;
}

void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, const Ref<CGColor>& color)
{
    // A nil colour turns the shadow off.
    if (!color) {
        c->clearShadow();
        return;
    }
    c->setShadow(offset, blur, color->rgba());
}

// Black at one third alpha, the same colour as CGShadowStyle's default.
void CGContextSetShadow(CGContextRef c, CGSize offset, CGFloat blur) { c->setShadow(offset, blur, {0, 0, 0, 1.0 / 3}); }
