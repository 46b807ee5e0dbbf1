// Items and their images: one item layer per item, images decoded on the
// view's queue, cached by the item's identifier and representation and
// applied on the main queue to the layer that still waits for that picture.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "AppKit/NSImage.h"
#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGImageJPEG.h"
#include "Foundation/FileSupport.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSBlockOperation.h"
#include "Foundation/NSData.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSURL.h"
#include "KQFlowView/KQFlowView.h"
#include "KQFlowView/KQFlowViewArrivals.h"
#include "KQFlowView/KQFlowViewItem.h"
#include "KQFlowView/KQFlowViewLayerKeys.h"
#include "QuartzCore/CATransaction.h"

namespace {

constexpr off_t kLargestImageFile = 64 << 20;

// A regular file, read without following a link, up to a bound.
Ref<NSData> readImageFile(const Ref<NSString>& path)
{
    if (!path) return nullptr;
    const int fd = ::open(FileSupport::fsPath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st { };
    std::vector<uint8_t> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestImageFile) {
        bytes.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return bytes.empty() ? nullptr : NSData::dataWithVector(std::move(bytes));
}

Ref<CGImage> decode(const Ref<NSData>& data)
{
    if (!data || data->length() == 0) return nullptr;
    return CGImageCreateWithImageData(data);
}

// A bitmap context of the size, 8-bit premultiplied ARGB, y up.
Ref<CGContext> bitmapContext(size_t width, size_t height)
{
    return CGBitmapContextCreate(nullptr, width, height, 8, 0, CGColorSpace::genericRGB(),
                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
}

// At most the given side, keeping the aspect ratio.
Ref<CGImage> reduced(const Ref<CGImage>& image, double largestSide)
{
    const double w = double(image->width()), h = double(image->height());
    const double scale = largestSide / std::max(w, h);
    if (scale >= 1) return image;
    const size_t nw = std::max<size_t>(1, size_t(std::lround(w * scale)));
    const size_t nh = std::max<size_t>(1, size_t(std::lround(h * scale)));
    auto context = bitmapContext(nw, nh);
    if (!context) return image;
    CGContextSetInterpolationQuality(context.get(), kCGInterpolationHigh);
    CGContextDrawImage(context.get(), CGRectMake(0, 0, double(nw), double(nh)), image);
    return CGBitmapContextCreateImage(context);
}

// Shown for items whose image is missing, empty or of a kind not shown: a
// dark grey card with a lighter frame.
Ref<CGImage> placeholder()
{
    static const Ref<CGImage> image = [] {
        auto context = bitmapContext(128, 128);
        CGContextSetRGBFillColor(context.get(), 0.25, 0.25, 0.28, 1);
        CGContextFillRect(context.get(), CGRectMake(0, 0, 128, 128));
        CGContextSetRGBStrokeColor(context.get(), 0.5, 0.5, 0.55, 1);
        CGContextSetLineWidth(context.get(), 4);
        CGContextStrokeRect(context.get(), CGRectMake(6, 6, 116, 116));
        return CGBitmapContextCreateImage(context);
    }();
    return image;
}

// What a picture is made from: the item's identifier, the kind of its
// representation and the representation. A new representation under the
// same identifier is another picture, never shown as the old one.
Ref<NSArray> pictureKey(const Ref<NSString>& uid, const Ref<NSString>& type, const Id& representation)
{
    const auto orNull = [](const Id& value) { return value ? value : Id(NSNull::null()); };
    return NSArray::arrayWithVector({orNull(uid), orNull(type), orNull(representation)});
}

// Equal keys; the same representation object is not compared byte by byte.
bool samePicture(const Id& a, const Id& b)
{
    auto x = dynamic_ref_cast<NSArray>(a), y = dynamic_ref_cast<NSArray>(b);
    if (!x || !y || x->count() != y->count()) return false;
    for (NSUInteger i = 0; i < x->count(); ++i) {
        Id p = x->objectAtIndex(i), q = y->objectAtIndex(i);
        if (p != q && !p->isEqual(q.get())) return false;
    }
    return true;
}

// The cache holds one picture per identifier, with the key it was made
// from: a picture of an older representation is no hit.
Ref<CGImage> cachedPicture(NSCache& cache, const Ref<NSString>& uid, const Id& key)
{
    auto entry = uid ? dynamic_ref_cast<NSArray>(cache.objectForKey(uid)) : nullptr;
    if (!entry || entry->count() != 2 || !samePicture(entry->objectAtIndex(0), key)) return nullptr;
    return dynamic_ref_cast<CGImage>(entry->objectAtIndex(1));
}

void cachePicture(NSCache& cache, const Ref<NSString>& uid, const Id& key, const Ref<CGImage>& image)
{
    if (uid && image) cache.setObjectForKey(NSArray::arrayWithVector({key, Id(image)}), uid);
}

}

Id KQFlowView::itemAtIndex(NSUInteger index) const
{
    if (index >= m_numberOfItems) return nullptr;
    if (bindingsEnabled())
        return m_contentArray && index < m_contentArray->count() ? m_contentArray->objectAtIndex(index) : nullptr;
    auto* source = dynamic_cast<KQFlowViewDataSource*>(m_dataSource.get().get());
    if (!source) return nullptr;
    auto* self = const_cast<KQFlowView*>(this);
    return source->flowViewItemAtIndex(self, index).value_or(nullptr);
}

Id KQFlowView::itemValue(const Id& item, const Ref<NSString>& keyPath, Id (*fromItem)(KQFlowViewItem&)) const
{
    if (!item) return nullptr;
    // Key paths are for bound items; a data source's items describe themselves.
    if (keyPath && bindingsEnabled()) return item->valueForKeyPath(keyPath);
    auto* described = dynamic_cast<KQFlowViewItem*>(item.get());
    return described ? fromItem(*described) : nullptr;
}

Ref<NSString> KQFlowView::uidOfItem(const Id& item) const
{
    Id uid = itemValue(item, m_uidKeyPath, [](KQFlowViewItem& i) -> Id { return i.imageItemUID(); });
    // Any value identifies by its description.
    if (!uid || dynamic_cast<NSNull*>(uid.get())) return nullptr;
    auto text = dynamic_ref_cast<NSString>(uid);
    return text ? text : uid->description();
}

Ref<NSString> KQFlowView::representationTypeOfItem(const Id& item) const
{
    return dynamic_ref_cast<NSString>(itemValue(
        item, m_representationTypeKeyPath, [](KQFlowViewItem& i) -> Id { return i.imageItemRepresentationType(); }));
}

Id KQFlowView::representationOfItem(const Id& item) const
{
    return itemValue(item, m_representationKeyPath, [](KQFlowViewItem& i) { return i.imageItemRepresentation(); });
}

Ref<NSString> KQFlowView::titleOfItem(NSUInteger index) const
{
    auto title = dynamic_ref_cast<NSString>(
        itemValue(itemAtIndex(index), m_titleKeyPath, [](KQFlowViewItem& i) -> Id { return i.imageItemTitle(); }));
    return title ? title : ""_ns;
}

void KQFlowView::reloadContent()
{
    if (!m_scrollLayer) return;
    auto* source = dynamic_cast<KQFlowViewDataSource*>(m_dataSource.get().get());
    NSUInteger count = 0;
    if (bindingsEnabled()) {
        count = m_contentArray ? m_contentArray->count() : 0;
    } else if (source) {
        // Both required methods, or no items.
        auto n = source->numberOfItemsInFlowView(this);
        if (n && source->flowViewItemAtIndex(this, 0).has_value()) count = *n;
        else if (n && *n == 0) count = 0;
    }
    m_operationQueue->cancelAllOperations();
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    // Last first, so that each comes off the end of the list; the queue
    // hands the last queued out first, so the layers come back in order.
    const auto old = m_scrollLayer->sublayers();
    for (auto sub = old.rbegin(); sub != old.rend(); ++sub) {
        (*sub)->removeFromSuperlayer();
        if (auto item = dynamic_ref_cast<CAReplicatorLayer>(*sub)) enqeueItemLayer(item);
    }
    m_numberOfItems = count;
    for (NSUInteger i = 0; i < count; ++i) {
        auto layer = deqeueItemLayer();
        if (layer) {
            layer->setValueForKey(NSNumber::numberWithUnsignedInteger(i), KQFlowViewLayerKeys::index);
            auto content = layer->sublayers().empty() ? nullptr : layer->sublayers().front();
            if (content) {
                content->setContents(nullptr);
                content->setValueForKey(nullptr, KQFlowViewLayerKeys::aspectRatio);
                content->setValueForKey(nullptr, KQFlowViewLayerKeys::shownPicture);
                content->setValueForKey(nullptr, KQFlowViewLayerKeys::pendingPicture);
                content->setValueForKey(nullptr, KQFlowViewLayerKeys::imageRequest);
                setAttributesForItemContentLayer(content, i);
                layer->setValueForKey(content->valueForKey(KQFlowViewLayerKeys::imageItemUID),
                                      KQFlowViewLayerKeys::imageItemUID);
            }
        } else {
            layer = createItemLayerWithIndex(i);
        }
        m_scrollLayer->addSublayer(layer);
    }
    CATransaction::commit();
    updateReflection();
    // Items are laid out about a selection, so a load with items always has
    // one: item 0 when there was none, the last item when the selected one
    // went away.
    const bool lost = m_selectedIndex != NSNotFound && m_selectedIndex >= count;
    if (lost) m_selectedIndex = NSNotFound;
    if (m_selectedIndex == NSNotFound && count > 0) {
        setSelectedIndex(lost ? count - 1 : 0);
    } else if (m_selectedIndex != NSNotFound) {
        setTitle(titleOfItem(m_selectedIndex));
    }
    if (count == 0) {
        m_visibleItemIndexes = NSIndexSet::indexSet();
        updateScrollKnob();
        // The title of an item that went away goes with it.
        if (lost) setTitle(""_ns);
    }
    m_scrollLayer->setNeedsLayout();
    updateImages();
}

void KQFlowView::updateImages()
{
    // The requests go to the queue together, waking it once.
    std::vector<Ref<NSOperation>> requests;
    for (NSUInteger i = 0; i < m_numberOfItems; ++i)
        if (auto request = imageRequestAtIndex(i)) requests.push_back(request);
    if (!requests.empty()) m_operationQueue->addOperations(requests, false);
}

void KQFlowView::updateImageLayerAtIndex(NSUInteger index)
{
    if (auto request = imageRequestAtIndex(index)) m_operationQueue->addOperation(request);
}

Ref<NSOperation> KQFlowView::imageRequestAtIndex(NSUInteger index)
{
    auto content = imageLayerAtIndex(index);
    if (!content || !m_operationQueue) return nullptr;
    Id item = itemAtIndex(index);
    auto uid = uidOfItem(item);
    auto type = representationTypeOfItem(item);
    Id representation = representationOfItem(item);
    auto key = pictureKey(uid, type, representation);
    // Shown already, or on its way: nothing to do.
    if (content->contents() && samePicture(content->valueForKey(KQFlowViewLayerKeys::shownPicture), key))
        return nullptr;
    if (samePicture(content->valueForKey(KQFlowViewLayerKeys::pendingPicture), key)) return nullptr;
    content->setValueForKey(key, KQFlowViewLayerKeys::pendingPicture);
    // Each request is its own: a result of an earlier one is never shown.
    Id request = NSObject::make<NSObject>();
    content->setValueForKey(request, KQFlowViewLayerKeys::imageRequest);
    if (auto cached = cachedPicture(*m_imageCache, uid, key)) {
        applyImage(cached, content, key);
        return nullptr;
    }
    // An NSImage is drawn here, on the main thread; files and bytes are read
    // and decoded on the queue.
    Ref<CGImage> ready;
    if (type && type->isEqualToString(KQFlowViewNSImageRepresentationType))
        if (auto image = dynamic_ref_cast<NSImage>(representation)) ready = image->CGImageForDrawing();
    if (type && type->isEqualToString(KQFlowViewCGImageRepresentationType))
        ready = dynamic_ref_cast<CGImage>(representation);
    const double largest = std::max(64.0, m_previewScale * 2048);
    Weak<KQFlowView> weak(this);
    Weak<CALayer> weakContent(content);
    auto arrivals = m_arrivals;
    return NSBlockOperation::blockOperationWithBlock(
        [weak, weakContent, arrivals, uid, key, request, type, representation, ready, largest] {
            Ref<CGImage> image = ready;
            if (!image && type) {
                if (type->isEqualToString(KQFlowViewPathRepresentationType))
                    image = decode(readImageFile(dynamic_ref_cast<NSString>(representation)));
                else if (type->isEqualToString(KQFlowViewURLRepresentationType)) {
                    auto url = dynamic_ref_cast<NSURL>(representation);
                    if (url && url->isFileURL()) image = decode(readImageFile(url->path()));
                } else if (type->isEqualToString(KQFlowViewNSDataRepresentationType))
                    image = decode(dynamic_ref_cast<NSData>(representation));
            }
            if (image && (image->width() == 0 || image->height() == 0)) image = nullptr;
            if (image) image = reduced(image, largest);
            if (!arrivals->add({weakContent, uid, key, request, image})) return;
            NSOperationQueue::mainQueue()->addOperationWithBlock([weak, arrivals] {
                if (auto view = weak.get()) view->applyArrivedPictures();
                else arrivals->take();
            });
        });
}

void KQFlowView::applyArrivedPictures()
{
    const auto arrived = m_arrivals->take();
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    for (const auto& picture : arrived) {
        auto content = picture.content.get();
        if (!content || content->valueForKey(KQFlowViewLayerKeys::imageRequest) != picture.request) continue;
        cachePicture(*m_imageCache, picture.uid, picture.key, picture.image);
        applyImage(picture.image, content, picture.key);
    }
    CATransaction::commit();
}

void KQFlowView::applyImage(const Ref<CGImage>& image, const Ref<CALayer>& content, const Id& pictureKey)
{
    if (!content) return;
    // A layer reused for another item or picture, or taken out, keeps what
    // it shows.
    auto item = dynamic_ref_cast<CAReplicatorLayer>(content->superlayer());
    if (!samePicture(content->valueForKey(KQFlowViewLayerKeys::pendingPicture), pictureKey) || !item ||
        item->superlayer() != m_scrollLayer)
        return;
    content->setValueForKey(nullptr, KQFlowViewLayerKeys::pendingPicture);
    content->setValueForKey(nullptr, KQFlowViewLayerKeys::imageRequest);
    const Ref<CGImage> shown = image ? image : placeholder();
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    content->setContents(shown);
    content->setValueForKey(pictureKey, KQFlowViewLayerKeys::shownPicture);
    const double ratio = double(shown->width()) / double(shown->height());
    auto before = dynamic_ref_cast<NSNumber>(content->valueForKey(KQFlowViewLayerKeys::aspectRatio));
    content->setValueForKey(NSNumber::numberWithDouble(ratio), KQFlowViewLayerKeys::aspectRatio);
    // Only a new shape moves the item, and no other: a picture costs what its
    // item costs, however many items there are. (A layout pass on its way
    // places it with the others.)
    auto index = dynamic_ref_cast<NSNumber>(item->valueForKey(KQFlowViewLayerKeys::index));
    const bool moves = (!before || before->doubleValue() != ratio) && index && m_selectedIndex != NSNotFound &&
                       !m_scrollLayer->needsLayout();
    if (moves) setFrameForLayer(item, index->unsignedIntegerValue(), itemSizeForRect(m_scrollLayer->bounds()));
    CATransaction::commit();
    // The pointer is tracked over the selected picture.
    if (moves && index->unsignedIntegerValue() == m_selectedIndex) setupTrackingAreas();
}
