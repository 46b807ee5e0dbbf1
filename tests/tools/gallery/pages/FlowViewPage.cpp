// The flow view: items in perspective with reflections, a title and the
// knob. The items are the PNG and JPEG files of ~/flow-view-images (sorted by
// name, titled by their names) when that folder exists, else twelve pictures
// of the page's own. Each change of selection is told on standard
// output ("selected <index> <title>") for the end-to-end scenario.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CoreGraphics/CGCairoContext.h"
#include "Foundation/NSClass.h"
#include "GalleryPage.h"
#include "KQFlowView/KQFlowView.h"

namespace {

// Adapts a title, unique id and picture to the flow view's item interface; each getter returns its
// field unchanged.
class PageItem : public NSObject, public KQFlowViewItem {
    NS_OBJECT(PageItem, NSObject)
protected:
    PageItem() = default;

public:
    Ref<NSString> uid, type, title;
    // Holds either a file-path string or a CGImage, matching type.
    Id representation;
    Ref<NSString> imageItemUID() const override { return uid; }
    Ref<NSString> imageItemRepresentationType() const override { return type; }
    Id imageItemRepresentation() const override { return representation; }
    Ref<NSString> imageItemTitle() const override { return title; }
};
NS_CLASS_DEFINE(PageItem)

class PageSource : public NSObject, public KQFlowViewDataSource, public KQFlowViewDelegate {
    NS_OBJECT(PageSource, NSObject)
protected:
    PageSource() = default;

public:
    // The position in this vector is the item's index in the flow view.
    std::vector<Ref<PageItem>> items;
    std::optional<NSUInteger> numberOfItemsInFlowView(KQFlowView*) override { return items.size(); }
    // An index past the end returns an empty Id instead of an item.
    std::optional<Id> flowViewItemAtIndex(KQFlowView*, NSUInteger i) override
    {
        return i < items.size() ? Id(items[i]) : Id();
    }
    void flowViewSelectionDidChange(KQFlowView* view) override
    {
        // The title is printed only for an index inside items, and an empty name otherwise, so a
        // stale index cannot read past the vector.
        const NSUInteger i = view->selectedIndex();
        std::printf("selected %lu %s\n", (unsigned long)i,
                    i < items.size() ? items[i]->title->UTF8String().c_str() : "");
        std::fflush(stdout);
    }
};
NS_CLASS_DEFINE(PageSource)

Ref<PageSource> g_source;

// A card of its own: a colour from a small palette with a lighter band
// near its top.
Ref<CGImage> card(int n)
{
    static const double palette[][3] = {{0.85, 0.3, 0.25}, {0.25, 0.55, 0.85}, {0.35, 0.7, 0.35},
                                        {0.9, 0.7, 0.2},   {0.6, 0.35, 0.75},  {0.2, 0.7, 0.7}};
    const auto& c = palette[n % 6];
    // Every third card, starting with card 0, is 180 high and the rest are 240, so the pictures
    // differ in shape; card 3 is 180 high and yellow.
    const double height = n % 3 == 0 ? 180 : 240;
    auto context = CGBitmapContextCreate(nullptr, 240, size_t(height), 8, 0, CGColorSpace::genericRGB(),
                                         kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGContextSetRGBFillColor(context.get(), c[0], c[1], c[2], 1);
    CGContextFillRect(context.get(), CGRectMake(0, 0, 240, height));
    CGContextSetRGBFillColor(context.get(), 1, 1, 1, 0.35);
    // The lighter band is 40 high and ends 30 below the top; on a 240-high card it spans y 170 to
    // 210.
    CGContextFillRect(context.get(), CGRectMake(0, height - 70, 240, 40));
    return CGBitmapContextCreateImage(context);
}

void addItem(const Id& representation, const Ref<NSString>& type, const std::string& title)
{
    auto item = NSObject::make<PageItem>();
    // The id is "page-" followed by the count before adding, so ids run page-0, page-1 and so on,
    // and stay unique within one source.
    item->uid = NSString::stringWithUTF8String(("page-" + std::to_string(g_source->items.size())).c_str());
    item->title = NSString::stringWithUTF8String(title.c_str());
    item->type = type;
    item->representation = representation;
    g_source->items.push_back(item);
}

Ref<NSView> makeFlowView(NSRect bounds)
{
    // Each call replaces the shared source, so the items of an earlier view are no longer counted.
    g_source = NSObject::make<PageSource>();
    const char* home = std::getenv("HOME");
    const std::filesystem::path folder = std::filesystem::path(home ? home : "") / "flow-view-images";
    std::error_code error;
    if (home && std::filesystem::is_directory(folder, error)) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const auto extension = entry.path().extension();
            if (entry.is_regular_file() && (extension == ".png" || extension == ".jpg" || extension == ".jpeg"))
                files.push_back(entry.path());
        }
        // Sorting the full paths in one folder orders the files by name.
        std::sort(files.begin(), files.end());
        for (const auto& f : files)
            addItem(NSString::stringWithUTF8String(f.c_str()), KQFlowViewPathRepresentationType, f.stem().string());
    } else {
        // The twelve made-up cards are used only when there is no HOME or the folder is missing.
        for (int i = 0; i < 12; ++i)
            addItem(card(i), KQFlowViewCGImageRepresentationType, "Picture " + std::to_string(i + 1));
    }
    auto view = static_ref_cast<KQFlowView>(NSObject::alloc<KQFlowView>()->initWithFrame(bounds));
    view->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    // One object acts as both data source and delegate, so the selection report can read the same
    // items it serves.
    view->setDataSource(g_source);
    view->setDelegate(g_source);
    return view;
}

void loadItems(const Ref<NSWindow>& window)
{
    auto view = dynamic_ref_cast<KQFlowView>(window->contentView());
    if (!view) return;
    // Content is loaded before a selection is chosen, so numberOfItems counts the items. With 12
    // items the selection is min(3, 11) = 3; with 2 it is 1; with none it is 0.
    view->reloadContent();
    view->setSelectedIndex(std::min<NSUInteger>(3, view->numberOfItems() ? view->numberOfItems() - 1 : 0));
    window->makeFirstResponder(view);
}

}  // namespace

GALLERY_PAGE(flowView, {"flow-view", "Flow View", {720, 360}, makeFlowView, loadItems});
