#pragma once
// Geometry on its way to Cairo, kept to what Cairo's rasteriser takes. Cairo
// holds device coordinates in 24.8 fixed point: past about 8.4 million
// pixels either way they wrap, and a stroke whose outline reaches there has
// pixman fill wild spans and crash. Paths and strokes well inside that range
// go to Cairo as they are; a fill reaching past it is cut to the device
// first, and such a stroke is outlined in double precision
// (CGStrokeOutline) and filled. Values Cairo would answer by putting the
// whole context into an error state (a transform without an inverse, dashes
// it cannot step) are caught here as well.
#include "CoreGraphics/CGContext.h"

typedef struct _cairo cairo_t;

// Device coordinates, and reaches of a stroke beyond its path, that go to
// Cairo as they are: a quarter of its range each.
inline constexpr CGFloat kCGCairoSafeExtent = 2097152;

// Finite, with a finite inverse, and squashing no area to less than 1e-60:
// Cairo takes it as a matrix.
bool CGCairoTransformIsUsable(const CGAffineTransform& t);

// The style as it is drawn under `ctm`: a dash pattern with a negative or
// infinite length, of zero length in all, repeating within a quarter of a
// device pixel, or so fine that it would cut the path into over a million
// dashes is drawn solid; a phase that is not finite is 0; an unknown cap or
// join is butt or miter; a miter limit that is not a number is the default
// 10.
CGStrokeStyle CGCairoStrokeStyle(const CGStrokeStyle& style, const CGPathElements& path, const CGAffineTransform& ctm);

// How far beyond its path, in device pixels, a stroke of that style may
// reach under the transform.
CGFloat CGCairoStrokeReach(const CGStrokeStyle& style, const CGAffineTransform& ctm);

// Whether every point of the path, through the transform, is finite and
// within `extent` of the origin.
bool CGCairoPathFits(const CGPathElements& path, const CGAffineTransform& t, CGFloat extent = kCGCairoSafeExtent);

// Sets the context's path to the path's fill region under `ctm`, the
// context's matrix. True when the path went to Cairo as it is; false when
// it went cut to `deviceBox` (device pixels), inside which every pixel keeps
// its winding number. A subpath with a point that is not finite is left out.
bool CGCairoSetFillPath(cairo_t* cr, const CGPathElements& path, const CGAffineTransform& ctm, const CGRect& deviceBox);

// Strokes the path (in user space under `ctm`, the context's matrix) with
// the context's source and operator, as far as `deviceBox` shows it. A
// width that is not above 0 strokes one device pixel wide, on whole pixel
// rows when the transform only moves, flips or turns by quarters.
void CGCairoStrokePath(cairo_t* cr, const CGPathElements& path, const CGStrokeStyle& style,
                       const CGAffineTransform& ctm, const CGRect& deviceBox);
