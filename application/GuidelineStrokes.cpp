#include "GuidelineStrokes.h"

#include "AppKit/NSGraphicsContext.h"
#include "CoreGraphics/CGCairoContext.h"

#include <cmath>

// With an opaque colour and strokes that fill whole pixels, a stroke covers
// its pixels the same however often and in whatever order it is drawn, so
// the strokes of all lines go down as one fill of merged runs: a drag step
// then costs what the rectangle shows, not how many lines cross it. Only
// the handles, which blend, need the list order; the caller draws them and
// the lines crossing them again, in that order, over this fill.
bool GuidelineStrokes::drawTogether(const GuidelineSet& set, const NSRect& dirtyRect, const GuidelineGeometry& geometry,
                                    const Ref<NSColor>& horColour, const Ref<NSColor>& verColour)
{
    auto context = NSGraphicsContext::currentContext();
    CGContext* port = context ? context->graphicsPort() : nullptr;
    if (!port || !horColour || NSIntegralRect(dirtyRect) != dirtyRect) return false;
    const CGAffineTransform m = port->getCTM();
    const auto whole = [](CGFloat v) { return v == std::floor(v); };
    if (m.b != 0 || m.c != 0 || m.a == 0 || m.d == 0 || !whole(m.a) || !whole(m.d) || !whole(m.tx) || !whole(m.ty))
        return false;
    horColour->setFill();
    const CGGState& state = port->gstate();
    if (state.focusRingOnly || state.shadow.enabled || state.alpha != 1 ||
        state.operation != NSCompositingOperationSourceOver || state.fill.pattern || state.fill.color.a != 1 ||
        horColour != verColour || !set.positionsAreWhole(Guidelines::kHorizontal) ||
        !set.positionsAreWhole(Guidelines::kVertical))
        return false;
    const CGFloat x0 = NSMinX(dirtyRect), x1 = NSMaxX(dirtyRect);
    const CGFloat y0 = NSMinY(dirtyRect), y1 = NSMaxY(dirtyRect);
    CGPathElements path;
    if (!drawFromBand(Guidelines::kVertical, set, dirtyRect, *port, geometry, horColour)) {
        m_runs.clear();
        set.strokeRunsOfTypeBetween(Guidelines::kVertical, static_cast<float>(x0), static_cast<float>(x1 - 1), m_runs);
        const CGFloat columnHeight = geometry.columnHeight();
        for (auto [start, end] : m_runs) {
            const NSRect r = NSIntersectionRect(NSMakeRect(start, 0, end - start, columnHeight), dirtyRect);
            if (r.size.width > 0 && r.size.height > 0) path.appendRect(r);
        }
    }
    if (!drawFromBand(Guidelines::kHorizontal, set, dirtyRect, *port, geometry, horColour)) {
        m_runs.clear();
        set.strokeRunsOfTypeBetween(Guidelines::kHorizontal, static_cast<float>(y0), static_cast<float>(y1 - 1),
                                    m_runs);
        const CGFloat rowWidth = geometry.rowWidth();
        for (auto [start, end] : m_runs) {
            const NSRect r = NSIntersectionRect(NSMakeRect(0, start, rowWidth, end - start), dirtyRect);
            if (r.size.width > 0 && r.size.height > 0) path.appendRect(r);
        }
    }
    // Every outline runs the same way: under non-zero, overlaps stay filled.
    if (!path.empty()) port->fillPath(path, CGPathFillRule::NonZero);
    return true;
}

// The strokes of one kind of line in a strip thin across them (a
// horizontal strip for the vertical lines' strokes), copied from the band
// that holds them all. The band's pixels are the fill's own: the strokes
// filled into an image of the same format, in the same colour, and copied
// pixel for pixel, so the strip shows what filling the strokes shows.
bool GuidelineStrokes::drawFromBand(int8_t type, const GuidelineSet& set, const NSRect& dirtyRect, CGContext& port,
                                    const GuidelineGeometry& geometry, const Ref<NSColor>& colour)
{
    const bool vertical = type != Guidelines::kHorizontal;
    const CGAffineTransform m = port.getCTM();
    if (m.a != 1 || std::fabs(m.d) != 1) return false;
    const NSSize size = geometry.size;
    // Along the lines' positions the band spans the view; across them it
    // holds kBand pixels, all alike, within the strokes' extent.
    const CGFloat length = vertical ? std::ceil(size.width) : std::ceil(size.height);
    const CGFloat strokeLength = vertical ? geometry.columnHeight() : geometry.rowWidth();
    const CGFloat along0 = vertical ? NSMinX(dirtyRect) : NSMinY(dirtyRect);
    const CGFloat along1 = vertical ? NSMaxX(dirtyRect) : NSMaxY(dirtyRect);
    const CGFloat across0 = vertical ? NSMinY(dirtyRect) : NSMinX(dirtyRect);
    const CGFloat across1 = vertical ? NSMaxY(dirtyRect) : NSMaxX(dirtyRect);
    if (across1 - across0 > kBand || along0 < 0 || along1 > length || across0 < 0 || across1 > strokeLength ||
        length <= 0)
        return false;
    const Band* kept = band(type, set, geometry, colour);
    if (!kept) return false;
    // Only the stretch between the first stroke and the last is copied.
    const CGFloat from = std::max(along0, CGFloat(kept->first)), to = std::min(along1, CGFloat(kept->last));
    if (from >= to) return true;
    const CGRect source = vertical ? CGRectMake(from, 0, to - from, across1 - across0)
                                   : CGRectMake(0, from, across1 - across0, to - from);
    port.drawImage(kept->image, source,
                   vertical ? CGAffineTransformMakeTranslation(from, across0)
                            : CGAffineTransformMakeTranslation(across0, from),
                   1);
    return true;
}

const GuidelineStrokes::Band* GuidelineStrokes::band(int8_t type, const GuidelineSet& set,
                                                     const GuidelineGeometry& geometry, const Ref<NSColor>& colour)
{
    const bool vertical = type != Guidelines::kHorizontal;
    const CGFloat length = vertical ? std::ceil(geometry.size.width) : std::ceil(geometry.size.height);
    if (length <= 0 || !colour) return nullptr;
    Band& band = m_bands[vertical ? 1 : 0];
    const size_t w = static_cast<size_t>(vertical ? length : kBand), h = static_cast<size_t>(vertical ? kBand : length);
    const uint64_t generation = set.positionsGeneration(type);
    if (band.image && band.generation == generation && band.colour == colour && band.image->width() == w &&
        band.image->height() == h)
        return &band;
    std::vector<std::pair<float, float>> runs;
    set.strokeRunsOfTypeBetween(type, 0, static_cast<float>(length - 1), runs);
    // The runs are in the band's pixels, from its top left.
    std::vector<CGRect> strokes;
    for (auto [start, end] : runs)
        strokes.push_back(vertical ? CGRectMake(start, 0, end - start, kBand)
                                   : CGRectMake(0, start, kBand, end - start));
    auto image = imageWithStrokes(w, h, strokes, colour);
    if (!image) return nullptr;
    band = {image, generation, colour, 0, 0};
    if (!runs.empty()) {
        band.first = runs.front().first;
        band.last = runs.back().second;
    }
    return &band;
}

// The strokes, in the colour, filled as the view fills them into an image
// of that many pixels (rectangles in its pixels, from its top left).
Ref<CGImage> GuidelineStrokes::imageWithStrokes(size_t width, size_t height, const std::vector<CGRect>& strokes,
                                                const Ref<NSColor>& colour)
{
    auto image = CGImage::create(width, height);
    auto context = CGCairoContext::createForImage(image);
    if (!context || !colour) return nullptr;
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(context, false));
    colour->setFill();
    const CGAffineTransform toUser = CGAffineTransformInvert(context->getCTM());
    for (const CGRect& stroke : strokes) context->fillRect(CGRectApplyAffineTransform(stroke, toUser));
    NSGraphicsContext::restoreGraphicsState();
    context->flush();
    return image;
}

uint32_t GuidelineStrokes::strokePixel(const Ref<NSColor>& colour)
{
    if (m_strokePixelColour == colour) return m_strokePixel;
    m_strokePixelColour = colour;
    auto image = imageWithStrokes(1, 1, {CGRectMake(0, 0, 1, 1)}, colour);
    m_strokePixel = image ? image->pixel(0, 0) : 0;
    return m_strokePixel;
}
