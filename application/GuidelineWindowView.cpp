#include "GuidelineWindowView.h"
#include "Foundation/NSClass.h"

#include "AppDefaults.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSWindow.h"
#include "CoreGraphics/CGCairoContext.h"

#include "AppKitExtensions/NSImage+ZAKNSImage_Extension.h"
#include "AppNotifications.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "GuidelineStore.h"
#include "PixelRowBits.h"
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

NS_CLASS_DEFINE(GuidelineWindowView)

namespace {
constexpr CGFloat kTile = 100;
constexpr CGFloat kBox = 13;
// How thin a strip must be to take its strokes from a band (see StrokeBand).
constexpr CGFloat kBand = 64;

// The mouse-in-rectangle rule for an unflipped rectangle, applied to the
// flipped coordinates: the left and top-in-the-flipped-sense edges differ.
bool inBox(NSPoint p, CGFloat x, CGFloat y) { return x <= p.x && p.x < x + kBox && y < p.y && p.y <= y + kBox; }

bool intersects(const NSRect& a, const NSRect& b)
{
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

// Every outline runs the same way: under non-zero, overlaps stay filled.
CGPathElements rectPathOf(const NSRect& r)
{
    CGPathElements path;
    path.moveTo(r.origin);
    path.lineTo({NSMaxX(r), NSMinY(r)});
    path.lineTo({NSMaxX(r), NSMaxY(r)});
    path.lineTo({NSMinX(r), NSMaxY(r)});
    path.close();
    return path;
}

Ref<NSImage> blackTile(NSSize size)
{
    return NSImage::imageWithSize(size, false, [](NSRect rect) {
        NSColor::blackColor()->setFill();
        NSBezierPath::fillRect(rect);
        return true;
    });
}
}  // namespace

void GuidelineWindowView::describeClass(NSClassMembers<GuidelineWindowView>& m)
{
    m.action("handleSetActived:", &GuidelineWindowView::handleSetActived);
    m.action("handleGuideColorHasChanged:", &GuidelineWindowView::handleGuideColorHasChanged);
    m.action("handleGuideControllerHasChanged:", &GuidelineWindowView::handleGuideControllerHasChanged);
}

Ref<NSView> GuidelineWindowView::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    m_verImage = blackTile(NSMakeSize(1, kTile));
    m_horImage = blackTile(NSMakeSize(kTile, 1));
    auto color = AppDefaults::colorForKey("GuidelineColor");
    fillImageWithColor(m_verImage, color);
    fillImageWithColor(m_horImage, color);
    makePatterns();
    m_horMoverImage = NSImage::imageNamed("hor_mover.pdf"_ns);
    m_verMoverImage = NSImage::imageNamed("ver_mover.pdf"_ns);
    m_firstDraw = true;
    m_dragging = false;
    auto center = NSNotificationCenter::defaultCenter();
    center->addObserver(Id(this), "handleSetActived:", NSString::stringWithUTF8String(SetActivedNotification), nullptr);
    center->addObserver(Id(this),
                        "handleGuideColorHasChanged:", NSString::stringWithUTF8String(GuideColorHasChangedNotification),
                        nullptr);
    center->addObserver(Id(this), "handleGuideControllerHasChanged:",
                        NSString::stringWithUTF8String(GuidelineControllerHasChangedNotification), nullptr);
    m_set = GuidelineStore::getSharedGuidelineStore()->getCurrentSet();
    return this;
}

void GuidelineWindowView::fillImageWithColor(const Ref<NSImage>& image, const Ref<NSColor>& color)
{
    // Replacing the drawing handler drops the cached bitmaps with the old colour.
    auto old = image->representations();
    for (const Id& rep : *old) image->removeRepresentation(dynamic_ref_cast<NSImageRep>(rep));
    const NSSize size = image->size();
    auto filled = NSImage::imageWithSize(size, false, [color](NSRect rect) {
        color->setFill();
        NSBezierPath::fillRect(rect);
        return true;
    });
    auto reps = filled->representations();
    for (const Id& rep : *reps) image->addRepresentation(dynamic_ref_cast<NSImageRep>(rep));
}

void GuidelineWindowView::calcControllerPosition()
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    const NSRect b = bounds();
    m_horControllerPos =
        defaults->integerForKey("HorGuideController"_ns) != 0 ? static_cast<float>(b.size.width - 24) : 0;
    m_verControllerPos =
        defaults->integerForKey("VerGuideController"_ns) != 0 ? static_cast<float>(b.size.height - 24) : 0;
}

void GuidelineWindowView::handleSetActived(const Ref<NSNotification>&)
{
    m_set = GuidelineStore::getSharedGuidelineStore()->getCurrentSet();
    m_dragging = false;
    m_draggingLine = nullptr;
    setNeedsDisplay(true);
}

void GuidelineWindowView::handleGuideColorHasChanged(const Ref<NSNotification>&)
{
    auto color = AppDefaults::colorForKey("GuidelineColor");
    fillImageWithColor(m_verImage, color);
    fillImageWithColor(m_horImage, color);
    makePatterns();
    setNeedsDisplay(true);
}

void GuidelineWindowView::handleGuideControllerHasChanged(const Ref<NSNotification>&)
{
    calcControllerPosition();
    setNeedsDisplay(true);
}

// The repeated tiles of one line are one fill with the tile as its pattern,
// cut to the dirty rectangle; nothing outside it reaches the context. The
// rectangle goes to the context directly: a path object per line costs
// more than filling a short line.
void GuidelineWindowView::fillTiles(const Ref<NSColor>& pattern, const NSRect& tiles, const NSRect& dirtyRect)
{
    const NSRect r = NSIntersectionRect(tiles, dirtyRect);
    if (r.size.width <= 0 || r.size.height <= 0) return;
    pattern->setFill();
    auto context = NSGraphicsContext::currentContext();
    CGContext* port = context ? context->graphicsPort() : nullptr;
    if (!port || port->gstate().focusRingOnly) return NSBezierPath::fillRect(r);
    fillOnWholePixels(*port, r);
}

// Cairo works out how much of a pixel a shape between pixels covers one way
// under a clip of one rectangle and another (a finer grid) under a clip of
// several, such as a window's dirty region of two strips; a line between
// pixels would then come out a shade different in a strip drawn again than
// in a full drawing. Filled as boxes of whole device pixels, each at the
// part of it the rectangle covers as its opacity, it comes out the same
// under any clip.
void GuidelineWindowView::fillOnWholePixels(CGContext& port, const NSRect& rect)
{
    const CGAffineTransform m = port.getCTM();
    const CGRect device = CGRectStandardize(CGRectApplyAffineTransform(rect, m));
    if (m.b != 0 || m.c != 0 || NSIntegralRect(device) == device) return port.fillRect(rect);
    struct Span {
        CGFloat from, to, cover;
    };
    // [a, b) as up to three spans of whole pixels: a partly covered first
    // pixel, the wholly covered ones, a partly covered last pixel.
    const auto spans = [](CGFloat a, CGFloat b, Span* out) {
        const CGFloat first = std::floor(a), end = std::ceil(b);
        if (end - first <= 1) {
            out[0] = {first, end, b - a};
            return 1;
        }
        int n = 0;
        CGFloat from = first, to = end;
        if (a != first) {
            out[n++] = {first, first + 1, first + 1 - a};
            from = first + 1;
        }
        if (b != end) to = end - 1;
        if (to > from) out[n++] = {from, to, 1};
        if (b != end) out[n++] = {end - 1, end, b - (end - 1)};
        return n;
    };
    Span xs[3], ys[3];
    const int nx = spans(NSMinX(device), NSMaxX(device), xs), ny = spans(NSMinY(device), NSMaxY(device), ys);
    const CGAffineTransform toUser = CGAffineTransformInvert(m);
    const CGFloat alpha = port.gstate().alpha;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const CGFloat cover = xs[i].cover * ys[j].cover;
            if (cover <= 0) continue;
            port.setAlpha(alpha * cover);
            port.fillRect(CGRectApplyAffineTransform(
                CGRectMake(xs[i].from, ys[j].from, xs[i].to - xs[i].from, ys[j].to - ys[j].from), toUser));
        }
    port.setAlpha(alpha);
}

// The tiles hold one colour, so their pattern is that colour: a plain fill
// draws the same pixels without a pattern surface per fill.
void GuidelineWindowView::makePatterns() { m_horPattern = m_verPattern = AppDefaults::colorForKey("GuidelineColor"); }

// Only the lines that can reach the dirty rectangle are looked at, found by
// position; they are drawn in list order, so overlapping lines and handles
// come out as a full redraw draws them. Tiles outside the dirty rectangle are
// skipped before they reach the drawing context.
void GuidelineWindowView::drawRect(const NSRect& dirtyRect)
{
    if (m_firstDraw) {
        calcControllerPosition();
        m_firstDraw = false;
    }
    auto set = m_set.get();
    if (!set) return;
    if (drawStepFromHandleRow(*set, dirtyRect)) return;
    const NSSize verMover = m_verMoverImage ? m_verMoverImage->size() : NSZeroSize;
    const NSSize horMover = m_horMoverImage ? m_horMoverImage->size() : NSZeroSize;
    // A line reaches the rectangle by its one-point tiles or by its handle,
    // which starts 7 points before it; a point more each side absorbs the
    // rounding to the stored 32-bit positions.
    const auto low = [](CGFloat edge, CGFloat moverSize) {
        return static_cast<float>(std::min(edge - 1, edge + 7 - moverSize) - 1);
    };
    m_places.clear();
    const CGFloat x0 = NSMinX(dirtyRect), x1 = NSMaxX(dirtyRect);
    const CGFloat y0 = NSMinY(dirtyRect), y1 = NSMaxY(dirtyRect);
    // A rectangle that meets both rows of handles draws every line in list
    // order anyway: putting the strokes down first would only add work.
    const bool meetsHorHandles = m_horMoverImage && m_horControllerPos < x1 && m_horControllerPos + horMover.width > x0;
    const bool meetsVerHandles =
        m_verMoverImage && m_verControllerPos < y1 && m_verControllerPos + verMover.height > y0;
    // Where the strokes go again in list order.
    NSRect strokeRect = dirtyRect;
    if (!(meetsHorHandles && meetsVerHandles) && drawStrokesTogether(*set, dirtyRect)) {
        // The strokes are down; what remains in list order is every handle
        // that reaches the rectangle and every line crossing such a handle.
        // Those handles lie in one row of handles, and only there can a
        // stroke drawn again change a pixel: elsewhere it covers itself.
        strokeRect = meetsHorHandles ? NSMakeRect(std::floor(m_horControllerPos) - 1, y0, std::ceil(horMover.width) + 2,
                                                  dirtyRect.size.height)
                                     : NSMakeRect(x0, std::floor(m_verControllerPos) - 1, dirtyRect.size.width,
                                                  std::ceil(verMover.height) + 2);
        strokeRect = NSIntersectionRect(strokeRect, dirtyRect);
        if (meetsHorHandles) {
            set->linesOfTypeBetween(0, low(y0, horMover.height), static_cast<float>(y1 + 8), m_places);
            const size_t from = m_places.size();
            set->linesOfTypeBetween(1, static_cast<float>(std::max(x0, CGFloat(m_horControllerPos)) - 2),
                                    static_cast<float>(std::min(x1, m_horControllerPos + horMover.width) + 1),
                                    m_places);
            keepLastAtEachPosition(*set, from);
        }
        if (meetsVerHandles) {
            set->linesOfTypeBetween(1, low(x0, verMover.width), static_cast<float>(x1 + 8), m_places);
            const size_t from = m_places.size();
            set->linesOfTypeBetween(0, static_cast<float>(std::max(y0, CGFloat(m_verControllerPos)) - 2),
                                    static_cast<float>(std::min(y1, m_verControllerPos + verMover.height) + 1),
                                    m_places);
            keepLastAtEachPosition(*set, from);
        }
    } else {
        set->linesOfTypeBetween(1, low(x0, verMover.width), static_cast<float>(x1 + 8), m_places);
        set->linesOfTypeBetween(0, low(y0, horMover.height), static_cast<float>(y1 + 8), m_places);
    }
    sortPlaces();
    auto lines = set->getLinesArray();
    const NSRect b = bounds();
    const bool culled = strokeRect != dirtyRect && findHidden(*lines, meetsHorHandles, strokeRect, dirtyRect);
    const auto& objects = lines->objects();
    for (size_t i = 0; i < m_places.size(); ++i) {
        const uint8_t shows = culled ? m_shows[i] : 3;
        if (!shows) continue;
        if (auto* line = lineAt(objects, m_places[i]))
            drawLine(Ref<Guidelines>(line), b.size, strokeRect, dirtyRect, shows & 1, shows & 2);
    }
}

// The lines crossing a row of handles they have none in add only their
// strokes there, opaque and on whole pixels; of those at one position the
// last in the list draws over all the others, so only it is kept. The
// places from `from` on come from one search, in position order.
void GuidelineWindowView::keepLastAtEachPosition(const GuidelineSet& set, size_t from)
{
    const auto& objects = set.getLinesArray()->objects();
    size_t kept = from;
    float keptValue = 0;
    for (size_t i = from; i < m_places.size(); ++i) {
        const Guidelines* line = lineAt(objects, m_places[i]);
        const float value = line ? line->value() : NAN;
        if (kept > from && value == keptValue) {
            if (m_places[i].first > m_places[kept - 1].first) m_places[kept - 1] = m_places[i];
            continue;
        }
        keptValue = value;
        m_places[kept++] = m_places[i];
    }
    m_places.resize(kept);
}

// The places come in position order from up to four searches. Unless they
// lie far apart, a bit per place between the least and the greatest puts
// them in list order, each once, in a pass over a few words: cheaper than a
// sort of the hundreds a crowded strip holds.
void GuidelineWindowView::sortPlaces()
{
    if (m_places.size() < 2) return;
    const auto [least, greatest] = std::minmax_element(m_places.begin(), m_places.end());
    const NSUInteger first = least->first, words = (greatest->first - first) / 64 + 1;
    if (words > 4 * m_places.size()) {
        std::sort(m_places.begin(), m_places.end());
        m_places.erase(std::unique(m_places.begin(), m_places.end(),
                                   [](const auto& a, const auto& b) { return a.first == b.first; }),
                       m_places.end());
        return;
    }
    m_placeBits.assign(words, 0);
    m_placeLines.resize(words * 64);
    for (auto [place, line] : m_places) {
        m_placeBits[(place - first) / 64] |= uint64_t(1) << ((place - first) % 64);
        m_placeLines[place - first] = line;
    }
    m_places.clear();
    for (size_t k = 0; k < words; ++k)
        for (uint64_t word = m_placeBits[k]; word; word &= word - 1) {
            const NSUInteger offset = 64 * k + static_cast<NSUInteger>(std::countr_zero(word));
            m_places.emplace_back(first + offset, m_placeLines[offset]);
        }
}

const GuidelineWindowView::HandleMask* GuidelineWindowView::handleMask(bool horRow)
{
    const Ref<NSImage>& image = horRow ? m_horMoverImage : m_verMoverImage;
    HandleMask& mask = m_handleMasks[horRow ? 0 : 1];
    if (!image) return nullptr;
    if (mask.image == image.get()) return mask.width > 0 ? &mask : nullptr;
    mask = HandleMask{};
    mask.image = image.get();
    auto pixels = image->CGImageForDrawing();
    const NSSize size = image->size();
    // Only an image drawn pixel for pixel has its pixels' footprint; a row
    // of it is one word.
    if (!pixels || static_cast<CGFloat>(pixels->width()) != size.width ||
        static_cast<CGFloat>(pixels->height()) != size.height || pixels->width() > 64)
        return nullptr;
    const int w = static_cast<int>(pixels->width()), h = static_cast<int>(pixels->height());
    const auto alpha = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(pixels->data() + static_cast<size_t>(y) * pixels->bytesPerRow())[x] >>
               24;
    };
    mask.width = w;
    mask.height = h;
    mask.upsideDown = CGImage::create(pixels->width(), pixels->height());
    for (int y = 0; y < h; ++y)
        std::memcpy(mask.upsideDown->data() + static_cast<size_t>(h - 1 - y) * mask.upsideDown->bytesPerRow(),
                    pixels->data() + static_cast<size_t>(y) * pixels->bytesPerRow(), static_cast<size_t>(w) * 4);
    mask.upsideDown->markDirty();
    mask.touches.assign(static_cast<size_t>(h), 0);
    mask.covers.assign(static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Either way up, and either way round, to be sure of the drawn one.
            const uint32_t a[4] = {alpha(x, y), alpha(w - 1 - x, y), alpha(x, h - 1 - y), alpha(w - 1 - x, h - 1 - y)};
            const uint64_t bit = uint64_t(1) << x;
            if (a[0] || a[1] || a[2] || a[3]) mask.touches[static_cast<size_t>(y)] |= bit;
            if (a[0] == 255 && a[1] == 255 && a[2] == 255 && a[3] == 255) mask.covers[static_cast<size_t>(y)] |= bit;
        }
    return &mask;
}

using PixelRowBits::bitsInWord;
using PixelRowBits::spanInWord;

// Drawn in list order over the strokes, the handles of crowded lines (ten
// at one position in a large set) mostly cover one another. Walking the list
// backwards over the pixels of the handles' row, a handle or stroke whose
// every pixel a later opaque one covers changes nothing that shows, and is
// left out. Only for pixel-aligned drawing at one pixel per point, where the
// footprints are exact; false when the drawing must go unculled.
bool GuidelineWindowView::findHidden(const NSArray& lines, bool horRow, const NSRect& strokeRect,
                                     const NSRect& dirtyRect)
{
    auto context = NSGraphicsContext::currentContext();
    CGContext* port = context ? context->graphicsPort() : nullptr;
    if (!port || dirtyRect.size.width <= 0 || dirtyRect.size.height <= 0) return false;
    const CGAffineTransform m = port->getCTM();
    if (m.a != 1 || std::fabs(m.d) != 1 || NSIntegralRect(strokeRect) != strokeRect) return false;
    const HandleMask* mask = handleMask(horRow);
    if (!mask) return false;
    // The covered pixels of the row of handles, a row of words per pixel row.
    const int rx = static_cast<int>(NSMinX(strokeRect)), ry = static_cast<int>(NSMinY(strokeRect));
    const int rw = static_cast<int>(strokeRect.size.width), rh = static_cast<int>(strokeRect.size.height);
    const int words = (rw + 63) / 64;
    m_covered.assign(static_cast<size_t>(words) * static_cast<size_t>(rh), 0);
    m_shows.assign(m_places.size(), 0);
    const auto row = [&](int y) { return m_covered.data() + static_cast<size_t>(y - ry) * static_cast<size_t>(words); };
    const NSRect b = bounds();
    const CGFloat controller = horRow ? m_horControllerPos : m_verControllerPos;
    const auto& objects = lines.objects();
    const CGFloat columnHeight = std::floor((b.size.height + kTile) / kTile) * kTile + kTile;
    const CGFloat rowWidth = std::floor(b.size.width / kTile) * kTile + kTile;
    // The part of a rectangle within the strip; empty ones come out with no
    // positive width or height.
    const CGFloat sx0 = NSMinX(strokeRect), sx1 = NSMaxX(strokeRect);
    const CGFloat sy0 = NSMinY(strokeRect), sy1 = NSMaxY(strokeRect);
    const auto within = [&](const NSRect& r) {
        const CGFloat x0 = std::max(r.origin.x, sx0), y0 = std::max(r.origin.y, sy0);
        return NSMakeRect(x0, y0, std::min(r.origin.x + r.size.width, sx1) - x0,
                          std::min(r.origin.y + r.size.height, sy1) - y0);
    };
    for (size_t i = m_places.size(); i-- > 0;) {
        const Guidelines* line = lineAt(objects, m_places[i]);
        if (!line) continue;
        const CGFloat v = line->value();
        const bool vertical = line->type() != 0;
        uint8_t shows = 0;
        // The handle, drawn after the stroke, comes first going backwards;
        // only the handles of this row reach the rectangle.
        if (vertical != horRow) {
            const NSPoint at =
                vertical ? NSMakePoint(v - 7, m_verControllerPos) : NSMakePoint(m_horControllerPos, v - 7);
            const NSRect box = within(NSMakeRect(at.x, at.y, mask->width, mask->height));
            if (v != std::floor(v) || controller != std::floor(controller)) {
                shows = 2;
            } else if (box.size.width > 0 && box.size.height > 0) {
                const int shift = static_cast<int>(at.x) - rx, ay = static_cast<int>(at.y);
                const int x0 = static_cast<int>(NSMinX(box)) - rx, x1 = static_cast<int>(NSMaxX(box)) - rx;
                const int y0 = static_cast<int>(NSMinY(box)), y1 = static_cast<int>(NSMaxY(box));
                // The words the handle's columns fall in.
                const int k0 = x0 / 64, k1 = (x1 + 63) / 64;
                for (int y = y0; y < y1 && !shows; ++y) {
                    const uint64_t* covered = row(y);
                    const uint64_t touches = mask->touches[static_cast<size_t>(y - ay)];
                    for (int k = k0; k < k1; ++k)
                        if (bitsInWord(touches, shift, k) & spanInWord(x0, x1, k) & ~covered[k]) {
                            shows = 2;
                            break;
                        }
                }
                if (shows)
                    for (int y = y0; y < y1; ++y) {
                        uint64_t* covered = row(y);
                        const uint64_t covers = mask->covers[static_cast<size_t>(y - ay)];
                        for (int k = k0; k < k1; ++k)
                            covered[k] |= bitsInWord(covers, shift, k) & spanInWord(x0, x1, k);
                    }
            }
        }
        // The stroke: one row or column of whole pixels across the row of handles.
        const NSRect stroke = within(vertical ? NSMakeRect(v, 0, 1, columnHeight) : NSMakeRect(0, v, rowWidth, 1));
        if (stroke.size.width > 0 && stroke.size.height > 0) {
            const int x0 = static_cast<int>(NSMinX(stroke)) - rx, x1 = static_cast<int>(NSMaxX(stroke)) - rx;
            const int y0 = static_cast<int>(NSMinY(stroke)), y1 = static_cast<int>(NSMaxY(stroke));
            bool hidden = true;
            for (int y = y0; y < y1; ++y) {
                uint64_t* covered = row(y);
                for (int k = x0 / 64; k < (x1 + 63) / 64; ++k) {
                    const uint64_t span = spanInWord(x0, x1, k);
                    hidden = hidden && (covered[k] & span) == span;
                    covered[k] |= span;
                }
            }
            if (!hidden) shows |= 1;
        }
        m_shows[i] = shows;
    }
    // Going forwards: the strokes went down together first, so a stroke
    // drawn again changes only pixels a handle drawn before it has touched
    // since a stroke last covered them; one that meets none of those is left
    // out too. A handle between pixels touches more than its footprint.
    if (controller != std::floor(controller)) return true;
    std::fill(m_covered.begin(), m_covered.end(), 0);
    for (size_t i = 0; i < m_places.size(); ++i) {
        if (!m_shows[i]) continue;
        const Guidelines* line = lineAt(objects, m_places[i]);
        if (!line) continue;
        const CGFloat v = line->value();
        const bool vertical = line->type() != 0;
        if (m_shows[i] & 1) {
            const NSRect stroke = within(vertical ? NSMakeRect(v, 0, 1, columnHeight) : NSMakeRect(0, v, rowWidth, 1));
            const int x0 = static_cast<int>(NSMinX(stroke)) - rx, x1 = static_cast<int>(NSMaxX(stroke)) - rx;
            const int y0 = static_cast<int>(NSMinY(stroke)), y1 = static_cast<int>(NSMaxY(stroke));
            bool changes = false;
            for (int y = y0; y < y1; ++y) {
                uint64_t* touched = row(y);
                for (int k = x0 / 64; k < (x1 + 63) / 64; ++k) {
                    const uint64_t span = spanInWord(x0, x1, k);
                    changes = changes || (touched[k] & span) != 0;
                    touched[k] &= ~span;
                }
            }
            if (!changes) m_shows[i] &= ~1;
        }
        if ((m_shows[i] & 2) && vertical != horRow) {
            const NSPoint at =
                vertical ? NSMakePoint(v - 7, m_verControllerPos) : NSMakePoint(m_horControllerPos, v - 7);
            const bool whole = v == std::floor(v);
            // Between pixels, the whole box rounded out counts as touched.
            const NSRect box = within(whole ? NSMakeRect(at.x, at.y, mask->width, mask->height)
                                            : NSIntegralRect(NSMakeRect(at.x, at.y, mask->width, mask->height)));
            if (box.size.width <= 0 || box.size.height <= 0) continue;
            const int shift = static_cast<int>(at.x) - rx, ay = static_cast<int>(at.y);
            const int x0 = static_cast<int>(NSMinX(box)) - rx, x1 = static_cast<int>(NSMaxX(box)) - rx;
            const int y0 = static_cast<int>(NSMinY(box)), y1 = static_cast<int>(NSMaxY(box));
            for (int y = y0; y < y1; ++y) {
                uint64_t* touched = row(y);
                for (int k = x0 / 64; k < (x1 + 63) / 64; ++k)
                    touched[k] |=
                        whole ? bitsInWord(mask->touches[static_cast<size_t>(y - ay)], shift, k) & spanInWord(x0, x1, k)
                              : spanInWord(x0, x1, k);
            }
        }
    }
    return true;
}

// The strokes, in the guideline colour, filled as the view fills them into
// an image of that many pixels (rectangles in its pixels, from its top left).
Ref<CGImage> GuidelineWindowView::imageWithStrokes(size_t width, size_t height,
                                                   const std::vector<CGRect>& strokes) const
{
    auto image = CGImage::create(width, height);
    auto context = CGCairoContext::createForImage(image);
    if (!context || !m_horPattern) return nullptr;
    NSGraphicsContext::saveGraphicsState();
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(context, false));
    m_horPattern->setFill();
    const CGAffineTransform toUser = CGAffineTransformInvert(context->getCTM());
    for (const CGRect& stroke : strokes) context->fillRect(CGRectApplyAffineTransform(stroke, toUser));
    NSGraphicsContext::restoreGraphicsState();
    context->flush();
    return image;
}

uint32_t GuidelineWindowView::strokePixel()
{
    if (m_strokePixelColour == m_horPattern) return m_strokePixel;
    m_strokePixelColour = m_horPattern;
    auto image = imageWithStrokes(1, 1, {CGRectMake(0, 0, 1, 1)});
    m_strokePixel = image ? image->pixel(0, 0) : 0;
    return m_strokePixel;
}

// A drag step among many lines: while one line keeps moving and nothing
// else changes, the row of handles it moves along is kept apart from it, so
// the strips of a step are made whole (the strokes crossing them from their
// band, the row of handles from what was kept) and copied in, at a cost that
// follows the strips and not the lines in them. Only for strips that miss
// the other row of handles, on whole pixels, one pixel per point, over the
// clear background of the view's own window; anything else draws the
// general way.
bool GuidelineWindowView::drawStepFromHandleRow(const GuidelineSet& set, const NSRect& dirtyRect)
{
    if (!m_horPattern || m_horPattern != m_verPattern || !set.positionsAreWhole(0) || !set.positionsAreWhole(1))
        return false;
    const uint64_t still = set.stillGeneration();
    const Guidelines* moving = set.movingLine();
    if (!moving || set.movesInARow() < 2) return false;
    auto context = NSGraphicsContext::currentContext();
    CGContext* port = context ? context->graphicsPort() : nullptr;
    if (!port) return false;
    const auto whole = [](CGFloat v) { return v == std::floor(v); };
    const CGAffineTransform m = port->getCTM();
    if (m.a != 1 || m.b != 0 || m.c != 0 || m.d != 1 || !whole(m.tx) || !whole(m.ty)) return false;
    m_horPattern->setFill();
    const CGGState& state = port->gstate();
    if (state.focusRingOnly || state.shadow.enabled || state.alpha != 1 ||
        state.operation != NSCompositingOperationSourceOver || state.fill.pattern || state.fill.color.a != 1)
        return false;
    // What lies beneath is what the window clears its background to.
    auto w = window();
    if (!w || w->contentView().get() != this || (w->backgroundColor() && w->backgroundColor()->alphaComponent() != 0))
        return false;
    const NSRect b = bounds();
    if (b.origin != NSZeroPoint || NSIntegralRect(b) != b || !whole(m_horControllerPos) || !whole(m_verControllerPos))
        return false;
    const HandleMask* hor = handleMask(true);
    const HandleMask* ver = handleMask(false);
    if (!hor || !ver) return false;
    const bool horizontal = moving->type() == 0;
    std::vector<NSRect> rects;
    getRectsBeingDrawn(&rects);
    if (rects.empty()) rects.push_back(dirtyRect);
    for (NSRect& r : rects) {
        r = NSIntersectionRect(r, b);
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        if (NSIntegralRect(r) != r || (horizontal ? r.size.height : r.size.width) > kBand) return false;
        // The other row of handles is not kept.
        if (horizontal ? NSMinY(r) < m_verControllerPos + ver->height && NSMaxY(r) > m_verControllerPos
                       : NSMinX(r) < m_horControllerPos + hor->width && NSMaxX(r) > m_horControllerPos)
            return false;
    }
    const auto& objects = set.getLinesArray()->objects();
    const HandleRowKey key{moving, still, strokePixel(), b.size, m_horControllerPos, m_verControllerPos};
    const bool placeHolds = m_handleRowPlace < objects.size() && objects[m_handleRowPlace].get() == moving;
    if (key != m_handleRowKey || !placeHolds) {
        m_handleRowPlace = static_cast<NSUInteger>(
            std::find_if(objects.begin(), objects.end(), [&](const Id& o) { return o.get() == moving; }) -
            objects.begin());
        const int width = static_cast<int>(b.size.width), height = static_cast<int>(b.size.height);
        const NSRect row = NSIntersectionRect(horizontal ? NSMakeRect(m_horControllerPos, 0, hor->width, height)
                                                         : NSMakeRect(0, m_verControllerPos, width, ver->height),
                                              b);
        const auto picture = [](const HandleMask& mask) {
            return GuidelineHandleRow::Picture{mask.upsideDown->data(), mask.upsideDown->bytesPerRow(), mask.width,
                                               mask.height};
        };
        GuidelineHandleRow::Layout layout;
        layout.x = static_cast<int>(NSMinX(row));
        layout.y = static_cast<int>(NSMinY(row));
        layout.width = static_cast<int>(row.size.width);
        layout.height = static_cast<int>(row.size.height);
        layout.horController = static_cast<int>(m_horControllerPos);
        layout.verController = static_cast<int>(m_verControllerPos);
        layout.rowWidth = static_cast<int>(std::floor(b.size.width / kTile) * kTile + kTile);
        layout.columnHeight = static_cast<int>(std::floor((b.size.height + kTile) / kTile) * kTile + kTile);
        layout.horHandle = picture(*hor);
        layout.verHandle = picture(*ver);
        layout.stroke = key.stroke;
        // A row that cannot be kept is not tried again until the key changes.
        m_handleRowBuilt = m_handleRow.build(objects, m_handleRowPlace, layout);
        m_handleRowKey = key;
        m_handleRowRect = row;
    }
    // Nothing is drawn before everything a strip needs is at hand: the
    // general way draws over a clear strip.
    const StrokeBand* band = strokeBand(horizontal ? 1 : 0, set);
    if (!m_handleRowBuilt || !band) return false;
    for (const NSRect& r : rects)
        if (r.size.width > 0 && r.size.height > 0) composeStrip(set, *moving, *band, r, *port);
    return true;
}

// One strip, made whole in an image and copied in: the strokes of the
// moving line's kind by the rows (or columns) of the strip they lie on, the
// strokes crossing them from their band, then the row of handles.
void GuidelineWindowView::composeStrip(const GuidelineSet& set, const Guidelines& moving, const StrokeBand& band,
                                       const NSRect& strip, CGContext& port)
{
    const bool horizontal = moving.type() == 0;
    const int x0 = static_cast<int>(NSMinX(strip)), x1 = static_cast<int>(NSMaxX(strip));
    const int y0 = static_cast<int>(NSMinY(strip)), y1 = static_cast<int>(NSMaxY(strip));
    const size_t w = static_cast<size_t>(x1 - x0), h = static_cast<size_t>(y1 - y0);
    if (!m_strip || m_strip->width() < w || m_strip->height() < h)
        m_strip =
            CGImage::create(std::max(w, m_strip ? m_strip->width() : 0), std::max(h, m_strip ? m_strip->height() : 0));
    // Which rows (or columns) of the strip a stroke of the moving kind lies on.
    const int across0 = horizontal ? y0 : x0, across1 = horizontal ? y1 : x1;
    m_stripStrokes.assign(static_cast<size_t>(across1 - across0), 0);
    m_runs.clear();
    set.strokeRunsOfTypeBetween(moving.type(), static_cast<float>(across0), static_cast<float>(across1 - 1), m_runs);
    for (auto [start, end] : m_runs)
        for (int i = std::max(static_cast<int>(start), across0); i < std::min(static_cast<int>(end), across1); ++i)
            m_stripStrokes[static_cast<size_t>(i - across0)] = 1;
    const uint32_t stroke = m_handleRowKey.stroke;
    const NSRect kept = NSIntersectionRect(m_handleRowRect, strip);
    const int value = GuidelineHandleRow::pixelOf(moving.value());
    const uint8_t* bandData = band.image->data();
    const size_t bandRow = band.image->bytesPerRow();
    for (int y = y0; y < y1; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(m_strip->data() + static_cast<size_t>(y - y0) * m_strip->bytesPerRow());
        if (horizontal) {
            if (m_stripStrokes[static_cast<size_t>(y - y0)]) std::fill(out, out + w, stroke);
            else std::memcpy(out, reinterpret_cast<const uint32_t*>(bandData) + x0, w * 4);
        } else {
            const uint32_t crossing = *reinterpret_cast<const uint32_t*>(bandData + static_cast<size_t>(y) * bandRow);
            for (size_t x = 0; x < w; ++x) out[x] = m_stripStrokes[x] ? stroke : crossing;
        }
    }
    if (kept.size.width > 0 && kept.size.height > 0) {
        const int kx = static_cast<int>(NSMinX(kept)), ky = static_cast<int>(NSMinY(kept));
        auto* out =
            reinterpret_cast<uint32_t*>(m_strip->data() + static_cast<size_t>(ky - y0) * m_strip->bytesPerRow());
        m_handleRow.compose(kx, static_cast<int>(NSMaxX(kept)), ky, static_cast<int>(NSMaxY(kept)), value,
                            out + (kx - x0), m_strip->bytesPerRow() / 4);
    }
    m_strip->markDirty();
    const NSCompositingOperation previous = port.gstate().operation;
    port.setCompositingOperation(NSCompositingOperationCopy);
    port.drawImage(m_strip, CGRectMake(0, 0, static_cast<CGFloat>(w), static_cast<CGFloat>(h)),
                   CGAffineTransformMakeTranslation(x0, y0), 1);
    port.setCompositingOperation(previous);
}

// With an opaque colour and strokes that fill whole pixels, a stroke covers
// its pixels the same however often and in whatever order it is drawn, so
// the strokes of all lines go down as one fill of merged runs: a drag step
// then costs what the rectangle shows, not how many lines cross it. Only
// the handles, which blend, need the list order; the caller draws them and
// the lines crossing them again, in that order, over this fill.
bool GuidelineWindowView::drawStrokesTogether(const GuidelineSet& set, const NSRect& dirtyRect)
{
    auto context = NSGraphicsContext::currentContext();
    CGContext* port = context ? context->graphicsPort() : nullptr;
    if (!port || !m_horPattern || NSIntegralRect(dirtyRect) != dirtyRect) return false;
    const CGAffineTransform m = port->getCTM();
    const auto whole = [](CGFloat v) { return v == std::floor(v); };
    if (m.b != 0 || m.c != 0 || m.a == 0 || m.d == 0 || !whole(m.a) || !whole(m.d) || !whole(m.tx) || !whole(m.ty))
        return false;
    m_horPattern->setFill();
    const CGGState& state = port->gstate();
    if (state.focusRingOnly || state.shadow.enabled || state.alpha != 1 ||
        state.operation != NSCompositingOperationSourceOver || state.fill.pattern || state.fill.color.a != 1 ||
        m_horPattern != m_verPattern || !set.positionsAreWhole(0) || !set.positionsAreWhole(1))
        return false;
    const NSRect b = bounds();
    const CGFloat x0 = NSMinX(dirtyRect), x1 = NSMaxX(dirtyRect);
    const CGFloat y0 = NSMinY(dirtyRect), y1 = NSMaxY(dirtyRect);
    CGPathElements path;
    if (!drawStrokeBand(1, set, dirtyRect, *port)) {
        m_runs.clear();
        set.strokeRunsOfTypeBetween(1, static_cast<float>(x0), static_cast<float>(x1 - 1), m_runs);
        const CGFloat columnHeight = std::floor((b.size.height + kTile) / kTile) * kTile + kTile;
        for (auto [start, end] : m_runs) {
            const NSRect r = NSIntersectionRect(NSMakeRect(start, 0, end - start, columnHeight), dirtyRect);
            if (r.size.width > 0 && r.size.height > 0) path.append(rectPathOf(r));
        }
    }
    if (!drawStrokeBand(0, set, dirtyRect, *port)) {
        m_runs.clear();
        set.strokeRunsOfTypeBetween(0, static_cast<float>(y0), static_cast<float>(y1 - 1), m_runs);
        const CGFloat rowWidth = std::floor(b.size.width / kTile) * kTile + kTile;
        for (auto [start, end] : m_runs) {
            const NSRect r = NSIntersectionRect(NSMakeRect(0, start, rowWidth, end - start), dirtyRect);
            if (r.size.width > 0 && r.size.height > 0) path.append(rectPathOf(r));
        }
    }
    if (!path.empty()) port->fillPath(path, CGPathFillRule::NonZero);
    return true;
}

// The strokes of one kind of line in a strip thin across them (a
// horizontal strip for the vertical lines' strokes), copied from the band
// that holds them all. The band's pixels are the fill's own: the strokes
// filled into an image of the same format, in the same colour, and copied
// pixel for pixel, so the strip shows what filling the strokes shows. The
// band is drawn again when those lines, the colour or the view's size change.
bool GuidelineWindowView::drawStrokeBand(int type, const GuidelineSet& set, const NSRect& dirtyRect, CGContext& port)
{
    const bool vertical = type != 0;
    const CGAffineTransform m = port.getCTM();
    if (m.a != 1 || std::fabs(m.d) != 1) return false;
    const NSRect b = bounds();
    // Along the lines' positions the band spans the view; across them it
    // holds kBand pixels, all alike, within the strokes' extent.
    const CGFloat length = vertical ? std::ceil(b.size.width) : std::ceil(b.size.height);
    const CGFloat strokeLength = vertical ? std::floor((b.size.height + kTile) / kTile) * kTile + kTile
                                          : std::floor(b.size.width / kTile) * kTile + kTile;
    const CGFloat along0 = vertical ? NSMinX(dirtyRect) : NSMinY(dirtyRect);
    const CGFloat along1 = vertical ? NSMaxX(dirtyRect) : NSMaxY(dirtyRect);
    const CGFloat across0 = vertical ? NSMinY(dirtyRect) : NSMinX(dirtyRect);
    const CGFloat across1 = vertical ? NSMaxY(dirtyRect) : NSMaxX(dirtyRect);
    if (across1 - across0 > kBand || along0 < 0 || along1 > length || across0 < 0 || across1 > strokeLength ||
        length <= 0)
        return false;
    const StrokeBand* kept = strokeBand(type, set);
    if (!kept) return false;
    const StrokeBand& band = *kept;
    // Only the stretch between the first stroke and the last is copied.
    const CGFloat from = std::max(along0, CGFloat(band.first)), to = std::min(along1, CGFloat(band.last));
    if (from >= to) return true;
    const CGRect source = vertical ? CGRectMake(from, 0, to - from, across1 - across0)
                                   : CGRectMake(0, from, across1 - across0, to - from);
    port.drawImage(band.image, source,
                   vertical ? CGAffineTransformMakeTranslation(from, across0)
                            : CGAffineTransformMakeTranslation(across0, from),
                   1);
    return true;
}

// The band of one kind of line's strokes, drawn again when those lines, the
// colour or the view's size have changed since it was drawn.
const GuidelineWindowView::StrokeBand* GuidelineWindowView::strokeBand(int type, const GuidelineSet& set)
{
    const bool vertical = type != 0;
    const NSRect b = bounds();
    const CGFloat length = vertical ? std::ceil(b.size.width) : std::ceil(b.size.height);
    if (length <= 0 || !m_horPattern) return nullptr;
    StrokeBand& band = m_strokeBands[type];
    const size_t w = static_cast<size_t>(vertical ? length : kBand), h = static_cast<size_t>(vertical ? kBand : length);
    const uint64_t generation = set.positionsGeneration(static_cast<int8_t>(type));
    if (band.image && band.generation == generation && band.colour == m_horPattern && band.image->width() == w &&
        band.image->height() == h)
        return &band;
    std::vector<std::pair<float, float>> runs;
    set.strokeRunsOfTypeBetween(static_cast<int8_t>(type), 0, static_cast<float>(length - 1), runs);
    // The runs are in the band's pixels, from its top left.
    std::vector<CGRect> strokes;
    for (auto [start, end] : runs)
        strokes.push_back(vertical ? CGRectMake(start, 0, end - start, kBand)
                                   : CGRectMake(0, start, kBand, end - start));
    auto image = imageWithStrokes(w, h, strokes);
    if (!image) return nullptr;
    band = {image, generation, m_horPattern, 0, 0};
    if (!runs.empty()) {
        band.first = runs.front().first;
        band.last = runs.back().second;
    }
    return &band;
}

void GuidelineWindowView::drawLine(const Ref<Guidelines>& line, NSSize size, const NSRect& strokeRect,
                                   const NSRect& dirtyRect, bool stroke, bool handle)
{
    const CGFloat W = size.width, H = size.height;
    const CGFloat v = line->value();
    if (line->type() != 0) {
        if (stroke)
            fillTiles(m_verPattern, NSMakeRect(v, 0, 1, std::floor((H + kTile) / kTile) * kTile + kTile), strokeRect);
        const NSPoint mover = NSMakePoint(v - 7, m_verControllerPos);
        if (handle && m_verMoverImage &&
            intersects(NSMakeRect(mover.x, mover.y, m_verMoverImage->size().width, m_verMoverImage->size().height),
                       dirtyRect))
            drawHandle(false, mover);
    } else {
        if (stroke) fillTiles(m_horPattern, NSMakeRect(0, v, std::floor(W / kTile) * kTile + kTile, 1), strokeRect);
        const NSPoint mover = NSMakePoint(m_horControllerPos, v - 7);
        if (handle && m_horMoverImage &&
            intersects(NSMakeRect(mover.x, mover.y, m_horMoverImage->size().width, m_horMoverImage->size().height),
                       dirtyRect))
            drawHandle(true, mover);
    }
}

// Drawn at a point, a handle's pixel rows run upwards; in this flipped view
// on whole pixels that is its upside-down copy laid upright, pixel for
// pixel, which the drawing takes as a plain copy rather than a flip.
void GuidelineWindowView::drawHandle(bool horRow, NSPoint at)
{
    const Ref<NSImage>& image = horRow ? m_horMoverImage : m_verMoverImage;
    auto context = NSGraphicsContext::currentContext();
    CGContext* port = context ? context->graphicsPort() : nullptr;
    const HandleMask* mask = port && !port->gstate().focusRingOnly ? handleMask(horRow) : nullptr;
    const CGAffineTransform m = port ? port->getCTM() : CGAffineTransformIdentity;
    const auto whole = [](CGFloat v) { return v == std::floor(v); };
    if (!mask || m.a != 1 || m.b != 0 || m.c != 0 || m.d != 1 || !whole(m.tx) || !whole(m.ty) || !whole(at.x) ||
        !whole(at.y))
        return NSImageAppKitExt::drawAtPoint(image, at, NSCompositeSourceOver);
    const NSCompositingOperation previous = port->gstate().operation;
    port->setCompositingOperation(NSCompositingOperationSourceOver);
    port->drawImage(mask->upsideDown, CGRectMake(0, 0, mask->width, mask->height),
                    CGAffineTransformMakeTranslation(at.x, at.y), 1);
    port->setCompositingOperation(previous);
}

void GuidelineWindowView::mouseDown(const Ref<NSEvent>& event)
{
    const CGFloat H = bounds().size.height;
    NSPoint p = event->locationInWindow();
    p.y = H - p.y;
    m_dragging = false;
    m_draggingLine = nullptr;
    auto set = m_set.get();
    if (set) {
        auto lines = NSArray::arrayWithArray(set->getLinesArray());
        for (const Id& object : *lines) {
            auto line = dynamic_ref_cast<Guidelines>(object);
            if (!line) continue;
            const CGFloat v = line->value();
            const bool vertical = line->type() != 0;
            const NSPoint del =
                vertical ? NSMakePoint(v - 7, m_verControllerPos + 1) : NSMakePoint(m_horControllerPos + 13, v - 7);
            const NSPoint drag =
                vertical ? NSMakePoint(v - 7, m_verControllerPos + 14) : NSMakePoint(m_horControllerPos + 1, v - 7);
            if (inBox(p, del.x, del.y)) {
                set->removeGuideline(line);
                setNeedsDisplay(true);
            } else if (inBox(p, drag.x, drag.y)) {
                m_dragging = true;
                m_draggingLine = line;
            }
        }
    }
    NSView::mouseDown(event);
}

void GuidelineWindowView::mouseDragged(const Ref<NSEvent>& event)
{
    auto line = m_dragging ? m_draggingLine.get() : nullptr;
    auto set = m_set.get();
    if (!line || !set || set->getLinesArray()->indexOfObjectIdenticalTo(line) == NSNotFound) return;
    const float delta = static_cast<float>(line->type() != 0 ? event->deltaX() : event->deltaY());
    // Only the strips of the old and the new position are drawn again.
    setNeedsDisplayInRect(lineRect(line));
    line->setValue(line->value() + delta);
    setNeedsDisplayInRect(lineRect(line));
}

NSRect GuidelineWindowView::lineRect(const Ref<Guidelines>& line) const
{
    const NSRect b = bounds();
    const CGFloat v = line->value();
    if (line->type() != 0) return NSMakeRect(v - 7, 0, 15, b.size.height);
    return NSMakeRect(0, v - 7, b.size.width, 15);
}

void GuidelineWindowView::mouseUp(const Ref<NSEvent>& event)
{
    m_dragging = false;
    m_draggingLine = nullptr;
    NSView::mouseUp(event);
}
