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
    if (!layoutManager || !context) return;
    NSGraphicsContext::saveGraphicsState();
    // What an NSAffineTransform translated and then rotated would concatenate,
    // without making one for every glyph.
    context->graphicsPort()->concatCTM(CGAffineTransformRotate(
        CGAffineTransformTranslate(CGAffineTransformIdentity, location.x, location.y), pathAngle));
    NSPoint inLine = layoutManager->locationForGlyphAtIndex(glyphIndex);
    NSRange one{glyphIndex, 1};
    NSPoint origin = NSMakePoint(-inLine.x, -yOffset);
    layoutManager->drawBackgroundForGlyphRange(one, origin);
    layoutManager->drawGlyphsForGlyphRange(one, origin);
    NSGraphicsContext::restoreGraphicsState();
}
