// The framework's cover-flow view with its scroller and an accessory label
// that shows the selected item's name. The items are the PNG and JPEG files
// of ~/cover-flow-images (sorted by name, named by their file names) when
// that folder exists, else thirty cards of the page's own. For the
// end-to-end scenario each change of selection is told on standard output
// ("selected <index> <name>"), so is each new text of the label ("label
// <text>") and the action of Return or a double click ("action <index>").
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AppKit/NSParagraphStyle.h"
#include "AppKit/NSTextField.h"
#include "CoreGraphics/CGCairoContext.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSData.h"
#include "GalleryPage.h"
#include "ZAKAppKit/ZAKCoverFlowView/ZAKCoverFlowView.h"

namespace {

constexpr std::uintmax_t kLargestImageFile = 32 << 20;

// One item: its name and its image bytes.
class CoverPageItem : public NSObject {
    NS_OBJECT(CoverPageItem, NSObject)
protected:
    CoverPageItem() = default;

public:
    Ref<NSString> name;
    Ref<NSData> imageData;
    Ref<NSString> itemName() const { return name; }
    Ref<NSData> itemImageData() const { return imageData; }
    static void describeClass(NSClassMembers<CoverPageItem>& m)
    {
        m.property("name", &CoverPageItem::itemName);
        m.property("imageData", &CoverPageItem::itemImageData);
    }
};
NS_CLASS_DEFINE(CoverPageItem)

// Tells the selection and the action on standard output.
class CoverPageReporter : public NSObject {
    NS_OBJECT(CoverPageReporter, NSObject)
protected:
    CoverPageReporter() = default;

public:
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>&, const Id& object, const Ref<NSDictionary>&,
                                                     void*) override
    {
        if (auto label = dynamic_ref_cast<NSTextField>(object)) {
            std::printf("label %s\n", label->stringValue()->UTF8String().c_str());
            std::fflush(stdout);
            return;
        }
        auto view = dynamic_ref_cast<ZAKCoverFlowView>(object);
        if (!view) return;
        auto item = dynamic_ref_cast<CoverPageItem>(view->selectedObject());
        std::printf("selected %ld %s\n", long(view->selectionIndex()), item ? item->name->UTF8String().c_str() : "");
        std::fflush(stdout);
    }
    void open(const Id& sender)
    {
        auto view = dynamic_ref_cast<ZAKCoverFlowView>(sender);
        std::printf("action %ld\n", view ? long(view->selectionIndex()) : -1L);
        std::fflush(stdout);
    }
    static void describeClass(NSClassMembers<CoverPageReporter>& m) { m.action("open:", &CoverPageReporter::open); }
};
NS_CLASS_DEFINE(CoverPageReporter)

Ref<CoverPageReporter> g_reporter;
Ref<NSViewController> g_accessory;

// A card of its own as PNG bytes: a colour from a small palette with a
// lighter band and a number of dots.
Ref<NSData> card(int n)
{
    static const double palette[][3] = {{0.85, 0.3, 0.25}, {0.25, 0.55, 0.85}, {0.35, 0.7, 0.35},
                                        {0.9, 0.7, 0.2},   {0.6, 0.35, 0.75},  {0.2, 0.7, 0.7}};
    const auto& c = palette[n % 6];
    const double height = n % 4 == 0 ? 150 : 200;
    auto context = CGBitmapContextCreate(nullptr, 200, size_t(height), 8, 0, CGColorSpace::genericRGB(),
                                         kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGContextSetRGBFillColor(context.get(), c[0], c[1], c[2], 1);
    CGContextFillRect(context.get(), CGRectMake(0, 0, 200, height));
    CGContextSetRGBFillColor(context.get(), 1, 1, 1, 0.35);
    CGContextFillRect(context.get(), CGRectMake(0, height - 56, 200, 32));
    CGContextSetRGBFillColor(context.get(), 1, 1, 1, 0.8);
    for (int d = 0; d <= n % 5; ++d) {
        CGPathElements dot;
        dot.appendArc(CGPointMake(30 + d * 34, height - 110), 10, 10, 0, 2 * M_PI);
        dot.close();
        context->fillPath(dot, CGPathFillRule::NonZero);
    }
    return CGBitmapContextCreateImage(context)->PNGRepresentation();
}

Ref<CoverPageItem> makeItem(const std::string& name, const Ref<NSData>& data)
{
    auto item = NSObject::make<CoverPageItem>();
    item->name = NSString::stringWithUTF8String(name.c_str());
    item->imageData = data;
    return item;
}

// The image files of the folder: regular files only (no links), of a
// bounded size.
std::vector<Id> filesOf(const std::filesystem::path& folder)
{
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto extension = entry.path().extension();
        if (!entry.is_symlink(error) && entry.is_regular_file(error) && entry.file_size(error) <= kLargestImageFile &&
            (extension == ".png" || extension == ".jpg" || extension == ".jpeg"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<Id> items;
    for (const auto& f : files)
        items.push_back(
            makeItem(f.stem().string(), NSData::dataWithContentsOfFile(NSString::stringWithUTF8String(f.c_str()))));
    return items;
}

Ref<NSView> makeCoverFlowView(NSRect bounds)
{
    std::vector<Id> items;
    const char* home = std::getenv("HOME");
    const std::filesystem::path folder = std::filesystem::path(home ? home : "") / "cover-flow-images";
    std::error_code error;
    if (home && std::filesystem::is_directory(folder, error)) items = filesOf(folder);
    if (items.empty())
        for (int i = 0; i < 30; ++i) items.push_back(makeItem("Card " + std::to_string(i + 1), card(i)));

    auto view = static_ref_cast<ZAKCoverFlowView>(NSObject::alloc<ZAKCoverFlowView>()->initWithFrame(bounds));
    view->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    view->setImageKeyPath("imageData"_ns);
    view->setShowsScrollbar(true);

    // The accessory: a light label bound to the selected item's name.
    auto label = NSTextField::labelWithString(""_ns);
    label->setFrame(NSMakeRect(0, 0, 320, 20));
    label->setAlignment(NSTextAlignmentCenter);
    label->setTextColor(NSColor::colorWithCalibratedWhite(0.85, 1));
    g_accessory = NSObject::make<NSViewController>();
    g_accessory->setView(label);
    label->bind("value"_ns, g_accessory, "representedObject.name"_ns, nullptr);
    view->setAccessoryController(g_accessory);

    g_reporter = NSObject::make<CoverPageReporter>();
    view->setTarget(g_reporter);
    view->setAction("open:");
    view->setContent(NSArray::arrayWithVector(std::move(items)));
    view->addObserver(g_reporter, "selectionIndex"_ns, 0, nullptr);
    label->addObserver(g_reporter, "value"_ns, 0, nullptr);
    return view;
}

void selectFourth(const Ref<NSWindow>& window)
{
    auto view = dynamic_ref_cast<ZAKCoverFlowView>(window->contentView());
    if (!view) return;
    window->makeFirstResponder(view);
    view->setSelectionIndex(std::min<NSInteger>(3, NSInteger(view->content() ? view->content()->count() : 0) - 1));
}

}  // namespace

GALLERY_PAGE(coverFlow, {"cover-flow", "Cover Flow", {760, 400}, makeCoverFlowView, selectFourth});
