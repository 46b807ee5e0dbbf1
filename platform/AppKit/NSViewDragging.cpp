// NSView's drag-and-drop methods.
#include "AppKit/DragManager.h"
#include "AppKit/NSEvent.h"
#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"

void NSView::registerForDraggedTypes(const Ref<NSArray>& types)
{
    if (!types) return;
    auto all = NSMutableArray::arrayWithArray(m_registeredDraggedTypes ? m_registeredDraggedTypes : NSArray::array());
    for (const auto& type : types->objects())
        if (!all->containsObject(type)) all->addObject(type);
    m_registeredDraggedTypes = all;
}

NSDragOperation NSView::dragImage(const Ref<NSImage>& image, NSPoint at, NSSize, const Ref<NSEvent>& event,
                                  const Ref<NSPasteboard>& pasteboard, const Id& source, bool slideBack)
{
    auto w = window();
    if (!w) return NSDragOperationNone;
    const NSPoint origin = w->convertBaseToScreen(convertPointToView(at, nullptr));
    return DragManager::shared().runSession(image, origin, event, pasteboard, source, slideBack);
}
