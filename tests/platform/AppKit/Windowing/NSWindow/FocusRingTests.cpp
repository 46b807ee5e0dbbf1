// The focus ring as the user sees it: whole outside the focused control even
// where the control fills the view that holds it, inside the control where
// the window's edge would cut it, round the part a scroll view shows of a
// larger view, round a check box's mark and title rather
// than its whole frame, and gone again, wherever it reached, once the focus
// moves on.
#include "../ControlsFixture.h"
#include "AppKit/NSButton.h"
#include "AppKit/NSScrollView.h"

namespace {

// A focusable view ringed round its whole bounds, as a table is.
class RingedView : public NSView {
    NS_OBJECT(RingedView, NSView)
protected:
    RingedView() = default;

public:
    bool acceptsFirstResponder() const override { return true; }
    NSRect focusRingMaskBounds() const override { return bounds(); }
};
NS_CLASS_DEFINE(RingedView)

class FocusRingTest : public ControlsTest {
protected:
    Ref<NSButton> button(const Ref<NSView>& parent, const NSRect& frame, NSButtonType type, const char* title)
    {
        auto b = NSObject::alloc<NSButton>();
        b->initWithFrame(frame);
        b->setButtonType(type);
        b->setTitle(NSString::stringWithUTF8String(title));
        parent->addSubview(b);
        return b;
    }

    // Whether the pixel at a point of the content view (y up) shows the
    // ring's accent colour.
    bool ringAt(CGFloat x, CGFloat y) const
    {
        const NSPoint p =
            window->convertBaseToScreen(window->contentView()->convertPointToView(NSMakePoint(x, y), nullptr));
        const uint32_t pixel = screenPixel(int(p.x), int(1080 - p.y));
        return int(pixel & 0xff) > int((pixel >> 16) & 0xff) + 60;
    }
};

}

// A button that fills a plain view shows its ring all round, over the
// holder's edges; when the focus moves on, all of it goes.
TEST_F(FocusRingTest, TheViewsHoldingAControlDoNotCutItsRing)
{
    auto holder = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(100, 150, 90, 28));
    window->contentView()->addSubview(holder);
    button(holder, holder->bounds(), NSMomentaryPushInButton, "Held");
    button(window->contentView(), NSMakeRect(100, 40, 90, 28), NSMomentaryPushInButton, "Other");
    window->makeFirstResponder(nullptr);
    pump();
    struct Side {
        const char* name;
        CGFloat x, y;
    };
    const Side outside[] = {{"left", 98.5, 164}, {"right", 191.5, 164}, {"below", 145, 148.5}, {"above", 145, 179.5}};
    for (const auto& s : outside) EXPECT_FALSE(ringAt(s.x, s.y)) << s.name;

    key(kVK_Tab);
    for (const auto& s : outside) EXPECT_TRUE(ringAt(s.x, s.y)) << s.name;
    key(kVK_Tab);
    for (const auto& s : outside) EXPECT_FALSE(ringAt(s.x, s.y)) << s.name << " after the focus moved on";
}

// At the window's corner the ring cannot lie outside the button: it lies
// just inside its frame, whole.
TEST_F(FocusRingTest, AtTheWindowsEdgeTheRingLiesInside)
{
    button(window->contentView(), NSMakeRect(0, 0, 90, 28), NSMomentaryPushInButton, "Corner");
    window->makeFirstResponder(nullptr);
    pump();
    key(kVK_Tab);
    EXPECT_TRUE(ringAt(1.5, 14)) << "left";
    EXPECT_TRUE(ringAt(45, 1.5)) << "bottom";
    EXPECT_TRUE(ringAt(88.5, 14)) << "right";
    EXPECT_TRUE(ringAt(45, 26.5)) << "top";
    EXPECT_FALSE(ringAt(45, 29.5)) << "above";
    EXPECT_FALSE(ringAt(91.5, 14)) << "right of it";
    EXPECT_FALSE(ringAt(45, 14)) << "the middle";
}

// A check box given a whole row shows its ring round the mark and the
// title only.
TEST_F(FocusRingTest, ACheckBoxsRingGoesRoundItsMarkAndTitle)
{
    button(window->contentView(), NSMakeRect(20, 200, 360, 22), NSSwitchButton, "Check");
    window->makeFirstResponder(nullptr);
    pump();
    key(kVK_Tab);
    EXPECT_TRUE(ringAt(17.5, 211)) << "left of the mark";
    EXPECT_TRUE(ringAt(30, 211 + 9.5)) << "above the mark";
    EXPECT_FALSE(ringAt(200, 223.5)) << "above the empty end of the row";
    EXPECT_FALSE(ringAt(381.5, 211)) << "right of the row";
    EXPECT_FALSE(ringAt(200, 211)) << "in the row's empty end";
}

// A view larger than the scroll view that shows it (a table wider than its
// window) is ringed round the part that shows, whole, inside the clip view.
TEST_F(FocusRingTest, AViewLargerThanItsScrollViewIsRingedRoundThePartThatShows)
{
    auto scroll =
        static_ref_cast<NSScrollView>(NSObject::alloc<NSScrollView>()->initWithFrame(NSMakeRect(40, 60, 200, 150)));
    scroll->setBorderType(NSNoBorder);
    window->contentView()->addSubview(scroll);
    auto big = NSObject::alloc<RingedView>()->initWithFrame(NSMakeRect(0, 0, 500, 400));
    scroll->setDocumentView(big);
    window->makeFirstResponder(big);
    pump();
    EXPECT_TRUE(ringAt(41.5, 135)) << "left";
    EXPECT_TRUE(ringAt(238.5, 135)) << "right";
    EXPECT_TRUE(ringAt(140, 61.5)) << "bottom";
    EXPECT_TRUE(ringAt(140, 208.5)) << "top";
    EXPECT_FALSE(ringAt(140, 135)) << "the middle";
}
