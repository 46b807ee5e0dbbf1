// The platform split view: sharing the length, moving dividers within the
// delegate's limits, collapsing and expanding panes, dragging and
// double-clicking dividers, cursors and keyed archives.
#include <functional>

#include "AppKit/NSCursor.h"
#include "AppKit/NSSplitView.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "WindowingFixture.h"

namespace {

// Answers what a test sets and counts the questions it hears.
class SplitDelegate : public NSObject, public NSSplitViewDelegate {
    NS_OBJECT(SplitDelegate, NSObject)
protected:
    SplitDelegate() = default;

public:
    // Left empty, the collapse question goes unanswered (nullopt). Once set, its answer is passed
    // back for whichever pane is asked about.
    std::function<bool(NSView*)> canCollapse;
    // Passed back as it stands, as is hideDividers, so leaving either unset leaves that question
    // unanswered.
    std::optional<bool> doubleClickCollapses;
    std::optional<bool> hideDividers;
    std::optional<CGFloat> minExtra;  // added to the minimum coordinate
    std::optional<CGFloat> maxExtra;  // taken from the maximum coordinate
    // Returns the one pane allowed to change size, and every other pane is answered false. With no
    // function set, no pane gets an answer.
    std::function<NSView*()> onlyAdjusts;
    std::optional<NSRect> additional;
    // Counts only the minimum-coordinate question; the maximum question is not counted.
    int constrainQuestions = 0;
    int resizes = 0;
    // Returned from the resize callback. True tells the split view the delegate did the layout,
    // and the end of the length test then expects the panes to keep their sizes.
    bool takesResize = false;

    std::optional<bool> splitViewCanCollapseSubview(NSSplitView*, NSView* v) override
    {
        return canCollapse ? std::optional<bool>(canCollapse(v)) : std::nullopt;
    }
    std::optional<bool> splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(NSSplitView*, NSView*,
                                                                                     NSInteger) override
    {
        return doubleClickCollapses;
    }
    std::optional<bool> splitViewShouldHideDividerAtIndex(NSSplitView*, NSInteger) override { return hideDividers; }
    std::optional<CGFloat> splitViewConstrainMinCoordinateOfSubviewAt(NSSplitView*, CGFloat p, NSInteger) override
    {
        ++constrainQuestions;
        // With minExtra 40, a proposed minimum of 0 for divider 0 comes back as 40.
        return minExtra ? std::optional<CGFloat>(p + *minExtra) : std::nullopt;
    }
    std::optional<CGFloat> splitViewConstrainMaxCoordinateOfSubviewAt(NSSplitView*, CGFloat p, NSInteger) override
    {
        return maxExtra ? std::optional<CGFloat>(p - *maxExtra) : std::nullopt;
    }
    bool splitViewResizeSubviewsWithOldSize(NSSplitView*, NSSize) override
    {
        ++resizes;
        return takesResize;
    }
    std::optional<bool> splitViewShouldAdjustSizeOfSubview(NSSplitView*, NSView* v) override
    {
        return onlyAdjusts ? std::optional<bool>(v == onlyAdjusts()) : std::nullopt;
    }
    std::optional<NSRect> splitViewAdditionalEffectiveRectOfDividerAtIndex(NSSplitView*, NSInteger i) override
    {
        // Only divider 0 gets the extra rect; any other index goes unanswered.
        return i == 0 ? additional : std::nullopt;
    }
};
NS_CLASS_DEFINE(SplitDelegate)

}

class PlatformSplitViewTest : public WindowingTest {
protected:
    // A vertical split view with thin dividers and panes of the widths.
    static Ref<NSSplitView> makeSplit(std::vector<CGFloat> widths, bool vertical = true)
    {
        // One point per divider plus the panes: {100, 200} gives 1 + 300 = 301.
        CGFloat length = CGFloat(widths.size() - 1);
        for (CGFloat w : widths) length += w;
        const NSRect frame = vertical ? NSMakeRect(0, 0, length, 100) : NSMakeRect(0, 0, 100, length);
        auto sv = static_ref_cast<NSSplitView>(NSObject::alloc<NSSplitView>()->initWithFrame(frame));
        sv->setVertical(vertical);
        sv->setDividerStyle(NSSplitViewDividerStyleThin);
        for (CGFloat w : widths)
            sv->addSubview(NSObject::alloc<NSView>()->initWithFrame(vertical ? NSMakeRect(0, 0, w, 100)
                                                                             : NSMakeRect(0, 0, 100, w)));
        // Lays the panes out one after another; until this runs, every added pane sits at origin 0
        // as it was created.
        sv->adjustSubviews();
        return sv;
    }

    // A collapsed pane reads as 0 even though its frame keeps its old size, as the collapse test
    // shows for the last pane.
    static std::vector<CGFloat> extents(const Ref<NSSplitView>& sv)
    {
        std::vector<CGFloat> e;
        for (auto& v : sv->subviews())
            e.push_back(sv->isSubviewCollapsed(v) ? 0
                        : sv->isVertical()        ? v->frame().size.width
                                                  : v->frame().size.height);
        return e;
    }

    Ref<NSWindow> show(const Ref<NSView>& view)
    {
        // The window is sized to the view, and the pump lets it come on screen before any event is
        // injected.
        auto w = makeWindow(NSMakeRect(200, 200, view->frame().size.width, view->frame().size.height),
                            NSColor::whiteColor());
        w->contentView()->addSubview(view);
        w->makeKeyAndOrderFront(nullptr);
        pump();
        return w;
    }

    static NSPoint onScreen(const Ref<NSView>& view, NSPoint p)
    {
        // Injected events take screen points, so a view point goes to window base coordinates
        // (nullptr view) and then to the screen.
        return view->window()->convertBaseToScreen(view->convertPointToView(p, nullptr));
    }

    // Presses at from, moves the pointer through each point in order, and releases at the last
    // one. With no points it releases at from, which makes a plain click. clicks sets the click
    // count on both press and release.
    void drag(const Ref<NSView>& view, NSPoint from, std::vector<NSPoint> through, int clicks = 1)
    {
        server().injectMouse(NSEventTypeLeftMouseDown, onScreen(view, from), 0, clicks);
        for (auto p : through) server().injectPointer(onScreen(view, p));
        server().injectMouse(NSEventTypeLeftMouseUp, onScreen(view, through.empty() ? from : through.back()), 0,
                             clicks);
        pump();
    }
};

TEST_F(PlatformSplitViewTest, ChangesOfLengthAreSharedInProportion)
{
    struct Case {
        const char* name;
        bool vertical;
        CGFloat newLength;
        int onlyAdjusting;  // -1: every pane
        std::vector<CGFloat> expected;
    };
    // Panes 100, 200 and 100 with one-point dividers (402 long).
    const Case cases[] = {
        {"grow", true, 502, -1, {125, 250, 125}},
        {"shrink, rounded, the last takes the rest", false, 300, -1, {74, 149, 75}},
        {"only the middle pane adjusts", true, 452, 1, {100, 250, 100}},
        {"past zero the other panes give the rest", true, 200, 0, {0, 132, 66}},
    };
    // Shares are in proportion. Growing 400 points of panes to 500 scales each by 1.25. Shrinking
    // to 298 gives 74.5, rounded down to 74, then 149, and the last pane takes the rest: 298 - 74
    // - 149 = 75.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sv = makeSplit({100, 200, 100}, c.vertical);
        auto delegate = NSObject::make<SplitDelegate>();
        // In the last case only pane 0 may change, but going from 402 to 200 takes 202 points away
        // and pane 0 has only 100. The other 102 come from the remaining 300 in proportion: 200
        // becomes 132 and 100 becomes 66.
        if (c.onlyAdjusting >= 0) {
            NSView* chosen = sv->subviews()[size_t(c.onlyAdjusting)].get();
            delegate->onlyAdjusts = [chosen] { return chosen; };
        }
        sv->setDelegate(delegate);
        sv->setFrameSize(c.vertical ? NSMakeSize(c.newLength, 100) : NSMakeSize(100, c.newLength));
        // The delegate is asked once per frame change, even when it declines to do the layout.
        EXPECT_EQ(delegate->resizes, 1);
        EXPECT_EQ(extents(sv), c.expected);
        // Panes run across the whole split view, one after another.
        CGFloat along = 0;
        for (auto& v : sv->subviews()) {
            const NSRect f = v->frame();
            EXPECT_EQ(c.vertical ? f.origin.x : f.origin.y, along);
            EXPECT_EQ(c.vertical ? f.size.height : f.size.width, 100);
            // Each pane starts one point, the divider, past the end of the one before.
            along += (c.vertical ? f.size.width : f.size.height) + 1;
        }
    }
    // A delegate that lays the panes out itself is left to it.
    auto sv = makeSplit({100, 100});
    auto delegate = NSObject::make<SplitDelegate>();
    delegate->takesResize = true;
    sv->setDelegate(delegate);
    // Grown from 201 to 301, but the delegate answers that it did the layout, so the panes keep
    // 100 each.
    sv->setFrameSize(NSMakeSize(301, 100));
    EXPECT_EQ(extents(sv), (std::vector<CGFloat>{100, 100}));
    // Flipped, so in a horizontal split the first pane sits at y 0, at the top.
    EXPECT_TRUE(sv->isFlipped());
}

TEST_F(PlatformSplitViewTest, PositionsAreLimitedAndCollapsePanes)
{
    struct Case {
        const char* name;
        CGFloat position;
        bool collapsible;
        std::vector<CGFloat> expected;
        std::vector<bool> collapsed;
    };
    // Panes 100, 200 and 100; the delegate keeps divider 0 at least 40 past
    // the first pane's start and 60 before the second pane's end.
    const Case cases[] = {
        {"inside the limits", 150, true, {150, 150, 100}, {false, false, false}},
        {"below the minimum", 30, true, {40, 260, 100}, {false, false, false}},
        {"past half the minimum", 19, true, {0, 300, 100}, {true, false, false}},
        {"past half, not collapsible", 19, false, {40, 260, 100}, {false, false, false}},
        {"the far extreme", 500, true, {300, 0, 100}, {false, true, false}},
        {"near the maximum", 245, true, {240, 60, 100}, {false, false, false}},
        {"beyond the extents", 5000, false, {240, 60, 100}, {false, false, false}},
    };
    // Divider 0 can go from 0 to 300, the second pane's end at 301 less the one-point divider. The
    // delegate narrows this to 40 and 300 - 60 = 240. So 30 is clamped to 40, 19 is under half the
    // minimum and collapses the first pane when allowed, 500 overshoots 240 far enough to collapse
    // the second, and 5000 without collapsing is held at 240.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sv = makeSplit({100, 200, 100});
        auto delegate = NSObject::make<SplitDelegate>();
        delegate->minExtra = 40;
        delegate->maxExtra = 60;
        // Captures the case by reference; the delegate is used only within this pass of the loop.
        delegate->canCollapse = [&](NSView*) { return c.collapsible; };
        sv->setDelegate(delegate);
        sv->setPosition(c.position, 0);
        EXPECT_EQ(extents(sv), c.expected);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(sv->isSubviewCollapsed(sv->subviews()[k]), c.collapsed[k]) << k;
            // Collapsed panes are hidden, and the rest are shown.
            EXPECT_EQ(sv->subviews()[k]->isHidden(), c.collapsed[k]) << k;
        }
    }
}

TEST_F(PlatformSplitViewTest, CollapsedPanesKeepTheirFrameAndComeBack)
{
    auto sv = makeSplit({100, 200, 100});
    auto delegate = NSObject::make<SplitDelegate>();
    delegate->canCollapse = [](NSView*) { return true; };
    sv->setDelegate(delegate);
    const Ref<NSView> last = sv->subviews()[2];
    // Divider 1 ranges from the first pane's end plus its divider, 100 + 1 = 101, to the split
    // view's 402 less the divider's thickness, 401.
    EXPECT_EQ(sv->minPossiblePositionOfDividerAtIndex(1), 101);
    EXPECT_EQ(sv->maxPossiblePositionOfDividerAtIndex(1), 401);
    // At the far extreme next to a collapsible pane, the last pane collapses and the middle one
    // takes its 100 points.
    sv->setPosition(sv->maxPossiblePositionOfDividerAtIndex(1), 1);
    EXPECT_TRUE(sv->isSubviewCollapsed(last));
    // The collapsed pane keeps its last frame, starting at 100 + 1 + 200 + 1 = 302.
    EXPECT_EQ(last->frame(), NSMakeRect(302, 0, 100, 100));
    EXPECT_EQ(extents(sv), (std::vector<CGFloat>{100, 300, 0}));
    // Expanding: the divider goes back to the pane's leading edge.
    sv->setPosition(last->frame().origin.x - sv->dividerThickness(), 1);
    EXPECT_FALSE(sv->isSubviewCollapsed(last));
    EXPECT_EQ(extents(sv), (std::vector<CGFloat>{100, 200, 100}));

    // A divider beside a collapsed pane may be hidden: it takes no room.
    delegate->hideDividers = true;
    // Position 0 collapses the first pane. Its divider, now hidden, also gives its point to the
    // middle pane: 200 + 100 + 1 = 301.
    sv->setPosition(0, 0);
    EXPECT_TRUE(sv->isDividerHidden(0));
    // Divider 1 has no collapsed pane beside it, so it stays shown.
    EXPECT_FALSE(sv->isDividerHidden(1));
    EXPECT_EQ(extents(sv), (std::vector<CGFloat>{0, 301, 100}));
    EXPECT_EQ(sv->dividerRectAtIndex(0).size.width, 0);

    // Indexes that name no divider are ignored; removing a collapsed pane
    // shows it again.
    sv->setPosition(50, 2);
    sv->setPosition(50, -1);
    EXPECT_EQ(extents(sv), (std::vector<CGFloat>{0, 301, 100}));
    const Ref<NSView> first = sv->subviews()[0];
    first->removeFromSuperview();
    EXPECT_FALSE(first->isHidden());
}

TEST_F(PlatformSplitViewTest, DraggingAsksTheDelegateAtEveryStep)
{
    auto sv = makeSplit({100, 200, 100});
    auto delegate = NSObject::make<SplitDelegate>();
    delegate->minExtra = 40;
    delegate->canCollapse = [](NSView*) { return true; };
    sv->setDelegate(delegate);
    show(sv);
    // The thin divider at x 100 is grabbed two points either side.
    drag(sv, NSMakePoint(98, 50), {NSMakePoint(120, 50), NSMakePoint(140, 50), NSMakePoint(160, 50)});
    EXPECT_EQ(extents(sv), (std::vector<CGFloat>{162, 138, 100}));
    // The delegate is asked at least once per pointer move, and there are three moves here.
    EXPECT_GE(delegate->constrainQuestions, 3);
    // Dragged to the left edge, the first pane collapses.
    drag(sv, NSMakePoint(162, 50), {NSMakePoint(5, 50)});
    EXPECT_EQ(extents(sv), (std::vector<CGFloat>{0, 300, 100}));

    // An additional area over a pane drags the divider too, and shows the
    // resize cursor.
    auto other = makeSplit({100, 200});
    auto second = NSObject::make<SplitDelegate>();
    // The extra grab area covers x 85 to 100 and y 80 to 100, inside the first pane next to the
    // divider.
    second->additional = NSMakeRect(85, 80, 15, 20);
    other->setDelegate(second);
    auto w = show(other);
    w->resetCursorRects();
    // One cursor rect is for the divider and one for the extra area.
    ASSERT_EQ(other->cursorRects().size(), 2u);
    EXPECT_EQ(other->cursorRects()[1].rect, NSMakeRect(85, 80, 15, 20));
    EXPECT_EQ(other->cursorRects()[1].cursor, Id(NSCursor::resizeLeftRightCursor()));
    // hitTest takes a point in the superview's coordinates. The split view answers for itself
    // rather than for the pane under the point, so it receives the press.
    EXPECT_EQ(other->hitTest(other->convertPointToView(NSMakePoint(90, 90), other->superview())).get(), other.get());
    // Dragging 20 left from 90 moves the divider from 100 to 80.
    drag(other, NSMakePoint(90, 90), {NSMakePoint(70, 90)});
    EXPECT_EQ(extents(other), (std::vector<CGFloat>{80, 220}));
}

TEST_F(PlatformSplitViewTest, DoubleClicksCollapseWhatTheDelegateNames)
{
    auto sv = makeSplit({100, 200});
    auto delegate = NSObject::make<SplitDelegate>();
    sv->setDelegate(delegate);
    show(sv);
    // A click with count 1, then one with count 2, both at the divider's leading x.
    auto doubleClick = [&] {
        const NSPoint p = NSMakePoint(sv->dividerRectAtIndex(0).origin.x, 50);
        drag(sv, p, {}, 1);
        drag(sv, p, {}, 2);
    };
    doubleClick();
    EXPECT_EQ(extents(sv), (std::vector<CGFloat>{100, 200}));  // not asked for: nothing
    // Only the second pane may collapse, so a double-click collapses it and the first pane takes
    // 300. The next double-click expands it back to 100 and 200.
    delegate->canCollapse = [&](NSView* v) { return v == sv->subviews()[1].get(); };
    delegate->doubleClickCollapses = true;
    doubleClick();
    EXPECT_EQ(extents(sv), (std::vector<CGFloat>{300, 0}));
    doubleClick();
    EXPECT_EQ(extents(sv), (std::vector<CGFloat>{100, 200}));
}

TEST_F(PlatformSplitViewTest, KeyedArchivesKeepOrientationAndStyle)
{
    // Panes that can be archived: split views themselves.
    auto sv = static_ref_cast<NSSplitView>(NSObject::alloc<NSSplitView>()->initWithFrame(NSMakeRect(0, 0, 110, 50)));
    sv->setVertical(true);
    sv->setDividerStyle(NSSplitViewDividerStylePaneSplitter);
    for (int i = 0; i < 2; ++i) sv->addSubview(NSObject::alloc<NSSplitView>()->initWithFrame(NSMakeRect(0, 0, 50, 50)));
    sv->adjustSubviews();
    NSClassList allowed = NSCoder::propertyListClasses();
    // The unarchiver accepts only listed classes; NSSplitView covers the root and both panes.
    allowed.insert(allowed.end(), {&NSSplitView::classRecord()});
    auto copy = dynamic_ref_cast<NSSplitView>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(sv), allowed));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isVertical());
    EXPECT_EQ(copy->dividerStyle(), NSSplitViewDividerStylePaneSplitter);
    // Pane-splitter dividers are 10 thick.
    EXPECT_EQ(copy->dividerThickness(), 10);
    EXPECT_EQ(copy->subviews().size(), 2u);
    auto fresh = static_ref_cast<NSSplitView>(NSObject::alloc<NSSplitView>()->initWithFrame(NSMakeRect(0, 0, 10, 10)));
    // A new split view is horizontal, with a 9-point divider, until told otherwise.
    EXPECT_FALSE(fresh->isVertical());
    EXPECT_EQ(fresh->dividerThickness(), 9);
}
