#pragma once
// NSBezierPath(KQTabBarViewExtensions): the outlines of tabs. A card is
// open along its bottom edge (y + height) and rounded at the corners of its
// top edge (y); a rounded rectangle is closed. Cap mask bits:
// KQBezierPathLeftCap / RightCap round that side; KQBezierPathFlip turns the
// finished path upside down within its bounds; KQBezierPathFill makes the
// sides without rounding straight edges (a path for filling); without it
// they are left out, so a stroke does not draw them. Other bits are ignored.
#include "AppKit/NSBezierPath.h"

enum KQBezierPathCapMask : NSUInteger {
    KQBezierPathLeftCap = 0x1,
    KQBezierPathRightCap = 0x2,
    KQBezierPathFlip = 0x1000,
    KQBezierPathFill = 0x2000,
};

namespace NSBezierPathKQTabBarViewExt {

Ref<NSBezierPath> bezierPathWithCardInRect(const NSRect& rect, CGFloat radius, NSUInteger capMask);
Ref<NSBezierPath> bezierPathWithRoundedRect(const NSRect& rect, CGFloat radius, NSUInteger capMask);

}  // namespace NSBezierPathExt
