#include "AppKit/NSWindow.h"
#include "Foundation/NSNotificationCenter.h"

// The per-pass update notice of windows.

void NSWindow::updateAllWindows()
{
    static const Ref<NSString> name = NSString::stringWithUTF8String(NSWindowDidUpdateNotification);
    auto center = NSNotificationCenter::defaultCenter();
    if (!center->hasObserversForName(name)) return;
    for (const auto& window : allWindows())
        if (window->isVisible()) window->update();
}

void NSWindow::update()
{
    NSNotificationCenter::defaultCenter()->postNotificationName(
        NSString::stringWithUTF8String(NSWindowDidUpdateNotification), Ref<NSWindow>(this));
}
