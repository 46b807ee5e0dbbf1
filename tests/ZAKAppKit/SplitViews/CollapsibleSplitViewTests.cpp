// The collapsible split view: collapsing towards the sibling a pane names,
// expanding back, the controller's answers and its delegate's overrides,
// and toggling from a button.
#include "AppKit/NSImage.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "WindowingFixture.h"
#include "ZAKAppKit/ZAKSplitView/NSView+ZAKSplitViewExtensions.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitSubview.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitView.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitViewController.h"
#include "ZAKAppKit/ZAKSplitView/ZAKSplitViewToolbar.h"

// The windowing fixture's view, defined once per test program.
NS_CLASS_DEFINE(RecordingView)

namespace {

// Overrides only whether a pane may collapse.
class CollapseOnlyDelegate : public NSObject, public ZAKSplitViewControllerDelegate {
    // Made only through NSObject::make, as the test below does, so the constructor stays
    // protected.
    NS_OBJECT(CollapseOnlyDelegate, NSObject)
protected:
    CollapseOnlyDelegate() = default;

public:
    // The single answer given for every pane, whichever split view asks; the test flips it to see
    // the controller defer to it.
    bool answer = false;
    // Only this question is overridden, so every other question still gets the controller's own
    // answer from the panes, as the expectations after setDelegate show.
    std::optional<bool> splitViewCanCollapseSubview(NSSplitView*, NSView*) override { return answer; }
};
NS_CLASS_DEFINE(CollapseOnlyDelegate)

}

class CollapsibleSplitViewTest : public WindowingTest {
protected:
    // A vertical split view with thin dividers and panes of the widths,
    // delegated to a controller.
    Ref<ZAKSplitView> makeSplit(std::vector<double> widths)
    {
        // One point per divider between panes plus the pane widths, e.g. {100, 200, 100} gives 2 +
        // 400 = 402, so the thin dividers fit without resizing any pane.
        double length = double(widths.size() - 1);
        for (double w : widths) length += w;
        auto sv = static_ref_cast<ZAKSplitView>(
            NSObject::alloc<ZAKSplitView>()->initWithFrame(NSMakeRect(0, 0, length, 100)));
        sv->setVertical(true);
        sv->setDividerStyle(NSSplitViewDividerStyleThin);
        for (double w : widths)
            sv->addSubview(NSObject::alloc<ZAKSplitSubview>()->initWithFrame(NSMakeRect(0, 0, w, 100)));
        // A fresh controller per split view, kept in m_controller so tests can ask it questions
        // directly and give it a delegate.
        m_controller = static_ref_cast<ZAKSplitViewController>(
            NSObject::alloc<ZAKSplitViewController>()->initWithNibName(nullptr, nullptr));
        sv->setDelegate(m_controller);
        // Lays the panes out side by side; without it they all keep their origin at 0.
        sv->adjustSubviews();
        return sv;
    }

    static Ref<ZAKSplitSubview> pane(const Ref<ZAKSplitView>& sv, size_t i)
    {
        // Assumes every subview is a ZAKSplitSubview, which holds for split views built by
        // makeSplit.
        return static_ref_cast<ZAKSplitSubview>(sv->subviews()[i]);
    }

    static std::vector<double> widths(const Ref<ZAKSplitView>& sv)
    {
        std::vector<double> w;
        // A collapsed pane counts as 0 because it keeps its old frame for expanding, so its frame
        // width would still read 200.
        for (auto& v : sv->subviews()) w.push_back(sv->isSubviewCollapsed(v) ? 0 : v->frame().size.width);
        return w;
    }

    Ref<ZAKSplitViewController> m_controller;
};

TEST_F(CollapsibleSplitViewTest, CollapsingGivesTheRoomToTheNamedSibling)
{
    struct Case {
        const char* name;
        size_t pane;
        // 0 hands the room to the pane before, 1 to the pane after, and 2 names no sibling, going
        // by the case names.
        NSInteger mode;
        std::vector<double> collapsed;
    };
    // Panes 100, 200 and 100 with one-point dividers that stay visible.
    const Case cases[] = {
        {"sibling after", 1, 1, {100, 0, 300}},
        {"sibling before", 1, 0, {300, 0, 100}},
        {"no sibling: the trailing divider moves", 1, 2, {100, 0, 300}},
        {"the last pane towards the one before", 2, 0, {100, 300, 0}},
        {"the first pane towards the one after", 0, 1, {0, 300, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sv = makeSplit({100, 200, 100});
        // Keeps both dividers visible, so only the pane's own width moves, e.g. 100 + 200 = 300,
        // with no extra divider point.
        sv->setHideDividersOfCollapsedSubviews(false);
        auto p = pane(sv, c.pane);
        p->setIsCollapsible(true);
        p->setSiblingResizeMode(c.mode);
        const NSRect before = p->frame();
        p->setIsCollapsed(true);
        EXPECT_TRUE(p->isCollapsed());
        EXPECT_EQ(widths(sv), c.collapsed);
        EXPECT_EQ(p->frame(), before);  // kept for expanding
        p->setIsCollapsed(false);
        EXPECT_FALSE(p->isCollapsed());
        // Expanding restores the exact widths, not a share of the space.
        EXPECT_EQ(widths(sv), (std::vector<double>{100, 200, 100}));
    }
    // The sibling lookups; outside a split view there is none.
    auto sv = makeSplit({100, 200, 100});
    pane(sv, 0)->setSiblingResizeMode(0);
    pane(sv, 2)->setSiblingResizeMode(1);
    pane(sv, 1)->setSiblingResizeMode(1);
    // Pane 0 looks towards the pane before and pane 2 towards the pane after, and neither exists,
    // so both lookups come back empty.
    EXPECT_FALSE(pane(sv, 0)->splitSubviewToExpand());
    EXPECT_FALSE(pane(sv, 2)->splitSubviewToExpand());
    EXPECT_EQ(pane(sv, 1)->splitSubviewToExpand().get(), pane(sv, 2).get());
    // A pane with no enclosing split view: collapsing it is ignored and it has no sibling to
    // expand.
    auto loose = static_ref_cast<ZAKSplitSubview>(NSObject::alloc<ZAKSplitSubview>()->initWithFrame(NSZeroRect));
    loose->setIsCollapsed(true);
    EXPECT_FALSE(loose->isCollapsed());
    EXPECT_FALSE(loose->splitSubviewToExpand());
    // The split view itself has no enclosing ZAK split view, while each of its panes reports it.
    EXPECT_FALSE(NSViewZAKAppKitExt::enclosingZAKSplitView(sv.get()));
    EXPECT_EQ(NSViewZAKAppKitExt::enclosingZAKSplitView(pane(sv, 1).get()).get(), sv.get());
}

TEST_F(CollapsibleSplitViewTest, HiddenDividersOfCollapsedPanesTakeNoRoom)
{
    auto sv = makeSplit({100, 200, 100});
    // Hiding dividers beside collapsed panes is on by default for split views made in code.
    EXPECT_TRUE(sv->hideDividersOfCollapsedSubviews());
    auto p = pane(sv, 2);
    p->setIsCollapsible(true);
    p->setSiblingResizeMode(0);
    p->setIsCollapsed(true);
    EXPECT_TRUE(sv->isDividerHidden(1));
    // Divider 1 is hidden, so its one point goes to pane 1 as well: 200 + 100 + 1 = 301.
    EXPECT_EQ(widths(sv), (std::vector<double>{100, 301, 0}));
    // Hiding a divider leaves the reported thickness unchanged.
    EXPECT_EQ(sv->dividerThickness(), 1);
}

TEST_F(CollapsibleSplitViewTest, AMiddlePaneCollapsesBehindOneDividerAndExpandsToItsWidth)
{
    // Thick dividers, hidden beside collapsed panes: the two panes left keep
    // one divider between them, and expanding gives back the same widths.
    for (NSInteger mode : {0, 1}) {
        SCOPED_TRACE(mode);
        auto sv = makeSplit({95, 95, 94});
        sv->setDividerStyle(NSSplitViewDividerStyleThick);
        // The thick divider's width is read back rather than assumed; the frame is resized so that
        // three panes and two dividers fit exactly.
        sv->setFrameSize(NSMakeSize(95 + 95 + 94 + 2 * sv->dividerThickness(), 100));
        sv->adjustSubviews();
        ASSERT_EQ(widths(sv), (std::vector<double>{95, 95, 94}));
        auto p = pane(sv, 1);
        p->setIsCollapsible(true);
        p->setSiblingResizeMode(mode);
        p->setIsCollapsed(true);
        // The collapsed pane's width plus one divider, because only one of its two dividers is
        // hidden and the other stays between the remaining panes.
        const double gained = 95 + sv->dividerThickness();
        EXPECT_EQ(widths(sv),
                  mode == 0 ? (std::vector<double>{95 + gained, 0, 94}) : (std::vector<double>{95, 0, 94 + gained}));
        EXPECT_NE(sv->isDividerHidden(0), sv->isDividerHidden(1));
        p->setIsCollapsed(false);
        EXPECT_EQ(widths(sv), (std::vector<double>{95, 95, 94}));
        EXPECT_FALSE(sv->isDividerHidden(0) || sv->isDividerHidden(1));
    }
}

TEST_F(CollapsibleSplitViewTest, ControllerAnswersFromThePanesUnlessItsDelegateDoes)
{
    auto sv = makeSplit({100, 200, 100});
    auto* c = m_controller.get();
    pane(sv, 0)->setMinSize(30);
    pane(sv, 1)->setMinSize(50);
    pane(sv, 1)->setIsCollapsible(true);
    pane(sv, 2)->setResizesWithSplitView(false);
    NSView* first = pane(sv, 0).get();
    NSView* middle = pane(sv, 1).get();
    EXPECT_EQ(c->splitViewCanCollapseSubview(sv.get(), first), false);
    EXPECT_EQ(c->splitViewCanCollapseSubview(sv.get(), middle), true);
    EXPECT_EQ(c->splitViewShouldHideDividerAtIndex(sv.get(), 0), true);
    // The proposed 10 is raised by pane 0's 30-point minimum to 40.
    EXPECT_EQ(c->splitViewConstrainMinCoordinateOfSubviewAt(sv.get(), 10, 0), 40);
    // 300 less the following pane's 50-point minimum gives 250; in the next line, 400 - 50 = 350.
    EXPECT_EQ(c->splitViewConstrainMaxCoordinateOfSubviewAt(sv.get(), 300, 0), 250);  // the pane after
    EXPECT_EQ(c->splitViewConstrainMaxCoordinateOfSubviewAt(sv.get(), 400, 1), 350);  // none after: its own
    // No pane has a toolbar grip, so no extra grab area is reported.
    EXPECT_EQ(c->splitViewAdditionalEffectiveRectOfDividerAtIndex(sv.get(), 0), NSZeroRect);
    EXPECT_EQ(c->splitViewShouldAdjustSizeOfSubview(sv.get(), pane(sv, 2).get()), false);
    // Growing the split view: the third pane keeps its width.
    sv->setFrameSize(NSMakeSize(502, 100));
    // The 100 extra points go to panes 0 and 1 in proportion to their widths of 100 and 200, i.e.
    // 33 and 67 after rounding; pane 2 stays at 100.
    EXPECT_EQ(widths(sv), (std::vector<double>{133, 267, 100}));

    auto delegate = NSObject::make<CollapseOnlyDelegate>();
    c->setDelegate(delegate);
    // The delegate's answer is taken over the pane's, so the first pane, though not collapsible,
    // can collapse once answer is true.
    EXPECT_EQ(c->splitViewCanCollapseSubview(sv.get(), first), false);
    delegate->answer = true;
    EXPECT_EQ(c->splitViewCanCollapseSubview(sv.get(), first), true);
    // The delegate does not answer this question, so the pane's minimum still applies.
    EXPECT_EQ(c->splitViewConstrainMinCoordinateOfSubviewAt(sv.get(), 10, 0), 40);
    EXPECT_EQ(c->splitViewShouldHideDividerAtIndex(sv.get(), 0), true);

    // A vetoing split-view delegate stops both directions.
    delegate->answer = false;
    pane(sv, 1)->setIsCollapsed(true);
    EXPECT_FALSE(pane(sv, 1)->isCollapsed());
}

TEST_F(CollapsibleSplitViewTest, ToggleCollapseFlipsOrBeeps)
{
    // Two panes, the second handing its room to the pane before.
    auto sv = makeSplit({100, 200});
    auto p = pane(sv, 1);
    p->setSiblingResizeMode(0);
    // Beeps are counted by the windowing fixture's server, so the test compares against the count
    // at the start.
    const int beeps = server().beepCount();
    // Not collapsible yet: toggling beeps once and changes nothing.
    p->toggleCollapse(nullptr);
    EXPECT_EQ(server().beepCount(), beeps + 1);
    EXPECT_FALSE(p->isCollapsed());
    p->setIsCollapsible(true);
    p->toggleCollapse(nullptr);
    EXPECT_TRUE(p->isCollapsed());
    p->toggleCollapse(nullptr);
    EXPECT_FALSE(p->isCollapsed());
    EXPECT_EQ(widths(sv), (std::vector<double>{100, 200}));
    // The two toggles while collapsible beeped no further.
    EXPECT_EQ(server().beepCount(), beeps + 1);
}

TEST_F(CollapsibleSplitViewTest, PanesStartWithTheirDefaultsOnlyWhenMadeInCode)
{
    auto sv = makeSplit({100, 200});
    auto p = pane(sv, 0);
    EXPECT_TRUE(p->resizesWithSplitView());
    EXPECT_FALSE(p->isCollapsible());
    EXPECT_EQ(p->siblingResizeMode(), 0);
    EXPECT_EQ(p->minSize(), 0);

    // The decoder accepts only these classes, so the two split-view classes must be added for the
    // archive to decode.
    NSClassList allowed = NSCoder::propertyListClasses();
    allowed.insert(allowed.end(), {&ZAKSplitView::classRecord(), &ZAKSplitSubview::classRecord()});
    auto copy = dynamic_ref_cast<ZAKSplitView>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(sv), allowed));
    // dynamic_ref_cast yields null if decoding fails or yields another class.
    ASSERT_TRUE(copy);
    // Decoded objects do not get the code-made defaults: dividers are not hidden and panes do not
    // resize with the split view.
    EXPECT_FALSE(copy->hideDividersOfCollapsedSubviews());
    ASSERT_EQ(copy->subviews().size(), 2u);
    EXPECT_FALSE(pane(copy, 0)->resizesWithSplitView());
}

TEST_F(CollapsibleSplitViewTest, InstallingAToolbarShortensTheLastSubview)
{
    auto sv = makeSplit({200, 200});
    auto p = pane(sv, 0);
    auto content = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 200, 100));
    p->addSubview(content);
    // The bar takes the bottom 24 points of the pane, and the pane's last subview shrinks from 100
    // to 76 and moves up by 24.
    p->installToolbar();
    ASSERT_TRUE(p->toolbar());
    EXPECT_EQ(p->toolbar()->frame(), NSMakeRect(0, 0, 200, 24));
    EXPECT_EQ(content->frame(), NSMakeRect(0, 24, 200, 76));
    EXPECT_EQ(p->toolbar()->superview().get(), p.get());
}
