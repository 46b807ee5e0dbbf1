/*
 * Tests of a tab bar button and its cell: where the cell places the title, close button, indicator
 * and counter, how suppressing the close button or editing the tab changes that button, how the
 * values of a tab view item reach its button, and that the attached subclass refuses a plain frame
 * initialiser. Each button is built by buttonUnder inside a 300 x 22 bar. The style is set last,
 * after the button is already in the bar.
 */
#include "Foundation/NSException.h"
#include "Foundation/NSNumber.h"
#include "KQTabBarView/KQTabBarButton.h"
#include "TabBarFixture.h"

namespace {

class TabButtonTest : public TabBarTest {
protected:
    // A 120 x 22 button in a bar, under the given style.
    Ref<KQTabBarButton> buttonUnder(const Id& style)
    {
        bar = static_ref_cast<KQTabBarView>(NSObject::alloc<KQTabBarView>()->initWithFrame(NSMakeRect(0, 0, 300, 22)));
        auto button = static_ref_cast<KQTabBarButton>(
            NSObject::alloc<KQTabBarButton>()->initWithFrame(NSMakeRect(0, 0, 120, 22)));
        bar->addSubview(button);
        button->setStyle(style);
        return button;
    }
    // Replaced on each call to buttonUnder; the button built there is its subview.
    Ref<KQTabBarView> bar;
};

TEST_F(TabButtonTest, ElementsTakeTheCellsDefaultPlacesUnderAStyleThatOnlyNamesItself)
{
    auto button = buttonUnder(NSObject::make<NameOnlyStyle>());
    auto cell = button->tabCell();
    const NSRect b = button->bounds();
    // The cell's default inset is 6 points at each side and 3 at the top and bottom, so the 120 x
    // 22 bounds give 108 x 16. The close button takes the first 12 points of that area.
    EXPECT_EQ(cell->drawingRectForBounds(b), NSMakeRect(6, 3, 108, 16));
    EXPECT_EQ(cell->closeButtonRectForBounds(b), NSMakeRect(6, 3, 12, 16));
    EXPECT_EQ(cell->indicatorRectForBounds(b), NSZeroRect);
    button->setIsProcessing(true);
    // While processing, the indicator is 16 wide at the right end of the same area: 98 + 16 = 114
    // = 6 + 108.
    EXPECT_EQ(cell->indicatorRectForBounds(b), NSMakeRect(98, 3, 16, 16));
    EXPECT_FALSE(button->indicator()->isHidden());
    EXPECT_EQ(button->closeButton()->frame(), NSMakeRect(6, 3, 12, 16));

    // A horizontal bar keeps no room for a large image; no title, no title rectangle.
    button->setLargeImage(solidImage(NSColor::redColor(), 30, 30));
    EXPECT_EQ(cell->largeImageRectForBounds(b), NSZeroRect);
    EXPECT_EQ(cell->titleRectForBounds(b), NSZeroRect);
    button->setTitle("Tab"_ns);
    EXPECT_GT(cell->titleRectForBounds(b).size.width, 0);

    button->setObjectCount(3);
    button->setShowObjectCount(true);
    // A short count gives a 20 x 14 counter. A nine-digit count makes it wider but keeps the
    // height.
    EXPECT_EQ(cell->objectCounterSize(), NSMakeSize(20, 14));
    button->setObjectCount(123456789);
    EXPECT_GT(cell->objectCounterSize().width, 20);
    EXPECT_EQ(cell->objectCounterSize().height, 14);
}

TEST_F(TabButtonTest, ASuppressedCloseButtonIsHiddenAndTakesNoWidth)
{
    auto button = buttonUnder(NSObject::make<ImageStyle>());
    button->setTitle("Tab"_ns);
    const CGFloat withClose = button->minimumWidth();
    EXPECT_FALSE(button->closeButton()->isHidden());
    button->setSuppressCloseButton(true);
    EXPECT_TRUE(button->closeButton()->isHidden());
    EXPECT_EQ(button->tabCell()->closeButtonRectForBounds(button->bounds()), NSZeroRect);
    EXPECT_EQ(withClose - button->minimumWidth(), 2 + 4);  // the 2-point image and its gap
}

TEST_F(TabButtonTest, EditingSwapsTheCloseButtonImages)
{
    auto style = NSObject::make<ImageStyle>();
    auto button = buttonUnder(style);
    auto close = button->closeButton();
    // Indexes into the style's images for the image, the alternate and the rollover: 0, 2 and 1
    // when not edited, 3, 5 and 4 when edited. The third case checks that the images swap back
    // once editing ends.
    struct Case {
        bool edited;
        int image, alternate, rollover;
    };
    for (const Case& c : {Case{false, 0, 2, 1}, Case{true, 3, 5, 4}, Case{false, 0, 2, 1}}) {
        button->setIsEdited(c.edited);
        EXPECT_EQ(close->image().get(), style->images[c.image].get()) << c.edited;
        EXPECT_EQ(close->alternateImage().get(), style->images[c.alternate].get()) << c.edited;
        EXPECT_EQ(close->rolloverImage().get(), style->images[c.rollover].get()) << c.edited;
    }
}

TEST_F(TabButtonTest, BoundItemPropertiesReachTheButton)
{
    auto tabs = barWithTabs(1);
    auto item = tabView->tabViewItemAtIndex(0);
    auto button = tabs->orderedAttachedButtons().at(0);
    // Values set by key on the tab view item reach the button; a count of 4 also turns
    // showObjectCount on.
    item->setValueForKey(NSNumber::numberWithInteger(4), "objectCount"_ns);
    item->setValueForKey(NSNumber::numberWithBool(true), "isEdited"_ns);
    item->setLabel("renamed"_ns);
    EXPECT_EQ(button->objectCount(), 4);
    EXPECT_TRUE(button->showObjectCount());
    EXPECT_TRUE(button->isEdited());
    EXPECT_EQ(std::string(button->title()->UTF8String()), "renamed");
    // An item that never set its close-button flag leaves the button's own.
    EXPECT_TRUE(button->hasCloseButton());
}

TEST_F(TabButtonTest, TheDesignatedInitialiserIsRequired)
{
    // The attached button subclass throws an NSException when given initWithFrame alone.
    EXPECT_THROW(NSObject::alloc<KQAttachedTabBarButton>()->initWithFrame(NSMakeRect(0, 0, 10, 10)), NSException);
}

}  // namespace
