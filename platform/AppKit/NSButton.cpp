/*
 * Passes most button properties through to the NSButtonCell that NSControl creates from
 * cellClass(). Getters answer fixed defaults when there is no cell, or when the cell is not an
 * NSButtonCell, and setters then do nothing. State changes mark the button for redisplay. The
 * Space key and key equivalents both end in performClick.
 */
#include "AppKit/NSButton.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(NSButton)

void NSButton::describeClass(NSClassMembers<NSButton>& m)
{
    // Registers state and title as named properties, reached through the same accessors as callers
    // use.
    m.property("state", &NSButton::state, &NSButton::setState);
    m.property("title", &NSButton::title, &NSButton::setTitle);
}

// NSControl makes the button's cell from this class, which is why buttonCell() normally succeeds.
const NSClass& NSButton::cellClass() { return NSButtonCell::staticClass(); }

Ref<NSView> NSButton::initWithFrame(const NSRect& frame)
{
    // The cell exists only after NSControl's setup, so the title must be set after it.
    NSControl::initWithFrame(frame);
    setTitle("Button"_ns);
    return this;
}

void NSButton::mouseEntered(const Ref<NSEvent>& event)
{
    // Forwards to the cell, which tracks whether the mouse is inside for bezels drawn only under
    // the mouse.
    if (m_cell) m_cell->mouseEntered(event);
}

void NSButton::mouseExited(const Ref<NSEvent>& event)
{
    if (m_cell) m_cell->mouseExited(event);
}

Ref<NSString> NSButton::alternateTitle() const
{
    auto c = buttonCell();
    return c ? c->alternateTitle() : ""_ns;
}

void NSButton::setAlternateTitle(const Ref<NSString>& title)
{
    if (auto c = buttonCell()) c->setAlternateTitle(title);
}

void NSButton::setState(NSInteger state)
{
    if (m_cell) m_cell->setState(state);
    // Redisplays even without a cell.
    setNeedsDisplay(true);
}

void NSButton::setNextState()
{
    if (m_cell) m_cell->setNextState();
    setNeedsDisplay(true);
}

void NSButton::setButtonType(NSButtonType type)
{
    if (auto c = buttonCell()) c->setButtonType(type);
    setNeedsDisplay(true);
}

NSBezelStyle NSButton::bezelStyle() const
{
    auto c = buttonCell();
    return c ? c->bezelStyle() : NSRoundedBezelStyle;
}

void NSButton::setBezelStyle(NSBezelStyle style)
{
    if (auto c = buttonCell()) c->setBezelStyle(style);
}

Ref<NSImage> NSButton::image() const
{
    auto c = buttonCell();
    return c ? c->image() : nullptr;
}

void NSButton::setImage(const Ref<NSImage>& image)
{
    auto c = buttonCell();
    if (!c) return;
    c->setImage(image);
    // An image added to a button showing none gets a position: left of a non-empty title,
    // otherwise image only.
    if (image && c->imagePosition() == NSNoImage) c->setImagePosition(title()->length() ? NSImageLeft : NSImageOnly);
}

Ref<NSImage> NSButton::alternateImage() const
{
    auto c = buttonCell();
    return c ? c->alternateImage() : nullptr;
}

void NSButton::setAlternateImage(const Ref<NSImage>& image)
{
    if (auto c = buttonCell()) c->setAlternateImage(image);
}

NSCellImagePosition NSButton::imagePosition() const
{
    auto c = buttonCell();
    return c ? c->imagePosition() : NSNoImage;
}

void NSButton::setImagePosition(NSCellImagePosition position)
{
    if (auto c = buttonCell()) c->setImagePosition(position);
}

Ref<NSString> NSButton::keyEquivalent() const
{
    auto c = buttonCell();
    return c ? c->keyEquivalent() : ""_ns;
}

void NSButton::setKeyEquivalent(const Ref<NSString>& key)
{
    if (auto c = buttonCell()) c->setKeyEquivalent(key);
}

NSUInteger NSButton::keyEquivalentModifierMask() const
{
    auto c = buttonCell();
    return c ? c->keyEquivalentModifierMask() : 0;
}

void NSButton::setKeyEquivalentModifierMask(NSUInteger mask)
{
    if (auto c = buttonCell()) c->setKeyEquivalentModifierMask(mask);
}

void NSButton::keyDown(const Ref<NSEvent>& event)
{
    // Shift is left out, so Shift+Space still presses. Control, Option or Command pass the key on
    // to NSControl.
    const NSUInteger held = event->modifierFlags() & (NSControlKeyMask | NSAlternateKeyMask | NSCommandKeyMask);
    auto key = event->charactersIgnoringModifiers();
    if (isEnabled() && !held && key && key->isEqualToString(" "_ns)) return performClick(Ref<NSButton>(this));
    NSControl::keyDown(event);
}

bool NSButton::performKeyEquivalent(const Ref<NSEvent>& event)
{
    auto c = buttonCell();
    // Hidden or disabled buttons ignore their key equivalent. The click is sent with a null
    // sender, and true stops the search.
    if (c && isEnabled() && !isHiddenOrHasHiddenAncestor() && c->matchesKeyEquivalent(event)) {
        performClick(nullptr);
        return true;
    }
    return NSControl::performKeyEquivalent(event);
}
