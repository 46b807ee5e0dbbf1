// The picture taker's sheet: it shows the input image, loads a PNG file the
// user names, and hands the shown picture over on "Set" (code 1); "Cancel"
// (code 0) leaves the output image as it was.
#include <gtest/gtest.h>

#include "../ControlsFixture.h"
#include "AppKit/IKPictureTaker.h"
#include "AppKit/NSApplicationSheets.h"
#include "AppKit/NSGraphics.h"
#include "Foundation/NSNumber.h"
#include "TemporaryFolder.h"

namespace {

// Records every did-end callback in call order, the return code in codes and the context pointer
// in contexts, so tests can count how often the sheet ended and with which code.
class PictureDelegate : public NSObject {
    NS_OBJECT(PictureDelegate, NSObject)
protected:
    PictureDelegate() = default;

public:
    std::vector<NSInteger> codes;
    std::vector<void*> contexts;
    void pictureTakerDidEnd(const Ref<NSWindow>&, NSInteger code, void* context)
    {
        codes.push_back(code);
        contexts.push_back(context);
    }
    static void initialize()
    {
        // Binds the selector string that begin() passes to beginPictureTakerSheetForWindow to
        // pictureTakerDidEnd, so the sheet's end reaches this member.
        NSApplicationExt::registerDidEndSelector<PictureDelegate>("pictureTakerDidEnd:returnCode:contextInfo:",
                                                                  &PictureDelegate::pictureTakerDidEnd);
    }
};
NS_CLASS_DEFINE(PictureDelegate)

Ref<NSImage> filled(NSSize size, const Ref<NSColor>& colour)
{
    // The block fills the whole rectangle it is given, so any sampled pixel, such as the one
    // centrePixel reads, has the one colour.
    return NSImage::imageWithSize(size, false, [colour](NSRect r) {
        colour->setFill();
        NSRectFill(r);
        return true;
    });
}

class PictureTakerTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        delegate = NSObject::make<PictureDelegate>();
        input = filled(NSMakeSize(40, 40), NSColor::redColor());
        pngPath = folder.ns("blue.png");
        // A fatal failure here skips the test body, because the loading and Set cases all rely on
        // a 30 by 20 blue PNG at pngPath.
        ASSERT_TRUE(filled(NSMakeSize(30, 20), NSColor::blueColor())->PNGRepresentation()->writeToFile(pngPath, true));
    }
    void TearDown() override
    {
        // The taker is one shared instance, so a sheet a failed test left open is cancelled here
        // rather than staying attached into the next test.
        if (NSApplicationExt::isSheet(taker())) taker()->cancelPicture(nullptr);
        ControlsTest::TearDown();
    }
    // Every call returns the same shared object, as the first test checks, so options and the
    // output image carry over from one call to the next.
    static Ref<IKPictureTaker> taker() { return IKPictureTaker::pictureTaker(); }
    void begin()
    {
        // The input is set before the sheet begins so that the sheet shows it; pump then lets the
        // sheet appear before the test acts on it.
        taker()->setInputImage(input);
        taker()->beginPictureTakerSheetForWindow(window, delegate,
                                                 "pictureTakerDidEnd:returnCode:contextInfo:", &context);
        pump();
    }
    void press(const Ref<NSButton>& button)
    {
        const NSRect b = button->bounds();
        // The button's centre is converted from its bounds to window coordinates (a nullptr view)
        // and then to screen points, which are what click takes.
        click(taker()->convertBaseToScreen(button->convertPointToView(NSMakePoint(NSMidX(b), NSMidY(b)), nullptr)));
    }
    static uint32_t centrePixel(const Ref<NSImage>& image)
    {
        auto cg = image->CGImageForDrawing();
        // Samples the middle pixel, for example (15, 10) in a 30 by 20 image.
        return cg->pixel(cg->width() / 2, cg->height() / 2);
    }

    TemporaryFolder folder;
    Ref<PictureDelegate> delegate;
    Ref<NSImage> input;
    Ref<NSString> pngPath;
    // Only its address matters: it is passed as the context info and compared with what the
    // delegate received.
    int context = 0;
};

}

TEST_F(PictureTakerTest, OneSharedInstanceKeepingItsOptions)
{
    EXPECT_EQ(taker(), IKPictureTaker::pictureTaker());
    // A value set through setValueForKey under the editing key lands in options(), and setting
    // nullptr removes the key again.
    taker()->setValueForKey(NSNumber::numberWithBool(true), IKPictureTakerAllowsEditingKey);
    auto value = dynamic_ref_cast<NSNumber>(taker()->valueForKey(IKPictureTakerAllowsEditingKey));
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->boolValue());
    EXPECT_TRUE(taker()->options()->objectForKey(IKPictureTakerAllowsEditingKey));
    taker()->setValueForKey(nullptr, IKPictureTakerAllowsEditingKey);
    EXPECT_FALSE(taker()->options()->objectForKey(IKPictureTakerAllowsEditingKey));
    // Other keys are the panel's own.
    taker()->setValueForKey("Choose"_ns, "title"_ns);
    EXPECT_TRUE(taker()->title()->isEqualToString("Choose"_ns));
}

TEST_F(PictureTakerTest, OnlyAReadablePNGFileReplacesTheShownPicture)
{
    begin();
    ASSERT_EQ(NSApplicationExt::sheetParent(taker()), window);
    // Before any load, the shown image is the very input object, not a copy.
    EXPECT_EQ(taker()->shownImage(), input);
    writeFile(folder / "text.png", "not a picture");
    // The file starts like a PNG but holds no image data after the signature.
    writeFile(folder / "short.png", std::string("\x89PNG\r\n\x1a\n", 8));  // the signature and nothing after
    const struct {
        Ref<NSString> path;
        bool loads;
    } cases[] = {{folder.ns("text.png"), false},
                 {folder.ns("short.png"), false},
                 {folder.ns("missing.png"), false},
                 {folder.ns(), false},
                 {""_ns, false},
                 {pngPath, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path->UTF8String());
        auto before = taker()->shownImage();
        // Each failing case must leave the shown image as it was before that call, whatever the
        // earlier cases did.
        EXPECT_EQ(taker()->loadPictureAtPath(c.path), c.loads);
        if (c.loads) {
            EXPECT_TRUE(NSEqualSizes(taker()->shownImage()->size(), NSMakeSize(30, 20)));
            EXPECT_EQ(centrePixel(taker()->shownImage()), 0xff0000ffu);
            EXPECT_EQ(taker()->messageField()->stringValue()->length(), 0u);
        } else {
            EXPECT_EQ(taker()->shownImage(), before);
            auto message = taker()->messageField()->stringValue();
            EXPECT_GT(message->length(), 0u);
            // An empty path has nothing to quote, so only non-empty paths are looked for in the
            // message.
            if (c.path->length() > 0) {
                EXPECT_TRUE(message->containsString(c.path));
            }
        }
    }
}

TEST_F(PictureTakerTest, SetHandsOverTheLoadedPictureWithCodeOne)
{
    begin();
    taker()->pathField()->setStringValue(pngPath);
    press(taker()->setButton());
    EXPECT_EQ(delegate->codes, (std::vector<NSInteger>{IKPictureTakerReturnCodeSet}));
    EXPECT_EQ(delegate->contexts, (std::vector<void*>{&context}));
    // After Set the sheet is detached and hidden, and the delegate has been called once with the
    // caller's context.
    EXPECT_FALSE(NSApplicationExt::isSheet(taker()));
    EXPECT_FALSE(taker()->isVisible());
    ASSERT_TRUE(taker()->outputImage());
    EXPECT_TRUE(NSEqualSizes(taker()->outputImage()->size(), NSMakeSize(30, 20)));

    // Set with nothing typed hands over the input image; the field starts empty.
    begin();
    // The path field is empty again on each begin, so the pngPath typed in the first round does
    // not carry over.
    EXPECT_EQ(taker()->pathField()->stringValue()->length(), 0u);
    press(taker()->setButton());
    EXPECT_EQ(taker()->outputImage(), input);
}

TEST_F(PictureTakerTest, ABadPathKeepsTheSheetUpAndCancelLeavesTheOutputImage)
{
    begin();
    press(taker()->setButton());
    // This first round makes the output image the input, so the later Cancel can be seen to leave
    // it unchanged.
    ASSERT_EQ(taker()->outputImage(), input);

    begin();
    taker()->pathField()->setStringValue(folder.ns("missing.png"));
    press(taker()->setButton());
    EXPECT_TRUE(NSApplicationExt::isSheet(taker()));
    // A missing path keeps the sheet up without calling the delegate, so only the first round's
    // code is recorded.
    EXPECT_EQ(delegate->codes.size(), 1u);

    taker()->pathField()->setStringValue(pngPath);
    press(taker()->cancelButton());
    EXPECT_EQ(delegate->codes, (std::vector<NSInteger>{IKPictureTakerReturnCodeSet, IKPictureTakerReturnCodeCancel}));
    EXPECT_FALSE(NSApplicationExt::isSheet(taker()));
    // Cancel ignores the valid path still typed in the field and leaves the output as the input.
    EXPECT_EQ(taker()->outputImage(), input);
}

TEST_F(PictureTakerTest, AWindowWithASheetKeepsItAndNoWindowShowsNothing)
{
    auto other = NSObject::alloc<NSPanel>()->initWithContentRect(NSMakeRect(0, 0, 200, 100), NSTitledWindowMask,
                                                                 NSBackingStoreBuffered, false);
    NSApplicationExt::beginSheet(NSApp, other, window, nullptr, "", nullptr);
    begin();
    // begin() on a window that already has a sheet does not attach the taker, and the other panel
    // stays attached.
    EXPECT_FALSE(NSApplicationExt::isSheet(taker()));
    EXPECT_EQ(NSApplicationExt::attachedSheet(window), other);
    NSApplicationExt::endSheet(NSApp, other);
    other->orderOut(nullptr);

    taker()->beginPictureTakerSheetForWindow(nullptr, delegate, "pictureTakerDidEnd:returnCode:contextInfo:", nullptr);
    EXPECT_FALSE(taker()->isVisible());
    // With no window, nothing is shown and the delegate is never called.
    EXPECT_TRUE(delegate->codes.empty());
}
