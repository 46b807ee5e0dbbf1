// Items from an array controller bound to the view: the controller's
// arranged objects are the items, read at the view's key paths; the view
// follows the controller's changes and each item's, and tells the
// controller its selection.
#include <mutex>

#include "AppKit/NSArrayController.h"
#include "FlowViewFixture.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSKeyValueBinding.h"
#include "Foundation/NSThread.h"

namespace {

// An item as a dictionary: identifier, picture (w x 32), kind and title.
Ref<NSMutableDictionary> entry(const char* name, size_t width)
{
    auto item = NSMutableDictionary::dictionary();
    item->setObject(NSString::stringWithUTF8String(name), "uid"_ns);
    item->setObject(FlowSource::solid(width, 32, 0xff808080), "picture"_ns);
    item->setObject(KQFlowViewCGImageRepresentationType, "kind"_ns);
    item->setObject(NSString::stringWithUTF8String(name), "name"_ns);
    return item;
}

}  // namespace

class FlowViewBindingTest : public FlowViewTest {
protected:
    Ref<NSArrayController> controller = NSObject::make<NSArrayController>();
    Ref<KQFlowView> view;

    void SetUp() override
    {
        FlowViewTest::SetUp();
        // Two items of the data source, replaced by the bound ones.
        view = makeView(NSMakeRect(0, 0, 800, 400), 2);
        view->setImageUIDKeyPath("uid"_ns);
        view->setImageRepresentationKeyPath("picture"_ns);
        view->setImageRepresentationTypeKeyPath("kind"_ns);
        view->setImageTitleKeyPath("name"_ns);
        for (auto [name, width] : {std::pair{"A", 32}, {"B", 64}, {"C", 96}}) controller->addObject(entry(name, width));
        view->bind(NSContentArrayBinding, controller, "arrangedObjects"_ns, nullptr);
        settle(view);
    }
    Ref<NSMutableDictionary> item(NSUInteger i)
    {
        return static_ref_cast<NSMutableDictionary>(controller->arrangedObjects()->objectAtIndex(i));
    }
    double aspectOf(NSUInteger i)
    {
        auto ratio = dynamic_ref_cast<NSNumber>(view->imageLayerAtIndex(i)->valueForKey("aspectRatioKey"_ns));
        return ratio ? ratio->doubleValue() : -1;
    }
    std::string title() { return view->title()->UTF8String(); }
};

TEST_F(FlowViewBindingTest, TheControllersObjectsAreTheItems)
{
    EXPECT_TRUE(view->bindingsEnabled());
    EXPECT_EQ(view->numberOfItems(), 3u);
    EXPECT_EQ(view->observedItems()->count(), 3u);
    // Pictures, identifiers and titles at the key paths.
    EXPECT_EQ(aspectOf(2), 3.0);
    EXPECT_TRUE(view->imageLayerAtIndex(1)->valueForKey("imageItemUID"_ns)->isEqual("B"_ns.get()));
    EXPECT_EQ(view->selectedIndex(), 0u);
    EXPECT_EQ(title(), "A");

    // The selection goes to the controller.
    view->moveRight(nullptr);
    EXPECT_EQ(controller->selectionIndex(), 1u);
    EXPECT_EQ(title(), "B");

    // Objects added and removed through the controller.
    controller->addObject(entry("D", 128));
    settle(view);
    EXPECT_EQ(view->numberOfItems(), 4u);
    EXPECT_EQ(aspectOf(3), 4.0);
    view->setSelectedIndex(3);
    controller->removeObjectAtArrangedObjectIndex(3);
    settle(view);
    // The selected item went away: the last one takes its place, in front.
    EXPECT_EQ(view->numberOfItems(), 3u);
    EXPECT_EQ(view->selectedIndex(), 2u);
    EXPECT_EQ(view->imageLayerAtIndex(2)->zPosition(), 200);
    EXPECT_EQ(view->imageLayerAtIndex(0)->zPosition(), -200);
    EXPECT_EQ(title(), "C");

    // Emptied and filled again: item 0 is selected and placed.
    controller->removeObjectsAtArrangedObjectIndexes(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(0, 3)));
    EXPECT_EQ(view->selectedIndex(), NSUInteger(NSNotFound));
    controller->addObject(entry("E", 32));
    controller->addObject(entry("F", 32));
    settle(view);
    EXPECT_EQ(view->selectedIndex(), 0u);
    EXPECT_EQ(view->imageLayerAtIndex(0)->zPosition(), 200);

    // Unbound, the data source's items are back and no item is observed.
    view->unbind(NSContentArrayBinding);
    EXPECT_FALSE(view->bindingsEnabled());
    EXPECT_FALSE(view->observedItems());
    EXPECT_EQ(view->numberOfItems(), 2u);
    EXPECT_EQ(title(), "Item 0");
}

TEST_F(FlowViewBindingTest, ChangesOfAnItemShowAtOnceAndFollowTheKeyPaths)
{
    view->setSelectedIndex(1);
    item(1)->setValueForKey("Bee"_ns, "name"_ns);
    EXPECT_EQ(title(), "Bee");
    // A new picture under the same identifier replaces the cached one.
    item(1)->setValueForKey(FlowSource::solid(160, 32, 0xff808080), "picture"_ns);
    settle(view);
    EXPECT_EQ(aspectOf(1), 5.0);

    // The title now comes from another key: that key is observed, the old
    // one no longer.
    item(1)->setValueForKey("B title"_ns, "caption"_ns);
    view->setImageTitleKeyPath("caption"_ns);
    EXPECT_EQ(title(), "B title");
    item(1)->setValueForKey("ignored"_ns, "name"_ns);
    EXPECT_EQ(title(), "B title");
    item(1)->setValueForKey("Caption"_ns, "caption"_ns);
    EXPECT_EQ(title(), "Caption");
}

namespace {

// Records what the content layer shows each time the main queue finishes an
// operation (on the main thread).
class ShownRecorder : public NSObject {
    NS_OBJECT(ShownRecorder, NSObject)
protected:
    ShownRecorder() = default;

public:
    Ref<CALayer> layer;
    std::vector<Ref<CGImage>> shown;
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>&, const Id&, const Ref<NSDictionary>&,
                                                     void*) override
    {
        if (NSThread::isMainThread()) shown.push_back(layer->contents());
    }
};

}  // namespace

NS_CLASS_DEFINE(ShownRecorder)

TEST_F(FlowViewBindingTest, ALateImageOfAnOldRepresentationIsNeverShown)
{
    // One load at a time, held back until both new pictures are asked for.
    auto queue = view->operationQueue();
    queue->setMaxConcurrentOperationCount(1);
    std::mutex gate;
    gate.lock();
    queue->addOperationWithBlock([&] { std::lock_guard hold(gate); });

    auto first = FlowSource::solid(96, 32, 0xffcc2020), second = FlowSource::solid(160, 32, 0xff2020cc);
    item(1)->setValueForKey(first, "picture"_ns);
    item(1)->setValueForKey(second, "picture"_ns);
    auto recorder = NSObject::make<ShownRecorder>();
    recorder->layer = view->imageLayerAtIndex(1);
    NSOperationQueue::mainQueue()->addObserver(recorder, "operationCount"_ns, 0, nullptr);
    gate.unlock();
    settle(view);
    NSOperationQueue::mainQueue()->removeObserver(recorder, "operationCount"_ns);

    EXPECT_EQ(view->imageLayerAtIndex(1)->contents(), Ref<CGImage>(second));
    EXPECT_EQ(aspectOf(1), 5.0);
    for (const auto& shown : recorder->shown) EXPECT_NE(shown, Ref<CGImage>(first));
    // The cache holds the new picture only.
    view->reloadContent();
    EXPECT_EQ(view->imageLayerAtIndex(1)->contents(), Ref<CGImage>(second));
}
