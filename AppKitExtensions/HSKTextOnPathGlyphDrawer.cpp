#include "AppKitExtensions/HSKTextOnPathGlyphDrawer.h"

#include "AppKit/NSGraphicsContext.h"
#include "CoreGraphics/CGAffineTransform.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(HSKTextOnPathGlyphDrawer)

void HSKTextOnPathGlyphDrawer::layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(
    const Ref<NSLayoutManager>& layoutManager, NSUInteger glyphIndex, NSPoint location, CGFloat pathAngle,
    CGFloat yOffset)
{
    auto context = NSGraphicsContext::currentContext();
    CGContext* port = context ? context->graphicsPort() : nullptr;
    if (!layoutManager || !port) return;
    // Drawing the glyph leaves the current context as it is, so only the
    // port's state needs saving.
    port->saveGState();
    // What an NSAffineTransform translated and then rotated would concatenate,
    // without making one for every glyph.
    port->concatCTM(CGAffineTransformRotate(
        CGAffineTransformTranslate(CGAffineTransformIdentity, location.x, location.y), pathAngle));
    NSPoint inLine = layoutManager->locationForGlyphAtIndex(glyphIndex);
    NSRange one{glyphIndex, 1};
    NSPoint origin = NSMakePoint(-inLine.x, -yOffset);
    layoutManager->drawBackgroundForGlyphRange(one, origin);
    layoutManager->drawGlyphsForGlyphRange(one, origin);
    port->restoreGState();
}
