// Picture wells: one holding a picture, one empty with its hint. A click on
// either offers the picture taker as a sheet over the dimmed window.
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGradient.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSTextField.h"
#include "GalleryPage.h"
#include "ZAKAppKit/ZAKImageView/ZAKImageView.h"

namespace {

// A small landscape drawn here: sky, sun and two hills.
Ref<NSImage> landscape()
{
    return NSImage::imageWithSize(NSMakeSize(160, 100), false, [](NSRect r) {
        auto sky = NSGradient::initWithStartingColor(NSColor::colorWithCalibratedRed(0.45, 0.7, 0.95, 1),
                                                     NSColor::colorWithCalibratedRed(0.85, 0.93, 1, 1));
        sky->drawInRect(r, 270);
        NSColor::colorWithCalibratedRed(1, 0.85, 0.3, 1)->setFill();
        NSBezierPath::bezierPathWithOvalInRect(NSMakeRect(110, 62, 26, 26))->fill();
        NSColor::colorWithCalibratedRed(0.35, 0.6, 0.3, 1)->setFill();
        NSBezierPath::bezierPathWithOvalInRect(NSMakeRect(-40, -60, 150, 110))->fill();
        NSColor::colorWithCalibratedRed(0.25, 0.5, 0.25, 1)->setFill();
        NSBezierPath::bezierPathWithOvalInRect(NSMakeRect(60, -70, 160, 110))->fill();
        return true;
    });
}

Ref<NSView> makePictureWells(NSRect bounds)
{
    auto view = NSObject::alloc<NSView>()->initWithFrame(bounds);
    auto well = [&](CGFloat x, const Ref<NSImage>& image, const char* caption) {
        auto w = NSObject::alloc<ZAKImageView>();
        w->initWithFrame(NSMakeRect(x, 40, 180, 180));
        w->setImage(image);
        view->addSubview(w);
        auto label = NSTextField::labelWithString(NSString::stringWithUTF8String(caption));
        label->setFrame(NSMakeRect(x, 14, 180, 18));
        label->setAlignment(NSTextAlignmentCenter);
        view->addSubview(label);
    };
    well(20, landscape(), "With a picture");
    well(220, nullptr, "Empty");
    return view;
}

}  // namespace

GALLERY_PAGE(pictureWell, {"picture-well", "Picture Well", {420, 240}, makePictureWells});
