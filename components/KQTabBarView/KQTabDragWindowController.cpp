/*
 * Wraps a new drag window and keeps its drag view, which serves the images and fade the controller
 * exposes. switchImages toggles between the image and the alternate only for tear-off style 1. It
 * resizes the window to the shown image around the same centre and sets the fade so the view draws
 * that image alone.
 */
#include "KQTabBarView/KQTabDragWindowController.h"

#include "AppKit/NSColor.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(KQTabDragWindowController)

Ref<KQTabDragWindowController> KQTabDragWindowController::initWithImage(const Ref<NSImage>& image, NSUInteger styleMask,
                                                                        NSUInteger tearOffStyle)
{
    auto window = KQTabDragWindow::dragWindowWithImage(image, styleMask);
    initWithWindow(window);
    m_view = window->dragView();
    m_tearOffStyle = tearOffStyle;
    // A miniature of a window reads as a window: give it a shadow.
    if (tearOffStyle == 1) window->setHasShadow(true);
    return this;
}

Ref<NSImage> KQTabDragWindowController::image() const { return m_view->image(); }

Ref<NSImage> KQTabDragWindowController::alternateImage() const { return m_view->alternateImage(); }

void KQTabDragWindowController::setAlternateImage(const Ref<NSImage>& image) { m_view->setAlternateImage(image); }

void KQTabDragWindowController::switchImages()
{
    // In other styles, or with no alternate, the flag and window stay as they are.
    if (m_tearOffStyle != 1 || !alternateImage()) return;
    m_showingAlternate = !m_showingAlternate;
    auto shown = m_showingAlternate ? alternateImage() : image();
    auto w = window();
    const NSRect old = w->frame();
    const NSSize size = shown ? shown->size() : old.size;
    // Keeps the centre. A 100 by 40 window at (200, 300) switching to a 60 by 60 image gets origin
    // (220, 290).
    const NSRect frame = NSMakeRect(old.origin.x + (old.size.width - size.width) / 2,
                                    old.origin.y + (old.size.height - size.height) / 2, size.width, size.height);
    w->setFrame(frame, false);
    m_view->setFrame({NSZeroPoint, size});
    // 0 draws only the alternate and 1 only the image.
    m_view->setFadeValue(m_showingAlternate ? 0 : 1);
    w->displayIfNeeded();
}
