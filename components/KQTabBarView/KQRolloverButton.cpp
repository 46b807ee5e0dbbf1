/*
 * Exposes a rollover cell's image, button type, hover state and click-on-hover setting as button
 * properties, and keeps the cell's tracking areas in step with the button's geometry. Every
 * accessor forwards to rolloverCell. When the cell is not a rollover cell, the getters return nil,
 * 0 or false and the setters do nothing. Each real change of frame, size or origin rebuilds the
 * tracking areas.
 */
#include "KQTabBarView/KQRolloverButton.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(KQRolloverButton)

void KQRolloverButton::describeClass(NSClassMembers<KQRolloverButton>& m)
{
    // Registers the forwarding accessors as named properties; mouseHovered is read-only.
    m.property("rolloverImage", &KQRolloverButton::rolloverImage, &KQRolloverButton::setRolloverImage);
    m.property("rolloverButtonType", &KQRolloverButton::rolloverButtonType, &KQRolloverButton::setRolloverButtonType);
    m.property("mouseHovered", &KQRolloverButton::mouseHovered);
    m.property("simulateClickOnMouseHovered", &KQRolloverButton::simulateClickOnMouseHovered,
               &KQRolloverButton::setSimulateClickOnMouseHovered);
}

const NSClass& KQRolloverButton::cellClass() { return KQRolloverButtonCell::staticClass(); }

Ref<NSImage> KQRolloverButton::rolloverImage() const
{
    auto c = rolloverCell();
    return c ? c->rolloverImage() : nullptr;
}
void KQRolloverButton::setRolloverImage(const Ref<NSImage>& image)
{
    if (auto c = rolloverCell()) c->setRolloverImage(image);
}
NSUInteger KQRolloverButton::rolloverButtonType() const
{
    auto c = rolloverCell();
    return c ? c->rolloverButtonType() : 0;
}
void KQRolloverButton::setRolloverButtonType(NSUInteger type)
{
    if (auto c = rolloverCell()) c->setRolloverButtonType(type);
}
bool KQRolloverButton::mouseHovered() const
{
    auto c = rolloverCell();
    return c && c->mouseHovered();
}
bool KQRolloverButton::simulateClickOnMouseHovered() const
{
    auto c = rolloverCell();
    return c && c->simulateClickOnMouseHovered();
}
void KQRolloverButton::setSimulateClickOnMouseHovered(bool flag)
{
    if (auto c = rolloverCell()) c->setSimulateClickOnMouseHovered(flag);
}

void KQRolloverButton::updateTrackingAreas()
{
    NSButton::updateTrackingAreas();
    // Only areas this button owns are removed, so areas that other objects installed stay.
    for (auto& area : trackingAreas())
        if (area->owner().get() == this) removeTrackingArea(area);
    auto cell = rolloverCell();
    if (!cell) return;
    // A hovered cell first gets mouse-exited, with the current event when there is an application,
    // so the rebuilt areas recompute hover from the mouse position.
    if (cell->mouseHovered()) cell->mouseExited(NSApp ? NSApp->currentEvent() : nullptr);
    NSPoint mouse = NSEvent::mouseLocation();
    // The mouse position is passed in view coordinates: converted from screen to window base, then
    // to this view.
    if (auto w = window()) mouse = convertPointFromView(w->convertScreenToBase(mouse), nullptr);
    cell->addTrackingAreasForView(Ref<NSView>(this), bounds(), nullptr, mouse);
}

// The platform asks for new areas after geometry changes; so do we.
void KQRolloverButton::setFrame(const NSRect& frame)
{
    // The old frame is compared before the base call overwrites it, so an equal frame does not
    // rebuild the tracking areas.
    const bool changed = !NSEqualRects(frame, this->frame());
    NSButton::setFrame(frame);
    if (changed) updateTrackingAreas();
}
void KQRolloverButton::setFrameSize(NSSize size)
{
    const bool changed = !NSEqualSizes(size, frame().size);
    NSButton::setFrameSize(size);
    if (changed) updateTrackingAreas();
}
void KQRolloverButton::setFrameOrigin(NSPoint origin)
{
    const bool changed = !NSEqualPoints(origin, frame().origin);
    NSButton::setFrameOrigin(origin);
    if (changed) updateTrackingAreas();
}
