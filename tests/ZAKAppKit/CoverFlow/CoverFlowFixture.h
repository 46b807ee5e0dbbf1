/*
 * Shared fixture for the cover-flow tests. Each test builds a ZAKCoverFlowView as the content view
 * of a titled key window, feeds it arrays of solid-colour images or CoverItem objects that hold an
 * image under "picture", and then calls settle() before reading layer state. settle() drains the
 * image queue, runs the main loop, then flushes and lays out the layers. hasImage, layerIndex and
 * imageLayer read each item's state from its layer's key-value storage and first sublayer.
 * screenPoint and click turn view points into screen mouse events injected through the windowing
 * server. makeView must run before any helper that touches view or window.
 */
#pragma once
// Cover-flow views in a headless window, fed with solid images, image data
// or model objects that carry their image under a key.
#include <gtest/gtest.h>

#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSViewLayer.h"
#include "Foundation/NSData.h"
#include "Foundation/NSNumber.h"
#include "QuartzCore/CATransaction.h"
#include "WindowingFixture.h"
#include "ZAKAppKit/ZAKCoverFlowView/ZAKCoverFlowView.h"

// A model object with an observable image and a name.
class CoverItem : public NSObject {
    NS_OBJECT(CoverItem, NSObject)
protected:
    CoverItem() = default;

public:
    Id image;
    Ref<NSString> name;
    // picture and setPicture are the accessors registered as "picture" below; tests change images
    // through setValueForKey("picture") so observers hear of it, while item() writes the field
    // directly before anything observes it.
    Id picture() const { return image; }
    void setPicture(const Id& value) { image = value; }
    Ref<NSString> title() const { return name; }
    void setTitle(const Ref<NSString>& value) { name = value; }
    // Registering the accessors by name is what lets key paths such as setImageKeyPath("picture")
    // and valueForKey reach these fields.
    static void describeClass(NSClassMembers<CoverItem>& m)
    {
        m.property("picture", &CoverItem::picture, &CoverItem::setPicture);
        m.property("title", &CoverItem::title, &CoverItem::setTitle);
    }
};

// Receives the view's action.
class CoverTarget : public NSObject {
    NS_OBJECT(CoverTarget, NSObject)
protected:
    CoverTarget() = default;

public:
    std::vector<NSInteger> selectionAtAction;  // the view's selection when the action came
    // Records −1 when the sender is not a cover-flow view, so a test can tell a wrong sender from
    // a selection of 0.
    void open(const Id& sender)
    {
        auto view = dynamic_ref_cast<ZAKCoverFlowView>(sender);
        selectionAtAction.push_back(view ? view->selectionIndex() : -1);
    }
    // Exposed under the selector name "open:" so the view can send it as its action.
    static void describeClass(NSClassMembers<CoverTarget>& m) { m.action("open:", &CoverTarget::open); }
};

class CoverFlowTest : public WindowingTest {
public:
    Ref<NSWindow> window;
    Ref<ZAKCoverFlowView> view;

    // An opaque image of one colour.
    static Ref<NSImage> solid(NSSize size, uint32_t argb = 0xff3366cc)
    {
        // Pixels are written as 32-bit words with a row stride of bytesPerRow / 4, and the point
        // size is truncated to whole pixels, so a size of 0.5 would give an empty bitmap.
        auto image = CGImage::create(size_t(size.width), size_t(size.height));
        auto* data = reinterpret_cast<uint32_t*>(image->data());
        const size_t stride = image->bytesPerRow() / 4;
        for (size_t y = 0; y < size_t(size.height); ++y)
            for (size_t x = 0; x < size_t(size.width); ++x) data[y * stride + x] = argb;
        image->markDirty();
        return NSImage::initWithCGImage(image, size);
    }
    static Ref<NSArray> solids(size_t count, NSSize size = NSMakeSize(32, 32))
    {
        std::vector<Id> images;
        // Each image gets its own opaque colour: for i = 2, 2 × 0x050301 = 0x0a0602, OR'd with
        // 0xff000000, gives 0xff0a0602.
        for (size_t i = 0; i < count; ++i) images.push_back(solid(size, 0xff000000u | uint32_t(i * 0x050301u)));
        return NSArray::arrayWithVector(std::move(images));
    }
    static Ref<CoverItem> item(const Id& image, const char* name = "item")
    {
        auto object = NSObject::make<CoverItem>();
        object->image = image;
        object->name = NSString::stringWithUTF8String(name);
        return object;
    }

    // A window whose content view is a cover-flow view of the size.
    Ref<ZAKCoverFlowView> makeView(NSSize size = NSMakeSize(800, 400))
    {
        // Each call replaces the fixture's window and view, so a test may call it more than once,
        // as the looped cases do.
        window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(100, 100, size.width, size.height),
                                                                  NSTitledWindowMask, NSBackingStoreBuffered, false);
        view = static_ref_cast<ZAKCoverFlowView>(
            NSObject::alloc<ZAKCoverFlowView>()->initWithFrame(NSMakeRect(0, 0, size.width, size.height)));
        window->setContentView(view);
        window->makeKeyAndOrderFront(nullptr);
        // The view is made first responder so that key() presses reach it.
        window->makeFirstResponder(view);
        settle();
        return view;
    }
    // Images applied, layouts committed.
    void settle()
    {
        // Images finish on their queue first, pump() then runs the main-queue work that applies
        // them, and the second flush commits whatever layoutIfNeeded changed.
        view->imageQueue()->waitUntilAllOperationsAreFinished();
        pump();
        CATransaction::flush();
        view->rootLayer()->layoutIfNeeded();
        CATransaction::flush();
    }
    bool hasImage(size_t i) const
    {
        // A missing value or one that is not a number counts as no image.
        auto n = dynamic_ref_cast<NSNumber>(view->itemLayers()[i]->valueForKey("hasImage"_ns));
        return n && n->boolValue();
    }
    NSInteger layerIndex(const Ref<CALayer>& layer) const
    {
        auto n = dynamic_ref_cast<NSNumber>(layer->valueForKey("index"_ns));
        // −1 marks a layer with no "index" value.
        return n ? n->integerValue() : -1;
    }
    Ref<CALayer> imageLayer(size_t i) const { return view->itemLayers()[i]->sublayers().front(); }
    // A point of the view in global screen coordinates.
    NSPoint screenPoint(NSPoint inView) const
    {
        // Converts from view to window base coordinates, then to the screen, since injected mouse
        // events take screen points.
        return window->convertBaseToScreen(view->convertPointToView(inView, nullptr));
    }
    void click(NSPoint inView, int count = 1)
    {
        const NSPoint p = screenPoint(inView);
        // Each click is a down/up pair at the same point; with count above 1 the pairs follow one
        // another before a single pump().
        for (int i = 0; i < count; ++i) {
            server().injectMouse(NSEventTypeLeftMouseDown, p, 0);
            server().injectMouse(NSEventTypeLeftMouseUp, p, 0);
        }
        pump();
    }
};
