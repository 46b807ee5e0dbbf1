/*
 * Drives a tab bar control through the tab bar fixture and tests behaviour that unfolds over time
 * and input. It covers hiding for a single tab, animated layout, cells following key-value
 * properties of their items' identifiers, the pixels of icons and close buttons, stacking and edge
 * resizing of a vertical bar, drag images, and the add-tab and overflow buttons. Time moves only
 * through Clock::advance followed by pump, so animations advance in fixed 1/30 s frames. Mouse and
 * pointer input go through the fixture's server, and pixels are read back from what the bar drew.
 */
#include <algorithm>

#include "CoreGraphics/CGImage.h"
#include "Foundation/Clock.h"
#include "Foundation/NSClass.h"
#include "TabBarFixture.h"

namespace {

// An identifier with the values a bar binds: busy, a count and an edit mark.
class BusyIdentity : public NSObject {
    NS_OBJECT(BusyIdentity, NSObject)
protected:
    BusyIdentity() = default;

public:
    // Registers each property by key with its getter and setter, so setValueForKey with these
    // names reaches the accessors below and the cells can follow isProcessing, objectCount,
    // isEdited and icon.
    static void describeClass(NSClassMembers<BusyIdentity>& m)
    {
        m.property("isProcessing", &BusyIdentity::isProcessing, &BusyIdentity::setIsProcessing);
        m.property("objectCount", &BusyIdentity::objectCount, &BusyIdentity::setObjectCount);
        m.property("isEdited", &BusyIdentity::isEdited, &BusyIdentity::setIsEdited);
        m.property("icon", &BusyIdentity::icon, &BusyIdentity::setIcon);
    }
    Ref<NSImage> icon() const { return m_icon; }
    void setIcon(const Ref<NSImage>& icon) { m_icon = icon; }
    bool isProcessing() const { return m_processing; }
    void setIsProcessing(bool flag) { m_processing = flag; }
    NSInteger objectCount() const { return m_count; }
    void setObjectCount(NSInteger count) { m_count = count; }
    bool isEdited() const { return m_edited; }
    void setIsEdited(bool flag) { m_edited = flag; }

private:
    bool m_processing = false;
    NSInteger m_count = 0;
    bool m_edited = false;
    Ref<NSImage> m_icon;
};
NS_CLASS_DEFINE(BusyIdentity)

class TabBarBehaviourTest : public TabBarTest {
protected:
    // Runs the timers due within the time, a frame of 1/30 s at a time.
    void advance(double seconds)
    {
        // Each frame moves the clock a ten-thousandth of a second past 1/30 s, so a timer due
        // exactly at the end of the frame has fired by the time pump runs.
        for (double t = 0; t < seconds; t += 1.0 / 30.0) {
            Clock::advance(1.0 / 30.0 + 0.0001);
            pump();
        }
    }
};

TEST_F(TabBarBehaviourTest, ASingleTabHidesTheBarAndASecondShowsItAgain)
{
    auto bar = makeBar(534, {"A"});
    auto delegate = NSObject::make<RecordingTabBarDelegate>();
    bar->setDelegate(delegate);
    bar->setHideForSingleTab(true);
    // Showing the bar triggers the collapse: the bar goes from 22 points to 1, and the window
    // loses the 21 freed points from its 60.
    show(bar);
    // Collapsed at the window's first update; without a partner view the
    // window gives up the room.
    EXPECT_EQ(window->frame().size.height, 60 - 21);
    auto partner = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 534, 30));
    window->contentView()->addSubview(partner);
    // Once a partner view is set, later height changes go to the partner instead of the window.
    // Showing the bar again takes 21 points from the partner, 30 down to 9.
    bar->setPartnerView(partner);
    pump();
    EXPECT_TRUE(bar->isTabBarHidden());
    EXPECT_EQ(bar->frame().size.height, 1);
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"didHide"}));
    EXPECT_TRUE(bar->subviews().empty());

    delegate->heard.clear();
    addItem("B");
    EXPECT_FALSE(bar->isTabBarHidden());
    EXPECT_NE(bar->currentStep(), -1);  // three steps of 1/30 s
    // 0.2 s covers the three steps with room to spare, and currentStep returns to -1 once the
    // animation is done.
    advance(0.2);
    EXPECT_EQ(bar->currentStep(), -1);
    EXPECT_EQ(bar->frame().size.height, 22);
    EXPECT_EQ(partner->frame().size.height, 30 - 21);
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"didUnhide"}));
    EXPECT_EQ(bar->subviews().size(), 2u);  // the pull-down and the add-tab button are back
    // With two tabs, each cell gets the optimum width of 130.
    EXPECT_EQ(widthsOf(bar), (std::vector<double>{130, 130}));
}

TEST_F(TabBarBehaviourTest, AnimatedLayoutsReachTheirFramesInHalfASecond)
{
    auto bar = makeBar(534, {"A", "B", "C", "D"});
    show(bar);
    bar->setAutomaticallyAnimates(true);
    // Five tabs share the 500 points left for cells, 534 minus 34, at the 100 minimum each. The
    // animation starts with the cells still wider than that and shrinks them, so the fifth cell
    // ends at 10 + 4 x 100.
    addItem("E");
    EXPECT_TRUE(bar->isAnimating());
    EXPECT_GT(cellAt(bar, 0)->frame().size.width, 100);
    advance(0.6);
    EXPECT_FALSE(bar->isAnimating());
    EXPECT_EQ(widthsOf(bar), (std::vector<double>{100, 100, 100, 100, 100}));
    EXPECT_EQ(cellAt(bar, 4)->frame().origin.x, 10 + 400);
}

TEST_F(TabBarBehaviourTest, CellsFollowTheirTabsBoundValues)
{
    auto bar = makeBar(534, {"A"});
    show(bar);
    // The cell reads the count from the identifier when the item is added. With a count of 4 the
    // badge shows and the indicator stays hidden.
    auto identity = NSObject::make<BusyIdentity>();
    identity->setObjectCount(4);
    auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(identity);
    item->setLabel("Busy"_ns);
    tabView->addTabViewItem(item);
    pump();
    auto cell = cellAt(bar, 1);
    EXPECT_EQ(cell->count(), 4);
    EXPECT_TRUE(cell->indicator()->isHidden());
    const double before = cell->desiredWidthOfCell();

    // Setting the values through key-value coding and pumping is enough to update the cell;
    // nothing is called on the cell itself.
    identity->setValueForKey(NSNumber::numberWithBool(true), "isProcessing"_ns);
    identity->setValueForKey(NSNumber::numberWithBool(true), "isEdited"_ns);
    identity->setValueForKey(NSNumber::numberWithInteger(0), "objectCount"_ns);
    pump();
    EXPECT_FALSE(cell->indicator()->isHidden());
    EXPECT_TRUE(cell->indicator()->isAnimating());
    EXPECT_EQ(cell->indicator()->superview().get(), bar.get());
    EXPECT_TRUE(cell->isEdited());
    EXPECT_EQ(cell->count(), 0);
    EXPECT_EQ(cell->desiredWidthOfCell(), before - 24 + 20);  // the badge gone, the indicator come

    item->setLabel("Renamed"_ns);
    // The new label reaches the cell's string at once, without a pump.
    EXPECT_EQ(cell->stringValue()->UTF8String(), "Renamed");

    // A new identifier brings its own values.
    item->setIdentifier("plain"_ns);
    pump();
    // The string identifier has none of the bound keys, so the indicator hides and the edit mark
    // goes.
    EXPECT_TRUE(cell->indicator()->isHidden());
    EXPECT_FALSE(cell->isEdited());
}

TEST_F(TabBarBehaviourTest, IconsAndCloseButtonsStandUprightInTheirPlaces)
{
    // A 12 x 10 icon, red over blue.
    auto pixels = CGImage::create(12, 10);
    // Rows 0-4 get one colour and rows 5-9 the other, so an icon drawn upside down shows the wrong
    // colour at the top.
    for (size_t y = 0; y < 10; ++y)
        for (size_t x = 0; x < 12; ++x)
            reinterpret_cast<uint32_t*>(pixels->data() + y * pixels->bytesPerRow())[x] =
                y < 5 ? 0xFFFF0000 : 0xFF0000FF;
    pixels->markDirty();
    auto identity = NSObject::make<BusyIdentity>();
    identity->setIcon(NSImage::initWithCGImage(pixels, NSMakeSize(12, 10)));
    auto bar = makeBar(534, {"A"});
    auto item = NSObject::alloc<NSTabViewItem>()->initWithIdentifier(identity);
    item->setLabel("Icon"_ns);
    tabView->addTabViewItem(item);
    show(bar);
    auto cell = cellAt(bar, 1);
    ASSERT_TRUE(cell->hasIcon());
    // (2.5, 3.5) inside the style's icon rectangle is the icon's top-left pixel and (13.5, 12.5)
    // its bottom-right one. The two probes after them lie just left of and just above the icon,
    // where the top colour must not appear.
    const NSRect icon = bar->tabStyle()->iconRectForTabCell(cell.get());
    // Centred in the 16-point square: 2 in from the sides, 3 from top and bottom.
    EXPECT_EQ(pixelAt(bar, NSMakePoint(icon.origin.x + 2.5, icon.origin.y + 3.5)), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(bar, NSMakePoint(icon.origin.x + 13.5, icon.origin.y + 12.5)), 0xFF0000FFu);
    EXPECT_NE(pixelAt(bar, NSMakePoint(icon.origin.x + 1.5, icon.origin.y + 8)), 0xFFFF0000u);
    EXPECT_NE(pixelAt(bar, NSMakePoint(icon.origin.x + 8, icon.origin.y + 2.5)), 0xFFFF0000u);
    // The close button's cross lies inside its rectangle.
    const NSRect close = cell->closeButtonRectForFrame(cell->frame());
    // A dark grey 3.5 points into the close rectangle shows that the cross is drawn there.
    EXPECT_LT(grey(pixelAt(bar, NSMakePoint(close.origin.x + 3.5, close.origin.y + 3.5))), 140);
}

TEST_F(TabBarBehaviourTest, AVerticalBarStacksCellsAndDropsOneWithoutRoom)
{
    struct Case {
        double height;
        std::vector<double> tops;
    };
    // At height 70 only A gets a place, at y 10. At 72 a second cell fits at 32, 22 points below.
    // At 200 all three stack. A cell with no room goes to the overflow menu and is skipped when
    // collecting tops.
    for (const Case& c : {Case{70, {10}}, Case{72, {10, 32}}, Case{200, {10, 32, 54}}}) {
        SCOPED_TRACE(c.height);
        auto bar = makeBar(120, {"A", "B", "C"});
        bar->setFrameSize(NSMakeSize(120, c.height));
        bar->setOrientation(1);
        std::vector<double> tops;
        for (NSUInteger i = 0; i < bar->cells()->count(); ++i) {
            auto cell = cellAt(bar, i);
            if (cell->isInOverflowMenu()) continue;
            tops.push_back(cell->frame().origin.y);
            EXPECT_EQ(cell->frame().size.width, 120);
        }
        EXPECT_EQ(tops, c.tops);
    }
}

TEST_F(TabBarBehaviourTest, AVerticalBarIsResizedByItsRightEdgeWithinTheCellWidths)
{
    auto bar = makeBar(120, {"A", "B"});
    bar->setFrame(NSMakeRect(0, 0, 120, 60));
    bar->setOrientation(1);
    bar->setAllowsResizing(true);
    show(bar);
    auto partner = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(120, 0, 400, 60));
    window->contentView()->addSubview(partner);
    bar->setPartnerView(partner);
    // Presses at x from, drags through each x in turn and releases at the last one, all at y 30 in
    // the bar.
    auto drag = [&](double from, std::vector<double> through) {
        server().injectMouse(NSEventTypeLeftMouseDown, onScreen(bar, NSMakePoint(from, 30)));
        for (double x : through) server().injectMouse(NSEventTypeLeftMouseDragged, onScreen(bar, NSMakePoint(x, 30)));
        server().injectMouse(NSEventTypeLeftMouseUp, onScreen(bar, NSMakePoint(through.back(), 30)));
        pump();
    };
    // A 30-point drag from 118, near the right edge of the 120-wide bar, widens it to 150. The
    // partner's left edge follows to 150 and its width drops from 400 to 370.
    drag(118, {130, 148});
    EXPECT_EQ(bar->frame().size.width, 150);
    EXPECT_EQ(partner->frame().origin.x, 150);
    EXPECT_EQ(partner->frame().size.width, 370);
    EXPECT_EQ(tabView->indexOfTabViewItem(tabView->selectedTabViewItem()), 0);  // no tab was clicked
    drag(148, {400});  // past the maximum of 280: the last width inside stays
    EXPECT_EQ(bar->frame().size.width, 150);
    drag(60, {65});  // away from the edge nothing resizes
    EXPECT_EQ(bar->frame().size.width, 150);
}

TEST_F(TabBarBehaviourTest, TheDraggedPictureIsTheTabAsDrawn)
{
    auto bar = makeBar(534, {"A", "B"});
    show(bar);
    auto cell = cellAt(bar, 1);
    auto image = cell->dragImage();
    ASSERT_TRUE(image);
    // The drag image is one point wider than the cell and the full 22 points high.
    EXPECT_EQ(image->size().width, cell->frame().size.width + 1);
    EXPECT_EQ(image->size().height, 22);
}

TEST_F(TabBarBehaviourTest, TheAddTabButtonShowsItsRolloverImageWhileTheMouseIsOver)
{
    auto bar = makeBar(534, {"A"});
    bar->setShowAddTabButton(true);
    show(bar);
    auto button = bar->addTabButton();
    auto* style = bar->tabStyle();
    // Off the button it shows the normal image, with the pressed image as its alternate. Moving
    // the pointer over its middle swaps in the rollover image, and moving it away to (400, 11)
    // restores the normal one.
    EXPECT_EQ(button->image().get(), style->addTabButtonImage().get());
    EXPECT_EQ(button->alternateImage().get(), style->addTabButtonPressedImage().get());
    const NSRect f = button->frame();
    server().injectPointer(onScreen(bar, NSMakePoint(NSMidX(f), NSMidY(f))));
    pump();
    EXPECT_EQ(button->image().get(), style->addTabButtonRolloverImage().get());
    server().injectPointer(onScreen(bar, NSMakePoint(400, 11)));
    pump();
    EXPECT_EQ(button->image().get(), style->addTabButtonImage().get());
}

}  // namespace

// The chevrons look the same from one frame to the next, and darker while
// pressed.
TEST_F(TabBarBehaviourTest, TheOverflowButtonKeepsItsFaceFromFrameToFrame)
{
    // At 334 points six tabs do not all fit, so the overflow button is visible.
    auto bar = makeBar(334, {"A", "B", "C", "D", "E", "F"});
    show(bar);
    auto button = bar->overflowPopUpButton();
    ASSERT_FALSE(button->isHidden());
    // The chevrons' 12 x 12 square in the middle of the button, as grey levels.
    auto face = [&] {
        const NSRect b = button->frame();
        const NSPoint corner =
            onScreen(bar, NSMakePoint(NSMidX(b) - 6, NSMidY(b) - 6));  // top left: the bar is flipped
        auto screen = server().screenImage();
        std::vector<int> levels;
        // Screen y counts up while image rows count down, so each row is 1080 minus y. The 12 x 12
        // block is read as grey levels, column by column.
        for (int x = int(corner.x); x < int(corner.x) + 12; ++x)
            for (int row = 1080 - int(corner.y); row < 1080 - int(corner.y) + 12; ++row)
                levels.push_back(grey(screen->pixel(size_t(x), size_t(row))));
        return levels;
    };
    const auto first = face();
    EXPECT_LT(*std::min_element(first.begin(), first.end()), 100) << "the chevrons show";
    // Four rounds of clock, pump and display must leave every grey level of the chevrons
    // unchanged.
    for (int frame = 0; frame < 4; ++frame) {
        Clock::advance(1.0 / 30);
        pump();
        NSWindow::displayAllWindowsIfNeeded();  // as the event loop does before it waits
        EXPECT_EQ(face(), first) << "frame " << frame;
    }
}
