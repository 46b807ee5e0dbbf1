#pragma once
// Where the guideline view draws a line's stroke and handle: its size, the
// edges its two rows of handles stand on, and the tiles a stroke is made of.
#include <cmath>

#include "Foundation/NSGeometry.h"
#include "Guidelines.h"

struct GuidelineGeometry {
    // A stroke is repeated tiles of this many points.
    static constexpr CGFloat kTile = 100;

    NSSize size = NSZeroSize;
    float horController = 0;  // x of the handles of horizontal lines
    float verController = 0;  // y of the handles of vertical lines

    // How far the tiles of a horizontal line reach: up to the last tile
    // that starts within the width.
    CGFloat rowWidth() const { return std::floor(size.width / kTile) * kTile + kTile; }
    // How far the tiles of a vertical line reach: up to the last tile that
    // starts within a tile past the height.
    CGFloat columnHeight() const { return std::floor((size.height + kTile) / kTile) * kTile + kTile; }

    // A line's stroke at a position.
    NSRect stroke(bool vertical, CGFloat v) const
    {
        return vertical ? NSMakeRect(v, 0, 1, columnHeight()) : NSMakeRect(0, v, rowWidth(), 1);
    }
    // Where a line's handle image is drawn.
    NSPoint handle(bool vertical, CGFloat v) const
    {
        return vertical ? NSMakePoint(v - Guidelines::kHandleReach, verController)
                        : NSMakePoint(horController, v - Guidelines::kHandleReach);
    }
};
