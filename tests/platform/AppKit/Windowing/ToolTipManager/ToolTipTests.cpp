// Tool tips: a tip shows after the pointer rests in its region for the
// initial delay, with the text its owner gives at that moment, and goes when
// the pointer leaves, a button is pressed or the region is removed.
#include "AppKit/ToolTipManager.h"
#include "WindowingFixture.h"

namespace {

class TipOwner : public NSObject, public NSViewToolTipOwner {
    NS_OBJECT(TipOwner, NSObject)
protected:
    TipOwner() = default;

public:
    struct Ask {
        NSToolTipTag tag;
        NSPoint point;
        void* userData;
    };
    std::vector<Ask> asked;
    Ref<NSString> viewStringForToolTipPointUserData(NSView*, NSToolTipTag tag, NSPoint point, void* userData) override
    {
        asked.push_back({tag, point, userData});
        return NSString::stringWithFormat("tip %ld", long(asked.size()));
    }
};

class ToolTipTest : public WindowingTest {
protected:
    void TearDown() override
    {
        ToolTipManager::shared().hide();
        WindowingTest::TearDown();
    }
    void moveTo(NSPoint p)
    {
        server().injectMouse(NSEventTypeMouseMoved, p);
        pump();
    }
    static void wait(NSTimeInterval seconds) { NSRunLoop::currentRunLoop()->advance(seconds); }
    static std::string shown()
    {
        auto text = ToolTipManager::shared().shownText();
        return text ? text->UTF8String() : "";
    }
};

}  // namespace

NS_CLASS_DEFINE(TipOwner)

TEST_F(ToolTipTest, RectangleTipShowsAfterDelayWithOwnersText)
{
    auto w = makeWindow(NSMakeRect(100, 100, 200, 100), NSColor::whiteColor());
    auto view = contentOf(w);
    auto owner = NSObject::alloc<TipOwner>();
    int data = 0;
    const NSToolTipTag left = view->addToolTipRect(NSMakeRect(0, 0, 100, 100), owner, &data);
    const NSToolTipTag right = view->addToolTipRect(NSMakeRect(100, 0, 100, 100), "static text"_ns, nullptr);
    EXPECT_NE(left, right);

    moveTo(NSMakePoint(130, 140));
    wait(ToolTipManager::kInitialDelay - 0.1);
    EXPECT_EQ(shown(), "");
    moveTo(NSMakePoint(140, 150));  // resting in the same region keeps the count going
    wait(0.2);
    EXPECT_EQ(shown(), "tip 1");
    ASSERT_EQ(owner->asked.size(), 1u);
    EXPECT_EQ(owner->asked[0].tag, left);
    EXPECT_EQ(owner->asked[0].point, NSMakePoint(40, 50));
    EXPECT_EQ(owner->asked[0].userData, &data);

    // Below the pointer, on top of the window, in the tip's colour.
    auto tip = ToolTipManager::shared().tipWindow();
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_LT(NSMaxY(tip->frame()), 150);
    EXPECT_EQ(NSMinX(tip->frame()), 140);
    pump();
    const uint32_t pixel = screenPixel(int(NSMinX(tip->frame())) + 2, 1080 - int(NSMaxY(tip->frame())) + 2);
    EXPECT_EQ(pixel & 0xffffff, 0xffffd1u) << std::hex << pixel;

    // Into the next region: the first tip goes; the second comes after its
    // own delay, from an owner without the method (its description).
    moveTo(NSMakePoint(250, 150));
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(tip->isVisible());
    wait(ToolTipManager::kInitialDelay + 0.1);
    EXPECT_EQ(shown(), "static text");
    view->removeToolTip(right);
    EXPECT_EQ(shown(), "");
    wait(ToolTipManager::kInitialDelay + 0.1);
    EXPECT_EQ(shown(), "");
}

TEST_F(ToolTipTest, PressHidesUntilThePointerLeaves)
{
    auto w = makeWindow(NSMakeRect(100, 100, 200, 100), NSColor::whiteColor());
    auto view = contentOf(w);
    auto inner = NSObject::alloc<NSView>();
    inner->initWithFrame(NSMakeRect(0, 0, 50, 50));
    view->addSubview(inner);
    view->setToolTip("outer"_ns);
    inner->setToolTip("inner"_ns);

    moveTo(NSMakePoint(120, 120));  // the front-most view's own tip
    wait(ToolTipManager::kInitialDelay + 0.1);
    EXPECT_EQ(shown(), "inner");
    server().injectMouse(NSEventTypeLeftMouseDown, NSMakePoint(120, 120));
    server().injectMouse(NSEventTypeLeftMouseUp, NSMakePoint(120, 120));
    pump();
    EXPECT_EQ(shown(), "");
    moveTo(NSMakePoint(125, 125));
    wait(ToolTipManager::kInitialDelay + 0.1);
    EXPECT_EQ(shown(), "");

    moveTo(NSMakePoint(250, 150));
    wait(ToolTipManager::kInitialDelay + 0.1);
    EXPECT_EQ(shown(), "outer");
    view->removeAllToolTips();  // rectangles only: the own tip stays
    EXPECT_EQ(shown(), "outer");
    moveTo(NSMakePoint(500, 500));  // out of the window
    EXPECT_EQ(shown(), "");
}
