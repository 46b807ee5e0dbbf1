// The drawing context's glyphs: runs of a face through Cairo's glyph
// drawing, fallback faces in runs of their own, and glyphs too large for
// the font rasteriser filled as their outlines.
#include <cairo.h>

#include <array>
#include <cmath>
#include <vector>

#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGFont.h"
#include "CoreGraphics/CGStrokeOutline.h"

namespace {

// Device pixels a glyph may be for Cairo and FreeType to rasterise it.
constexpr CGFloat kLargestRasterisedGlyph = 16384;

// Unhinted outlines at their true advances, grey or aliased; made once, as
// text is often drawn a glyph at a time.
const cairo_font_options_t* glyphFontOptions(bool antialias)
{
    struct Options {
        cairo_font_options_t* smooth = make(CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_t* aliased = make(CAIRO_ANTIALIAS_NONE);
        ~Options()
        {
            cairo_font_options_destroy(smooth);
            cairo_font_options_destroy(aliased);
        }
        static cairo_font_options_t* make(cairo_antialias_t antialias)
        {
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            cairo_font_options_set_antialias(options, antialias);
            return options;
        }
    };
    static const Options options;
    return antialias ? options.smooth : options.aliased;
}

}

void CGCairoContext::showGlyphs(const Ref<CGFont>& font, CGFloat size, std::span<const uint32_t> glyphs,
                                std::span<const CGPoint> positions, const std::u16string&)
{
    m_hasKeptPath = false;
    if (!font || glyphs.empty() || !canDraw() || !std::isfinite(size)) return;
    // A font matrix without an inverse would disable the context, and one
    // whose determinant comes to 0 with the transform's counts as one: glyphs
    // too small for any of that draw nothing.
    const CGAffineTransform& ctm = gstate().ctm;
    const CGFloat deviceSize = std::fabs(size) * CGAffineTransformLargestScale(ctm);
    if (!(deviceSize > 1e-6) || !(std::fabs(size * size * (ctm.a * ctm.d - ctm.b * ctm.c)) > 0)) return;
    // Beyond what the font rasteriser takes (it fails, disabling the
    // context), glyphs are filled as their outlines.
    if (!(deviceSize < kLargestRasterisedGlyph)) {
        CGPathElements outlines;
        const CGFloat flip = userSpaceIsYUp() ? 1 : -1;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            CGPathElements one;
            font->appendGlyphOutline(glyphs[i], size, {0, 0}, one);
            one.transform({1, 0, 0, flip, positions[i].x, positions[i].y});
            outlines.append(one);
        }
        fillPath(outlines, CGPathFillRule::NonZero);
        return;
    }
    // Short runs, down to single glyphs, are the common case: no allocation.
    std::array<cairo_glyph_t, 32> nearby;
    std::vector<cairo_glyph_t> spilled;
    cairo_glyph_t* list = nearby.data();
    if (glyphs.size() > nearby.size()) {
        spilled.resize(glyphs.size());
        list = spilled.data();
    }
    for (size_t i = 0; i < glyphs.size(); ++i) list[i] = {glyphs[i], positions[i].x, positions[i].y};
    // Cairo's glyphs are upright in a y-down space; a y-up user space flips them.
    CGFloat ySize = userSpaceIsYUp() ? -size : size;
    const cairo_font_options_t* options = glyphFontOptions(gstate().antialias);
    // Glyphs of fallback faces go in runs of their own face.
    auto showRun = [&](cairo_t* cr, cairo_font_face_t* face, cairo_glyph_t* run, size_t count) {
        cairo_set_font_face(cr, face);
        cairo_matrix_t fm;
        cairo_matrix_init_scale(&fm, size, ySize);
        cairo_set_font_matrix(cr, &fm);
        cairo_set_font_options(cr, options);
        cairo_show_glyphs(cr, run, static_cast<int>(count));
    };
    auto show = [&](cairo_t* cr, bool paint) {
        if (paint) setPaint(cr, gstate().fill);
        for (size_t start = 0; start < glyphs.size();) {
            const uint32_t faceOf = glyphs[start] >> 24;
            size_t end = start + 1;
            while (end < glyphs.size() && glyphs[end] >> 24 == faceOf) ++end;
            if (faceOf == 0) {
                showRun(cr, font->cairoFace(), list + start, end - start);
            } else if (auto face = font->faceForGlyph(glyphs[start]).first) {
                std::vector<cairo_glyph_t> run(list + start, list + end);
                for (auto& g : run) g.index &= CGFont::kFallbackGlyphBase - 1;
                showRun(cr, face->cairoFace(), run.data(), run.size());
            }
            start = end;
        }
    };
    // Each painter holds one reference, which std::function keeps without
    // allocating.
    render([&show](cairo_t* cr) { show(cr, true); }, [&show](cairo_t* cr) { show(cr, false); });
}
