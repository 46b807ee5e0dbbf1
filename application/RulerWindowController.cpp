/*
 * The base shownParts: one rectangle covering the whole window from its origin, or an empty list
 * while there is no window.
 */
#include "RulerWindowController.h"
#include "Foundation/NSClass.h"

#include "AppKit/NSWindow.h"

NS_CLASS_DEFINE(RulerWindowController)

std::vector<NSRect> RulerWindowController::shownParts()
{
    auto w = window();
    if (!w) return {};
    return {NSMakeRect(0, 0, w->frame().size.width, w->frame().size.height)};
}
