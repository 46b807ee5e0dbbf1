/*
 * Builds the floating window of a tab drag. The window is sized to its image, transparent and
 * shadowless, and sits at status level above ordinary windows. It ignores the mouse and uses a
 * drag view holding the image as its content.
 */
#include "KQTabBarView/KQTabDragWindow.h"

#include "AppKit/CGWindowLevel.h"
#include "AppKit/NSColor.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(KQTabDragWindow)

Ref<KQTabDragWindow> KQTabDragWindow::dragWindowWithImage(const Ref<NSImage>& image, NSUInteger styleMask)
{
    return NSObject::alloc<KQTabDragWindow>()->initWithImage(image, styleMask);
}

Ref<KQTabDragWindow> KQTabDragWindow::initWithImage(const Ref<NSImage>& image, NSUInteger styleMask)
{
    // With no image, the window and view are 1 by 1 point, so both still get a non-empty frame.
    const NSSize size = image ? image->size() : NSMakeSize(1, 1);
    initWithContentRect({NSZeroPoint, size}, styleMask, NSBackingStoreBuffered, false);
    setReleasedWhenClosed(false);
    setLevel(CGWindowLevelForKey(kCGStatusWindowLevelKey));
    setIgnoresMouseEvents(true);
    setOpaque(false);
    setBackgroundColor(NSColor::clearColor());
    setHasShadow(false);
    m_dragView = NSObject::alloc<KQTabDragView>();
    m_dragView->initWithFrame({NSZeroPoint, size});
    m_dragView->setImage(image);
    setContentView(m_dragView);
    return this;
}
