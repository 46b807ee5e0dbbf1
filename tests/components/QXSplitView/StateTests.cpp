// Saved layouts in the user defaults, state arrays, archives, and a split
// view from an interface file restoring its layout.
#include <fstream>

#include "AppKit/NSNib.h"
#include "Foundation/NSArchiver.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSUnarchiver.h"
#include "SplitViewFixture.h"

namespace {
// Maps a null string to "(nil)" so expectations compare and print a readable value instead of
// dereferencing nothing.
std::string text(const Ref<NSString>& s) { return s ? s->UTF8String() : "(nil)"; }
}

// Each case applies a state string and then reads the saved string back without a layout pass in
// between. mustAdjust staying true shows that applying only marks the view for a later
// adjustSubviews.
TEST_F(SplitViewTest, LayoutStringsRoundTrip)
{
    struct Case {
        const char* name;
        std::vector<double> panes;
        double thickness;
        const char* state;  // applied first
        const char* saved;  // then written
    };
    // Fractions shorter than six significant digits survive unchanged. Longer ones are rounded:
    // 1234.5678 is saved as 1234.57 and 765.4322 as 765.432.
    const Case cases[] = {
        {"fractions kept", {200, 200}, 1, "2 120.4 279.6", "2 120.4 279.6"},
        {"six significant digits", {1000, 1000}, 0, "2 1234.5678 765.4322", "2 1234.57 765.432"},
        // A collapsed pane is written as minus its remembered share, a
        // hidden one with H.
        {"collapsed and hidden", {180, 250, 300}, 0, "3 180 -250 300H", "3 180 -250 300H"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sv = makeSplit(c.panes, c.thickness);
        // Every pane may collapse, so the -250 entry stays collapsed. A pane that may not collapse
        // reopens at its remembered size instead, as PanesThatMayNotCollapseReopenAsSaved shows.
        for (auto& v : sv->subviews()) static_ref_cast<QXSplitSubview>(v)->setCanCollapse(true);
        EXPECT_TRUE(sv->setStateFromString(NSString::stringWithUTF8String(c.state)));
        EXPECT_EQ(text(sv->stringWithSavedState()), c.saved);
        EXPECT_TRUE(sv->mustAdjust());
    }
}

// The string is refused when it is empty, when its count disagrees with the two panes ("3 …", "1
// …"), when it has too few or too many values, or when it has a doubled space. Each refusal leaves
// the saved string as it was.
TEST_F(SplitViewTest, BadLayoutStringsChangeNothingOrCountAsZero)
{
    auto sv = makeSplit({100, 100}, 1);
    const std::string before = text(sv->stringWithSavedState());
    for (const char* bad : {"", "3 100 100 100", "2 100", "2 100 100 100", "1 100 100", "2  100 100"}) {
        EXPECT_FALSE(sv->setStateFromString(NSString::stringWithUTF8String(bad))) << bad;
        EXPECT_EQ(text(sv->stringWithSavedState()), before) << bad;
    }
    EXPECT_FALSE(sv->setStateFromString(nullptr));

    // Values that are not numbers count as 0: the pane collapses when it may
    // and no size is ever NaN.
    for (const char* odd : {"2 nan 150", "2 inf 150", "2 wide 150", "2 -inf 150", "2 1e999 150"}) {
        // A fresh view for each token keeps one token's collapse from carrying over to the next.
        auto two = makeSplit({100, 100}, 1);
        pane(two, 0)->setCanCollapse(true);
        EXPECT_TRUE(two->setStateFromString(NSString::stringWithUTF8String(odd))) << odd;
        two->adjustSubviews();
        for (double d : dims(two)) EXPECT_TRUE(std::isfinite(d)) << odd;
        EXPECT_EQ(dims(two)[0] + dims(two)[1], 200) << odd;
    }
}

// The pane's minimum is 20. 0, -0, -5 and 0.4 therefore all open at 20, while -150 is read as a
// remembered size of 150. Applying the saved string a second time must give the same string.
TEST_F(SplitViewTest, PanesThatMayNotCollapseReopenAsSaved)
{
    // 0 or less for a pane that may not collapse: it opens at the remembered
    // size, at least its minimum, and what is then saved restores to itself.
    const std::pair<const char*, const char*> cases[] = {{"2 0 180", "2 20 180"},
                                                         {"2 -0 180", "2 20 180"},
                                                         {"2 -150 50", "2 150 50"},
                                                         {"2 -5 180", "2 20 180"},
                                                         {"2 0.4 180", "2 20 180"}};
    for (const auto& [state, saved] : cases) {
        SCOPED_TRACE(state);
        auto sv = makeSplit({100, 100}, 0);
        pane(sv, 0)->setMinDimension(20, QXSplitSubviewDefaultMaxDimension);
        ASSERT_TRUE(sv->setStateFromString(NSString::stringWithUTF8String(state)));
        sv->adjustSubviews();
        EXPECT_FALSE(pane(sv, 0)->isCollapsed());
        EXPECT_EQ(text(sv->stringWithSavedState()), saved);
        ASSERT_TRUE(sv->setStateFromString(sv->stringWithSavedState()));
        sv->adjustSubviews();
        EXPECT_EQ(text(sv->stringWithSavedState()), saved);
    }
}

// middle becomes outer's third subview (position 2), and inner replaces middle's first pane
// (position 0). Those positions are the bracketed indices in the derived autosave names below.
TEST_F(SplitViewTest, LayoutsAreSavedUnderTheAutosaveName)
{
    auto outer = makeSplit({100, 100}, 1);
    auto middle =
        static_ref_cast<QXSplitView>(NSObject::alloc<QXSplitView>()->initWithFrame(NSMakeRect(0, 0, 100, 100), 2));
    outer->addSubview(middle);
    auto inner =
        static_ref_cast<QXSplitView>(NSObject::alloc<QXSplitView>()->initWithFrame(NSMakeRect(0, 0, 100, 100), 2));
    middle->replaceSubview(middle->subviewAtPosition(0), inner);

    // Nothing is saved until a restore was tried, nor without a name.
    outer->adjustSubviews();
    EXPECT_FALSE(outer->saveState(true));
    EXPECT_FALSE(outer->restoreState(true));
    EXPECT_FALSE(outer->saveState(true));
    // The empty persistent domain shows that none of the three failed calls wrote a key.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->persistentDomain()->count() == 0);

    // With true, the nested split views are named as well, by appending each one's position in
    // brackets to the parent's name.
    outer->setAutosaveName("Browser"_ns, true);
    EXPECT_EQ(text(middle->autosaveName()), "Browser[2]");
    EXPECT_EQ(text(inner->autosaveName()), "Browser[2][0]");
    // A key is "QXSplitView", the orientation letter and the name. The middle view's entry below
    // is stored under H while the other two use V.
    EXPECT_EQ(text(QXSplitView::defaultsKeyForName("Browser"_ns, false)), "QXSplitView V Browser");
    // The nested ones may save even though nothing was stored for them.
    EXPECT_TRUE(outer->saveState(true));
    EXPECT_EQ(stored("QXSplitView V Browser"), text(outer->stringWithSavedState()));
    EXPECT_EQ(stored("QXSplitView H Browser[2]"), text(middle->stringWithSavedState()));
    EXPECT_EQ(stored("QXSplitView V Browser[2][0]"), text(inner->stringWithSavedState()));

    // Every pass saves, except during a drag.
    outer->setFrameSize(NSMakeSize(400, 100));
    EXPECT_EQ(stored("QXSplitView V Browser"), text(outer->stringWithSavedState()));
    outer->QX___setDragging(true);
    outer->setFrameSize(NSMakeSize(500, 100));
    EXPECT_NE(stored("QXSplitView V Browser"), text(outer->stringWithSavedState()));
    outer->QX___setDragging(false);
    // Clearing the drag flag saves the 500-wide layout on its own, without another resize.
    EXPECT_EQ(stored("QXSplitView V Browser"), text(outer->stringWithSavedState()));

    // The same name again keeps the layout; a new one removes both keys.
    NSUserDefaults::standardUserDefaults()->setObject("x"_ns, "QXSplitView H Browser"_ns);
    outer->setAutosaveName("Browser"_ns, true);
    EXPECT_NE(stored("QXSplitView V Browser"), "(none)");
    outer->setAutosaveName("Other"_ns, false);
    EXPECT_EQ(stored("QXSplitView V Browser"), "(none)");
    EXPECT_EQ(stored("QXSplitView H Browser"), "(none)");
    // With false, only the outer key is removed, and the nested view keeps its own.
    EXPECT_NE(stored("QXSplitView H Browser[2]"), "(none)");  // not recursive

    // The orientation picks the key.
    outer->setHorizontal(true);
    outer->adjustSubviews();
    EXPECT_NE(stored("QXSplitView H Other"), "(none)");
    // nullptr with true drops the stored key and clears the nested names to empty strings.
    outer->setAutosaveName(nullptr, true);
    EXPECT_EQ(stored("QXSplitView H Other"), "(none)");
    EXPECT_EQ(text(inner->autosaveName()), "");
}

// The stored -150 collapses the collapsible first pane. It shows 0 while dimension() keeps the
// remembered share of about 150, and the second pane takes all 400.
TEST_F(SplitViewTest, RestoringAppliesTheStoredLayout)
{
    NSUserDefaults::standardUserDefaults()->setObject("2 -150 250"_ns, "QXSplitView V Saved"_ns);
    auto sv = makeSplit({200, 200}, 1);
    pane(sv, 0)->setCanCollapse(true);
    sv->setAutosaveName("Saved"_ns, false);
    EXPECT_TRUE(sv->restoreState(false));
    sv->adjustSubviews();
    EXPECT_EQ(dims(sv), (std::vector<double>{0, 400}));
    EXPECT_NEAR(pane(sv, 0)->dimension(), 150, 1);

    // A string for three subviews is refused by a split view with two, and
    // the current layout is saved over it.
    NSUserDefaults::standardUserDefaults()->setObject("3 100 100 100"_ns, "QXSplitView V Saved"_ns);
    auto other = makeSplit({200, 200}, 1);
    other->setAutosaveName("Saved"_ns, false);
    EXPECT_FALSE(other->restoreState(true));
    other->adjustSubviews();
    // "2 200 200" is the layout makeSplit built. The refused string was overwritten once the
    // layout pass ran after the restore attempt.
    EXPECT_EQ(stored("QXSplitView V Saved"), "2 200 200");
}

// The state array holds the view's own state first and then one entry per subview: NSNull for a
// plain pane, and a nested array for a split view. That is 3 entries for two panes.
TEST_F(SplitViewTest, StateArraysFollowTheNesting)
{
    auto outer = makeSplit({100, 100}, 1);
    auto nested =
        static_ref_cast<QXSplitView>(NSObject::alloc<QXSplitView>()->initWithFrame(NSMakeRect(0, 0, 100, 100), 2));
    outer->replaceSubview(pane(outer, 1), nested);
    outer->adjustSubviews();
    auto states = outer->arrayWithStates();
    ASSERT_EQ(states->count(), 3u);
    EXPECT_EQ(states->objectAtIndex(1), Id(NSNull::null()));
    ASSERT_TRUE(dynamic_ref_cast<NSArray>(states->objectAtIndex(2)));
    EXPECT_TRUE(outer->setStatesFromArray(states));
    // A one-entry array, and an array whose NSNull and nested array are swapped, are both refused.
    EXPECT_FALSE(outer->setStatesFromArray(NSArray::arrayWithObjects({states->objectAtIndex(0)})));
    EXPECT_FALSE(outer->setStatesFromArray(
        NSArray::arrayWithObjects({states->objectAtIndex(0), states->objectAtIndex(2), states->objectAtIndex(1)})));
}

TEST_F(SplitViewTest, ArchivesKeepSettingsAndCollapsedPanes)
{
    auto sv = makeSplit({200, 300}, 0);
    sv->setDivider(dividerImage(4, 4, NSColor::redColor()));
    sv->setDividerThickness(6);
    sv->setBackground(NSColor::blueColor());
    sv->setHorizontal(false);
    sv->setAutosaveName("Archived"_ns, false);
    auto first = pane(sv, 0);
    first->setMinDimension(40, 900);
    first->setTag(77);
    first->setCanCollapse(true);
    // 506 holds both panes and the 6-point divider, so the panes keep their sizes before the first
    // one collapses.
    sv->setFrameSize(NSMakeSize(506, 100));
    first->collapse();
    sv->adjustSubviews();
    ASSERT_TRUE(first->isCollapsed());

    // Decoding only accepts the property-list classes plus the split view, subview and color
    // classes that the archive contains.
    NSClassList allowed = NSCoder::propertyListClasses();
    allowed.insert(allowed.end(),
                   {&QXSplitView::classRecord(), &QXSplitSubview::classRecord(), &NSColor::classRecord()});
    struct Coder {
        const char* name;
        std::function<Ref<NSData>(const Id&)> archive;
        std::function<Id(const Ref<NSData>&)> unarchive;
    };
    const Coder coders[] = {
        {"keyed", [](const Id& o) { return NSKeyedArchiver::archivedDataWithRootObject(o); },
         [&](const Ref<NSData>& d) { return NSKeyedUnarchiver::unarchiveObjectWithData(d, allowed); }},
        {"sequential", [](const Id& o) { return NSArchiver::archivedDataWithRootObject(o); },
         [&](const Ref<NSData>& d) { return NSUnarchiver::unarchiveObjectWithData(d, allowed); }},
    };
    for (const auto& coder : coders) {
        SCOPED_TRACE(coder.name);
        // Each coder round-trips the same original view, so the two results are checked
        // independently.
        auto copy = dynamic_ref_cast<QXSplitView>(coder.unarchive(coder.archive(sv)));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->dividerThickness(), 6);
        ASSERT_TRUE(copy->divider());
        // The decoded divider image comes back flipped and at its 4 by 4 size.
        EXPECT_TRUE(copy->divider()->isFlipped());
        EXPECT_EQ(copy->divider()->size(), NSMakeSize(4, 4));
        EXPECT_TRUE(copy->background()->isEqual(NSColor::blueColor().get()));
        EXPECT_EQ(text(copy->autosaveName()), "Archived");
        auto copied = copy->subviewAtPosition(0);
        ASSERT_TRUE(copied);
        EXPECT_EQ(copied->minDimension(), 40);
        EXPECT_EQ(copied->maxDimension(), 900);
        EXPECT_EQ(copied->tag(), 77);
        EXPECT_TRUE(copied->isCollapsed());
        // The collapsed copy keeps the origin of the original pane. Its frame stays 200 wide until
        // adjustSubviews, after which every dimension matches the original.
        EXPECT_EQ(copied->frame().origin.x, first->frame().origin.x);
        EXPECT_EQ(copied->frame().size.width, 200);  // its full size until the first pass
        copy->adjustSubviews();
        EXPECT_EQ(dims(copy), dims(sv));
    }
}

// The defaults hold "2 90 210" before the file is loaded. The file declares a 301-wide view with
// two 150-wide panes around a 1-point divider, so 90 and 210 can only come from the stored layout.
TEST_F(SplitViewTest, InterfaceFileSplitViewRestoresItsLayoutWhenAwoken)
{
    NSUserDefaults::standardUserDefaults()->setObject("2 90 210"_ns, "QXSplitView V FromFile"_ns);
    const std::string path = m_config + "/Split.json";
    std::ofstream(path) << R"({"version": 1, "objects": [
      {"id": 1, "placeholder": "owner"},
      {"id": 10, "class": "QXSplitView", "keys": {"NSFrame": {"$rect": [0, 0, 301, 80]}, "autosaveName": "FromFile",
        "dividerThickness": 1, "isCoupled": true}, "subviews": [{"$ref": 11}, {"$ref": 12}]},
      {"id": 11, "class": "QXSplitSubview", "keys": {"NSFrame": {"$rect": [0, 0, 150, 80]}, "minDimension": 1,
        "maxDimension": 1000000, "identifier": "left"}},
      {"id": 12, "class": "QXSplitSubview", "keys": {"NSFrame": {"$rect": [151, 0, 150, 80]}, "minDimension": 1,
        "maxDimension": 1000000}}
    ], "topLevelObjects": [{"$ref": 10}]})";
    auto nib = NSObject::alloc<NSNib>()->initWithContentsOfFile(NSString::stringWithUTF8String(path.c_str()));
    ASSERT_TRUE(nib);
    Ref<NSArray> top;
    // With a null owner, the top-level objects arrive only through the out array, whose first
    // entry is the split view.
    ASSERT_TRUE(nib->instantiateWithOwner(nullptr, &top));
    auto sv = dynamic_ref_cast<QXSplitView>(top->objectAtIndex(0));
    ASSERT_TRUE(sv);
    EXPECT_EQ(text(sv->subviewAtPosition(0)->identifier()), "left");
    sv->adjustSubviews();
    EXPECT_EQ(dims(sv), (std::vector<double>{90, 210}));
}

// A layout applied, laid out and saved, then applied and laid out again,
// saves the same string.
TEST_F(SplitViewTest, ASavedLayoutAppliesToItself)
{
    // The panes at even positions get minimum 1 and those at odd positions get the case's minimum.
    // Only cases with a non-null saved string pin the first saved string. The first case, for
    // example, has no collapsible pane, so its 0 is raised to the minimum 1 and the other pane
    // gives up that point: "2 1 236".
    struct Case {
        const char* state;
        std::vector<double> panes;
        double thickness;
        unsigned collapsible;  // a bit per pane
        double minimum;        // of the odd panes
        const char* saved;     // first saved, when pinned
    };
    // Every case must reach a fixed point after one pass. The second saved string has to equal the
    // first, including for collapsed, hidden and sub-point shares.
    const Case cases[] = {
        // A pane held at its minimum while the others share the rest.
        {"2 0 237", {118.5, 118.5}, 0, 0, 1, "2 1 236"},
        // Shares that save to six digits.
        {"2 144 380", {120, 120}, 0, 2, 2, nullptr},
        {"3 373 250 126", {120, 120, 120}, 0, 6, 38, nullptr},
        // A hidden collapsed pane, behind shown panes' dividers.
        {"2 -118 -27H", {120, 120}, 1, 2, 16, nullptr},
        {"3 253 -155 -64H", {120, 120, 120}, 1, 6, 8, nullptr},
        // Collapsed under one point.
        {"2 -0.428571 -1", {120, 120}, 1, 1, 32, "2 -1 240"},
        {"3 9 0.142857 49", {120, 120, 120}, 1, 11, 38, nullptr},
        // The layout collapses a pane, or one collapsed while applying.
        {"4 336H -111 0.428571 14.4286", {120, 120, 120, 120}, 1, 13, 24, nullptr},
        {"3 158 -100 322", {120, 120, 120}, 0, 6, 11, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        auto sv = makeSplit(c.panes, c.thickness);
        for (size_t i = 0; i < c.panes.size(); ++i) {
            // Bit i allows pane i to collapse; for example, 6 (binary 110) lets panes 1 and 2
            // collapse.
            pane(sv, i)->setCanCollapse(c.collapsible & (1u << i));
            pane(sv, i)->setMinDimension(i % 2 ? c.minimum : 1, QXSplitSubviewDefaultMaxDimension);
        }
        ASSERT_TRUE(sv->setStateFromString(NSString::stringWithUTF8String(c.state)));
        sv->adjustSubviews();
        // The layout pass runs before this save, so the string reflects any clamping or collapsing
        // the pass did.
        const std::string first = text(sv->stringWithSavedState());
        if (c.saved) EXPECT_EQ(first, c.saved);
        ASSERT_TRUE(sv->setStateFromString(sv->stringWithSavedState()));
        sv->adjustSubviews();
        EXPECT_EQ(text(sv->stringWithSavedState()), first);
    }
}
