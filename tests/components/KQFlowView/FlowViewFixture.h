/*
 * Test doubles and a fixture for the flow view. FlowItem answers the item protocol from plain
 * fields. FlowSource serves a list of these items as both data source and delegate, and counts
 * selection changes. FlowViewTest builds views over one shared source per test and settles them.
 * Call settle after any change whose effect a test reads, because image loads, main-thread work,
 * layer transactions and layout each complete only in turn.
 */
#pragma once
// Flow views fed by a data source of image items (solid pictures of a given
// size, or files and bytes), in or out of a headless window.
#include <gtest/gtest.h>

#include <vector>

#include "Foundation/NSNumber.h"
#include "KQFlowView/KQFlowView.h"
#include "QuartzCore/CATransaction.h"
#include "WindowingFixture.h"

class FlowItem : public NSObject, public KQFlowViewItem {
    NS_OBJECT(FlowItem, NSObject)
protected:
    FlowItem() = default;

public:
    Ref<NSString> uid, type, title;
    Id representation;
    Ref<NSString> imageItemUID() const override { return uid; }
    Ref<NSString> imageItemRepresentationType() const override { return type; }
    Id imageItemRepresentation() const override { return representation; }
    Ref<NSString> imageItemTitle() const override { return title; }
};

class FlowSource : public NSObject, public KQFlowViewDataSource, public KQFlowViewDelegate {
    NS_OBJECT(FlowSource, NSObject)
protected:
    FlowSource() = default;

public:
    std::vector<Ref<FlowItem>> items;
    int selectionChanges = 0;
    std::optional<NSUInteger> numberOfItemsInFlowView(KQFlowView*) override { return items.size(); }
    std::optional<Id> flowViewItemAtIndex(KQFlowView*, NSUInteger i) override
    {
        // An index past the end answers an empty Id rather than no answer.
        return i < items.size() ? Id(items[i]) : Id();
    }
    void flowViewSelectionDidChange(KQFlowView*) override { ++selectionChanges; }

    static Ref<CGImage> solid(size_t w, size_t h, uint32_t argb)
    {
        auto image = CGImage::create(w, h);
        auto* data = reinterpret_cast<uint32_t*>(image->data());
        // A row may hold more bytes than w pixels, so the stride comes from bytesPerRow counted in
        // 32-bit pixels.
        const size_t stride = image->bytesPerRow() / 4;
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) data[y * stride + x] = argb;
        image->markDirty();
        return image;
    }
    void add(const Id& representation, const Ref<NSString>& type, size_t count = 1)
    {
        for (size_t i = 0; i < count; ++i) {
            auto item = NSObject::make<FlowItem>();
            // Numbering continues from the items already held, so two calls adding 2 each give
            // item-0 to item-3 and Item 0 to Item 3. All items from one call share one
            // representation.
            const size_t n = items.size();
            item->uid = NSString::stringWithFormat("item-%lu", (unsigned long)n);
            item->title = NSString::stringWithFormat("Item %lu", (unsigned long)n);
            item->type = type;
            item->representation = representation;
            items.push_back(item);
        }
    }
    void addPictures(size_t count, size_t w = 64, size_t h = 64)
    {
        add(solid(w, h, 0xffffffff), KQFlowViewCGImageRepresentationType, count);
    }
};

class FlowViewTest : public WindowingTest {
protected:
    // Each test starts with an empty source, which a subclass may replace before calling makeView.
    Ref<FlowSource> source = NSObject::make<FlowSource>();

    Ref<KQFlowView> makeView(NSRect frame, size_t items)
    {
        auto view = static_ref_cast<KQFlowView>(NSObject::alloc<KQFlowView>()->initWithFrame(frame));
        // Pictures are appended to the shared source, so a second view made in the same test also
        // sees the first view's items.
        source->addPictures(items);
        view->setDataSource(source);
        view->setDelegate(source);
        view->reloadContent();
        settle(view);
        return view;
    }
    // Images applied, layouts committed, animations finished.
    static void settle(const Ref<KQFlowView>& view)
    {
        // Order matters: loads finish on the view's queue, the pump delivers their results on the
        // main thread, the flush commits layer changes, and only then is the background laid out.
        view->operationQueue()->waitUntilAllOperationsAreFinished();
        pump();
        CATransaction::flush();
        view->backgroundLayer()->layoutIfNeeded();
    }
    // The scroll layer at 800 x 300 whatever the title's height.
    static void useScrollSize(const Ref<KQFlowView>& view, double w = 800, double h = 300)
    {
        // The origin's x is kept so the scroll position does not change, while y goes to 0.
        view->scrollLayer()->setBounds(CGRectMake(view->scrollLayer()->bounds().origin.x, 0, w, h));
        view->scrollLayer()->layoutIfNeeded();
        CATransaction::flush();
    }
};
