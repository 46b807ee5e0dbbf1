// Text layers draw through the text system: the string in the layer's font,
// size and colour, one line per paragraph (wrapped to the bounds when the
// layer wraps), aligned within the bounds' width, from the top.
#include <cmath>

#include "AppKit/NSColor.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSParagraphStyle.h"
#include "AppKit/NSStringDrawing.h"
#include "QuartzCore/CATextLayer.h"

namespace {

Ref<NSFont> fontOf(const CATextLayer& layer)
{
    const CGFloat size = layer.fontSize() > 0 ? layer.fontSize() : 12;
    if (auto font = dynamic_ref_cast<NSFont>(layer.font())) return NSFont::fontWithName(font->fontName(), size);
    if (auto name = dynamic_ref_cast<NSString>(layer.font()))
        if (auto font = NSFont::fontWithName(name, size)) return font;
    return NSFont::systemFontOfSize(size);
}

NSTextAlignment alignmentOf(const CATextLayer& layer)
{
    const auto mode = layer.alignmentMode();
    if (mode->isEqualToString(kCAAlignmentCenter)) return NSTextAlignmentCenter;
    if (mode->isEqualToString(kCAAlignmentRight)) return NSTextAlignmentRight;
    if (mode->isEqualToString(kCAAlignmentJustified)) return NSTextAlignmentJustified;
    return NSTextAlignmentLeft;
}

// An attributed string is drawn as it is; a plain one takes the layer's
// attributes.
Ref<NSAttributedString> textOf(const CATextLayer& layer)
{
    if (auto attributed = dynamic_ref_cast<NSAttributedString>(layer.string())) return attributed;
    auto plain = dynamic_ref_cast<NSString>(layer.string());
    if (!plain) return nullptr;
    auto style = NSObject::make<NSMutableParagraphStyle>();
    style->setAlignment(alignmentOf(layer));
    auto colour = layer.foregroundColor() ? NSColor::colorWithCGColor(layer.foregroundColor()) : NSColor::whiteColor();
    return NSAttributedString::initWithString(
        plain, NSDictionary::dictionaryWithEntries({{NSFontAttributeName, fontOf(layer)},
                                                    {NSForegroundColorAttributeName, colour},
                                                    {NSParagraphStyleAttributeName, style}}));
}

void draw(const CATextLayer& layer, CGContext* port)
{
    auto text = textOf(layer);
    if (!text || !port) return;
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(port, false));
    const CGRect b = layer.bounds();
    // Unwrapped text may run below the bounds: it is cut there, not wrapped.
    NSAttributedStringExt::drawInRect(
        text, layer.isWrapped() ? b : NSMakeRect(b.origin.x, NSMaxY(b) - 1e4, b.size.width, 1e4));
    NSGraphicsContext::restoreGraphicsState();
}

CGSize measure(const CATextLayer& layer)
{
    auto text = textOf(layer);
    if (!text) return CGSizeZero;
    const NSSize size = NSAttributedStringExt::size(text);
    return CGSizeMake(std::ceil(size.width), std::ceil(size.height));
}

const bool installed = [] {
    CATextLayer::setTextHooks(draw, measure);
    return true;
}();

}
