/*
 * Draws three cell kinds for the button bar family: an anchored push button, a free-standing
 * variant with its own bezel, and an anchored pop-up button with a drawn arrow. Colors, gradients
 * and the title shadow are built once in shared structs that every cell reads. The anchored bezel
 * depends on its bar: it checks whether the control's direct superview is a bottom
 * ZAKAnchoredButtonBar and, for a top bar, reads the edge flags the bar sets on its members while
 * drawing. Titles get an 11-point system font, a color chosen by enabled state and the shared
 * shadow. A pressed cell gets a dark overlay after its normal drawing.
 */
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredButtonCell.h"

#include <cmath>

#include "AppKit/NSAffineTransform.h"
#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSShadow.h"
#include "AppKitExtensions/NSColor+ZAKExtension.h"
#include "AppKitExtensions/NSImage+ZAKNSImage_Extension.h"
#include "AppKitExtensions/ZAKMultiGradient.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredBarMember.h"
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredButtonBar.h"

NS_CLASS_DEFINE(ZAKAnchoredButtonCell)
NS_CLASS_DEFINE(ZAKUnanchoredButtonCell)
NS_CLASS_DEFINE(ZAKAnchoredPopUpButtonCell)

namespace {

Ref<NSColor> white(CGFloat w, CGFloat a = 1) { return NSColor::colorWithCalibratedWhite(w, a); }

// The drawing objects of the anchored cells, made once.
struct TileLook {
    // White levels are out of 255; each disabled color keeps its enabled grey at 0.6 alpha.
    Ref<ZAKMultiGradient> background = ZAKMultiGradient::aquaNormalGradient();
    Ref<NSColor> bottomBarLine = white(202.0 / 255);
    Ref<NSColor> edgeLine = white(170.0 / 255);
    Ref<NSColor> topBarLine = white(190.0 / 255);
    Ref<NSColor> innerHighlight = white(1, 0.5);
    Ref<NSColor> bottomBarSideShade = white(0, 0.2);
    Ref<NSColor> topBarSideShade = white(0, 0.25);
    Ref<NSColor> pressedOverlay = white(0, 0.35);
    Ref<NSColor> text = white(10.0 / 255);
    Ref<NSColor> disabledText = white(10.0 / 255, 0.6);
    Ref<NSColor> image = white(72.0 / 255);
    Ref<NSColor> disabledImage = white(72.0 / 255, 0.6);
    Ref<NSShadow> textShadow = [] {
        auto shadow = NSShadow::shadow();
        // A light copy drawn one point off on y behind titles and arrows.
        shadow->setShadowOffset(NSMakeSize(0, -1));
        shadow->setShadowColor(white(1, 0.75));
        return shadow;
    }();
};

const TileLook& tile()
{
    // Never deleted, like the other shared looks, so it outlives every cell.
    static const TileLook* shared = new TileLook;
    return *shared;
}

// The free-standing cell's own set.
struct UnanchoredLook {
    Ref<ZAKMultiGradient> background = ZAKMultiGradient::aquaNormalGradient();
    Ref<NSColor> bottomShade = white(0, 0.08);
    Ref<NSColor> lowerLine = white(126.0 / 255);
    Ref<NSColor> upperAndSideLine = white(151.0 / 255);
    Ref<NSColor> topHighlight = white(1, 0.54);
};

const UnanchoredLook& unanchored()
{
    static const UnanchoredLook* shared = new UnanchoredLook;
    return *shared;
}

Ref<NSImage> arrowImage()
{
    // Looked up once in the bundle holding ZAKAnchoredPopUpButtonCell; when the resource is absent
    // the empty reference is kept, and drawArrowInFrame then draws nothing.
    static const Ref<NSImage> arrow = [] {
        auto path = NSBundle::bundleForClass(ZAKAnchoredPopUpButtonCell::staticClass())
                        ->pathForImageResource("ButtonBarPullDownArrow.pdf"_ns);
        return path ? NSImage::initByReferencingFile(path) : Ref<NSImage>();
    }();
    return arrow;
}

// A one-pixel line `position` pixels in from the frame's bottom or left
// edge, or from its top or right edge when fromTopOrRight, whichever way
// the control view is flipped (the pixel-line helper counts from the top
// of a flipped view).
void line(const Ref<NSColor>& color, NSInteger position, NSInteger inset, const NSRect& frame, const Ref<NSView>& view,
          bool horizontal, bool fromTopOrRight)
{
    // Only horizontal lines in a flipped view swap sides, e.g. a top line (fromTopOrRight true) is
    // passed on as false; vertical lines pass through as given.
    const bool flip = horizontal && view && view->isFlipped() ? !fromTopOrRight : fromTopOrRight;
    NSColorAppKitExt::zakDrawPixelThickLineAtPosition(color, position, inset, frame, view, horizontal, flip);
}

// The action template is shared by name: draw a 10 x 10 copy of it.
Ref<NSImage> forDrawing(const Ref<NSImage>& image)
{
    // Any other image, or null, comes back unchanged; the action template is copied so the shared
    // named image keeps its own size.
    if (!image || !image->name() || !image->name()->isEqualToString("NSActionTemplate"_ns)) return image;
    auto copy = dynamic_ref_cast<NSImage>(image->copy());
    copy->setScalesWhenResized(true);
    copy->setSize(NSMakeSize(10, 10));
    return copy;
}

Ref<NSDictionary> withTitleLook(const Ref<NSDictionary>& base, const Ref<NSColor>& color)
{
    // Starts from a copy of the base attributes, so the others stay and only color, font and
    // shadow are replaced.
    auto attributes = NSMutableDictionary::dictionaryWithDictionary(base);
    attributes->setObject(color, NSForegroundColorAttributeName);
    attributes->setObject(NSFont::systemFontOfSize(11), NSFontAttributeName);
    attributes->setObject(tile().textShadow, NSShadowAttributeName);
    return attributes;
}

void overlayPressed(const NSRect& rect)
{
    tile().pressedOverlay->setFill();
    // SourceOver blends the 35% black over what is already drawn, darkening the tile.
    NSRectFillUsingOperation(rect, NSCompositeSourceOver);
}

// The anchored tile: gradient, edge line on top, inner highlights, then the
// lines of a bottom or a top bar.
void drawAnchoredBezel(const NSRect& f, const Ref<NSView>& view)
{
    const auto& look = tile();
    // Only a direct ZAKAnchoredButtonBar superview counts; any other parent, or none, gives the
    // top-bar look.
    auto bar = view ? dynamic_ref_cast<ZAKAnchoredButtonBar>(view->superview()) : nullptr;
    const bool atBottom = bar && bar->isAtBottom();
    // The tile gradient runs at 90 degrees, against the bar's 270.
    look.background->fillRect(f, 90);
    line(look.edgeLine, 0, 0, f, view, true, true);
    line(look.innerHighlight, 1, 1, f, view, false, false);
    line(look.innerHighlight, 1, 1, f, view, false, true);
    if (atBottom) {
        line(look.bottomBarLine, 0, 0, f, view, true, false);
        line(look.bottomBarSideShade, 0, 1, f, view, false, false);
        line(look.bottomBarSideShade, 0, 1, f, view, false, true);
        return;
    }
    line(look.topBarLine, 0, 0, f, view, true, false);
    line(look.topBarSideShade, 0, 1, f, view, false, false);
    line(look.topBarSideShade, 0, 1, f, view, false, true);
    bool left = false, right = false;
    // The edge flags come from the bar's drawLastButtonInsetInRect; a control that is not a bar
    // member draws no end lines.
    if (auto* member = dynamic_cast<ZAKAnchoredBarMember*>(view.get())) {
        left = member->isAtLeftEdgeOfBar();
        right = member->isAtRightEdgeOfBar();
    }
    if (left) line(look.edgeLine, 0, 1, f, view, false, false);
    if (right) line(look.edgeLine, 0, 1, f, view, false, true);
}

// Translate by (0, height), scale by (1, -1).
Ref<NSAffineTransform> flipOver(CGFloat height)
{
    auto flip = NSAffineTransform::transform();
    flip->translateXBy(0, height);
    // Maps y to height - y, e.g. with height 22, y 7 lands at 15.
    flip->scaleXBy(1, -1);
    return flip;
}

void undo(const Ref<NSAffineTransform>& transform)
{
    // Concatenating the inverse cancels the earlier concat without touching any saved graphics
    // state.
    auto inverse = NSAffineTransform::transformWithTransform(transform);
    inverse->invert();
    inverse->concat();
}

}

// --- The anchored button cell ---

Ref<NSCell> ZAKAnchoredButtonCell::initTextCell(const Ref<NSString>& text)
{
    NSButtonCell::initTextCell(text);
    setUp();
    return this;
}

Id ZAKAnchoredButtonCell::initWithCoder(NSCoder* coder)
{
    NSButtonCell::initWithCoder(coder);
    setUp();
    return this;
}

void ZAKAnchoredButtonCell::setUp()
{
    // Momentary push-in: the cell is highlighted only while pressed, and that is when
    // drawWithFrame adds the overlay.
    setButtonType(NSMomentaryPushInButton);
    // The platform's cells are either bezeled or bordered; a button cell
    // draws its bezel when bordered, so that flag is set last.
    setBezeled(true);
    setBordered(true);
    setBezelStyle(NSTexturedSquareBezelStyle);
}

Ref<NSColor> ZAKAnchoredButtonCell::textColor() const { return isEnabled() ? tile().text : tile().disabledText; }

Ref<NSColor> ZAKAnchoredButtonCell::imageColor() const { return isEnabled() ? tile().image : tile().disabledImage; }

Ref<NSDictionary> ZAKAnchoredButtonCell::textAttributes() const
{
    return withTitleLook(NSButtonCell::textAttributes(), textColor());
}

NSRect ZAKAnchoredButtonCell::titleRectForBounds(const NSRect& bounds) const
{
    // Moves the title one point on y from where NSButtonCell places it.
    return NSOffsetRect(NSButtonCell::titleRectForBounds(bounds), 0, 1);
}

void ZAKAnchoredButtonCell::drawWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    NSButtonCell::drawWithFrame(frame, controlView);
    // Drawn after the base drawing, so the overlay covers bezel, image and title alike.
    if (isHighlighted()) overlayPressed(highlightRectForBounds(frame));
}

void ZAKAnchoredButtonCell::drawImage(const Ref<NSImage>& image, const NSRect& frame, const Ref<NSView>& controlView)
{
    // The action template is swapped for its 10 x 10 copy, and the image rect moves one point on
    // y.
    NSButtonCell::drawImage(forDrawing(image), NSOffsetRect(frame, 0, 1), controlView);
}

NSRect ZAKAnchoredButtonCell::drawTitle(const Ref<NSAttributedString>& title, const NSRect& frame, const Ref<NSView>&)
{
    return drawAttributedTitle(title, frame);
}

void ZAKAnchoredButtonCell::drawBezelWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    drawAnchoredBezel(frame, controlView);
}

// --- The unanchored button cell ---

NSRect ZAKUnanchoredButtonCell::highlightRectForBounds(const NSRect& bounds) const { return NSInsetRect(bounds, 0, 1); }

void ZAKUnanchoredButtonCell::drawBezelWithFrame(const NSRect& f, const Ref<NSView>& view)
{
    const auto& look = unanchored();
    // The gradient leaves two points at top and bottom for the lines: shade and darker line at the
    // bottom, highlight and lighter line at the top, and side lines two points in.
    look.background->fillRect(NSInsetRect(f, 0, 2), 270);
    line(look.bottomShade, 0, 0, f, view, true, false);
    line(look.lowerLine, 1, 0, f, view, true, false);
    line(look.upperAndSideLine, 1, 0, f, view, true, true);
    line(look.topHighlight, 0, 0, f, view, true, true);
    line(look.upperAndSideLine, 0, 2, f, view, false, true);
    line(look.upperAndSideLine, 0, 2, f, view, false, false);
}

// --- The anchored pop-up button cell ---

Ref<NSColor> ZAKAnchoredPopUpButtonCell::textColor() const { return isEnabled() ? tile().text : tile().disabledText; }

Ref<NSColor> ZAKAnchoredPopUpButtonCell::imageColor() const
{
    return isEnabled() ? tile().image : tile().disabledImage;
}

Ref<NSDictionary> ZAKAnchoredPopUpButtonCell::textAttributes() const
{
    return withTitleLook(NSPopUpButtonCell::textAttributes(), textColor());
}

NSRect ZAKAnchoredPopUpButtonCell::titleRectForBounds(const NSRect& bounds) const
{
    NSRect r = NSPopUpButtonCell::titleRectForBounds(bounds);
    // Moves the title one point down in y and trims 3 points from each side, e.g. a 60-wide rect
    // becomes 54 wide.
    r.origin.y -= 1;
    return NSInsetRect(r, 3, 0);
}

NSRect ZAKAnchoredPopUpButtonCell::imageRectForBounds(const NSRect& bounds) const
{
    NSRect r = NSPopUpButtonCell::imageRectForBounds(bounds);
    // Widens the slot by one point only when the displayed image is wider, e.g. 16 to 17 for a
    // 17-wide image, then moves it one point right.
    if (auto picture = displayedImage(); picture && picture->size().width > r.size.width) r.size.width += 1;
    r.origin.x += 1;
    return r;
}

void ZAKAnchoredPopUpButtonCell::drawWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    NSPopUpButtonCell::drawWithFrame(frame, controlView);
    if (isHighlighted()) overlayPressed(highlightRectForBounds(frame));
}

NSRect ZAKAnchoredPopUpButtonCell::drawTitle(const Ref<NSAttributedString>& title, const NSRect& frame,
                                             const Ref<NSView>&)
{
    return drawAttributedTitle(title, frame);
}

void ZAKAnchoredPopUpButtonCell::drawBorderAndBackgroundWithFrame(const NSRect& frame, const Ref<NSView>& controlView)
{
    // The bezel is drawn first, so the arrow lies on top of the tile.
    drawAnchoredBezel(frame, controlView);
    drawArrowInFrame(frame);
}

void ZAKAnchoredPopUpButtonCell::drawArrowInFrame(const NSRect& frame)
{
    auto arrow = arrowImage();
    if (!arrow) return;
    auto tinted = NSImageAppKitExt::zakTintedImageWithColor(arrow, imageColor());
    if (!tinted) return;
    // The arrow sits 11 points in from the right edge near the rounded mid-height, e.g. a height
    // of 23 gives 11.5, rounded to 12.
    const CGFloat x = frame.origin.x + frame.size.width - 11;
    const CGFloat m = std::round(float(frame.size.height / 2));
    NSGraphicsContext::saveGraphicsState();
    auto flip = flipOver(frame.size.height);
    // Concatenated after the save, so both the flip and the shadow set next are dropped again by
    // the restore.
    flip->concat();
    tile().textShadow->set();
    if (pullsDown()) {
        // A pull-down shows a single arrow, placed 2 points below the middle in the flipped space.
        NSImageAppKitExt::drawAtPoint(tinted, NSMakePoint(x, m - 2), NSCompositeSourceOver, 1);
    } else {
        NSImageAppKitExt::drawAtPoint(tinted, NSMakePoint(x, m - 4), NSCompositeSourceOver, 1);
        // A second flip cancels the first (y becomes height - (height - y)), so this arrow is
        // drawn unflipped, mirroring the one above; the pop-up shows the pair.
        auto second = flipOver(frame.size.height);
        second->concat();
        NSImageAppKitExt::drawAtPoint(tinted, NSMakePoint(x, m - 5), NSCompositeSourceOver, 1);
        undo(second);
    }
    undo(flip);
    NSGraphicsContext::restoreGraphicsState();
}

void ZAKAnchoredPopUpButtonCell::drawImageWithFrame(const NSRect& frame, const Ref<NSView>&)
{
    auto shown = displayedImage();
    if (!shown) return;
    auto picture = forDrawing(shown);
    NSRect r = imageRectForBounds(frame);
    // Only the action template gets a new image, so only then is the rect recomputed.
    if (picture != shown) {
        // The shared image keeps its size, so the place made for it is
        // narrowed round its centre to the smaller copy's.
        const NSSize size = picture->size();
        // Example: a 16 x 16 slot at (4, 3) has centre (12, 11), so the 10 x 10 copy goes at (7,
        // 6).
        r = NSMakeRect(NSMidX(r) - size.width / 2, NSMidY(r) - size.height / 2, size.width, size.height);
    }
    // Uses the same flip about the frame height as the arrow, undone right after because no
    // graphics state is saved here.
    auto flip = flipOver(frame.size.height);
    flip->concat();
    picture->drawInRect(r, NSZeroRect, NSCompositeSourceOver, 1);
    undo(flip);
}
