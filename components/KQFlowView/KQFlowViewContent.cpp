// Items and their images: one item layer per item, images decoded on the
// view's queue, cached by the item's identifier and representation and
// applied on the main queue to the layer that still waits for that picture.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "AppKit/NSImage.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGImageJPEG.h"
#include "Foundation/FileSupport.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSURL.h"
#include "KQFlowView/KQFlowView.h"
#include "KQFlowView/KQFlowViewItem.h"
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

// At most the given side, keeping the aspect ratio.
Ref<CGImage> reduced(const Ref<CGImage>& image, double largestSide)
{
    const double w = double(image->width()), h = double(image->height());
    const double scale = largestSide / std::max(w, h);
    if (scale >= 1) return image;
    const size_t nw = std::max<size_t>(1, size_t(std::lround(w * scale)));
    const size_t nh = std::max<size_t>(1, size_t(std::lround(h * scale)));
    auto out = CGImage::create(nw, nh);
    cairo_t* cr = cairo_create(out->surface());
    cairo_scale(cr, double(nw) / w, double(nh) / h);
    cairo_set_source_surface(cr, image->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    out->markDirty();
    return out;
}

// Shown for items whose image is missing, empty or of a kind not shown: a
// dark grey card with a lighter frame.
Ref<CGImage> placeholder()
{
    static const Ref<CGImage> image = [] {
        auto p = CGImage::create(128, 128);
        cairo_t* cr = cairo_create(p->surface());
        cairo_set_source_rgb(cr, 0.25, 0.25, 0.28);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.55);
        cairo_set_line_width(cr, 4);
        cairo_rectangle(cr, 6, 6, 116, 116);
        cairo_stroke(cr);
        cairo_destroy(cr);
        p->markDirty();
        return p;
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
    for (const auto& sub : std::vector<Ref<CALayer>>(m_scrollLayer->sublayers())) {
        sub->removeFromSuperlayer();
        if (auto item = dynamic_ref_cast<CAReplicatorLayer>(sub)) enqeueItemLayer(item);
    }
    m_numberOfItems = count;
    for (NSUInteger i = 0; i < count; ++i) {
        auto layer = deqeueItemLayer();
        if (layer) {
            layer->setValueForKey(NSNumber::numberWithUnsignedInteger(i), "index"_ns);
            auto content = layer->sublayers().empty() ? nullptr : layer->sublayers().front();
            if (content) {
                content->setContents(nullptr);
                content->setValueForKey(nullptr, "aspectRatioKey"_ns);
                content->setValueForKey(nullptr, "shownPictureKey"_ns);
                content->setValueForKey(nullptr, "pendingPictureKey"_ns);
                content->setValueForKey(nullptr, "imageRequest"_ns);
                setAttributesForItemContentLayer(content, i);
                layer->setValueForKey(content->valueForKey("imageItemUID"_ns), "imageItemUID"_ns);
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
    for (NSUInteger i = 0; i < m_numberOfItems; ++i) updateImageLayerAtIndex(i);
}

void KQFlowView::updateImageLayerAtIndex(NSUInteger index)
{
    auto content = imageLayerAtIndex(index);
    if (!content || !m_operationQueue) return;
    Id item = itemAtIndex(index);
    auto uid = uidOfItem(item);
    auto type = representationTypeOfItem(item);
    Id representation = representationOfItem(item);
    auto key = pictureKey(uid, type, representation);
    // Shown already, or on its way: nothing to do.
    if (content->contents() && samePicture(content->valueForKey("shownPictureKey"_ns), key)) return;
    if (samePicture(content->valueForKey("pendingPictureKey"_ns), key)) return;
    content->setValueForKey(key, "pendingPictureKey"_ns);
    // Each request is its own: a result of an earlier one is never shown.
    Id request = NSObject::make<NSObject>();
    content->setValueForKey(request, "imageRequest"_ns);
    if (auto cached = cachedPicture(*m_imageCache, uid, key)) return applyImage(cached, content, key);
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
    m_operationQueue->addOperationWithBlock(
        [weak, weakContent, uid, key, request, type, representation, ready, largest] {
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
            NSOperationQueue::mainQueue()->addOperationWithBlock([weak, weakContent, uid, key, request, image] {
                auto view = weak.get();
                auto content = weakContent.get();
                if (!view || !content || content->valueForKey("imageRequest"_ns) != request) return;
                cachePicture(*view->imageCache(), uid, key, image);
                view->applyImage(image, content, key);
            });
        });
}

void KQFlowView::applyImage(const Ref<CGImage>& image, const Ref<CALayer>& content, const Id& pictureKey)
{
    if (!content) return;
    // A layer reused for another item or picture, or taken out, keeps what
    // it shows.
    auto item = content->superlayer();
    if (!samePicture(content->valueForKey("pendingPictureKey"_ns), pictureKey) || !item ||
        item->superlayer() != m_scrollLayer)
        return;
    content->setValueForKey(nullptr, "pendingPictureKey"_ns);
    content->setValueForKey(nullptr, "imageRequest"_ns);
    const Ref<CGImage> shown = image ? image : placeholder();
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    content->setContents(shown);
    content->setValueForKey(pictureKey, "shownPictureKey"_ns);
    const double ratio = double(shown->width()) / double(shown->height());
    auto before = dynamic_ref_cast<NSNumber>(content->valueForKey("aspectRatioKey"_ns));
    content->setValueForKey(NSNumber::numberWithDouble(ratio), "aspectRatioKey"_ns);
    CATransaction::commit();
    // Only a new shape moves the item.
    if (m_scrollLayer && (!before || before->doubleValue() != ratio)) m_scrollLayer->setNeedsLayout();
}
