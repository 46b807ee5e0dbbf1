/*
 * Drives a window's live resize from server reports and checks that it reaches nested views:
 * inLiveResize holds for the window and every subview between the start and end reports, and each
 * view hears one start and one end however often the start is reported.
 */
#include "Foundation/NSClass.h"
#include "WindowingFixture.h"

namespace {

class ResizeListener : public NSView {
    NS_OBJECT(ResizeListener, NSView)
protected:
    ResizeListener() = default;

public:
    // Each callback logs whether inLiveResize was already true when it ran.
    std::vector<std::string> heard;
    void viewWillStartLiveResize() override { heard.push_back(inLiveResize() ? "start in" : "start out"); }
    void viewDidEndLiveResize() override { heard.push_back(inLiveResize() ? "end in" : "end out"); }
};
NS_CLASS_DEFINE(ResizeListener)

}

TEST_F(WindowingTest, ALiveResizeRunsBetweenTheServersReports)
{
    auto w = makeWindow(NSMakeRect(100, 100, 300, 200), NSColor::whiteColor());
    auto inner =
        static_ref_cast<ResizeListener>(NSObject::alloc<ResizeListener>()->initWithFrame(NSMakeRect(10, 10, 50, 50)));
    auto nested =
        static_ref_cast<ResizeListener>(NSObject::alloc<ResizeListener>()->initWithFrame(NSMakeRect(0, 0, 20, 20)));
    w->contentView()->addSubview(inner);
    inner->addSubview(nested);
    EXPECT_FALSE(inner->inLiveResize());
    server().reportLiveResize(w->windowNumber(), true);
    EXPECT_TRUE(w->inLiveResize());
    EXPECT_TRUE(nested->inLiveResize());
    server().reportFrameChange(w->windowNumber(), NSMakeRect(100, 100, 400, 250));
    server().reportLiveResize(w->windowNumber(), true);  // told twice: heard once
    server().reportLiveResize(w->windowNumber(), false);
    EXPECT_FALSE(inner->inLiveResize());
    // "start in" then "end out" means the flag is set before viewWillStartLiveResize runs and
    // cleared before viewDidEndLiveResize runs.
    for (const auto& v : {inner, nested}) EXPECT_EQ(v->heard, (std::vector<std::string>{"start in", "end out"}));
    // A view outside any window is never in one.
    auto loose = static_ref_cast<ResizeListener>(NSObject::alloc<ResizeListener>()->initWithFrame(NSZeroRect));
    EXPECT_FALSE(loose->inLiveResize());
}
