/*
 * A toolbar button cell that paints a gray gradient bezel, an image that is centred or pinned to
 * one side, and a vertically centred attributed title. In init, every cell registers for key and
 * resign-key notifications from any window. So the latest such notification, app-wide, sets a
 * single flag shared by all cells. That flag picks the resting gradient's variant and whether
 * enabled images draw at full or 0.42 opacity.
 */
#include "ZAKAppKit/ZAKSplitView/ZAKSplitViewToolbarButtonCell.h"

#include <cmath>

#include "AppKit/NSGradient.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNotificationCenter.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitViewToolbarButton.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitViewToolbarLook.h"

NS_CLASS_DEFINE(ZAKSplitViewToolbarButtonCell)

namespace {

// Opacity for images of disabled cells, and for all enabled images while the shared flag is false.
constexpr double kDisabledOpacity = 0.42;
// Inset in points of the image from the left or right edge, used only when the cell also has a
// title.
constexpr double kImageMargin = 10;

// The look every cell shares.
struct SharedLook {
    // Starts true, so cells draw as key until the first resign notification arrives; every cell's
    // handlers write it.
    bool key = true;
};

SharedLook& sharedLook()
{
    static SharedLook look;
    return look;
}

Ref<NSGradient> restingGradient(bool key)
{
    // One slot per key state (index 1 key, 0 not key), each built on first use and kept for the
    // process.
    static Ref<NSGradient> gradients[2];
    Ref<NSGradient>& g = gradients[key ? 1 : 0];
    if (!g) {
        using ZAKSplitViewToolbarLook::gray;
        using ZAKSplitViewToolbarLook::lightened;
        // The same two gray stops fill both slots; lightened receives the key flag so the two
        // variants can differ.
        g = NSGradient::initWithStartingColor(lightened(gray(0.95), key), lightened(gray(0.75), key));
    }
    return g;
}

Ref<NSGradient> pressedGradient()
{
    // A single gradient whatever the key state, built on the first call.
    static Ref<NSGradient> g =
        NSGradient::initWithStartingColor(ZAKSplitViewToolbarLook::gray(0.78), ZAKSplitViewToolbarLook::gray(0.9));
    return g;
}

}

// Registers the handler names so the string selectors passed to addObserver in init reach these
// methods.
void ZAKSplitViewToolbarButtonCell::describeClass(NSClassMembers<ZAKSplitViewToolbarButtonCell>& m)
{
    m.action("parentWindowDidBecomeKey", &ZAKSplitViewToolbarButtonCell::parentWindowDidBecomeKey);
    m.action("parentWindowDidResignKey", &ZAKSplitViewToolbarButtonCell::parentWindowDidResignKey);
}

Id ZAKSplitViewToolbarButtonCell::init()
{
    NSButtonCell::init();
    // A nullptr object matches notifications from every window, not just the cell's own, so the
    // flag follows whichever window changed last.
    auto center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, "parentWindowDidBecomeKey",
                        NSString::stringWithUTF8String(NSWindowDidBecomeKeyNotification), nullptr);
    center->addObserver(this, "parentWindowDidResignKey",
                        NSString::stringWithUTF8String(NSWindowDidResignKeyNotification), nullptr);
    return this;
}

void ZAKSplitViewToolbarButtonCell::parentWindowDidBecomeKey() { sharedLook().key = true; }

void ZAKSplitViewToolbarButtonCell::parentWindowDidResignKey() { sharedLook().key = false; }

double ZAKSplitViewToolbarButtonCell::sharedImageOpacity() { return sharedLook().key ? 1.0 : kDisabledOpacity; }

// Highlighted cells always use the pressed gradient; angle 90 runs the gradient along the frame's
// height.
void ZAKSplitViewToolbarButtonCell::drawBezelWithFrame(const NSRect& frame, const Ref<NSView>&)
{
    (isHighlighted() ? pressedGradient() : restingGradient(sharedLook().key))->drawInRect(frame, 90);
}

void ZAKSplitViewToolbarButtonCell::drawImage(const Ref<NSImage>& image, const NSRect&, const Ref<NSView>& controlView)
{
    // Placement is measured from the control view's frame, not the passed rect, so nothing is
    // drawn without a view.
    if (!image || !controlView) return;
    const NSSize s = image->size();
    const NSRect v = controlView->frame();
    // Centred in the control view: a 16x16 image in a 60x24 view lands at (22, 4).
    NSRect r = NSMakeRect((v.size.width - s.width) * 0.5, (v.size.height - s.height) * 0.5, s.width, s.height);
    if (title()->length() > 0)
        r.origin.x = imagePosition() == NSImageRight ? v.size.width - s.width - kImageMargin : kImageMargin;
    // Rounds to whole points so the image is not drawn across pixel boundaries.
    r = NSIntegralRect(r);
    double opacity = kDisabledOpacity;  // images dim while disabled
    if (isEnabled()) {
        opacity = sharedImageOpacity();
        // A pressed image shifts one point along y, matching the title's shift.
        if (isHighlighted()) r.origin.y += 1;
    }
    image->drawInRect(r, NSZeroRect, NSCompositeSourceOver, opacity, true, nullptr);
}

NSRect ZAKSplitViewToolbarButtonCell::drawTitle(const Ref<NSAttributedString>& title, const NSRect& frame,
                                                const Ref<NSView>& controlView)
{
    // The text drawn is the button's attributedTitle; the passed title is used only for the
    // platform fallback.
    auto button = dynamic_ref_cast<ZAKSplitViewToolbarButton>(controlView);
    auto text = button ? button->attributedTitle() : nullptr;
    if (!text || text->length() == 0) return NSButtonCell::drawTitle(title, frame, controlView);
    // Drawn from the top of its line, the title is centred on the frame's
    // middle: the line the images are centred on.
    NSRect r = frame;
    // Height is rounded up: 13.2 becomes 14, and in a 24-high frame the origin moves by floor(10 /
    // 2) = 5.
    const CGFloat height = std::ceil(NSAttributedStringExt::size(text).height);
    if (height < r.size.height) {
        r.origin.y += std::floor((r.size.height - height) / 2);
        r.size.height = height;
    }
    if (isHighlighted()) r.origin.y += 1;
    NSAttributedStringExt::drawWithRect(
        text, r, NSStringDrawingOptions(NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading));
    // Answers the rectangle actually used, trimmed to the text height when that was shorter.
    return r;
}
