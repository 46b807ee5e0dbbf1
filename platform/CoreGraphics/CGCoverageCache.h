#pragma once
// Coverage masks of small curved shapes that are filled again and again
// (badges, pills, rounded buttons), kept per thread. Rasterising a rounded
// shape costs Cairo far more than laying a colour through its mask.
//
// A shape is found again by its device-space outline moved to the whole
// device pixel at its top left: Cairo rasterises on a fixed-point grid, so a
// shape moved by whole pixels covers the same pixels moved by as many. The
// mask holds the coverage Cairo computes for the fill itself, and the colour
// goes through it with the arithmetic of Cairo's own fill, so the pixels are
// the very pixels of a new fill.
#include "CoreGraphics/CGPathElements.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// Fills a path given in user space under the context's transform with the
// context's source, a solid colour, by the source-over operation, through
// the shape's kept mask. The context draws on an image surface, antialiased,
// clipped to whole device pixels. False (nothing drawn) when the shape is
// not kept: a shape is kept from its second fill on, while it is small,
// curved, finite and on the device's positive side; the least recently used
// masks go first.
bool CGFillThroughKeptCoverage(cairo_t* cr, const CGPathElements& path, CGPathFillRule rule);

// The kept A8 mask of a path and the device pixel (x, y) of its top left,
// as the fill above finds it; nil when the shape is not kept.
cairo_surface_t* CGKeptCoverageFor(cairo_t* cr, const CGPathElements& path, CGPathFillRule rule, int& x, int& y);
