// Content changes, item layers and their images, the image key path and the
// placeholder.
#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>

#include "CoverFlowFixture.h"
#include "Foundation/NSThread.h"

namespace {

using CoverFlowContent = CoverFlowTest;

// Records the image queue's operationCount notices, and which items show
// their images each time the main queue finishes an operation.
class QueueWatcher : public NSObject {
    NS_OBJECT(QueueWatcher, NSObject)
protected:
    QueueWatcher() = default;

public:
    // Set by the test to report, for each item layer, whether it shows its image.
    std::function<std::vector<bool>()> loaded;
    // The image queue's operation count, one entry per notice received on the main thread.
    std::vector<NSUInteger> counts;
    // One loaded() sample per main-queue notice, in order.
    std::vector<std::vector<bool>> steps;
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>&, const Id& object, const Ref<NSDictionary>&,
                                                     void*) override
    {
        // Notices on other threads are dropped, so counts and steps hold only what the main thread
        // saw.
        if (!NSThread::isMainThread()) return;
        // Any object other than the main queue is taken to be the image queue; the test observes
        // only those two.
        if (object.get() == NSOperationQueue::mainQueue().get()) steps.push_back(loaded());
        else counts.push_back(static_ref_cast<NSOperationQueue>(object)->operationCount());
    }
};
NS_CLASS_DEFINE(QueueWatcher)

uint32_t pixel(const Ref<CGImage>& image, size_t x, size_t y)
{
    // Reads the pixel at (x, y) using the image's row stride rather than width × 4, assuming four
    // bytes per pixel.
    uint32_t p;
    std::memcpy(&p, image->data() + y * image->bytesPerRow() + x * 4, 4);
    return p;
}

// Content equal to the current one keeps its layers and images. A reordering of the same objects
// reuses each object's layer in its new place, renumbers the layers' index values and adds no
// layers.
TEST_F(CoverFlowContent, EqualContentKeepsEverythingAndReorderingKeepsTheLayers)
{
    makeView();
    auto images = solids(3);
    view->setContent(images);
    settle();
    const auto before = view->itemLayers();
    // The middle item's contents are saved so the check after reordering can find them on the
    // layer now at index 2.
    auto contents = view->itemLayers()[1]->sublayers().front()->contents();
    // A new array holding the same objects, so the view has to compare elements rather than the
    // array itself.
    view->setContent(NSArray::arrayWithVector(images->snapshot()));
    EXPECT_TRUE(hasImage(1));  // nothing asked again
    EXPECT_EQ(view->itemLayers(), before);

    auto reordered =
        NSArray::arrayWithVector({images->objectAtIndex(2), images->objectAtIndex(0), images->objectAtIndex(1)});
    view->setContent(reordered);
    ASSERT_EQ(view->itemLayers().size(), 3u);
    EXPECT_EQ(view->itemLayers()[0], before[2]);
    EXPECT_EQ(view->itemLayers()[1], before[0]);
    EXPECT_EQ(view->itemLayers()[2], before[1]);
    // Each layer's "index" follows its new place: the old layer 2 now reports 0.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(layerIndex(view->itemLayers()[i]), NSInteger(i));
    EXPECT_EQ(view->itemLayers()[2]->sublayers().front()->contents(), contents);
    EXPECT_EQ(view->scrollLayer()->sublayers().size(), 3u + 0u);
}

// The same image object twice and two equal NSNumbers still get one layer per place: four layers
// and 3 increments (count − 1).
TEST_F(CoverFlowContent, RepeatedAndEqualObjectsGetLayersOfTheirOwn)
{
    makeView();
    auto a = solid(NSMakeSize(8, 8));
    auto one = NSNumber::numberWithInt(1), alsoOne = NSNumber::numberWithInt(1);
    view->setContent(NSArray::arrayWithVector({a, one, a, alsoOne}));
    settle();
    ASSERT_EQ(view->itemLayers().size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(layerIndex(view->itemLayers()[i]), NSInteger(i));
    EXPECT_EQ(view->scroller()->numberOfIncrements(), 3u);
    view->setSelectionIndex(3);
    EXPECT_EQ(view->selectionIndex(), 3);
    // Taking one of the repeats out removes one layer, not both.
    const auto before = view->itemLayers();
    // Going from [a, one, a, alsoOne] to [a, one] keeps the first two layers.
    view->setContent(NSArray::arrayWithVector({a, one}));
    ASSERT_EQ(view->itemLayers().size(), 2u);
    EXPECT_EQ(view->itemLayers()[0], before[0]);
    EXPECT_EQ(view->itemLayers()[1], before[1]);
    EXPECT_EQ(view->scrollLayer()->sublayers().size(), 2u);
    // Nil content clears the layers, the increments and the selected object.
    view->setContent(nullptr);
    EXPECT_TRUE(view->itemLayers().empty());
    EXPECT_EQ(view->scroller()->numberOfIncrements(), 0u);
    EXPECT_FALSE(view->selectedObject());
}

// Each value sits under "picture" on a CoverItem. Only an image, or data that decodes to one,
// counts as an image, and not when its size is under a point; every other item shows the
// placeholder.
TEST_F(CoverFlowContent, OnlyRealImagesCountAsImages)
{
    makeView();
    const char garbage[] = "not an image at all";
    struct Case {
        const char* what;
        Id value;
        bool image;
    } cases[] = {
        {"image", solid(NSMakeSize(20, 10)), true},
        {"image data", solid(NSMakeSize(20, 10))->PNGRepresentation(), true},
        {"data that does not decode", NSData::dataWithBytes(garbage, sizeof garbage), false},
        {"empty data", NSData::data(), false},
        {"image under a point", solid(NSMakeSize(1, 1)), false},
        {"another kind", "a string"_ns, false},
    };
    std::vector<Id> values;
    for (auto& c : cases) {
        // The image is made at 1×1 and only its point size set to 0.5, because solid() truncates
        // to whole pixels and would give an empty bitmap.
        if (std::string(c.what) == "image under a point")
            static_ref_cast<NSImage>(c.value)->setSize(NSMakeSize(0.5, 0.5));
        values.push_back(item(c.value));
    }
    view->setImageKeyPath("picture"_ns);
    view->setContent(NSArray::arrayWithVector(values));
    // Made on the queue, shown only once the main queue runs.
    view->imageQueue()->waitUntilAllOperationsAreFinished();
    // The queue has finished, yet nothing is applied until settle() runs the main queue.
    EXPECT_FALSE(hasImage(0));
    settle();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(hasImage(i), cases[i].image) << cases[i].what;
        // Every layer shows contents, and its first sublayer, the reflection, carries the same
        // contents.
        auto shown = imageLayer(i)->contents();
        ASSERT_TRUE(shown) << cases[i].what;
        EXPECT_EQ(shown == view->placeholderImage(), !cases[i].image) << cases[i].what;
        EXPECT_EQ(imageLayer(i)->sublayers().front()->contents(), shown) << cases[i].what;
    }
    // The layer holds the 20-pixel-wide bitmap of the 20×10 image.
    EXPECT_EQ(imageLayer(0)->contents()->width(), 20u);
}

// A removed layer keeps the placeholder, and item 0 shows the 12×12 image set later, not the 10×10
// one requested first.
TEST_F(CoverFlowContent, LateImagesForRemovedOrRefreshedLayersAreDropped)
{
    makeView();
    // Colours are ARGB words in solid()'s layout: red and green here, blue set below.
    auto first = item(solid(NSMakeSize(10, 10), 0xffff0000)), second = item(solid(NSMakeSize(10, 10), 0xff00ff00));
    view->setImageKeyPath("picture"_ns);
    view->setContent(NSArray::arrayWithVector({first, second}));
    auto removed = view->itemLayers()[1];
    view->setContent(NSArray::arrayWithVector({first}));
    // A new picture while the old one is still on its way: only the new one shows.
    first->setValueForKey(solid(NSMakeSize(12, 12), 0xff0000ff), "picture"_ns);
    settle();
    EXPECT_EQ(removed->sublayers().front()->contents(), view->placeholderImage());
    ASSERT_TRUE(hasImage(0));
    EXPECT_EQ(imageLayer(0)->contents()->width(), 12u);
    // pixel() returns the stored word, so it compares directly with the ARGB value solid() wrote.
    EXPECT_EQ(pixel(imageLayer(0)->contents(), 5, 5), 0xff0000ffu);
}

// A blocked operation holds the image queue while 12 items are set, showing that the requests go
// in as one batch and are applied in content order.
TEST_F(CoverFlowContent, NewObjectsQueueTheirImagesTogetherAndLoadInContentOrder)
{
    makeView();
    auto watcher = NSObject::make<QueueWatcher>();
    // Samples every current item's hasImage; the watcher calls it at each main-queue notice.
    watcher->loaded = [this] {
        std::vector<bool> out;
        for (size_t i = 0; i < view->itemLayers().size(); ++i) out.push_back(hasImage(i));
        return out;
    };
    view->imageQueue()->addObserver(watcher, "operationCount"_ns, 0, nullptr);
    NSOperationQueue::mainQueue()->addObserver(watcher, "operationCount"_ns, 0, nullptr);
    // The queue is held while the requests go in.
    std::mutex gate;
    // The mutex is locked before the blocking operation is queued, so that operation cannot end
    // until unlock and the counts are seen while the queue is held.
    gate.lock();
    view->imageQueue()->addOperationWithBlock([&] { std::lock_guard hold(gate); });
    view->setContent(solids(12));
    // Copied before unlock, so only notices raised while the queue was held are kept.
    const auto queued = watcher->counts;
    gate.unlock();
    settle();
    view->imageQueue()->removeObserver(watcher, "operationCount"_ns);
    NSOperationQueue::mainQueue()->removeObserver(watcher, "operationCount"_ns);

    // One notice for the twelve requests, behind the held operation.
    EXPECT_EQ(queued, (std::vector<NSUInteger>{1, 13}));
    // The images arrive one by one, each after the ones before it.
    size_t shown = 0;
    // Each sample must be a prefix: the loaded count never falls, and exactly items 0 to now − 1
    // show images, so no item appears before an earlier one.
    for (const auto& step : watcher->steps) {
        const size_t now = size_t(std::count(step.begin(), step.end(), true));
        EXPECT_GE(now, shown);
        for (size_t i = 0; i < step.size(); ++i) EXPECT_EQ(step[i], i < now) << "item " << i << " of " << now;
        shown = now;
    }
    // All 12 images are shown once settled.
    EXPECT_EQ(shown, 12u);
}

// Without a key path the CoverItem is not an image. Setting "picture" loads all three, a change to
// item 1 reloads only layer 1, and removing the key path stops the watching.
TEST_F(CoverFlowContent, AnImageChangeRefreshesOnlyItsObjectsLayer)
{
    makeView();
    std::vector<Ref<CoverItem>> items;
    std::vector<Id> values;
    for (uint32_t colour : {0xffff0000u, 0xff00ff00u, 0xff0000ffu}) {
        items.push_back(item(solid(NSMakeSize(10, 10), colour)));
        values.push_back(items.back());
    }
    view->setContent(NSArray::arrayWithVector(values));
    settle();
    // Without a key path the object itself is the image: these are none.
    EXPECT_FALSE(hasImage(0));
    view->setImageKeyPath("picture"_ns);
    settle();
    ASSERT_TRUE(hasImage(0) && hasImage(1) && hasImage(2));
    std::vector<Ref<CGImage>> before;
    for (size_t i = 0; i < 3; ++i) before.push_back(imageLayer(i)->contents());
    items[1]->setValueForKey(solid(NSMakeSize(10, 10), 0xffffffff), "picture"_ns);
    settle();
    EXPECT_EQ(imageLayer(0)->contents(), before[0]);
    EXPECT_EQ(imageLayer(2)->contents(), before[2]);
    EXPECT_EQ(pixel(imageLayer(1)->contents(), 3, 3), 0xffffffffu);
    // After the key path is gone, changes are not watched any more.
    view->setImageKeyPath(nullptr);
    settle();
    items[0]->setValueForKey(solid(NSMakeSize(10, 10), 0xff000000), "picture"_ns);
    // A count of 0 just after the change shows no reload was queued.
    EXPECT_EQ(view->imageQueue()->operationCount(), 0u);
}

// With the item size fixed at 140×100 the placeholder bitmap is 840×600, six times that size.
TEST_F(CoverFlowContent, ThePlaceholderIsADarkCardWithTwoStripsAndTheIcon)
{
    makeView();
    view->setAutoresizesItems(false);
    view->setItemSize(NSMakeSize(140, 100));
    auto placeholder = view->placeholderImage();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->width(), 840u);
    EXPECT_EQ(placeholder->height(), 600u);
    // grey is the low byte of the pixel word; 77 and 26 are 0.3 × 255 and 0.1 × 255, rounded.
    auto grey = [&](size_t x, size_t y) { return int(pixel(placeholder, x, y) & 0xff); };
    EXPECT_NEAR(grey(10, 2), 77, 2);    // the top strip, white 0.3
    EXPECT_NEAR(grey(10, 597), 26, 2);  // the bottom strip, white 0.1
    EXPECT_EQ(pixel(placeholder, 10, 300) >> 24, 0xffu);
    // The gradient is lighter towards the top-left centre.
    EXPECT_GT(grey(5, 10), grey(830, 590));
    // The icon is the blue-grey shape in the middle.
    const uint32_t middle = pixel(placeholder, 420, 300);
    // The low byte is compared with bits 16–23 of the middle pixel, and the whole word is printed
    // in hex on failure.
    EXPECT_GT(int(middle & 0xff), int((middle >> 16) & 0xff)) << std::hex << middle;

    // A view made in code shows the placeholder on new items at once.
    view->setContent(NSArray::arrayWithVector({"no image"_ns}));
    // No settle() comes between, so the placeholder is set at the same time as the content.
    EXPECT_EQ(imageLayer(0)->contents(), view->placeholderImage());
    // The view turns on its own layer backing when made in code.
    EXPECT_TRUE(NSViewExt::wantsLayer(view.get()));
}

}  // namespace
