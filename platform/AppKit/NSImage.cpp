/*
 * Builds images from sizes, bitmaps, encoded data, files and drawing handlers, keeps a
 * process-wide registry of named images, and draws images into the current graphics context. Every
 * path that needs pixels goes through pixelsFor. It answers the first bitmap representation when
 * there is one, and otherwise renders the first representation at the requested pixel size, capped
 * at 4096 per side. lockFocus and unlockFocus must be called in pairs. lockFocus pushes a context
 * that draws into a copy of the pixels, and unlockFocus pops it and replaces all representations
 * with the result. Archiving stores the pixels as PNG, together with the size and flags.
 */
#include "AppKit/NSImage.h"
#include "CoreGraphics/CGImageJPEG.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSCustomImageRep.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSImageNames.h"
#include "AppKit/NSPDFImageRep.h"
#include "CoreGraphics/CGCairoContext.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"

NS_CLASS_DEFINE(NSImage)

namespace {
// Registry shared by all threads; the mutex guards both the name map and the folder list.
struct NamedImages {
    std::mutex mutex;
    std::map<std::u16string, Ref<NSImage>> byName;
    std::vector<std::string> directories;
};
NamedImages& named()
{
    // Allocated once and never deleted, so it stays usable even while other static objects are
    // being destroyed.
    static auto* n = new NamedImages;
    return *n;
}

// Called with the mutex held. It copies the folders so the environment folder goes last without
// changing the stored list. For each folder, each candidate is tried directly and then under
// "images". Example: "arrow" in folder D tries D/arrow, D/images/arrow, D/arrow.png,
// D/images/arrow.png, D/arrow.pdf, D/images/arrow.pdf. Answers an empty string when none is a
// regular file.
std::string findImageFile(const NamedImages& n, const std::string& name)
{
    std::vector<std::string> dirs = n.directories;
    if (const char* env = std::getenv("PLUMBLINE_RESOURCES")) dirs.push_back(env);
    std::filesystem::path base(name);
    std::vector<std::string> candidates{name};
    if (base.extension().empty()) {
        candidates.push_back(name + ".png");
        candidates.push_back(name + ".pdf");
    } else if (base.extension() == ".pdf") {
        // Artwork drawn as a bitmap serves a PDF name too.
        candidates.push_back(base.replace_extension(".png").string());
    }
    for (const std::string& dir : dirs)
        for (const std::string& c : candidates) {
            // With an error_code, is_regular_file answers false on filesystem errors instead of
            // throwing.
            std::error_code ec;
            for (const auto& path : {std::filesystem::path(dir) / c, std::filesystem::path(dir) / "images" / c})
                if (std::filesystem::is_regular_file(path, ec)) return path.string();
        }
    return {};
}
}

Ref<NSImage> NSImage::initWithSize(NSSize size)
{
    auto image = alloc<NSImage>();
    image->m_size = size;
    return image;
}

Ref<NSImage> NSImage::initWithCGImage(const Ref<::CGImage>& cgImage, NSSize size)
{
    auto rep = NSBitmapImageRep::initWithCGImage(cgImage);
    if (!rep) return nullptr;
    // A zero size in both dimensions means the bitmap's own size is used.
    if (size.width == 0 && size.height == 0) size = rep->size();
    rep->setSize(size);
    auto image = initWithSize(size);
    image->addRepresentation(rep);
    return image;
}

Ref<NSImage> NSImage::initWithData(const Ref<NSData>& data)
{
    // Bitmap decoding is tried first, and only data it rejects is tried as a PDF.
    if (auto cgImage = CGImageCreateWithImageData(data)) return initWithCGImage(cgImage, NSZeroSize);
    auto pdf = NSPDFImageRep::imageRepWithData(data);
    if (!pdf) return nullptr;
    auto image = initWithSize(pdf->size());
    image->addRepresentation(pdf);
    return image;
}

Ref<NSImage> NSImage::initWithContentsOfFile(const Ref<NSString>& path)
{
    return initWithData(NSData::dataWithContentsOfFile(path));
}

Ref<NSImage> NSImage::imageWithSize(NSSize size, bool flipped, std::function<bool(NSRect)> drawingHandler)
{
    auto image = initWithSize(size);
    image->addRepresentation(NSCustomImageRep::initWithSize(size, flipped, std::move(drawingHandler)));
    return image;
}

void NSImage::addImageSearchDirectory(const std::string& directory)
{
    std::lock_guard lock(named().mutex);
    named().directories.push_back(directory);
}

Ref<NSImage> NSImage::imageNamed(const Ref<NSString>& name)
{
    // Nil or empty names are never looked up or cached.
    if (!name || name->length() == 0) return nullptr;
    NamedImages& n = named();
    {
        std::lock_guard lock(n.mutex);
        // A cache hit answers the shared object without consulting templates or the disk.
        if (auto it = n.byName.find(name->utf16()); it != n.byName.end()) return it->second;
    }
    // The system's template images come first, as the platform's do.
    Ref<NSImage> image = NSImageTemplates::make(name->UTF8String());
    if (!image) {
        std::string file;
        {
            std::lock_guard lock(n.mutex);
            // Only the folder search runs under the lock. Loading and decoding happen outside it,
            // so a slow file does not block other lookups.
            file = findImageFile(n, name->UTF8String());
        }
        if (file.empty()) return nullptr;
        image = initWithContentsOfFile(NSString::stringWithUTF8String(file));
    }
    if (!image) return nullptr;
    std::lock_guard lock(n.mutex);
    // Another thread may have stored the same name in the meantime. emplace keeps the first image,
    // and every caller gets that one. A losing image is dropped without being given the name.
    auto [it, inserted] = n.byName.emplace(name->utf16(), image);
    if (inserted) image->m_name = name;
    return it->second;
}

bool NSImage::setName(const Ref<NSString>& name)
{
    NamedImages& n = named();
    std::lock_guard lock(n.mutex);
    // The old name's key is erased before the new one is stored; the method always answers true.
    if (m_name) n.byName.erase(m_name->utf16());
    m_name = name;
    if (name) n.byName[name->utf16()] = this;
    return true;
}

Ref<NSArray> NSImage::representations() const
{
    std::vector<Id> reps(m_reps.begin(), m_reps.end());
    return NSArray::arrayWithVector(std::move(reps));
}

void NSImage::addRepresentation(const Ref<NSImageRep>& rep)
{
    if (!rep) return;
    // The first representation added to a zero-size image sets the image's size.
    if (m_size.width == 0 && m_size.height == 0) m_size = rep->size();
    m_reps.push_back(rep);
}

// Removes every entry equal to rep.
void NSImage::removeRepresentation(const Ref<NSImageRep>& rep) { std::erase(m_reps, rep); }

Ref<::CGImage> NSImage::pixelsFor(NSInteger pixelsWide, NSInteger pixelsHigh) const
{
    // With no representations the answer is nil, and callers then draw or encode nothing.
    if (m_reps.empty()) return nullptr;
    // A bitmap is preferred when there is one; custom representations draw
    // at the size asked.
    for (const auto& rep : m_reps)
        if (auto bitmap = dynamic_ref_cast<NSBitmapImageRep>(rep)) return bitmap->CGImage();
    // Drawn on demand: a large magnification must not ask for a huge bitmap.
    constexpr NSInteger kMaxPixels = 4096;
    // Only the first representation is asked. Example: a request for 10000×300 renders it at
    // 4096×300.
    return m_reps.front()->imageForDrawing(std::min(pixelsWide, kMaxPixels), std::min(pixelsHigh, kMaxPixels));
}

void NSImage::recache() const
{
    // Only handler-drawn representations keep renderings; bitmaps are left as they are.
    for (const auto& rep : m_reps)
        if (auto custom = dynamic_ref_cast<NSCustomImageRep>(rep)) custom->recache();
}

Ref<::CGImage> NSImage::CGImageForDrawing() const
{
    // Sizes are rounded: 10.4×20.6 points asks for 10×21 pixels.
    return pixelsFor(std::lround(m_size.width), std::lround(m_size.height));
}

Ref<::CGImage> NSImage::CGImageForProposedRect(NSRect* rect, const Ref<NSGraphicsContext>&, const Ref<NSObject>&) const
{
    // A null or empty proposed rect falls back to the image's own size.
    NSSize size = rect && !NSIsEmptyRect(*rect) ? rect->size : m_size;
    return pixelsFor(std::lround(size.width), std::lround(size.height));
}

void NSImage::lockFocus()
{
    // At least 1×1, so even a zero-size image gets a surface to draw on.
    NSInteger w = std::max<NSInteger>(1, std::lround(m_size.width)),
              h = std::max<NSInteger>(1, std::lround(m_size.height));
    // Drawing starts from the current content.
    auto existing = pixelsFor(w, h);
    // Existing pixels are reused only when they are exactly w×h; anything else starts blank.
    // Drawing into a copy leaves the bitmap representation unchanged until unlockFocus.
    m_focusImage =
        existing && static_cast<NSInteger>(existing->width()) == w && static_cast<NSInteger>(existing->height()) == h
            ? existing->copyImage()
            : ::CGImage::create(static_cast<size_t>(w), static_cast<size_t>(h));
    if (!m_focusImage) return;
    auto port = CGCairoContext::createForImage(m_focusImage);
    // Pixels per point. The 1e-9 floor avoids dividing by zero for a zero size. Example: 10.4
    // points wide gives w = 10 and sx ≈ 0.96.
    CGFloat sx = static_cast<CGFloat>(w) / std::max(m_size.width, 1e-9),
            sy = static_cast<CGFloat>(h) / std::max(m_size.height, 1e-9);
    // When not flipped, y is negated and shifted by h, so y = 0 maps to the bottom pixel row. When
    // flipped, y runs down from the top row.
    port->setCTM(m_flipped ? CGAffineTransform{sx, 0, 0, sy, 0, 0}
                           : CGAffineTransform{sx, 0, 0, -sy, 0, static_cast<CGFloat>(h)});
    m_focusContext = NSGraphicsContext::graphicsContextWithGraphicsPort(port, m_flipped);
    // The state is saved before the focus context becomes current, so that restoreGraphicsState in
    // unlockFocus brings back the previous context.
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(m_focusContext);
}

void NSImage::unlockFocus()
{
    // Without a successful lockFocus there is nothing to pop, so the call does nothing.
    if (!m_focusContext) return;
    NSGraphicsContext::restoreGraphicsState();
    // Flushing first makes sure the bitmap holds everything that was drawn.
    m_focusContext->flushGraphics();
    auto rep = NSBitmapImageRep::initWithCGImage(m_focusImage);
    rep->setSize(m_size);
    // The drawing replaces the representations it was made from.
    m_reps.clear();
    m_reps.push_back(rep);
    m_focusContext = nullptr;
    m_focusImage = nullptr;
}

void NSImage::drawAtPoint(NSPoint point, const NSRect& fromRect, NSCompositingOperation op, CGFloat fraction) const
{
    // With an empty fromRect the whole image is drawn at its own size at point.
    NSSize size = NSIsEmptyRect(fromRect) ? m_size : fromRect.size;
    drawInRect({point, size}, fromRect, op, fraction, false, nullptr);
}

void NSImage::drawInRect(const NSRect& rect, const NSRect& fromRect, NSCompositingOperation op, CGFloat fraction) const
{
    drawInRect(rect, fromRect, op, fraction, false, nullptr);
}

void NSImage::drawInRect(const NSRect& rect) const
{
    // The short form draws the whole image fully opaque, and upright in a flipped context.
    drawInRect(rect, NSZeroRect, NSCompositingOperationSourceOver, 1, true, nullptr);
}

void NSImage::drawInRect(const NSRect& requested, const NSRect& fromRect, NSCompositingOperation op, CGFloat fraction,
                         bool respectFlipped, const Ref<NSObject>&) const
{
    auto context = NSGraphicsContext::currentContext();
    // Nothing is drawn without a context, for an empty destination, or for an image with a
    // non-positive size.
    if (!context || NSIsEmptyRect(requested) || m_size.width <= 0 || m_size.height <= 0) return;
    CGContext* port = context->graphicsPort();
    // fromRect is clipped to the image bounds, and an empty fromRect means the whole image.
    NSRect from =
        NSIsEmptyRect(fromRect) ? NSRect{NSZeroPoint, m_size} : NSIntersectionRect(fromRect, {NSZeroPoint, m_size});
    if (NSIsEmptyRect(from)) return;
    // A source rectangle reaching beyond the image maps onto the destination
    // as a whole: only the part the image covers is drawn.
    NSRect rect = requested;
    // Example: a 10×10 image, fromRect 5,0,10,10 and requested 0,0,20,20 give from 5,0,5,10 and kx
    // = ky = 2. rect becomes 0,0,10,20, so the image's right half fills the left half of the
    // destination.
    if (!NSIsEmptyRect(fromRect) && !NSEqualRects(from, fromRect)) {
        const CGFloat kx = requested.size.width / fromRect.size.width;
        const CGFloat ky = requested.size.height / fromRect.size.height;
        rect = NSMakeRect(requested.origin.x + (from.origin.x - fromRect.origin.x) * kx,
                          requested.origin.y + (from.origin.y - fromRect.origin.y) * ky, from.size.width * kx,
                          from.size.height * ky);
    }

    // Pixels at the device size the whole image would cover.
    CGSize scale = CGSizeApplyAffineTransform({rect.size.width / from.size.width, rect.size.height / from.size.height},
                                              port->getCTM());
    // Device pixels per image point, through the current transform; a zero scale falls back to 1.
    // Example: a 10-point image drawn into 20 points at a 2× transform gives devW 4, so 40 pixels
    // wide.
    CGFloat devW = std::fabs(scale.width) > 0 ? std::fabs(scale.width) : 1,
            devH = std::fabs(scale.height) > 0 ? std::fabs(scale.height) : 1;
    // Pixels are asked for the whole image at device size, not just the from part.
    auto pixels = pixelsFor(std::max<NSInteger>(1, std::lround(m_size.width * devW)),
                            std::max<NSInteger>(1, std::lround(m_size.height * devH)));
    if (!pixels) return;

    // The source rectangle in pixels from the image's top left.
    CGFloat px = static_cast<CGFloat>(pixels->width()) / m_size.width,
            py = static_cast<CGFloat>(pixels->height()) / m_size.height;
    // Pixel rows count from the top while image points count from the bottom. Example: from y 2,
    // height 3 on a 10-point image at 2 pixels per point gives source y (10−5)×2 = 10, height 6.
    CGRect source = CGRectMake(from.origin.x * px, (m_size.height - NSMaxY(from)) * py, from.size.width * px,
                               from.size.height * py);
    // Scale from source pixels to destination points.
    CGFloat sx = rect.size.width / source.size.width, sy = rect.size.height / source.size.height;
    bool upright = respectFlipped && context->isFlipped();
    // Pixel row 0 lands at the rectangle's max y, which a flipped context
    // shows at the bottom; respecting the flip puts it at min y instead.
    CGAffineTransform toUser = upright ? CGAffineTransform{sx, 0, 0, sy, rect.origin.x, rect.origin.y}
                                       : CGAffineTransform{sx, 0, 0, -sy, rect.origin.x, NSMaxY(rect)};
    // Only the operation changes, so it alone is put back: a full save and
    // restore of the state costs more than drawing a small image.
    const NSCompositingOperation previous = port->gstate().operation;
    port->setCompositingOperation(op);
    port->drawImage(pixels, source, toUser, std::min(fraction, 1.0));
    port->setCompositingOperation(previous);
}

Ref<NSData> NSImage::PNGRepresentation() const
{
    // Pixels of the whole image at one pixel per point; nil when there are none.
    auto pixels = CGImageForDrawing();
    return pixels ? pixels->PNGRepresentation() : nullptr;
}

Ref<NSData> NSImage::TIFFRepresentation() const { return PNGRepresentation(); }

void NSImage::encodeWithCoder(NSCoder* coder) const
{
    // An image without pixels writes no data key; the size and flags are always written.
    if (auto png = PNGRepresentation()) coder->encodeObject(png, "NSImageData"_ns);
    coder->encodeSize(m_size, "NSSize"_ns);
    coder->encodeBool(m_flipped, "NSFlipped"_ns);
    coder->encodeBool(m_template, "NSTemplate"_ns);
}

Id NSImage::initWithCoder(NSCoder* coder)
{
    const NSSize size = coder->decodeSizeForKey("NSSize"_ns);
    // A non-finite or negative archived size is ignored, and m_size keeps its previous value.
    if (std::isfinite(size.width) && std::isfinite(size.height) && size.width >= 0 && size.height >= 0) m_size = size;
    // Data that is not a PNG image leaves an image without pixels.
    auto data = dynamic_ref_cast<NSData>(coder->decodeObjectForKey("NSImageData"_ns));
    if (auto pixels = data ? ::CGImage::createWithPNGData(data) : nullptr)
        if (auto rep = NSBitmapImageRep::initWithCGImage(pixels)) {
            // A zero archived size takes the bitmap's size. The representation is then given the
            // image's size, so the image's points span all of its pixels.
            if (m_size.width == 0 && m_size.height == 0) m_size = rep->size();
            rep->setSize(m_size);
            addRepresentation(rep);
        }
    m_flipped = coder->decodeBoolForKey("NSFlipped"_ns);
    m_template = coder->decodeBoolForKey("NSTemplate"_ns);
    return this;
}

Id NSImage::copy() const
{
    auto image = initWithSize(m_size);
    // The copy has its own vector of rep->copy() results, so adding or removing representations on
    // one image does not change the other. The name and the lockFocus state are not carried over,
    // so the copy is not registered under any name.
    for (const auto& rep : m_reps) image->m_reps.push_back(static_ref_cast<NSImageRep>(rep->copy()));
    image->m_scalesWhenResized = m_scalesWhenResized;
    image->m_flipped = m_flipped;
    image->m_template = m_template;
    return image;
}
