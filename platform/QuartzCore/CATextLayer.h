#pragma once
// A layer that draws a string (plain or attributed) in a font, size and
// colour, aligned within its bounds. The text itself is set by the text
// system, which installs the drawing and measuring hooks (AppKit does when it
// loads); without them the layer draws nothing and measures zero.
#include <functional>

#include "QuartzCore/CALayer.h"

inline const Ref<NSString> kCAAlignmentNatural = "natural"_ns;
inline const Ref<NSString> kCAAlignmentLeft = "left"_ns;
inline const Ref<NSString> kCAAlignmentRight = "right"_ns;
inline const Ref<NSString> kCAAlignmentCenter = "center"_ns;
inline const Ref<NSString> kCAAlignmentJustified = "justified"_ns;

class CATextLayer : public CALayer {
    NS_OBJECT(CATextLayer, CALayer)
protected:
    CATextLayer() = default;

public:
    static Ref<CATextLayer> layer() { return make<CATextLayer>(); }

    // An NSString or NSAttributedString.
    Id string() const { return m_string; }
    void setString(const Id& string);
    // A font object or a font name; nil is the system font.
    Id font() const { return m_font; }
    void setFont(const Id& font);
    CGFloat fontSize() const { return m_fontSize; }
    void setFontSize(CGFloat size);
    Ref<CGColor> foregroundColor() const { return m_foregroundColor; }
    void setForegroundColor(const Ref<CGColor>& colour);
    Ref<NSString> alignmentMode() const { return m_alignmentMode; }
    void setAlignmentMode(const Ref<NSString>& mode);
    bool isWrapped() const { return m_wrapped; }
    void setWrapped(bool flag);

    bool drawsContent() const override { return m_string != nullptr; }
    void drawInContext(CGContext* context) const override;
    // The size of the text as it would be drawn.
    CGSize preferredFrameSize() const override;

    using DrawHook = std::function<void(const CATextLayer&, CGContext*)>;
    using MeasureHook = std::function<CGSize(const CATextLayer&)>;
    static void setTextHooks(DrawHook draw, MeasureHook measure);

protected:
    void copyLayerValuesFrom(const CALayer& other) override;

private:
    Id m_string;
    Id m_font;
    CGFloat m_fontSize = 36;
    Ref<CGColor> m_foregroundColor = CGColor::createGenericRGB(1, 1, 1, 1);
    Ref<NSString> m_alignmentMode = kCAAlignmentNatural;
    bool m_wrapped = false;
};
