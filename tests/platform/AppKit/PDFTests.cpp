// Views written as PDF documents and PDF documents read back as images.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSImage.h"
#include "AppKit/NSPDFImageRep.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSView.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"

namespace {

// A flipped view drawing shapes and text, with an unflipped subview, so a
// page drawn upside down or with the subview misplaced shows.
class PageView : public NSView {
    NS_OBJECT(PageView, NSView)
protected:
    PageView() = default;

public:
    bool isFlipped() const override { return true; }
    void drawRect(const NSRect&) override
    {
        NSColor::whiteColor()->setFill();
        NSRectFill(bounds());
        NSColor::redColor()->setFill();
        NSRectFill(NSMakeRect(4, 4, 30, 12));  // the top left
        NSColor::blueColor()->setFill();
        NSBezierPath::bezierPathWithOvalInRect(NSMakeRect(40, 20, 30, 30))->fill();
        auto attributes =
            NSDictionary::dictionaryWithEntries({{NSFontAttributeName, NSFont::systemFontOfSize(14)},
                                                 {NSForegroundColorAttributeName, NSColor::blackColor()}});
        NSStringExt::drawAtPoint("Ag"_ns, NSMakePoint(6, 30), attributes);
    }
};
NS_CLASS_DEFINE(PageView)

class CornerView : public NSView {
    NS_OBJECT(CornerView, NSView)
protected:
    CornerView() = default;

public:
    void drawRect(const NSRect&) override
    {
        NSColor::greenColor()->setFill();
        NSRectFill(NSMakeRect(0, 0, 10, 5));  // its bottom
    }
};
NS_CLASS_DEFINE(CornerView)

class BarView : public NSView {
    NS_OBJECT(BarView, NSView)
protected:
    BarView() = default;

public:
    void drawRect(const NSRect&) override
    {
        NSColor::blackColor()->setFill();
        NSRectFill(NSMakeRect(5, 0, 1, 10));
    }
};
NS_CLASS_DEFINE(BarView)

Ref<NSView> makePage()
{
    auto page = NSObject::alloc<PageView>()->initWithFrame(NSMakeRect(0, 0, 80, 60));
    page->addSubview(NSObject::alloc<CornerView>()->initWithFrame(NSMakeRect(60, 0, 20, 10)));
    return page;
}

// The image drawn into a transparent bitmap of w x h pixels.
Ref<NSBitmapImageRep> render(const Ref<NSImage>& image, NSInteger w, NSInteger h)
{
    auto rep =
        NSBitmapImageRep::initWithBitmapDataPlanes(nullptr, w, h, 8, 4, true, false, "NSDeviceRGBColorSpace"_ns, 0, 0);
    auto context = NSGraphicsContext::graphicsContextWithBitmapImageRep(rep);
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(context);
    image->drawInRect(NSMakeRect(0, 0, CGFloat(w), CGFloat(h)), NSZeroRect, NSCompositingOperationSourceOver, 1);
    NSGraphicsContext::restoreGraphicsState();
    context->flushGraphics();
    return rep;
}

uint32_t pixel(const Ref<NSBitmapImageRep>& rep, NSInteger x, NSInteger y) { return rep->CGImage()->pixel(x, y); }

int channelDifference(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return most;
}

}  // namespace

TEST(PDF, AViewsPageReadsBackAsTheSameDrawing)
{
    auto page = makePage();
    const NSRect all = page->bounds();
    auto pdf = page->dataWithPDFInsideRect(all);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pdf->bytes()), 5), "%PDF-");

    auto image = NSImage::initWithData(pdf);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), NSMakeSize(80, 60));
    auto reps = image->representations();
    ASSERT_EQ(reps->count(), 1u);
    auto rep = dynamic_ref_cast<NSPDFImageRep>(reps->objectAtIndex(0));
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->pageCount(), 1);
    EXPECT_EQ(rep->PDFRepresentation(), pdf);

    auto expected = page->bitmapImageRepForCachingDisplayInRect(all);
    page->cacheDisplayInRect(all, expected);
    auto got = render(image, 80, 60);
    // Pixels from the top left: the red bar at the top, the green corner
    // of the unflipped subview at the top right, the blue disc.
    EXPECT_EQ(pixel(got, 10, 8), 0xffff0000u);
    EXPECT_EQ(pixel(got, 65, 7), 0xff00ff00u);
    EXPECT_EQ(pixel(got, 55, 35), 0xff0000ffu);
    // Edges are antialiased by another rasteriser: they may differ a little.
    int different = 0;
    for (NSInteger y = 0; y < 60; ++y)
        for (NSInteger x = 0; x < 80; ++x)
            if (channelDifference(pixel(got, x, y), pixel(expected, x, y)) > 48) ++different;
    EXPECT_LE(different, 10);
}

TEST(PDF, APageIsRenderedAtTheSizeItIsDrawnAt)
{
    // A one-point black bar at x 5 of a 10-point page, drawn four times as
    // large, covers whole pixels 20 to 23: a bitmap made at the page's size
    // and scaled would blur its edges.
    auto bar = NSObject::alloc<BarView>()->initWithFrame(NSMakeRect(0, 0, 10, 10));
    auto image = NSImage::initWithData(bar->dataWithPDFInsideRect(bar->bounds()));
    ASSERT_TRUE(image);
    auto got = render(image, 40, 40);
    for (NSInteger x : {20, 23}) EXPECT_EQ(pixel(got, x, 17), 0xff000000u) << x;
    for (NSInteger x : {19, 24}) EXPECT_EQ(pixel(got, x, 17), 0u) << x;
}

TEST(PDF, DataThatIsNoPDFDocumentGivesNoImage)
{
    auto valid = makePage()->dataWithPDFInsideRect(NSMakeRect(0, 0, 80, 60));
    ASSERT_TRUE(valid);
    const std::string text(reinterpret_cast<const char*>(valid->bytes()), valid->length());
    const std::string cases[] = {
        "",
        "%PDF-1.5\n",
        "%PDF-1.5\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n",
        "not a document at all",
        text.substr(0, 12),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 20));
        EXPECT_FALSE(NSImage::initWithData(NSData::dataWithBytes(bytes.data(), bytes.size())));
    }
    EXPECT_FALSE(makePage()->dataWithPDFInsideRect(NSZeroRect));
}
