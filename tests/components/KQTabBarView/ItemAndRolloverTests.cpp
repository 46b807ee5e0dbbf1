/*
 * Tests two pieces used by the tab bar. The first is the set of per-tab values kept on each
 * NSTabViewItem through the extension functions: icon, large image, count and its colour,
 * processing, edited and close-button flags. These are read and written either directly or by
 * key-value coding, and observers get exactly one notice per change. The second is
 * KQRolloverButton and its cell, covering how its rollover type rewrites the cell's button
 * settings, how its tracking area is set up from the mouse position, the hover image, a click
 * simulated when the mouse enters with the option key, and losing a stale hover when the button
 * moves.
 */
#include "AppKit/NSTabViewItem.h"
#include <functional>

#include "AppKit/NSColor.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSNumber.h"
#include "KQTabBarView/KQRolloverButton.h"
#include "KQTabBarView/NSTabViewItem+KQTabBarViewExtensions.h"
#include "TabBarFixture.h"

namespace {

namespace Ext = NSTabViewItemKQTabBarViewExt;

// A bare item with no identifier, so every extension value starts from its default.
Ref<NSTabViewItem> newItem() { return NSObject::alloc<NSTabViewItem>()->initWithIdentifier(nullptr); }

TEST(TabBarItemProperties, FreshItemsReadEmptyAndValuesStayWithTheirItem)
{
    auto a = newItem(), b = newItem();
    EXPECT_FALSE(Ext::icon(a));
    EXPECT_FALSE(Ext::largeImage(a));
    EXPECT_FALSE(Ext::objectCountColor(a));
    EXPECT_EQ(Ext::objectCount(a), 0);
    EXPECT_FALSE(Ext::isProcessing(a));
    EXPECT_FALSE(Ext::isEdited(a));
    EXPECT_FALSE(Ext::hasCloseButton(a));

    // Negative counts are stored as given.
    Ext::setObjectCount(a, -5);
    Ext::setIsEdited(a, true);
    Ext::setIcon(a, NSImage::initWithSize(NSMakeSize(4, 4)));
    EXPECT_EQ(Ext::objectCount(a), -5);
    EXPECT_TRUE(Ext::isEdited(a));
    EXPECT_FALSE(Ext::isProcessing(a));
    // Values set on one item do not show on another.
    EXPECT_EQ(Ext::objectCount(b), 0);
    EXPECT_FALSE(Ext::isEdited(b));
    EXPECT_FALSE(Ext::icon(b));
    Ext::setIcon(a, nullptr);
    EXPECT_FALSE(Ext::icon(a));
}

TEST(TabBarItemProperties, AreKeyValuePropertiesOfTheItem)
{
    auto item = newItem();
    // Key-value coding takes boxed NSNumber values for the integer and boolean properties.
    item->setValueForKey(NSNumber::numberWithInteger(7), "objectCount"_ns);
    item->setValueForKey(NSNumber::numberWithBool(true), "isProcessing"_ns);
    EXPECT_EQ(Ext::objectCount(item), 7);
    EXPECT_TRUE(Ext::isProcessing(item));
    Ext::setHasCloseButton(item, true);
    // Read back by key, the boolean comes out boxed as an NSNumber.
    auto v = dynamic_ref_cast<NSNumber>(item->valueForKey("hasCloseButton"_ns));
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->boolValue());
}

// Counts the change notices it hears.
class NoticeCounter : public NSObject {
    NS_OBJECT(NoticeCounter, NSObject)
protected:
    NoticeCounter() = default;

public:
    int notices = 0;
    // Counts every notice whatever the key path or change, so the test must observe one key at a
    // time.
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>&, const Id&, const Ref<NSDictionary>&,
                                                     void*) override
    {
        ++notices;
    }
};
NS_CLASS_DEFINE(NoticeCounter)

// Each property tells its observers once per change, whether it is set by
// its accessor or by key-value coding.
TEST(TabBarItemProperties, ObserversHearOneNoticePerChange)
{
    // Each case pairs a key with a value set by key-value coding and an accessor call that sets a
    // different value, so both count as real changes.
    struct Case {
        const char* key;
        Id value;
        std::function<void(const Ref<NSTabViewItem>&)> setDirectly;
    };
    const Case cases[] = {
        {"icon", NSImage::initWithSize(NSMakeSize(4, 4)),
         [](const auto& i) { Ext::setIcon(i, NSImage::initWithSize(NSMakeSize(2, 2))); }},
        {"largeImage", NSImage::initWithSize(NSMakeSize(4, 4)),
         [](const auto& i) { Ext::setLargeImage(i, NSImage::initWithSize(NSMakeSize(2, 2))); }},
        {"objectCountColor", NSColor::redColor(),
         [](const auto& i) { Ext::setObjectCountColor(i, NSColor::blueColor()); }},
        {"objectCount", NSNumber::numberWithInteger(3), [](const auto& i) { Ext::setObjectCount(i, 4); }},
        {"isProcessing", NSNumber::numberWithBool(true), [](const auto& i) { Ext::setIsProcessing(i, false); }},
        {"isEdited", NSNumber::numberWithBool(true), [](const auto& i) { Ext::setIsEdited(i, false); }},
        {"hasCloseButton", NSNumber::numberWithBool(true), [](const auto& i) { Ext::setHasCloseButton(i, false); }},
    };
    for (const auto& c : cases) {
        auto item = newItem();
        auto counter = NSObject::make<NoticeCounter>();
        const auto key = NSString::stringWithUTF8String(c.key);
        item->addObserver(counter, key, NSKeyValueObservingOptionNew, nullptr);
        item->setValueForKey(c.value, key);
        EXPECT_EQ(counter->notices, 1) << c.key << " by key";
        // The value set by key reads back equal through valueForKey.
        EXPECT_TRUE(item->valueForKey(key)->isEqual(c.value.get())) << c.key;
        c.setDirectly(item);
        EXPECT_EQ(counter->notices, 2) << c.key << " by its accessor";
        // The observer is removed before the item and counter go out of scope at the end of the
        // iteration.
        item->removeObserver(counter, key, nullptr);
    }
    // An object of another class is no value for an image property.
    auto item = newItem();
    item->setValueForKey(NSColor::redColor(), "icon"_ns);
    EXPECT_FALSE(Ext::icon(item));
}

class RolloverTest : public TabBarTest {
protected:
    Ref<KQRolloverButton> makeButton(NSRect frame = NSMakeRect(10, 10, 20, 20))
    {
        // initWithFrame returns the base view type, so it is cast back to the rollover button.
        return static_ref_cast<KQRolloverButton>(NSObject::alloc<KQRolloverButton>()->initWithFrame(frame));
    }
};

TEST_F(RolloverTest, TypeZeroMakesAMomentaryChangeButtonAndTypeOneKeepsTheSettings)
{
    auto button = makeButton();
    auto cell = button->rolloverCell();
    cell->setButtonType(NSPushOnPushOffButton);
    const NSUInteger highlights = cell->highlightsBy(), shows = cell->showsStateBy();
    // The plain type leaves the push-on-push-off settings made above untouched.
    button->setRolloverButtonType(KQRolloverPlainButton);
    EXPECT_EQ(cell->buttonType(), NSPushOnPushOffButton);
    EXPECT_EQ(cell->highlightsBy(), highlights);
    EXPECT_EQ(cell->showsStateBy(), shows);

    button->setRolloverButtonType(KQRolloverActionButton);
    EXPECT_EQ(cell->buttonType(), NSMomentaryChangeButton);
    EXPECT_EQ(cell->showsStateBy(), 0u);
    EXPECT_EQ(cell->highlightsBy(), 1u);
    EXPECT_TRUE(cell->imageDimsWhenDisabled());

    // The copy keeps the rollover type and the momentary change type the original had after the
    // change.
    auto copy = dynamic_ref_cast<KQRolloverButtonCell>(cell->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->rolloverButtonType(), 0u);
    EXPECT_EQ(copy->buttonType(), NSMomentaryChangeButton);
}

TEST_F(RolloverTest, TrackingAreaAssumesInsideOnlyWhenTheMouseIs)
{
    auto button = makeButton(NSMakeRect(0, 0, 20, 20));
    struct Case {
        NSPoint mouse;
        NSUInteger options;
    };
    // In the first case the mouse at (50, 50) is outside the 20-by-20 bounds, and in the second
    // (5, 5) is inside, so the two expect different options.
    for (const Case& c : {Case{{50, 50}, 0x481u}, Case{{5, 5}, 0x581u}}) {
        // Existing areas are cleared first, so only the one added below is counted.
        for (auto& a : button->trackingAreas()) button->removeTrackingArea(a);
        button->rolloverCell()->addTrackingAreasForView(button, button->bounds(), nullptr, c.mouse);
        ASSERT_EQ(button->trackingAreas().size(), 1u);
        EXPECT_EQ(button->trackingAreas()[0]->options(), c.options);
        EXPECT_EQ(button->trackingAreas()[0]->owner().get(), button.get());
    }
}

TEST_F(RolloverTest, HoverShowsTheRolloverImageAndOptionEntryClicksInstead)
{
    auto button = makeButton();
    button->setBordered(false);
    button->setImagePosition(NSImageOnly);
    button->setImage(solidImage(NSColor::redColor(), 20, 20));
    button->setRolloverImage(solidImage(NSColor::blueColor(), 20, 20));
    button->setRolloverButtonType(KQRolloverActionButton);
    auto recorder = NSObject::make<ActionRecorder>();
    button->setTarget(recorder);
    button->setAction("clicked:");
    show(button, NSMakeSize(60, 40));
    // (10, 10) is the middle of the 20-by-20 button.
    const NSPoint mid = NSMakePoint(10, 10);

    EXPECT_EQ(pixelOf(button, mid), 0xffff0000u);
    moveTo(button, mid);
    EXPECT_TRUE(button->mouseHovered());
    m_window->display();
    EXPECT_EQ(pixelOf(button, mid), 0xff0000ffu);
    // While the cell is highlighted, the hovered button draws its normal image instead of the
    // rollover one.
    button->rolloverCell()->setHighlighted(true);  // pressed: the normal image
    m_window->display();
    EXPECT_NE(pixelOf(button, mid), 0xff0000ffu);
    button->rolloverCell()->setHighlighted(false);
    moveTo(button, NSMakePoint(45, 30));
    EXPECT_FALSE(button->mouseHovered());

    button->setSimulateClickOnMouseHovered(true);
    // The pointer enters with the option key held, which with simulated clicks fires the action
    // once instead of hovering.
    server().injectPointer(onScreen(button, mid), NSAlternateKeyMask);
    pump();
    EXPECT_EQ(recorder->clicks, 1);
    EXPECT_FALSE(button->mouseHovered());
    m_window->display();
    EXPECT_EQ(pixelOf(button, mid), 0xffff0000u);
}

TEST_F(RolloverTest, MovingTheButtonForgetsAStaleHover)
{
    auto button = makeButton();
    button->setRolloverImage(solidImage(NSColor::blueColor()));
    show(button, NSMakeSize(60, 40));
    moveTo(button, NSMakePoint(10, 10));
    ASSERT_TRUE(button->mouseHovered());
    // Moving the button drops the hover and rebuilds the tracking area with the assume-inside
    // option.
    button->setFrameOrigin(NSMakePoint(12, 10));
    EXPECT_FALSE(button->mouseHovered());
    ASSERT_EQ(button->trackingAreas().size(), 1u);
    EXPECT_EQ(button->trackingAreas()[0]->options() & NSTrackingAssumeInside, NSUInteger(NSTrackingAssumeInside));
}

}  // namespace
