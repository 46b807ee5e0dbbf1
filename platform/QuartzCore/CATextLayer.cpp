/*
 * Keeps a text layer's properties and hands drawing and measuring to two hooks installed through
 * setTextHooks. Each setter marks the layer for redisplay. Without a string or a hook, drawing
 * does nothing and the preferred size is zero.
 */
#include "QuartzCore/CATextLayer.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(CATextLayer)

namespace {

struct Hooks {
    CATextLayer::DrawHook draw;
    CATextLayer::MeasureHook measure;
};

Hooks& hooks()
{
    // Never destroyed, so the hooks stay usable during static destruction at exit.
    static auto* h = new Hooks;  // set once when the text system loads
    return *h;
}

}

void CATextLayer::setTextHooks(DrawHook draw, MeasureHook measure)
{
    hooks().draw = std::move(draw);
    hooks().measure = std::move(measure);
}

void CATextLayer::setString(const Id& string)
{
    m_string = string;
    setNeedsDisplay();
}

void CATextLayer::setFont(const Id& font)
{
    m_font = font;
    setNeedsDisplay();
}

void CATextLayer::setFontSize(CGFloat size)
{
    m_fontSize = size;
    setNeedsDisplay();
}

void CATextLayer::setForegroundColor(const Ref<CGColor>& colour)
{
    m_foregroundColor = colour;
    setNeedsDisplay();
}

void CATextLayer::setAlignmentMode(const Ref<NSString>& mode)
{
    // A null mode falls back to natural alignment.
    m_alignmentMode = mode ? mode : kCAAlignmentNatural;
    setNeedsDisplay();
}

void CATextLayer::setWrapped(bool flag)
{
    m_wrapped = flag;
    setNeedsDisplay();
}

void CATextLayer::drawInContext(CGContext* context) const
{
    // Draws only with a context, a string and an installed hook.
    if (context && m_string && hooks().draw) hooks().draw(*this, context);
}

CGSize CATextLayer::preferredFrameSize() const
{
    if (!m_string || !hooks().measure) return CGSizeZero;
    return hooks().measure(*this);
}

void CATextLayer::copyLayerValuesFrom(const CALayer& other)
{
    CALayer::copyLayerValuesFrom(other);
    // Text members are copied only from another text layer.
    auto o = dynamic_cast<const CATextLayer*>(&other);
    if (!o) return;
    m_string = o->m_string;
    m_font = o->m_font;
    m_fontSize = o->m_fontSize;
    m_foregroundColor = o->m_foregroundColor;
    m_alignmentMode = o->m_alignmentMode;
    m_wrapped = o->m_wrapped;
}
