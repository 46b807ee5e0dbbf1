/*
 * Checks the colour background view's default colour, blended one-point slices, archiving and
 * interface editor answers, then the centering clip view, which keeps a document smaller than
 * itself centred and rounds scroll points for a larger one. It then checks the ZAKWindow resize
 * and zoom switches, the grey window's background colour, and the rounded box's defaults, tab and
 * selection drawing. Drawing checks run drawRect inside record() and filter the recorded
 * operations with ofKind. VersionedKeyedCoder lets a test hand initWithCoder a chosen class
 * version and hand-picked values.
 */
#include <gtest/gtest.h>

#include <map>

#include "../Themes/ThemedCellRecording.h"
#include "AppKit/NSButton.h"
#include "AppKit/NSColorSpace.h"
#include "Foundation/NSArchiver.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSUnarchiver.h"
#include "WindowingFixture.h"
#include "ZAKAppKit/ZAKCenteringClipView/ZAKCenteringClipView.h"
#include "ZAKAppKit/ZAKColorBackgroundView/ZAKColorBackgroundView.h"
#include "ZAKAppKit/ZAKRoundedBox/ZAKRoundedBox.h"
#include "ZAKAppKit/ZAKWindow/ZAKGreyBackgroundWindow.h"
#include "ZAKAppKit/ZAKWindow/ZAKWindow.h"

using namespace themed_cells;
using Kind = CGRecordedOperation::Kind;

// A keyed coder holding a few values, which reports a chosen version for
// every class name.
class VersionedKeyedCoder : public NSCoder {
    NS_OBJECT(VersionedKeyedCoder, NSCoder)
protected:
    VersionedKeyedCoder() = default;

public:
    // Reported for every class name, so this one field sets the version the decoding view sees.
    NSInteger version = 1;
    std::map<std::string, Id> objects;
    std::map<std::string, bool> flags;

    bool allowsKeyedCoding() const override { return true; }
    NSInteger versionForClassName(const Ref<NSString>&) const override { return version; }
    // A key counts as present when either map holds it.
    bool containsValueForKey(const Ref<NSString>& key) const override
    {
        return objects.count(key->UTF8String()) || flags.count(key->UTF8String());
    }
    Id decodeObjectForKey(const Ref<NSString>& key) override
    {
        auto it = objects.find(key->UTF8String());
        return it == objects.end() ? nullptr : it->second;
    }
    bool decodeBoolForKey(const Ref<NSString>& key) override
    {
        auto it = flags.find(key->UTF8String());
        // A flag not in the map decodes as false.
        return it != flags.end() && it->second;
    }
    // Every rect key decodes as 40 by 30 and every integer key as 0, whatever the key.
    NSRect decodeRectForKey(const Ref<NSString>&) override { return NSMakeRect(0, 0, 40, 30); }
    NSInteger decodeIntegerForKey(const Ref<NSString>&) override { return 0; }
};
NS_CLASS_DEFINE(VersionedKeyedCoder)

namespace {

Ref<ZAKColorBackgroundView> backgroundView(CGFloat height)
{
    return dynamic_ref_cast<ZAKColorBackgroundView>(
        NSObject::alloc<ZAKColorBackgroundView>()->initWithFrame(NSMakeRect(0, 0, 50, height)));
}

std::vector<CGRecordedOperation> fillsOf(const Ref<NSView>& view)
{
    // Draws the whole bounds and keeps only the fill operations.
    return ofKind(record([&] { view->drawRect(view->bounds()); }), Kind::Fill);
}

}  // namespace

TEST(ColorBackgroundView, DefaultsVersionAndBlendedSlices)
{
    EXPECT_EQ(ZAKColorBackgroundView::staticClass().version(), 1);
    // 10.5 high, so the slice count below shows what happens to the half point.
    auto view = backgroundView(10.5);
    auto colour = view->backgroundColor()->colorUsingColorSpaceName(NSCalibratedRGBColorSpace);
    // The default colour has red and blue at 0.8 once in calibrated RGB.
    EXPECT_EQ(colour->redComponent(), 0.8);
    EXPECT_EQ(colour->blueComponent(), 0.8);
    EXPECT_FALSE(view->blended());
    EXPECT_EQ(fillsOf(view).size(), 1u);  // plain fill of the bounds

    // Any non-zero value turns blending on.
    view->setBlended(2);
    EXPECT_TRUE(view->blended());
    auto slices = fillsOf(view);
    // 10.5 points give 10 whole slices; the half point gets none.
    ASSERT_EQ(slices.size(), 10u);
    // One-point slices from the bottom up, lightening towards the top.
    EXPECT_EQ(slices.front().path.bounds().size.height, 1);
    EXPECT_LT(slices.front().paint.color.r, slices.back().paint.color.r);

    auto thin = backgroundView(0.5);
    thin->setBlended(1);
    // Under one point high there is no fill at all, not even the plain one.
    EXPECT_TRUE(fillsOf(thin).empty());
}

TEST(ColorBackgroundView, ColoursWithoutRGBFillPlainly)
{
    auto view = backgroundView(20);
    view->setBlended(1);
    // A grey converts to RGB, so 20 points give 20 slices.
    view->setBackgroundColor(NSColor::colorWithCalibratedWhite(0.5, 1));  // grey converts
    EXPECT_EQ(fillsOf(view).size(), 20u);
    auto pattern = NSImage::initWithSize(NSMakeSize(2, 2));
    view->setBackgroundColor(NSColor::colorWithPatternImage(pattern));  // a pattern does not
    EXPECT_EQ(fillsOf(view).size(), 1u);
}

TEST(ColorBackgroundView, ArchivesKeepColourAndFlagUnlessTheOldVersionSpeaks)
{
    auto view = backgroundView(30);
    view->setBackgroundColor(NSColor::redColor());
    view->setBlended(1);
    // Only these two keys are written for this class.
    EXPECT_EQ(ownKeys(view, "ZAKColorBackgroundView"), (std::vector<std::string>{"_bgColor", "_blended"}));

    // Both coders: the former class name is not in the stream, so the flag is read.
    auto keyed = NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(view));
    // The sequential unarchiver is given the classes it may create.
    auto sequential = NSUnarchiver::unarchiveObjectWithData(
        NSArchiver::archivedDataWithRootObject(view), {&ZAKColorBackgroundView::staticClass(), &NSColor::staticClass(),
                                                       &NSArray::staticClass(), &NSString::staticClass()});
    for (const Id& decoded : {keyed, sequential}) {
        auto back = dynamic_ref_cast<ZAKColorBackgroundView>(decoded);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->blended());
        EXPECT_TRUE(back->backgroundColor()->isEqual(NSColor::redColor().get()));
    }

    auto coder = NSObject::alloc<VersionedKeyedCoder>();
    coder->objects["_bgColor"] = NSColor::blueColor();
    coder->flags["_blended"] = true;
    // With the coder reporting version 1 the stored flag is ignored and blending stays off; with
    // version 2 it is read, while the colour is read either way.
    for (NSInteger version : {NSInteger(1), NSInteger(2)}) {
        coder->version = version;
        auto decoded = dynamic_ref_cast<ZAKColorBackgroundView>(
            NSObject::alloc<ZAKColorBackgroundView>()->initWithCoder(coder.get()));
        EXPECT_EQ(decoded->blended(), version >= 2) << version;
        EXPECT_TRUE(decoded->backgroundColor()->isEqual(NSColor::blueColor().get()));
    }
}

TEST(ColorBackgroundView, InterfaceEditorAnswers)
{
    auto view = backgroundView(10);
    EXPECT_TRUE(view->inspectorClassName()->isEqualToString("HSKColorBackgroundViewInspector"_ns));
    EXPECT_TRUE(view->ibIsContainer() && view->ibSupportsInsideOutSelection() && view->ibShouldShowContainerGuides() &&
                view->ibDrawFrameWhileResizing() && view->canEditSelf() && view->editorHandlesCaches());
    // The view is its own nearest drag target.
    EXPECT_EQ(view->ibNearestTargetForDrag().get(), view.get());
}

namespace {

Ref<ZAKCenteringClipView> clipWithDocument(NSSize document)
{
    // A 300 by 200 clip view holding a document of the given size.
    auto clip = dynamic_ref_cast<ZAKCenteringClipView>(
        NSObject::alloc<ZAKCenteringClipView>()->initWithFrame(NSMakeRect(0, 0, 300, 200)));
    auto doc = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, document.width, document.height));
    clip->setDocumentView(doc);
    return clip;
}

}  // namespace

TEST(CenteringClipView, SmallDocumentsStayCentredLargeOnesScroll)
{
    EXPECT_EQ(ZAKCenteringClipView::staticClass().version(), 1);
    auto small = clipWithDocument(NSMakeSize(100, 100));
    // Centred: (300 - 100) / 2 = 100 and (200 - 100) / 2 = 50, taken as a negative origin.
    EXPECT_EQ(small->bounds().origin, NSMakePoint(-100, -50));
    // Scrolling a small document is undone by centring again.
    small->scrollToPoint(NSMakePoint(20, 20));
    EXPECT_EQ(small->bounds().origin, NSMakePoint(-100, -50));
    // A new clip size centres again.
    small->setFrameSize(NSMakeSize(200, 300));
    // (200 - 100) / 2 = 50 and (300 - 100) / 2 = 100.
    EXPECT_EQ(small->bounds().origin, NSMakePoint(-50, -100));
    // So does a document that changes size.
    small->documentView()->setFrameSize(NSMakeSize(151, 100));
    // (200 - 151) / 2 gives -24.5 before rounding.
    EXPECT_EQ(small->bounds().origin, NSMakePoint(-25, -100));  // -24.5 rounds away from zero

    auto large = clipWithDocument(NSMakeSize(1000, 1000));
    // Clamped: x to at most 1000 - 300 = 700, y to at least 0.
    EXPECT_EQ(large->constrainScrollPoint(NSMakePoint(900, -5)), NSMakePoint(700, 0));
    large->scrollToPoint(NSMakePoint(120.4, 330.6));
    // Scroll points are rounded to whole points.
    EXPECT_EQ(large->bounds().origin, NSMakePoint(120, 331));

    // Wide but short: centred vertically only.
    auto mixed = clipWithDocument(NSMakeSize(1000, 50));
    mixed->scrollToPoint(NSMakePoint(50, 50));
    // x scrolls freely, while y is centred at -(200 - 50) / 2 = -75.
    EXPECT_EQ(mixed->bounds().origin, NSMakePoint(50, -75));
}

TEST(CenteringClipView, ScalingRecentresAndTheMenuIsTheDocuments)
{
    auto clip = clipWithDocument(NSMakeSize(100, 100));
    clip->scaleUnitSquareToSize(NSMakeSize(2, 2));  // bounds 150 x 100
    // -(150 - 100) / 2 = -25 across; the heights match, so y stays 0.
    EXPECT_EQ(clip->bounds().origin, NSMakePoint(-25, 0));
    auto menu = NSMenu::alloc<NSMenu>()->initWithTitle("Document"_ns);
    clip->documentView()->setMenu(menu);
    // The menu for any event, even a null one, is the document's.
    EXPECT_EQ(clip->menuForEvent(nullptr).get(), menu.get());
}

TEST(CenteringClipView, TurningTheClipOrChangingTheDocumentsBoundsRecentres)
{
    auto clip = clipWithDocument(NSMakeSize(100, 100));
    // Moved off centre behind the clip view's back.
    clip->setBoundsOrigin(NSMakePoint(0, 0));
    clip->setFrameRotation(90);
    EXPECT_EQ(clip->frameRotation(), 90);
    EXPECT_EQ(clip->bounds().origin, NSMakePoint(-100, -50));

    clip->setBoundsOrigin(NSMakePoint(0, 0));
    clip->documentView()->setBoundsOrigin(NSMakePoint(5, 5));
    // A bounds change in the document view recentres the clip as well.
    EXPECT_EQ(clip->bounds().origin, NSMakePoint(-100, -50));
    clip->setBoundsOrigin(NSMakePoint(0, 0));
    // Called directly, the bounds-change handler recentres too.
    clip->viewBoundsChanged();
    EXPECT_EQ(clip->bounds().origin, NSMakePoint(-100, -50));
}

class ZAKWindowTest : public WindowingTest { };

TEST_F(ZAKWindowTest, SwitchesStartOffAndDriveTheButtons)
{
    // The style mask allows resizing, yet both switches start off.
    auto w = dynamic_ref_cast<ZAKWindow>(NSObject::alloc<ZAKWindow>()->initWithContentRect(
        NSMakeRect(100, 100, 200, 100), NSTitledWindowMask | NSResizableWindowMask, NSBackingStoreBuffered, true));
    EXPECT_FALSE(w->canResize());
    EXPECT_FALSE(w->canZoom());
    // Until setCanZoom is called, the zoom button stays enabled whatever the switch says.
    EXPECT_TRUE(w->standardWindowButton(NSWindowZoomButton)->isEnabled());  // whatever the button shows
    w->setCanZoom(false);
    EXPECT_FALSE(w->standardWindowButton(NSWindowZoomButton)->isEnabled());
    w->setCanZoom(true);
    EXPECT_TRUE(w->canZoom());
    EXPECT_TRUE(w->standardWindowButton(NSWindowZoomButton)->isEnabled());
    w->setCanResize(true);
    // The resize switch also drives the resize indicator.
    EXPECT_TRUE(w->showsResizeIndicator());
    w->setCanResize(false);
    EXPECT_FALSE(w->canResize());
    EXPECT_FALSE(w->showsResizeIndicator());
}

TEST_F(ZAKWindowTest, GreyWindowsUseTheControlHighlightColourFromCodeAndArchive)
{
    auto w = NSObject::alloc<ZAKGreyBackgroundWindow>()->initWithContentRect(
        NSMakeRect(10, 10, 120, 80), NSTitledWindowMask, NSBackingStoreBuffered, true);
    EXPECT_TRUE(w->backgroundColor()->isEqual(NSColor::controlHighlightColor().get()));
    // A keyed round trip keeps the colour, the content rect and the titled-only style mask.
    auto back = dynamic_ref_cast<ZAKGreyBackgroundWindow>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(w)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->backgroundColor()->isEqual(NSColor::controlHighlightColor().get()));
    EXPECT_EQ(back->contentRectForFrameRect(back->frame()), NSMakeRect(10, 10, 120, 80));
    EXPECT_EQ(back->styleMask(), NSUInteger(NSTitledWindowMask));
}

namespace {

Ref<ZAKRoundedBox> roundedBox(CGFloat width)
{
    // An 80-high box titled "Options".
    auto box =
        dynamic_ref_cast<ZAKRoundedBox>(NSObject::alloc<ZAKRoundedBox>()->initWithFrame(NSMakeRect(0, 0, width, 80)));
    box->setTitle("Options"_ns);
    return box;
}

}  // namespace

TEST(RoundedBox, DefaultsAndColours)
{
    auto box = roundedBox(200);
    EXPECT_TRUE(box->drawsTitle());
    EXPECT_EQ(box->borderWidth(), 2);
    EXPECT_TRUE(box->borderColor()->isEqual(NSColor::grayColor().get()));
    EXPECT_TRUE(box->titleColor()->isEqual(NSColor::whiteColor().get()));
    EXPECT_FALSE(box->drawsFullTitleBar());
    EXPECT_FALSE(box->isSelected());
    EXPECT_TRUE(box->preservesContentDuringLiveResize());
    // The title cell truncates long titles at the tail and cannot be edited.
    EXPECT_EQ(box->titleCell()->lineBreakMode(), NSUInteger(NSLineBreakByTruncatingTail));
    EXPECT_FALSE(box->titleCell()->isEditable());

    box->setTitleColor(NSColor::redColor());
    EXPECT_TRUE(box->titleColor()->isEqual(NSColor::redColor().get()));
    // setTitleColor passes the colour on to the title cell.
    EXPECT_TRUE(box->titleCell()->textColor()->isEqual(NSColor::redColor().get()));
    // Whatever an interface file set, waking from it restores the defaults.
    box->setSelected(true);
    box->setBorderWidth(5);
    box->awakeFromNib();
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ(box->borderWidth(), 2);
}

TEST(RoundedBox, TabFullBarAndSelection)
{
    auto box = roundedBox(200);
    auto ops = record([&] { box->drawRect(box->bounds()); });
    const NSRect tab = box->titlePathRect();
    // A tab at the top left, narrower than the box.
    EXPECT_EQ(tab.origin.x, 1);
    EXPECT_EQ(NSMaxY(tab), 79);
    EXPECT_LT(tab.size.width, 120);
    // One stroke, the border, at the border width of 2.
    ASSERT_EQ(ofKind(ops, Kind::Stroke).size(), 1u);
    EXPECT_EQ(ofKind(ops, Kind::Stroke)[0].strokeStyle.lineWidth, 2);
    const auto border = ofKind(ops, Kind::Fill);
    ASSERT_GE(border.size(), 2u);  // the background, then the tab

    box->setDrawsFullTitleBar(true);
    record([&] { box->drawRect(box->bounds()); });
    // The full bar reaches x 199.5, half a point inside the 200-wide box.
    EXPECT_EQ(NSMaxX(box->titlePathRect()), 199.5);  // the border rectangle's right edge

    // Too narrow for a tab: the full bar, whatever was asked.
    auto narrow = roundedBox(60);
    record([&] { narrow->drawRect(narrow->bounds()); });
    EXPECT_EQ(NSMaxX(narrow->titlePathRect()), 59.5);

    // Selected: tab and border in the alternate selected control colour.
    box->setSelected(true);
    ops = record([&] { box->drawRect(box->bounds()); });
    const CGPaint selected = NSColor::alternateSelectedControlColor()->paint();
    // The stroke's blue component matches that of the alternate selected control colour.
    EXPECT_EQ(ofKind(ops, Kind::Stroke)[0].paint.color.b, selected.color.b);
    box->setBorderWidth(0);
    // With a border width of 0 no stroke is recorded at all.
    EXPECT_TRUE(ofKind(record([&] { box->drawRect(box->bounds()); }), Kind::Stroke).empty());
}
