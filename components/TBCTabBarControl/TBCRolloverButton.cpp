/*
 * Keeps one tracking rectangle over the bounds and adds it again whenever the frame changes or the
 * view moves to a window. Entered and exited events with that tag swap between the rollover and
 * usual images. The m_rollingOver flag lets setUsualImage store an image without showing it during
 * a rollover.
 */
#include "TBCTabBarControl/TBCRolloverButton.h"

#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(TBCRolloverButton)

void TBCRolloverButton::setUsualImage(const Ref<NSImage>& image)
{
    m_usualImage = image;
    if (!m_rollingOver) setImage(image);
}

void TBCRolloverButton::resetTrackingRect()
{
    // Removing the old rectangle first keeps stale rectangles from piling up. The tag stays 0
    // while there is no window.
    if (m_trackingTag) removeTrackingRect(m_trackingTag);
    m_trackingTag = 0;
    if (!window()) return;
    const NSPoint mouse = convertPointFromView(window()->mouseLocationOutsideOfEventStream(), nullptr);
    // The last argument tells the system whether the mouse is already inside, so the first event
    // it gets matches where the pointer really is.
    m_trackingTag = addTrackingRect(bounds(), Id(this), nullptr, NSMouseInRect(mouse, bounds(), isFlipped()));
}

void TBCRolloverButton::setFrame(const NSRect& frame)
{
    NSButton::setFrame(frame);
    resetTrackingRect();
}

void TBCRolloverButton::viewDidMoveToWindow()
{
    NSButton::viewDidMoveToWindow();
    resetTrackingRect();
}

void TBCRolloverButton::mouseEntered(const Ref<NSEvent>& event)
{
    // Events from other tracking rectangles reach the superclass and leave the image alone.
    if (event->trackingNumber() == m_trackingTag) {
        m_rollingOver = true;
        // Without a rollover image the current image stays, but the button still counts as rolling
        // over.
        if (m_rolloverImage) setImage(m_rolloverImage);
        setNeedsDisplay(true);
    }
    NSButton::mouseEntered(event);
}

void TBCRolloverButton::mouseExited(const Ref<NSEvent>& event)
{
    if (event->trackingNumber() == m_trackingTag) {
        m_rollingOver = false;
        setImage(m_usualImage);
        setNeedsDisplay(true);
    }
    NSButton::mouseExited(event);
}
