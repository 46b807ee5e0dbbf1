// Content and images: one item layer per content position, matched to the
// old layers by position and identity; images made on the view's queue and
// put on their layers on the main queue; the placeholder shown meanwhile.
#include <cmath>
#include <unordered_map>

#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGradient.h"
#include "AppKit/NSGraphics.h"
#include "AppKitExtensions/NSImage+ZAKNSImage_Extension.h"
#include "Foundation/NSBlockOperation.h"
#include "Foundation/NSData.h"
#include "Foundation/NSNumber.h"
#include "QuartzCore/CATransaction.h"
#include "ZAKAppKit/ZAKCoverFlowView/ZAKCoverFlowView.h"

namespace {

// Tells the view's own image observations from its superclass's.
int kImageObservation;

// The keys on an item layer (made once: layers are made by the thousand).
const Ref<NSString> kRepresentedObjectKey = "representedObject"_ns;
const Ref<NSString> kIndexKey = "index"_ns;
const Ref<NSString> kHasImageKey = "hasImage"_ns;
// Its latest image request.
const Ref<NSString> kImageRequestKey = "imageRequest"_ns;

Ref<CALayer> imageLayerOf(const Ref<CALayer>& item)
{
    return item && !item->sublayers().empty() ? item->sublayers().front() : nullptr;
}

Ref<CALayer> reflectionLayerOf(const Ref<CALayer>& item)
{
    auto image = imageLayerOf(item);
    return image && !image->sublayers().empty() ? image->sublayers().front() : nullptr;
}

void showContents(const Ref<CALayer>& item, const Ref<CGImage>& contents)
{
    for (const auto& layer : {imageLayerOf(item), reflectionLayerOf(item)}) {
        if (!layer) continue;
        layer->setContents(contents);
        layer->setBackgroundColor(nullptr);
    }
}

// Runs on the image queue. Images and image data give a bitmap; data that
// does not decode, an empty image and any other value give none.
Ref<CGImage> bitmapForValue(const Id& value)
{
    auto image = dynamic_ref_cast<NSImage>(value);
    if (auto data = dynamic_ref_cast<NSData>(value)) image = data->length() ? NSImage::initWithData(data) : nullptr;
    if (!image || !image->isValid()) return nullptr;
    const NSSize size = image->size();
    if (!(size.width >= 1 && size.height >= 1)) return nullptr;
    return NSImageAppKitExt::imageRefCopy(image);
}

// A bitmap representation makes its pixels on first use: make them here, on
// the main thread, so that the queue only reads them.
void preparePixels(const Id& value)
{
    auto image = dynamic_ref_cast<NSImage>(value);
    auto reps = image ? image->representations() : nullptr;
    for (NSUInteger i = 0; reps && i < reps->count(); ++i)
        if (auto bitmap = dynamic_ref_cast<NSBitmapImageRep>(reps->objectAtIndex(i))) bitmap->CGImage();
}

}

void ZAKCoverFlowView::setContent(const Ref<NSArray>& content)
{
    const auto key = "content"_ns;
    willChangeValueForKey(key);
    storeContent(content);
    didChangeValueForKey(key);
}

void ZAKCoverFlowView::storeContent(const Ref<NSArray>& content)
{
    const NSUInteger oldCount = m_content ? m_content->count() : 0;
    if (m_content && content && m_content->isEqualToArray(content)) return;
    if (!content && oldCount == 0) {
        m_content = nullptr;
        return;
    }
    Ref<ZAKCoverFlowView> self(this);
    m_content = content ? static_ref_cast<NSArray>(content->copy()) : nullptr;
    const NSUInteger count = m_content ? m_content->count() : 0;

    // Each old layer goes to the first new position holding the very same
    // object; equal but distinct objects, and repeats, get layers of their own.
    std::unordered_map<const NSObject*, std::vector<Ref<CALayer>>> byObject;
    for (const auto& layer : m_itemLayers) byObject[layer->valueForKey(kRepresentedObjectKey).get()].push_back(layer);
    std::vector<Ref<CALayer>> layers(count);
    std::vector<bool> made(count);
    for (NSUInteger i = 0; i < count; ++i) {
        Id object = m_content->objectAtIndex(i);
        auto found = byObject.find(object.get());
        if (found != byObject.end() && !found->second.empty()) {
            layers[i] = found->second.front();
            found->second.erase(found->second.begin());
            continue;
        }
        layers[i] = makeItemLayer(object);
        m_scrollLayer->addSublayer(layers[i]);
        made[i] = true;
    }
    for (auto& [object, left] : byObject)
        for (const auto& layer : left) {
            if (m_imageKeyPath && object) const_cast<NSObject*>(object)->removeObserver(Id(this), m_imageKeyPath);
            layer->removeFromSuperlayer();
        }
    m_itemLayers = std::move(layers);
    // The new layers' images load in content order, queued together.
    std::vector<Ref<NSOperation>> loads;
    for (NSUInteger i = 0; i < count; ++i) {
        if (!made[i]) {
            m_itemLayers[i]->setValueForKey(NSNumber::numberWithUnsignedInteger(i), kIndexKey);
            continue;
        }
        Id object = m_content->objectAtIndex(i);
        if (m_imageKeyPath && object) object->addObserver(Id(this), m_imageKeyPath, 0, &kImageObservation);
        loads.push_back(imageLoadForLayer(m_itemLayers[i], i, object, true));
    }
    m_imageQueue->addOperations(loads, false);
    m_scroller->setNumberOfIncrements(count ? count - 1 : 0);
    m_scrollLayer->setNeedsLayout();
    setSelectionIndex(m_selectionIndex);
}

Ref<CALayer> ZAKCoverFlowView::makeItemLayer(const Id& object)
{
    const NSSize size = itemSize();
    const CGFloat w = size.width, h = size.height;
    auto item = CALayer::layer();
    item->setBounds(CGRectMake(0, 0, w, h));
    CATransform3D perspective = CATransform3DIdentity;
    perspective.m34 = -1.0 / 420;
    item->setSublayerTransform(perspective);
    // "index" and "hasImage" come with its image request.
    item->setValueForKey(object, kRepresentedObjectKey);

    auto image = CALayer::layer();
    image->setName("image"_ns);
    image->setBounds(CGRectMake(0, 0, w, h));
    image->setContents(m_placeholder);
    item->addSublayer(image);

    auto reflection = CALayer::layer();
    reflection->setName("reflection"_ns);
    reflection->setFrame(CGRectMake(0, -h, w, h));
    reflection->setTransform(CATransform3DMakeScale(1, -1, 1));
    reflection->setContents(m_placeholder);
    image->addSublayer(reflection);

    auto shade = CALayer::layer();
    shade->setFrame(CGRectMake(-1, 0, w + 2, h + 2));
    shade->setContents(m_shadeImage);
    shade->setAutoresizingMask(kCALayerWidthSizable | kCALayerHeightSizable);
    reflection->addSublayer(shade);
    return item;
}

void ZAKCoverFlowView::setImageKeyPath(const Ref<NSString>& keyPath)
{
    if (m_imageKeyPath) observeObjects(m_imageKeyPath, false);
    m_imageKeyPath = keyPath ? static_ref_cast<NSString>(keyPath->copy()) : nullptr;
    if (m_imageKeyPath) observeObjects(m_imageKeyPath, true);
    const auto layers = m_itemLayers;
    std::vector<Ref<NSOperation>> loads;
    for (NSUInteger i = 0; i < layers.size(); ++i)
        loads.push_back(imageLoadForLayer(layers[i], i, layers[i]->valueForKey(kRepresentedObjectKey), false));
    m_imageQueue->addOperations(loads, false);
}

void ZAKCoverFlowView::observeObjects(const Ref<NSString>& keyPath, bool observe)
{
    for (const auto& layer : m_itemLayers) {
        Id object = layer->valueForKey(kRepresentedObjectKey);
        if (!object) continue;
        if (observe) object->addObserver(Id(this), keyPath, 0, &kImageObservation);
        else object->removeObserver(Id(this), keyPath, &kImageObservation);
    }
}

void ZAKCoverFlowView::observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                                   const Ref<NSDictionary>& change, void* context)
{
    if (context != &kImageObservation)
        return NSView::observeValueForKeyPathOfObjectChangeContext(keyPath, object, change, context);
    const auto layers = m_itemLayers;
    for (NSUInteger i = 0; i < layers.size(); ++i)
        if (layers[i]->valueForKey(kRepresentedObjectKey) == object) refreshLayer(layers[i], i);
}

void ZAKCoverFlowView::refreshLayer(const Ref<CALayer>& layer, NSUInteger index)
{
    if (layer)
        m_imageQueue->addOperation(imageLoadForLayer(layer, index, layer->valueForKey(kRepresentedObjectKey), false));
}

Ref<NSOperation> ZAKCoverFlowView::imageLoadForLayer(const Ref<CALayer>& layer, NSUInteger index, const Id& object,
                                                     bool firstRequest)
{
    static const Ref<NSNumber> no = NSNumber::numberWithBool(false);
    layer->setValueForKey(NSNumber::numberWithUnsignedInteger(index), kIndexKey);
    layer->setValueForKey(no, kHasImageKey);
    // A new layer's request is number 0, which an unmarked layer stands for:
    // only a later request marks the layer, and so drops the earlier result.
    const uint64_t request = firstRequest ? 0 : ++m_requests;
    if (!firstRequest) layer->setValueForKey(NSNumber::numberWithUnsignedLongLong(request), kImageRequestKey);
    // The value is read here, where the content lives; the queue only makes
    // the bitmap.
    Id value = m_imageKeyPath && object ? object->valueForKeyPath(m_imageKeyPath) : object;
    preparePixels(value);
    Weak<ZAKCoverFlowView> weakView(this);
    Weak<CALayer> weakLayer(layer);
    return NSBlockOperation::blockOperationWithBlock([weakView, weakLayer, request, value] {
        Ref<CGImage> bitmap = bitmapForValue(value);
        NSOperationQueue::mainQueue()->addOperationWithBlock([weakView, weakLayer, request, bitmap] {
            auto view = weakView.get();
            auto layer = weakLayer.get();
            if (view && layer) view->applyImage(layer, request, bitmap);
        });
    });
}

void ZAKCoverFlowView::applyImage(const Ref<CALayer>& layer, uint64_t request, const Ref<CGImage>& image)
{
    // A layer taken out, or asked again since, keeps what it shows.
    if (layer->superlayer() != m_scrollLayer) return;
    auto latest = dynamic_ref_cast<NSNumber>(layer->valueForKey(kImageRequestKey));
    if ((latest ? latest->unsignedLongLongValue() : 0) != request) return;
    layer->setValueForKey(NSNumber::numberWithBool(image != nullptr), kHasImageKey);
    showContents(layer, image ? image : m_placeholder);
}

void ZAKCoverFlowView::recachePlaceholder()
{
    const NSSize item = itemSize();
    const CGFloat width = std::floor(item.width * 600 / item.height);
    auto canvas = NSImage::initWithSize(NSMakeSize(width, 600));
    canvas->lockFocus();
    NSGradient::initWithStartingColor(NSColor::colorWithCalibratedWhite(0.15, 1),
                                      NSColor::colorWithCalibratedWhite(0, 1))
        ->drawInRect(NSMakeRect(0, 0, width, 600), NSMakePoint(0, 1));
    NSColor::colorWithCalibratedWhite(0.3, 1)->setFill();
    NSRectFill(NSMakeRect(0, 595, width, 5));
    NSColor::colorWithCalibratedWhite(0.1, 1)->setFill();
    NSRectFill(NSMakeRect(0, 0, width, 5));
    const NSSize iconSize = m_placeholderIcon ? m_placeholderIcon->size() : NSZeroSize;
    if (iconSize.width > 0 && iconSize.height > 0) {
        NSSize size = NSMakeSize(300 * iconSize.width / iconSize.height, 300);
        if (size.width > 0.666 * width) size = NSMakeSize(0.5 * width, 0.5 * width * iconSize.height / iconSize.width);
        // The icon's shape cut out of a blue-grey gradient.
        auto tinted = NSImage::initWithSize(size);
        tinted->lockFocus();
        NSGradient::initWithStartingColor(NSColor::colorWithCalibratedRed(0.38, 0.4, 0.427, 1),
                                          NSColor::colorWithCalibratedRed(0.224, 0.255, 0.302, 1))
            ->drawInRect(NSMakeRect(0, 0, size.width, size.width), -90);
        m_placeholderIcon->drawInRect(NSMakeRect(0, 0, size.width, size.height), NSZeroRect,
                                      NSCompositingOperationDestinationIn, 1.0);
        tinted->unlockFocus();
        tinted->drawAtPoint(NSMakePoint((width - size.width) / 2, (600 - size.height) / 2), NSZeroRect,
                            NSCompositingOperationSourceOver, 1.0);
    }
    canvas->unlockFocus();
    m_placeholder = NSImageAppKitExt::imageRefCopy(canvas);
    for (const auto& layer : m_itemLayers) {
        auto has = dynamic_ref_cast<NSNumber>(layer->valueForKey(kHasImageKey));
        if (!has || !has->boolValue()) showContents(layer, m_placeholder);
    }
}
