#pragma once
// What the ruler store asks of every ruler: its window and the pointer.
#include <vector>

#include "AppKit/NSWindowController.h"

class RulerWindowController : public NSWindowController {
    NS_OBJECT(RulerWindowController, NSWindowController)
protected:
    RulerWindowController() = default;

public:
    virtual void setMouseLocation(NSPoint screenPoint) { (void)screenPoint; }
    virtual void updateUI() { }
    // Where the ruler shows (its arms and labels), in its window's
    // coordinates, as it will be once shown: a ruler asked for upright is
    // drawn upright, its top edge kept. The whole window unless told.
    virtual std::vector<NSRect> shownParts();
};
