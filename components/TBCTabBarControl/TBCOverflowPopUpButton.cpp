/*
 * Draws the overflow pull-down's face as two stroked chevrons in a 12-point image. A lighter one
 * is set as the button image and a darker one is kept for the pressed state. Both initialisers
 * call makeFaces, so a button made either way has faces. drawRect picks a face by the cell's
 * highlight and centres it in the bounds.
 */
#include "TBCTabBarControl/TBCOverflowPopUpButton.h"

#include "Foundation/NSClass.h"

#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSImage.h"

#include <cmath>

NS_CLASS_DEFINE(TBCOverflowPopUpButton)

namespace {

constexpr double kFaceSize = 12;

Ref<NSImage> chevrons(double white)
{
    auto image = NSImage::initWithSize(NSMakeSize(kFaceSize, kFaceSize));
    image->lockFocus();
    auto path = NSBezierPath::bezierPath();
    // Each chevron runs from its x out 3.5 points and back, between y 2.5 and 9.5, so the pair
    // spans x 2 to 9.5 inside the 12-point face.
    for (double x : {2.0, 6.0}) {
        path->moveToPoint(NSMakePoint(x, 2.5));
        path->lineToPoint(NSMakePoint(x + 3.5, 6));
        path->lineToPoint(NSMakePoint(x, 9.5));
    }
    path->setLineWidth(1.5);
    NSColor::colorWithCalibratedWhite(white, 1.0)->set();
    path->stroke();
    image->unlockFocus();
    return image;
}

}  // namespace

Ref<TBCOverflowPopUpButton> TBCOverflowPopUpButton::initWithFrame(const NSRect& frame, bool pullsDown)
{
    NSPopUpButton::initWithFrame(frame, pullsDown);
    setBordered(false);
    makeFaces();
    return this;
}

Id TBCOverflowPopUpButton::initWithCoder(NSCoder* coder)
{
    Id decoded = NSPopUpButton::initWithCoder(coder);
    // A failed superclass decode returns null, and then no faces are made.
    if (decoded) makeFaces();
    return decoded;
}

void TBCOverflowPopUpButton::makeFaces()
{
    setImage(chevrons(0.3));
    m_pressedImage = chevrons(0.1);
}

void TBCOverflowPopUpButton::drawRect(const NSRect&)
{
    const bool pressed = cell() && cell()->isHighlighted();
    auto face = pressed ? m_pressedImage : image();
    if (!face) return;
    const NSRect b = bounds();
    const NSSize size = face->size();
    // Flooring puts the face on whole points: bounds 20 by 15 with a 12 by 12 face give an origin
    // of (4, 1) instead of (4, 1.5).
    const NSRect at = NSMakeRect(std::floor(NSMidX(b) - size.width / 2), std::floor(NSMidY(b) - size.height / 2),
                                 size.width, size.height);
    // A zero source rect draws the whole image, and respectFlipped set to true keeps it upright in
    // this flipped view.
    face->drawInRect(at, NSZeroRect, NSCompositeSourceOver, 1.0, true, nullptr);
}
