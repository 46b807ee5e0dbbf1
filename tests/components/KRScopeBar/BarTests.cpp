/*
 * Tests the scope bar's model and cells: defaults of a new bar, how groups attach, move and
 * detach, the single-selection rule applied on reload, delegate routing and lifetime, the
 * accessory view, and the cells the bar prepares and draws. Most tests build bars with the
 * fixture's makeBar and barWithGroups and read results back through the bar's group and cell
 * accessors. Selection checks rely on a group reloading when its selection or style changes, so
 * calling the setter is enough to see the rule applied. Button cell drawing is checked by
 * recording into a CGRecordingContext and reading its first glyph operation.
 */
#include "AppKit/NSGraphicsContext.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "ScopeBarFixture.h"

namespace {

TEST_F(ScopeBarTest, NewBarAndItsGroups)
{
    // A bar made directly has no groups array yet, and groups() is null rather than empty.
    auto bar = static_ref_cast<KRScopeBar>(NSObject::alloc<KRScopeBar>()->initWithFrame(NSMakeRect(0, 0, 300, 25)));
    EXPECT_FALSE(bar->groups());
    EXPECT_EQ(bar->numberOfGroups(), 0u);
    EXPECT_EQ(bar->minimumButtonWidth(), 70u);
    EXPECT_EQ(bar->minimumPopUpWidth(), 70u);
    EXPECT_EQ(bar->intercellSpacing(), 5u);
    EXPECT_TRUE(bar->autoResizesGroups());
    // The margin, group spacing and accessory gap are class-level values, each 11.
    EXPECT_EQ(KRScopeBar::barMargin(), 11u);
    EXPECT_EQ(KRScopeBar::groupSpacing(), 11u);
    EXPECT_EQ(KRScopeBar::accessoryGap(), 11u);
    auto first = bar->addGroup();
    auto second = bar->addGroup();
    // Only a group added after another shows a separator.
    EXPECT_FALSE(first->showsSeparator());
    EXPECT_TRUE(second->showsSeparator());
    EXPECT_EQ(bar->groups()->count(), 2u);
    EXPECT_EQ(first->scopeBar().get(), bar.get());
    // The templates the bar draws copies of.
    auto cell = bar->buttonCell();
    EXPECT_EQ(cell->bezelStyle(), NSRecessedBezelStyle);
    EXPECT_EQ(cell->buttonType(), NSPushOnPushOffButton);
    EXPECT_TRUE(cell->showsBorderOnlyWhileMouseInside());
    EXPECT_EQ(cell->lineBreakMode(), NSUInteger(NSLineBreakByTruncatingTail));
    // Each buttonCell call returns a new copy of the template, while the overflow cell is one
    // shared object.
    EXPECT_NE(bar->buttonCell().get(), bar->buttonCell().get());
    auto popUp = bar->popUpButtonCell();
    EXPECT_FALSE(popUp->usesItemFromMenu());
    EXPECT_FALSE(popUp->altersStateOfSelectedItem());
    EXPECT_EQ(popUp->arrowPosition(), NSPopUpArrowAtBottom);
    EXPECT_EQ(bar->overflowPullDownCell().get(), bar->overflowPullDownCell().get());
    EXPECT_EQ(bar->overflowPullDownCell()->numberOfItems(), 1);

    // Removing unlinks; moving keeps the records.
    bar->moveGroupWithIndex(0, 1);
    EXPECT_EQ(bar->groupAtIndex(1).get(), first.get());
    bar->removeGroup(first);
    // Removal clears the group's link back to the bar, so a second removal finds nothing to do.
    EXPECT_FALSE(first->scopeBar());
    EXPECT_EQ(bar->indexOfGroup(first), NSUInteger(NSNotFound));
    bar->removeGroup(first);  // ignored
    EXPECT_EQ(bar->numberOfGroups(), 1u);
    first->setLabel("later"_ns);  // reloads nothing
}

TEST_F(ScopeBarTest, SingleSelectionRuleAtReload)
{
    auto bar = makeBar();
    source = NSObject::make<ScopeSource>();
    source->set({{"a", "b", "c"}, {"x", "y"}});
    bar->setDataSource(source);
    auto delegate = NSObject::make<ScopeDelegate>();
    // With "a" refused, single selection falls to the next allowed object, "b".
    delegate->refusedObjects = {"a"};
    bar->setDelegate(delegate);
    auto single = NSObject::alloc<KRScopeBarGroup>()->initWithIdentifier("g0"_ns, KRScopeBarGroup::SingleSelection);
    auto multiple = NSObject::alloc<KRScopeBarGroup>()->initWithIdentifier("g1"_ns, KRScopeBarGroup::MultipleSelection);
    bar->addGroup(single);
    bar->addGroup(multiple);
    // Cleared so that only this reload's notices are counted; the test expects one, from g0.
    posted.clear();
    bar->reloadData();
    // The first object the delegate allows; multiple selection is left alone.
    EXPECT_EQ(single->selectedObject()->description()->UTF8String(), std::string("b"));
    EXPECT_FALSE(multiple->selectedObjects());
    EXPECT_EQ(posted, (std::vector<std::string>{"g0"}));
    // Several selected in a single-selection group: the lowest stays.
    auto m = NSMutableIndexSet::indexSet();
    m->addIndex(1);
    m->addIndex(2);
    single->setSelectionIndexes(m);  // reloads, which applies the rule
    EXPECT_EQ(single->selectionIndexes()->count(), 1u);
    // From the indexes {1, 2}, only 1, the lowest, is kept.
    EXPECT_EQ(single->selectionIndexes()->firstIndex(), 1u);
    // Nothing allowed: nothing selected.
    delegate->refusedObjects = {"x", "y"};
    // Switching the style to single selection reapplies the rule; with x and y both refused,
    // nothing is left to select.
    multiple->setGroupSelectionStyle(KRScopeBarGroup::SingleSelection);
    EXPECT_FALSE(multiple->selectedObject());
}

TEST_F(ScopeBarTest, DelegateHearsItsOwnBarOnceAndIsReplaceable)
{
    auto bar = barWithGroups({{"a", "b"}});
    auto other = barWithGroups({{"c", "d"}});
    auto delegate = NSObject::make<ScopeDelegate>();
    bar->setDelegate(delegate);
    other->setDelegate(delegate);
    // One delegate serves two bars, and each click is reported along with the bar it came from.
    bar->groupAtIndex(0)->didClickObject(1);
    EXPECT_EQ(delegate->heard.size(), 1u);
    EXPECT_EQ(delegate->heardFrom.back().get(), Id(bar).get());
    other->groupAtIndex(0)->didClickObject(1);
    EXPECT_EQ(delegate->heard.size(), 2u);
    EXPECT_EQ(delegate->heardFrom.back().get(), Id(other).get());

    // Off the view tree it hears nothing; back in, it hears again.
    show(bar);
    bar->removeFromSuperview();
    bar->groupAtIndex(0)->didClickObject(0);
    EXPECT_EQ(delegate->heard.size(), 2u);
    m_window->contentView()->addSubview(bar);
    bar->groupAtIndex(0)->didClickObject(1);
    EXPECT_EQ(delegate->heard.size(), 3u);

    auto replacement = NSObject::make<ScopeDelegate>();
    bar->setDelegate(replacement);
    bar->groupAtIndex(0)->didClickObject(0);
    EXPECT_EQ(delegate->heard.size(), 3u);
    EXPECT_EQ(replacement->heard.size(), 1u);
    // A delegate that goes away is simply not called.
    replacement = nullptr;
    bar->groupAtIndex(0)->didClickObject(1);
}

TEST_F(ScopeBarTest, ABarGoesAwayWhileItsDelegateLives)
{
    auto delegate = NSObject::make<ScopeDelegate>();
    auto survivor = barWithGroups({{"c", "d"}});
    survivor->setDelegate(delegate);
    // Weak, so this reference alone cannot keep the bar alive.
    Weak<KRScopeBar> gone;
    {
        auto bar = makeBar();
        bar->setDelegate(delegate);
        gone = bar;
    }
    // The delegate does not keep a bar alive; after the inner scope the bar is gone.
    EXPECT_FALSE(gone.get());
    // The delegate still hears the bar it kept, once.
    survivor->groupAtIndex(0)->didClickObject(1);
    EXPECT_EQ(delegate->heard.size(), 1u);
}

TEST_F(ScopeBarTest, AccessoryViewReplacesEverySubview)
{
    auto bar = makeBar();
    auto stray = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 5, 5));
    bar->addSubview(stray);
    auto accessory = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 40, 15));
    bar->setAccessoryView(accessory);
    // The stray view is removed from the bar, which ends with the accessory as its only subview.
    ASSERT_EQ(bar->subviews().size(), 1u);
    EXPECT_EQ(bar->subviews()[0].get(), accessory.get());
    EXPECT_FALSE(stray->superview());
}

TEST_F(ScopeBarTest, PreparedCellsShowObjectsAndPlaceholders)
{
    // 600 wide with multiple selection, so several objects can be selected at once.
    auto bar = barWithGroups({{"alpha", "beta", "gamma"}}, 600, KRScopeBarGroup::MultipleSelection);
    auto g = bar->groupAtIndex(0);
    struct Case {
        std::vector<NSUInteger> selected;
        std::string title;
        bool borderAlways;
    };
    // With nothing selected the pop-up shows the group's identifier "g0"; with one object, that
    // object; with two, "<Multiple>". Its border stays shown whenever anything is selected.
    for (const Case& c : {Case{{}, "g0", false}, Case{{1}, "beta", true}, Case{{0, 2}, "<Multiple>", true}}) {
        auto set = NSMutableIndexSet::indexSet();
        for (auto i : c.selected) set->addIndex(i);
        g->setSelectionIndexes(set);
        auto cell = bar->preparedPopUpCellForGroup(0);
        EXPECT_EQ(cell->title()->UTF8String(), c.title);
        // The pop-up's menu item is on in each of the three cases.
        EXPECT_EQ(cell->menuItem()->state(), NSOnState);
        EXPECT_EQ(!cell->showsBorderOnlyWhileMouseInside(), c.borderAlways);
    }
    // Still holding the last selection {0, 2}, so object 2's cell is on and object 1's is off.
    auto button = bar->preparedButtonCellForGroup(0, 2);
    EXPECT_EQ(std::string(button->title()->UTF8String()), "gamma");
    EXPECT_EQ(button->state(), NSOnState);
    EXPECT_EQ(bar->preparedButtonCellForGroup(0, 1)->state(), NSOffState);
}

// --- Cells ---

TEST_F(ScopeBarTest, ButtonCellLookFollowsStateAndMouse)
{
    auto cell = static_ref_cast<KRButtonCell>(NSObject::alloc<KRButtonCell>()->initTextCell("Title"_ns));
    // A mixed state does not count as selected; only on does.
    cell->setState(NSMixedState);
    EXPECT_FALSE(cell->selected());
    cell->setState(NSOnState);
    EXPECT_TRUE(cell->selected());
    cell->setState(NSOffState);

    // Sets the hover state through mouseEntered and mouseExited with null events, draws into a 200
    // by 40 recording, and returns the first glyph operation.
    auto textOf = [&](bool mouseInside) {
        if (mouseInside) cell->mouseEntered(nullptr);
        else cell->mouseExited(nullptr);
        auto rec = CGRecordingContext::create({200, 40});
        // Saves and later restores the graphics state, so the recording context is current only
        // during this drawing.
        NSGraphicsContext::saveGraphicsState();
        NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(rec, false));
        cell->drawWithFrame(NSMakeRect(0, 0, 120, 20), nullptr);
        NSGraphicsContext::restoreGraphicsState();
        for (const auto& op : rec->operations())
            if (op.kind == CGRecordedOperation::Kind::Glyphs) return op;
        ADD_FAILURE() << "no text drawn";
        // An empty operation after the failure lets the checks below go on running.
        return CGRecordedOperation{};
    };
    const auto hovered = textOf(true);
    EXPECT_TRUE(cell->mouseOver());
    // Hovered text is white with a shadow; plain text has a red component of 0.25, and both are 11
    // points.
    EXPECT_EQ(hovered.paint.color, (CGRGBA{1, 1, 1, 1}));
    EXPECT_TRUE(hovered.shadow.enabled);
    EXPECT_EQ(hovered.fontSize, 11);
    const auto plain = textOf(false);
    EXPECT_NEAR(plain.paint.color.r, 0.25, 1e-6);
    EXPECT_EQ(plain.fontSize, 11);
    // A copy keeps every setting.
    cell->setShowsBorderOnlyWhileMouseInside(true);
    cell->setLineBreakMode(NSLineBreakByTruncatingTail);
    auto copy = static_ref_cast<KRButtonCell>(cell->copy());
    EXPECT_TRUE(copy->showsBorderOnlyWhileMouseInside());
    EXPECT_EQ(copy->lineBreakMode(), NSUInteger(NSLineBreakByTruncatingTail));
}

TEST_F(ScopeBarTest, OverflowCellAlwaysPullsDownAndMeasuresItsImage)
{
    // Both values of the second init argument must give the same pull-down look and size.
    for (bool asked : {false, true}) {
        auto cell = NSObject::alloc<KROverflowPullDownCell>()->initTextCell(""_ns, asked);
        EXPECT_TRUE(cell->pullsDown());
        EXPECT_EQ(cell->arrowPosition(), NSPopUpNoArrow);
        EXPECT_EQ(cell->imagePosition(), NSImageOnly);
        EXPECT_FALSE(cell->isBordered());
        // With no item, or with an item but no image, the cell measures zero.
        EXPECT_EQ(cell->cellSize(), NSZeroSize);  // no item
        cell->addItemWithTitle("face"_ns);
        EXPECT_EQ(cell->cellSize(), NSZeroSize);  // an item without an image
        cell->itemAtIndex(0)->setImage(NSImage::initWithSize(NSMakeSize(14, 10)));
        // A 14 by 10 image gives 26 by 10: the width grows by 12 and the height stays the image's.
        EXPECT_EQ(cell->cellSize(), NSMakeSize(26, 10));
    }
    auto bar = makeBar();
    // The bar's own overflow cell measures the same 26 by 10 from its image.
    EXPECT_EQ(bar->overflowPullDownCell()->cellSize(), NSMakeSize(26, 10));  // the bundle's image
}

}  // namespace
