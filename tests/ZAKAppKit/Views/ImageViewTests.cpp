// The picture well: the image fitted into the well with its frame and shadow,
// the dashed outline and hint without one, and the picture taker's sheet on
// a click, dimming the window until it ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppKit/NSApplicationSheets.h"
#include "AppKit/NSGraphicsContext.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "Foundation/NSNumber.h"
#include "TemporaryFolder.h"
#include "WindowingFixture.h"
#include "ZAKAppKit/ZAKImageView/ZAKImageView.h"
#include "ZAKAppKit/ZAKSheetPresentation/ZAKSheetPresentation.h"

using Kind = CGRecordedOperation::Kind;

namespace {

// Collects the sender of every pictureChosen: action, in arrival order, so a test can tell whether
// the well sent its action, how often, and from which object.
class ActionCounter : public NSObject {
    NS_OBJECT(ActionCounter, NSObject)
protected:
    ActionCounter() = default;

public:
    std::vector<Id> senders;
    void pictureChosen(const Id& sender) { senders.push_back(sender); }
    static void describeClass(NSClassMembers<ActionCounter>& m)
    {
        // The selector is registered under the exact name the window fixture hands to setAction;
        // if the two names differ, the action never reaches pictureChosen and senders stays empty.
        m.action("pictureChosen:", &ActionCounter::pictureChosen);
    }
};
NS_CLASS_DEFINE(ActionCounter)

Ref<ZAKImageView> well(NSSize size)
{
    // The frame starts at the origin, so the bounds used by recordDrawing are simply 0, 0, width,
    // height.
    return dynamic_ref_cast<ZAKImageView>(
        NSObject::alloc<ZAKImageView>()->initWithFrame(NSMakeRect(0, 0, size.width, size.height)));
}

// The drawing block fills whatever rectangle it is given with the captured colour, so the result
// is a solid image of the requested size.
Ref<NSImage> filled(NSSize size, const Ref<NSColor>& colour)
{
    return NSImage::imageWithSize(size, false, [colour](NSRect r) {
        colour->setFill();
        NSRectFill(r);
        return true;
    });
}

// The drawing of the view's bounds, recorded on an unflipped device of its size.
std::vector<CGRecordedOperation> recordDrawing(const Ref<ZAKImageView>& view)
{
    // The device is the view's size, which lets the recorded device coordinates be compared
    // directly with rectangles in the view's bounds.
    const NSSize size = view->bounds().size;
    auto rec = CGRecordingContext::create({size.width, size.height});
    // The graphics state is saved before the recording context becomes current and restored
    // afterwards, so each recording leaves the previous current context in place for the next one.
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(rec, false));
    view->drawRect(view->bounds());
    NSGraphicsContext::restoreGraphicsState();
    return rec->operations();
}

std::vector<CGRecordedOperation> ofKind(const std::vector<CGRecordedOperation>& ops, Kind kind)
{
    std::vector<CGRecordedOperation> out;
    // copy_if keeps recording order, so index 0 is the first operation of that kind that was
    // drawn.
    std::copy_if(ops.begin(), ops.end(), std::back_inserter(out), [&](const auto& op) { return op.kind == kind; });
    return out;
}

// The device rectangle (y up, as the view's bounds) a user-space rectangle covers.
NSRect onDevice(const CGRect& r, const CGAffineTransform& toUser, const CGAffineTransform& ctm, CGFloat height)
{
    // Image space is mapped to user space and then through the CTM, so one transform carries the
    // rectangle all the way to the device.
    const CGAffineTransform t = CGAffineTransformConcat(toUser, ctm);
    const CGPoint a = CGPointApplyAffineTransform(r.origin, t);
    const CGPoint b = CGPointApplyAffineTransform(CGPointMake(NSMaxX(r), NSMaxY(r)), t);
    // min, max and abs keep the size positive whichever way the transforms flip an axis; the y is
    // turned over by the height, so a rectangle reaching device y 108 in a view 116 high starts at
    // 116 − 108 = 8.
    return NSMakeRect(std::min(a.x, b.x), height - std::max(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The bounding box of a recorded path on the device (y up).
NSRect pathOnDevice(const CGRecordedOperation& op, CGFloat height)
{
    // These sentinels give way to the first point; a path with no points yields a rectangle of
    // negative size rather than an error.
    CGFloat minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const auto& element : op.path.elements)
        for (int i = 0; i < element.pointCount(); ++i) {
            const CGPoint p = CGPointApplyAffineTransform(element.points[i], op.ctm);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            // Each point is flipped before the comparison, so minY comes from the point that sits
            // lowest on the device.
            minY = std::min(minY, height - p.y), maxY = std::max(maxY, height - p.y);
        }
    return NSMakeRect(minX, minY, maxX - minX, maxY - minY);
}

// Two thirds in each channel is 170 of 255, which is the 0xaa grey that the pixel check expects on
// the frame.
const CGRGBA kLightGray{2.0 / 3, 2.0 / 3, 2.0 / 3, 1};

void expectRectNear(const NSRect& actual, const NSRect& expected, CGFloat tolerance)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

}

// Each image is scaled to fit the 200-point box inside the 8-point margin and centred: 100×50
// becomes 200×100 at y (216 − 100) / 2 = 58; 300×600 in a 216×116 well becomes 50×100 at x (216 −
// 50) / 2 = 83.
TEST(ImageView, TheImageFitsTheWellInsideAnEightPointMarginWithAGreyFrame)
{
    const struct {
        NSSize image, view;
        NSRect drawn;
    } cases[] = {
        {{100, 50}, {216, 216}, {{8, 58}, {200, 100}}},  // wide: the width fills
        {{10, 10}, {216, 216}, {{8, 8}, {200, 200}}},    // small: enlarged
        {{300, 600}, {216, 116}, {{83, 8}, {50, 100}}},  // tall: the height fills
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width << " x " << c.image.height);
        auto view = well(c.view);
        view->setImage(filled(c.image, NSColor::redColor()));
        const auto ops = recordDrawing(view);
        const auto images = ofKind(ops, Kind::Image);
        ASSERT_EQ(images.size(), 1u);
        expectRectNear(onDevice(images[0].rect, images[0].imageToUser, images[0].ctm, c.view.height), c.drawn, 1e-9);
        EXPECT_EQ(images[0].operation, NSCompositingOperationSourceOver);
        EXPECT_EQ(images[0].fraction, 1.0);
        EXPECT_TRUE(images[0].shadow.enabled);
        EXPECT_NEAR(images[0].shadow.offset.height, -4.479167, 1e-6);
        EXPECT_NEAR(images[0].shadow.blurRadius, 5.520833, 1e-6);

        // The frame: one unsmoothed device pixel on the image's edges.
        const auto strokes = ofKind(ops, Kind::Stroke);
        ASSERT_EQ(strokes.size(), 1u);
        // The 0.5 tolerance lets the one-pixel frame's path lie up to half a pixel off the image's
        // edges.
        expectRectNear(pathOnDevice(strokes[0], c.view.height), c.drawn, 0.5);
        EXPECT_FALSE(strokes[0].antialias);
        EXPECT_FALSE(strokes[0].shadow.enabled);
        EXPECT_EQ(strokes[0].paint.color, kLightGray);
    }
}

// The shadow is created lazily on the first draw that has an image, and the same object is then
// reused on later draws; a shadow set by the caller is drawn with and never replaced.
TEST(ImageView, TheFirstDrawStoresAShadowUnlessOneWasSet)
{
    auto view = well({216, 216});
    view->setImage(filled({100, 50}, NSColor::redColor()));
    EXPECT_FALSE(view->shadow());
    recordDrawing(view);
    auto made = view->shadow();
    ASSERT_TRUE(made);
    recordDrawing(view);
    EXPECT_EQ(view->shadow(), made);

    auto own = NSShadow::shadow();
    own->setShadowBlurRadius(2);
    own->setShadowOffset(NSMakeSize(3, 3));
    view->setShadow(own);
    const auto images = ofKind(recordDrawing(view), Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].shadow.blurRadius, 2);
    EXPECT_EQ(view->shadow(), own);
}

// The red 100×50 image covers x 8 to 208 and y 58 to 158, and everything outside it on the ground
// is white.
TEST(ImageView, APixelCheckOfTheWell)
{
    auto view = well({216, 216});
    view->setImage(filled({100, 50}, NSColor::redColor()));
    auto image = NSGraphicsContext::imageByDrawing(216, 216, NSMakeSize(216, 216), false,
                                                   [&] { view->drawRect(view->bounds()); });
    // Bitmap rows run from the top, so a y-up point maps to row 215 − y of the 216-row image.
    auto at = [&](int x, int y) { return image->pixel(size_t(x), size_t(215 - y)); };
    EXPECT_EQ(at(108, 108), 0xffff0000u);
    EXPECT_EQ(at(20, 200), 0xffffffffu);  // the white ground
    EXPECT_EQ(at(108, 180), 0xffffffffu);
    // This point is 4 points below the image's bottom edge, inside the reach of the shadow's
    // downward offset.
    EXPECT_NE(at(108, 54), 0xffffffffu);  // the shadow falls below
    // x = 8 is the image's left edge, where the frame is stroked in the two-thirds grey.
    EXPECT_EQ(at(8, 108), 0xffaaaaaau);   // the frame's left edge
}

TEST(ImageView, WithoutAnImageTheDashedOutlineAndTheHintCentred)
{
    auto view = well({216, 216});
    const struct {
        Ref<NSString> infoText;
        std::u16string shown;
    } cases[] = {{"Drop a picture"_ns, u"Drop a picture"}, {nullptr, u"No Image"}};
    for (const auto& c : cases) {
        view->setInfoText(c.infoText);
        const auto ops = recordDrawing(view);
        const auto strokes = ofKind(ops, Kind::Stroke);
        ASSERT_EQ(strokes.size(), 1u);
        EXPECT_EQ(strokes[0].strokeStyle.lineWidth, 5);
        EXPECT_EQ(strokes[0].strokeStyle.dash, (std::vector<CGFloat>{10, 10}));
        EXPECT_EQ(strokes[0].strokeStyle.dashPhase, 0);
        EXPECT_EQ(strokes[0].paint.color, kLightGray);
        // The dashed rectangle runs 5 points in from each side: 5 + 206 + 5 = 216.
        expectRectNear(pathOnDevice(strokes[0], 216), NSMakeRect(5, 5, 206, 206), 1e-6);

        const auto glyphs = ofKind(ops, Kind::Glyphs);
        ASSERT_EQ(glyphs.size(), 1u);
        std::vector<uint32_t> expected;
        // The expected glyphs come from the recorded font itself, so the comparison does not
        // depend on which font is chosen.
        for (char16_t ch : c.shown) expected.push_back(glyphs[0].font->glyphForCharacter(ch));
        EXPECT_EQ(glyphs[0].glyphs, expected);
        EXPECT_EQ(glyphs[0].fontSize, 18);
        EXPECT_EQ(glyphs[0].paint.color, kLightGray);
        // Centred: the run's middle on the view's middle, its baseline near it.
        const CGPoint first = CGPointApplyAffineTransform(glyphs[0].positions.front(), glyphs[0].ctm);
        const CGPoint last = CGPointApplyAffineTransform(glyphs[0].positions.back(), glyphs[0].ctm);
        // The tolerances are loose because the positions are the origins of the first and last
        // glyphs, not the extent of the ink.
        EXPECT_NEAR((first.x + last.x) / 2, 108, 12);
        EXPECT_NEAR(216 - first.y, 108, 10);
        EXPECT_TRUE(ofKind(ops, Kind::Image).empty());
    }
}

// An image with a zero width or height draws nothing at all (no image, frame, outline or hint),
// and no shadow is stored either.
TEST(ImageView, AnImageWithoutAreaLeavesTheWellBare)
{
    for (NSSize size : {NSMakeSize(0, 0), NSMakeSize(0, 50), NSMakeSize(50, 0)}) {
        auto view = well({216, 216});
        view->setImage(NSImage::initWithSize(size));
        const auto ops = recordDrawing(view);
        EXPECT_TRUE(ofKind(ops, Kind::Image).empty());
        EXPECT_TRUE(ofKind(ops, Kind::Stroke).empty());
        EXPECT_TRUE(ofKind(ops, Kind::Glyphs).empty());
        EXPECT_FALSE(view->shadow());
    }
}

namespace {

// A titled window with the well at 20, 20 in its content view, targeted at an ActionCounter and
// already showing a red image; the highlight effect is switched on so that an open sheet dims the
// window.
class ImageViewInWindow : public WindowingTest {
protected:
    void SetUp() override
    {
        WindowingTest::SetUp();
        ZAKSheetPresentation::sharedSheetPresentation()->setUseHighlightEffect(true);
        window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(200, 200, 400, 300), NSTitledWindowMask,
                                                                  NSBackingStoreBuffered, false);
        window->makeKeyAndOrderFront(nullptr);
        view = well({216, 216});
        view->setFrameOrigin(NSMakePoint(20, 20));
        window->contentView()->addSubview(view);
        counter = NSObject::make<ActionCounter>();
        view->setTarget(counter);
        view->setAction("pictureChosen:");
        original = filled({100, 50}, NSColor::redColor());
        view->setImage(original);
        // Pumping lets the window order front and lay out before the test clicks into it.
        pump();
    }
    void TearDown() override
    {
        // The picture taker is one shared object, so a sheet left open here would still be open in
        // the next test; advancing 1.1 seconds lets the dimming fade finish.
        if (NSApplicationExt::isSheet(taker())) taker()->cancelPicture(nullptr);
        NSRunLoop::currentRunLoop()->advance(1.1);
        window = nullptr;
        WindowingTest::TearDown();
    }

    static Ref<IKPictureTaker> taker() { return IKPictureTaker::pictureTaker(); }
    static void clickCentreOf(const Ref<NSView>& v)
    {
        const NSRect b = v->bounds();
        // The centre is converted to window coordinates (nullptr as the target view) and then to
        // the screen, because injected mouse events are given in screen points.
        const NSPoint p =
            v->window()->convertBaseToScreen(v->convertPointToView(NSMakePoint(NSMidX(b), NSMidY(b)), nullptr));
        server().injectMouse(NSEventTypeLeftMouseDown, p);
        server().injectMouse(NSEventTypeLeftMouseUp, p);
        pump();
    }
    bool dimmed() const
    {
        // The window counts as dimmed exactly while the shared presentation holds a presentation
        // view for it.
        return bool(ZAKSheetPresentation::sharedSheetPresentation()->presentationViewForWindow(window));
    }
    // A picture file of the size, written as the user would have it.
    Ref<NSString> pictureFile(NSSize size)
    {
        // Every call writes the same file name, so a later call overwrites the earlier picture.
        auto path = folder.ns("picture.png");
        EXPECT_TRUE(filled(size, NSColor::blueColor())->PNGRepresentation()->writeToFile(path, true));
        return path;
    }

    TemporaryFolder folder;
    Ref<NSWindow> window;
    Ref<ZAKImageView> view;
    Ref<ActionCounter> counter;
    Ref<NSImage> original;
};

}

TEST_F(ImageViewInWindow, AClickOffersThePictureTakerOnTheWindowDimmed)
{
    clickCentreOf(view);
    ASSERT_EQ(NSApplicationExt::sheetParent(taker()), window);
    EXPECT_EQ(taker()->inputImage(), original);
    // Each of these keys must come back as an NSNumber that is true; a missing value or a value of
    // another type fails as well.
    for (const auto& key :
         {IKPictureTakerAllowsVideoCaptureKey, IKPictureTakerShowEffectsKey, IKPictureTakerAllowsEditingKey}) {
        auto value = dynamic_ref_cast<NSNumber>(taker()->valueForKey(key));
        EXPECT_TRUE(value && value->boolValue()) << key->UTF8String();
    }
    EXPECT_TRUE(dimmed());

    // A second click while the sheet is up changes nothing.
    view->mouseDown(nullptr);
    EXPECT_EQ(NSApplicationExt::sheetParent(taker()), window);
}

TEST_F(ImageViewInWindow, SetTakesThePictureAndSendsTheActionCancelChangesNothing)
{
    const struct {
        bool set;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set ? "Set" : "Cancel");
        clickCentreOf(view);
        ASSERT_TRUE(NSApplicationExt::isSheet(taker()));
        // The path field is filled before either button is pressed, so the cancel case shows that
        // a chosen file is dropped as well.
        taker()->pathField()->setStringValue(pictureFile(NSMakeSize(30, 20)));
        clickCentreOf(c.set ? taker()->setButton() : taker()->cancelButton());
        EXPECT_FALSE(NSApplicationExt::isSheet(taker()));
        if (c.set) {
            ASSERT_TRUE(view->image());
            EXPECT_NE(view->image(), original);
            EXPECT_TRUE(NSEqualSizes(view->image()->size(), NSMakeSize(30, 20)));
            ASSERT_EQ(counter->senders.size(), 1u);
            EXPECT_EQ(counter->senders[0], Id(view));
        } else {
            EXPECT_EQ(view->image(), original);
            EXPECT_TRUE(counter->senders.empty());
        }
        // The dimming fades out and goes either way.
        EXPECT_TRUE(dimmed());
        // 1.1 seconds of run-loop time is enough for the fade to finish, after which the
        // presentation view is gone.
        NSRunLoop::currentRunLoop()->advance(1.1);
        pump();
        EXPECT_FALSE(dimmed());
    }
}

// Clearing the target stops only the action: the chosen 12×12 picture still replaces the image.
TEST_F(ImageViewInWindow, WithoutTargetTheImageIsStillTaken)
{
    view->setTarget(nullptr);
    clickCentreOf(view);
    taker()->pathField()->setStringValue(pictureFile(NSMakeSize(12, 12)));
    clickCentreOf(taker()->setButton());
    EXPECT_TRUE(NSEqualSizes(view->image()->size(), NSMakeSize(12, 12)));
    EXPECT_TRUE(counter->senders.empty());
}

TEST_F(ImageViewInWindow, AViewWithoutAWindowStartsNoSheet)
{
    auto loose = well({216, 216});
    // The view is in no window, so a click has no window to put the sheet on and nothing is
    // dimmed.
    loose->mouseDown(nullptr);
    EXPECT_FALSE(NSApplicationExt::isSheet(taker()));
    EXPECT_FALSE(dimmed());
}
