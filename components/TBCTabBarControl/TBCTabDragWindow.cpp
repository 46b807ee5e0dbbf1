/*
 * Builds the drag window for an image: a buffered window of the image's size whose content is a
 * TBCTabDragView showing it, raised to the status level, passing mouse events through and not
 * opaque.
 */
#include "TBCTabBarControl/TBCTabDragWindow.h"

#include "AppKit/CGWindowLevel.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(TBCTabDragWindow)

namespace {

constexpr CGFloat kTitleBarHeight = 22;

}  // namespace

Ref<TBCTabDragWindow> TBCTabDragWindow::dragWindowWithImage(const Ref<NSImage>& image, NSUInteger styleMask)
{
    return NSObject::alloc<TBCTabDragWindow>()->initWithImage(image, styleMask);
}

Ref<TBCTabDragWindow> TBCTabDragWindow::initWithImage(const Ref<NSImage>& image, NSUInteger styleMask)
{
    const NSSize size = image ? image->size() : NSZeroSize;
    initWithContentRect(NSMakeRect(0, 0, size.width, size.height), styleMask, NSBackingStoreBuffered, false);
    // Closing the window does not release it.
    setReleasedWhenClosed(false);
    m_dragView = static_ref_cast<TBCTabDragView>(
        NSObject::alloc<TBCTabDragView>()->initWithFrame(NSMakeRect(0, 0, size.width, size.height)));
    setContentView(m_dragView);
    setLevel(CGWindowLevelForKey(kCGStatusWindowLevelKey));
    setIgnoresMouseEvents(true);
    setOpaque(false);
    m_dragView->setImage(image);

    NSRect f = frame();
    // The new origin keeps the old top edge over a frame of the image's height, plus the title bar
    // when there is one.
    f.origin.y = f.origin.y + f.size.height - size.height;
    f.size = size;
    if (styleMask != 0) f.size.height += kTitleBarHeight;
    setFrame(f, true);
    return this;
}
