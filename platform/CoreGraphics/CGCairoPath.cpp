/*
 * Replays path elements into a Cairo context. Each element kind maps to one Cairo call, which
 * reads only as many points as that kind needs.
 */
#include "CoreGraphics/CGCairoPath.h"

#include <cairo.h>

void CGCairoSetPath(cairo_t* cr, std::span<const CGPathElement> elements)
{
    // Drops any path already on the context, so the result holds only these elements.
    cairo_new_path(cr);
    for (const CGPathElement& e : elements) {
        const CGPoint* p = e.points;
        switch (e.kind) {
        case CGPathElementKind::MoveTo: cairo_move_to(cr, p[0].x, p[0].y); break;
        case CGPathElementKind::LineTo: cairo_line_to(cr, p[0].x, p[0].y); break;
        case CGPathElementKind::CurveTo: cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
        case CGPathElementKind::Close: cairo_close_path(cr); break;
        }
    }
}
