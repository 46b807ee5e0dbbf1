#include "GuidelineDragStep.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
bool whole(CGFloat v) { return v == std::floor(v); }
}  // namespace

// Only for strips that miss the other row of handles, on whole pixels, one
// pixel per point; anything else draws the general way.
bool GuidelineDragStep::draw(const GuidelineSet& set, std::vector<NSRect>& rects, CGContext& port,
                             const Drawing& drawing)
{
    if (!drawing.colour || !set.positionsAreWhole(Guidelines::kHorizontal) ||
        !set.positionsAreWhole(Guidelines::kVertical))
        return false;
    const Guidelines* moving = set.movingLine();
    if (!moving || set.movesInARow() < 2) return false;
    const CGAffineTransform m = port.getCTM();
    if (m.a != 1 || m.b != 0 || m.c != 0 || m.d != 1 || !whole(m.tx) || !whole(m.ty)) return false;
    drawing.colour->setFill();
    const CGGState& state = port.gstate();
    if (state.focusRingOnly || state.shadow.enabled || state.alpha != 1 ||
        state.operation != NSCompositingOperationSourceOver || state.fill.pattern || state.fill.color.a != 1)
        return false;
    if (!prepare(set, *moving, rects, drawing)) return false;
    // Nothing is drawn before everything a strip needs is at hand: the
    // general way draws over a clear strip.
    const auto* band = drawing.strokes.band(moving->isHorizontal() ? Guidelines::kVertical : Guidelines::kHorizontal,
                                            set, drawing.geometry, drawing.colour);
    if (!m_handleRowBuilt || !band) return false;
    for (const NSRect& r : rects)
        if (r.size.width > 0 && r.size.height > 0) composeStrip(set, *moving, *band, r, port);
    return true;
}

bool GuidelineDragStep::prepare(const GuidelineSet& set, const Guidelines& moving, std::vector<NSRect>& rects,
                                const Drawing& drawing)
{
    const GuidelineGeometry& g = drawing.geometry;
    if (!whole(g.horController) || !whole(g.verController)) return false;
    const NSRect b = {NSZeroPoint, g.size};
    const bool horizontal = moving.isHorizontal();
    for (NSRect& r : rects) {
        r = NSIntersectionRect(r, b);
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        if (NSIntegralRect(r) != r || (horizontal ? r.size.height : r.size.width) > GuidelineStrokes::kBand)
            return false;
        // The other row of handles is not kept.
        if (horizontal ? NSMinY(r) < g.verController + drawing.ver.height && NSMaxY(r) > g.verController
                       : NSMinX(r) < g.horController + drawing.hor.width && NSMaxX(r) > g.horController)
            return false;
    }
    keepHandleRow(set, moving, drawing);
    return true;
}

// The row of handles is made again when the moving line, anything else in
// the set, the stroke's pixel, the view's size or a row's edge changes.
void GuidelineDragStep::keepHandleRow(const GuidelineSet& set, const Guidelines& moving, const Drawing& drawing)
{
    const GuidelineGeometry& g = drawing.geometry;
    const auto& objects = set.getLinesArray()->objects();
    const HandleRowKey key{&moving, set.stillGeneration(), drawing.strokes.strokePixel(drawing.colour),
                           g.size,  g.horController,       g.verController};
    const bool placeHolds = m_handleRowPlace < objects.size() && objects[m_handleRowPlace].get() == &moving;
    if (key == m_handleRowKey && placeHolds) return;
    m_handleRowPlace = static_cast<NSUInteger>(
        std::find_if(objects.begin(), objects.end(), [&](const Id& o) { return o.get() == &moving; }) -
        objects.begin());
    const NSRect b = {NSZeroPoint, g.size};
    const int width = static_cast<int>(b.size.width), height = static_cast<int>(b.size.height);
    const NSRect row =
        NSIntersectionRect(moving.isHorizontal() ? NSMakeRect(g.horController, 0, drawing.hor.width, height)
                                                 : NSMakeRect(0, g.verController, width, drawing.ver.height),
                           b);
    const auto picture = [](const GuidelineHandleMask& mask) {
        return GuidelineHandleRow::Picture{mask.upsideDown->data(), mask.upsideDown->bytesPerRow(), mask.width,
                                           mask.height};
    };
    GuidelineHandleRow::Layout layout;
    layout.x = static_cast<int>(NSMinX(row));
    layout.y = static_cast<int>(NSMinY(row));
    layout.width = static_cast<int>(row.size.width);
    layout.height = static_cast<int>(row.size.height);
    layout.horController = static_cast<int>(g.horController);
    layout.verController = static_cast<int>(g.verController);
    layout.rowWidth = static_cast<int>(g.rowWidth());
    layout.columnHeight = static_cast<int>(g.columnHeight());
    layout.horHandle = picture(drawing.hor);
    layout.verHandle = picture(drawing.ver);
    layout.stroke = key.stroke;
    // A row that cannot be kept is not tried again until the key changes.
    m_handleRowBuilt = m_handleRow.build(objects, m_handleRowPlace, layout);
    m_handleRowKey = key;
    m_handleRowRect = row;
}

// One strip, made whole in an image and copied in: the strokes of the
// moving line's kind by the rows (or columns) of the strip they lie on, the
// strokes crossing them from their band, then the row of handles.
void GuidelineDragStep::composeStrip(const GuidelineSet& set, const Guidelines& moving,
                                     const GuidelineStrokes::Band& band, const NSRect& strip, CGContext& port)
{
    const bool horizontal = moving.isHorizontal();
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
