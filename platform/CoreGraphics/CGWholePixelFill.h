#pragma once
// A rectangle filled so that it covers each device pixel the same under any
// clip.
#include "CoreGraphics/CGContext.h"

// Fills a user-space rectangle with the current fill as boxes of whole
// device pixels, each at the part of it the rectangle covers as its
// opacity. Cairo works out how much of a pixel a shape between pixels
// covers one way under a clip of one rectangle and another (a finer grid)
// under a clip of several, so a plain fill of an edge between pixels comes
// out a shade different in a region drawn again than in a full drawing;
// this fill leaves the same pixels either way. Under a rotating or skewing
// transform, or for a rectangle on whole device pixels, it is a plain fill.
void CGContextFillRectOnWholePixels(CGContextRef c, const CGRect& rect);
