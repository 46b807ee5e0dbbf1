#pragma once
// The area a stroke covers, built in double precision as convex pieces (a
// band along each segment, the outer wedge of each join, the caps) that
// cover it together when filled under the non-zero rule. Cairo strokes in
// 24.8 fixed point; this serves the strokes whose outline reaches beyond
// that range. Only the pieces that reach a device box are kept, cut to it,
// and round parts are made fine only where they meet it.
#include <functional>

#include "CoreGraphics/CGContext.h"

// The pen is round in user space (as Cairo's is) and its width, dashes and
// caps are read as Cairo reads them; `ctm` maps user space to device pixels
// and must be invertible. The pieces come back in device space, all wound
// the same way. A subpath with a point that is not finite is left out.
CGPathElements CGStrokeOutline(const CGPathElements& path, const CGStrokeStyle& style, const CGAffineTransform& ctm,
                               const CGRect& deviceBox);

// The elements `CGPathVisitFlattened` hands over (in device space, through
// `ctm`), except that a curve is followed to the tolerance only where its
// control points' hull meets the box: elsewhere a piece stays its chord,
// which inside the box changes neither a fill nor a stroke that cannot reach
// further than the box's margin.
void CGPathVisitFlattenedNear(const CGPathElements& path, const CGAffineTransform& ctm, const CGRect& box,
                              CGFloat tolerance, const std::function<bool(CGPathElementKind, CGPoint)>& visit);

// The largest factor by which the transform stretches a length.
CGFloat CGAffineTransformLargestScale(const CGAffineTransform& t);

// A polygon cut to an axis-aligned box (Sutherland-Hodgman): every point of
// the box keeps its winding number, so fills inside the box are unchanged.
void CGClipPolygonToBox(std::vector<CGPoint>& polygon, const CGRect& box);
