/*
 * Holds pixels as meshed 8-bit samples, three or four per pixel, in m_bytes with no row padding,
 * and turns them into or out of an ARGB CGImage. CGImage() builds that image once and keeps it in
 * m_cache. Every path that may change the bytes (allocate, bitmapData, setPixelsFromImage, and
 * setColor through bitmapData) drops the cache, so the next CGImage() rebuilds it. Colours read
 * and written per pixel are un-premultiplied and premultiplied on the way.
 */
#include "AppKit/NSBitmapImageRep.h"
#include "CoreGraphics/CGImageJPEG.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AppKit/NSColor.h"
#include "AppKit/NSColorSpace.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(NSBitmapImageRep)

namespace {
// Upper limit on each side accepted by initWithBitmapDataPlanes.
constexpr NSInteger kMaxSide = 32767;

// Clamps to 0…1 and rounds to nearest: 0.5 gives lround(127.5) = 128.
uint8_t toByte(CGFloat v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }
}

// Rows are exactly w * spp bytes, zero-filled, and the size in points equals the pixel count. A
// colour space name set before the call is kept; otherwise calibrated RGB is used.
void NSBitmapImageRep::allocate(NSInteger w, NSInteger h, NSInteger spp)
{
    m_pixelsWide = w;
    m_pixelsHigh = h;
    m_samplesPerPixel = spp;
    m_hasAlpha = spp == 4;
    m_bytesPerRow = w * spp;
    m_size = NSMakeSize(static_cast<CGFloat>(w), static_cast<CGFloat>(h));
    m_bytes.assign(static_cast<size_t>(m_bytesPerRow * h), 0);
    if (!m_colorSpaceName) m_colorSpaceName = NSCalibratedRGBColorSpace;
    m_cache = nullptr;
}

Ref<NSBitmapImageRep> NSBitmapImageRep::initWithBitmapDataPlanes(unsigned char** planes, NSInteger pixelsWide,
                                                                 NSInteger pixelsHigh, NSInteger bitsPerSample,
                                                                 NSInteger samplesPerPixel, bool hasAlpha,
                                                                 bool isPlanar, const Ref<NSString>& colorSpaceName,
                                                                 NSInteger bytesPerRow, NSInteger bitsPerPixel)
{
    // Only representations that own their memory are made, so any caller-supplied first plane is
    // refused.
    if (planes && planes[0]) return nullptr;
    if (bitsPerSample != 8 || isPlanar || pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > kMaxSide ||
        pixelsHigh > kMaxSide)
        return nullptr;
    // Alpha must agree with the sample count: 3 without alpha, 4 with.
    if (!((samplesPerPixel == 3 && !hasAlpha) || (samplesPerPixel == 4 && hasAlpha))) return nullptr;
    // A nonzero bytesPerRow or bitsPerPixel must match the tight layout: 100 pixels of 4 samples
    // need 400 and 32.
    if ((bytesPerRow != 0 && bytesPerRow != pixelsWide * samplesPerPixel) ||
        (bitsPerPixel != 0 && bitsPerPixel != samplesPerPixel * 8))
        return nullptr;
    auto rep = alloc<NSBitmapImageRep>();
    // Set before allocate(), which only fills in the name when none is present.
    rep->m_colorSpaceName = colorSpaceName ? colorSpaceName : NSCalibratedRGBColorSpace;
    rep->allocate(pixelsWide, pixelsHigh, samplesPerPixel);
    return rep;
}

Ref<NSBitmapImageRep> NSBitmapImageRep::initWithCGImage(const Ref<::CGImage>& image)
{
    if (!image) return nullptr;
    auto rep = alloc<NSBitmapImageRep>();
    // Images always arrive as four samples, so the result carries alpha.
    rep->allocate(static_cast<NSInteger>(image->width()), static_cast<NSInteger>(image->height()), 4);
    rep->setPixelsFromImage(image);
    return rep;
}

Ref<NSBitmapImageRep> NSBitmapImageRep::imageRepWithData(const Ref<NSData>& data)
{
    // A null result from decoding goes on to initWithCGImage, which answers nil for it.
    return initWithCGImage(CGImageCreateWithImageData(data));
}

unsigned char* NSBitmapImageRep::bitmapData()
{
    // The caller may write through the pointer.
    m_cache = nullptr;
    return m_bytes.data();
}

Ref<::CGImage> NSBitmapImageRep::CGImage() const
{
    // The cached image stays valid until something drops it.
    if (m_cache) return m_cache;
    auto image = ::CGImage::create(static_cast<size_t>(m_pixelsWide), static_cast<size_t>(m_pixelsHigh));
    if (!image) return nullptr;
    uint8_t* out = image->data();
    for (NSInteger y = 0; y < m_pixelsHigh; ++y)
        for (NSInteger x = 0; x < m_pixelsWide; ++x) {
            const unsigned char* p = &m_bytes[static_cast<size_t>(y * m_bytesPerRow + x * m_samplesPerPixel)];
            // Three-sample pixels count as opaque.
            uint32_t a = m_samplesPerPixel == 4 ? p[3] : 255;
            // Premultiplied data cannot hold a colour brighter than its alpha.
            uint32_t pixel = a << 24 | std::min<uint32_t>(p[0], a) << 16 | std::min<uint32_t>(p[1], a) << 8 |
                             std::min<uint32_t>(p[2], a);
            // Stored as a native 32-bit word, alpha in the top byte. RGBA bytes (200, 100, 50,
            // 128) become 0x80806432: red is capped to 128.
            std::memcpy(out + y * static_cast<NSInteger>(image->bytesPerRow()) + x * 4, &pixel, 4);
        }
    image->markDirty();
    m_cache = image;
    return image;
}

void NSBitmapImageRep::setPixelsFromImage(const Ref<::CGImage>& image)
{
    if (!image || static_cast<NSInteger>(image->width()) != m_pixelsWide ||
        static_cast<NSInteger>(image->height()) != m_pixelsHigh)
        return;
    const uint8_t* in = image->data();
    for (NSInteger y = 0; y < m_pixelsHigh; ++y)
        for (NSInteger x = 0; x < m_pixelsWide; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, in + y * static_cast<NSInteger>(image->bytesPerRow()) + x * 4, 4);
            // Bytes are copied as they are, so premultiplied data stays premultiplied. A
            // three-sample representation drops alpha.
            unsigned char* p = &m_bytes[static_cast<size_t>(y * m_bytesPerRow + x * m_samplesPerPixel)];
            p[0] = (pixel >> 16) & 0xff;
            p[1] = (pixel >> 8) & 0xff;
            p[2] = pixel & 0xff;
            if (m_samplesPerPixel == 4) p[3] = pixel >> 24;
        }
    m_cache = nullptr;
}

Ref<NSColor> NSBitmapImageRep::colorAtX(NSInteger x, NSInteger y) const
{
    if (x < 0 || y < 0 || x >= m_pixelsWide || y >= m_pixelsHigh) return nullptr;
    const unsigned char* p = &m_bytes[static_cast<size_t>(y * m_bytesPerRow + x * m_samplesPerPixel)];
    // Un-premultiplies, capping at 1. With alpha 128/255, a stored 64 gives about 0.5. Zero alpha
    // gives black components.
    CGFloat a = m_samplesPerPixel == 4 ? p[3] / 255.0 : 1;
    auto un = [&](unsigned char v) { return a > 0 ? std::min(1.0, v / 255.0 / a) : 0.0; };
    return NSColor::colorWithCalibratedRed(un(p[0]), un(p[1]), un(p[2]), a);
}

void NSBitmapImageRep::setColor(const Ref<NSColor>& color, NSInteger x, NSInteger y)
{
    if (!color || x < 0 || y < 0 || x >= m_pixelsWide || y >= m_pixelsHigh) return;
    CGRGBA c = color->rgba();
    // Three-sample bitmaps ignore the colour's alpha and store full intensity.
    CGFloat a = m_samplesPerPixel == 4 ? std::clamp(c.a, 0.0, 1.0) : 1;
    // The non-const bitmapData() is used so that the cached image is dropped.
    unsigned char* p = &bitmapData()[static_cast<size_t>(y * m_bytesPerRow + x * m_samplesPerPixel)];
    p[0] = toByte(c.r * a);
    p[1] = toByte(c.g * a);
    p[2] = toByte(c.b * a);
    if (m_samplesPerPixel == 4) p[3] = toByte(a);
}

Ref<NSData> NSBitmapImageRep::representationUsingType(NSBitmapImageFileType type, const Ref<NSObject>&) const
{
    // TIFF requests get the same PNG bytes; other types answer nil.
    if (type != NSBitmapImageFileTypePNG && type != NSBitmapImageFileTypeTIFF) return nullptr;
    auto image = CGImage();
    return image ? image->PNGRepresentation() : nullptr;
}

Id NSBitmapImageRep::copy() const
{
    auto rep = alloc<NSBitmapImageRep>();
    rep->copyDescriptionFrom(*this);
    // The pixel bytes are duplicated; the copy starts without a cached image and builds its own.
    rep->m_bytes = m_bytes;
    rep->m_bytesPerRow = m_bytesPerRow;
    rep->m_samplesPerPixel = m_samplesPerPixel;
    rep->m_colorSpaceName = m_colorSpaceName;
    return rep;
}
