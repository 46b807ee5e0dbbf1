#pragma once
// Our path elements as Cairo's current path, for the drawing context and the
// coverage masks alike.
#include <span>

#include "CoreGraphics/CGPathElements.h"

typedef struct _cairo cairo_t;

// Replaces the context's current path with the elements, in the context's
// user space.
void CGCairoSetPath(cairo_t* cr, std::span<const CGPathElement> elements);
