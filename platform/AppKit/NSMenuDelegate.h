#pragma once
// What a menu asks its delegate before it shows (and before it is searched
// for a key equivalent). Both methods are optional. With numberOfItemsInMenu:
// the menu first grows (with untitled items) or shrinks (from the end) to
// the count given, then offers each item in turn to
// menu:updateItem:atIndex:shouldCancel:, stopping at the first NO. A
// negative count leaves the menu as it is and updates nothing. The delegate
// is not retained.
#include <optional>

#include "Foundation/NSTypes.h"

class NSMenu;
class NSMenuItem;

class NSMenuDelegate {
public:
    virtual ~NSMenuDelegate() = default;

    virtual std::optional<NSInteger> numberOfItemsInMenu(NSMenu*) { return std::nullopt; }
    // shouldCancel is YES when the menu no longer needs the rest; answer NO
    // to stop.
    virtual bool menuUpdateItemAtIndexShouldCancel(NSMenu*, NSMenuItem*, NSInteger, bool) { return true; }
};
