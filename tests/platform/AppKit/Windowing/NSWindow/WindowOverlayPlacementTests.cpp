// A titled window opening under a window that floats above its level (a
// ruler, a palette) takes the nearest place clear of it, or stands above it
// while shown when the screen has none; see-through layers, click-through
// windows and windows that cover nothing leave it where it is.
#include <algorithm>

#include "AppKit/NSScreen.h"
#include "Foundation/NSGeometryStrings.h"
#include "WindowingFixture.h"

namespace {

class OverlayPlacementTest : public WindowingTest {
protected:
    static Ref<NSWindow> dialogAt(const NSRect& content)
    {
        return NSObject::alloc<NSWindow>()->initWithContentRect(content, NSTitledWindowMask, NSBackingStoreBuffered,
                                                                false);
    }
    static Ref<NSWindow> floater(const NSRect& frame, WSWindowType type = WSWindowType::utility)
    {
        auto w = makeWindow(frame, NSColor::whiteColor(), NSStatusWindowLevel);
        w->setRoleName("floater", type);
        return w;
    }
    // Front to back, as the server stacks them.
    static size_t place(const Ref<NSWindow>& w)
    {
        const auto order = server().windowOrder();
        return size_t(std::find(order.begin(), order.end(), w->windowNumber()) - order.begin());
    }
    static std::string text(const NSRect& r) { return NSStringFromRect(r)->UTF8String(); }
};

}

TEST_F(OverlayPlacementTest, AWindowOpeningUnderAFloatingWindowMovesToTheNearestClearPlace)
{
    const NSRect visible = NSScreen::mainScreen()->visibleFrame();
    auto ruler = floater(NSMakeRect(700, 400, 400, 300));
    // Its middle under the floater's right part: right of it is nearest.
    auto dialog = dialogAt(NSMakeRect(950, 450, 300, 150));
    dialog->makeKeyAndOrderFront(nullptr);
    pump();
    const NSRect f = dialog->frame();
    EXPECT_FALSE(NSIntersectsRect(f, ruler->frame())) << text(f);
    EXPECT_TRUE(NSContainsRect(visible, f)) << text(f);
    EXPECT_EQ(f.origin.y, 450);
    EXPECT_NEAR(NSMinX(f), NSMaxX(ruler->frame()), 10) << text(f);
    EXPECT_LT(place(ruler), place(dialog)) << "the floater stays in front";
    EXPECT_FALSE(dialog->isLiftedAboveOverlays());
}

TEST_F(OverlayPlacementTest, OnlyWindowsThatCoverItMoveAWindow)
{
    const struct {
        const char* what;
        WSWindowType type;
        bool ignoresMouse;
        NSRect frame;
    } cases[] = {
        {"a see-through layer", WSWindowType::overlay, false, NSMakeRect(700, 400, 400, 300)},
        {"a click-through window", WSWindowType::utility, true, NSMakeRect(700, 400, 400, 300)},
        {"a floater elsewhere", WSWindowType::utility, false, NSMakeRect(100, 100, 200, 100)},
    };
    for (const auto& c : cases) {
        auto w = floater(c.frame, c.type);
        w->setIgnoresMouseEvents(c.ignoresMouse);
        // Partly off the screen's right edge, which is its own business.
        auto dialog = dialogAt(NSMakeRect(750, 450, 1300, 150));
        const NSRect before = dialog->frame();
        dialog->makeKeyAndOrderFront(nullptr);
        pump();
        EXPECT_EQ(text(dialog->frame()), text(before)) << c.what;
        dialog->orderOut(nullptr);
        w->orderOut(nullptr);
    }
}

TEST_F(OverlayPlacementTest, WithNoClearPlaceAWindowStandsAboveTheFloatersWhileShown)
{
    auto big = floater(NSInsetRect(NSScreen::mainScreen()->visibleFrame(), 20, 20));
    auto dialog = dialogAt(NSMakeRect(800, 500, 300, 150));
    const NSRect before = dialog->frame();
    dialog->makeKeyAndOrderFront(nullptr);
    pump();
    EXPECT_EQ(text(dialog->frame()), text(before));
    EXPECT_TRUE(dialog->isLiftedAboveOverlays());
    EXPECT_LT(place(dialog), place(big));
    EXPECT_EQ(dialog->level(), NSNormalWindowLevel) << "the program's own level is kept";
    EXPECT_GT(server().windowInfo(dialog->windowNumber())->level, NSStatusWindowLevel);

    // Gone from the screen it is an ordinary window again; opened with room
    // beside the floater it takes that room.
    dialog->orderOut(nullptr);
    EXPECT_FALSE(dialog->isLiftedAboveOverlays());
    EXPECT_EQ(server().windowInfo(dialog->windowNumber())->level, NSNormalWindowLevel);
    big->setFrame(NSMakeRect(700, 400, 400, 300), true);
    dialog->makeKeyAndOrderFront(nullptr);
    pump();
    EXPECT_FALSE(dialog->isLiftedAboveOverlays());
    EXPECT_FALSE(NSIntersectsRect(dialog->frame(), big->frame())) << text(dialog->frame());
    EXPECT_LT(place(big), place(dialog));
}
