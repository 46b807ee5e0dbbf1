#pragma once
// A window's display transform: the window server shows the window's
// surface through it, mapping screen points (origin at the top left of the
// main screen) to the window's own points (origin at its top left). The
// identity shows the window as drawn. Headless servers record it; on X11 the
// window's pixels are drawn through it, inside the window's own area.
#include "AppKit/CGWindowCapture.h"
#include "CoreGraphics/CGAffineTransform.h"

using CGError = int32_t;
inline constexpr CGError kCGErrorSuccess = 0;
inline constexpr CGError kCGErrorFailure = 1000;
inline constexpr CGError kCGErrorIllegalArgument = 1001;

// kCGErrorIllegalArgument for another connection, an unknown window or a
// transform that cannot be inverted or holds a value that is not finite.
CGError CGSSetWindowTransform(CGSConnectionID connection, NSInteger windowNumber, const CGAffineTransform& transform);
// The identity for an unknown window.
CGAffineTransform CGSGetWindowTransform(CGSConnectionID connection, NSInteger windowNumber);
