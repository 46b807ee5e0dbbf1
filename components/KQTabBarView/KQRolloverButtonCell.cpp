/*
 * Gives a button cell a second image that is drawn while the mouse is over it, and a type that can
 * switch on momentary-change button settings. The hover flag is set and cleared only by the enter
 * and exit events of a tracking area that addTrackingAreasForView adds to the view. Each change of
 * hover or type asks the control view to redisplay the cell through updateCell, and drawImage then
 * picks the image. Archives add three keyed values after the inherited ones, and decoding reads
 * them back without applying the type's settings again.
 */
#include "KQTabBarView/KQRolloverButtonCell.h"

#include "AppKit/NSControl.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSCoder.h"

NS_CLASS_DEFINE(KQRolloverButtonCell)

void KQRolloverButtonCell::describeClass(NSClassMembers<KQRolloverButtonCell>& m)
{
    m.property("rolloverImage", &KQRolloverButtonCell::rolloverImage, &KQRolloverButtonCell::setRolloverImage);
    m.property("mouseHovered", &KQRolloverButtonCell::mouseHovered);
    m.property("simulateClickOnMouseHovered", &KQRolloverButtonCell::simulateClickOnMouseHovered,
               &KQRolloverButtonCell::setSimulateClickOnMouseHovered);
    m.property("rolloverButtonType", &KQRolloverButtonCell::rolloverButtonType,
               &KQRolloverButtonCell::setRolloverButtonType);
}

Ref<NSImage> KQRolloverButtonCell::rolloverImage() const
{
    std::lock_guard lock(m_imageLock);
    return m_rolloverImage;
}

void KQRolloverButtonCell::setRolloverImage(const Ref<NSImage>& image)
{
    std::lock_guard lock(m_imageLock);
    m_rolloverImage = image;
}

// Redisplay happens only when the control view is an NSControl; a cell with no control, or with
// some other view, just keeps the new state.
void KQRolloverButtonCell::updateControlView()
{
    if (auto control = dynamic_ref_cast<NSControl>(controlView())) control->updateCell(Ref<NSCell>(this));
}

void KQRolloverButtonCell::setRolloverButtonType(NSUInteger type)
{
    // The value is stored whatever it is, but only type 0 changes the button settings; type 1 or
    // any other number leaves the current settings alone.
    m_rolloverButtonType = type;
    if (type == KQRolloverActionButton) {
        setButtonType(NSMomentaryChangeButton);
        setShowsStateBy(0);
        setHighlightsBy(1);
        setImageDimsWhenDisabled(true);
    }
    updateControlView();
}

void KQRolloverButtonCell::drawImage(const Ref<NSImage>& image, const NSRect& frame, const Ref<NSView>& controlView)
{
    auto rollover = rolloverImage();
    // The given image is kept while the cell is highlighted, so a pressed button shows its normal
    // press look even with the mouse over it. With no rollover image, hovering changes nothing.
    if (m_mouseHovered && !isHighlighted() && rollover) return NSButtonCell::drawImage(rollover, frame, controlView);
    NSButtonCell::drawImage(image, frame, controlView);
}

void KQRolloverButtonCell::addTrackingAreasForView(const Ref<NSView>& view, const NSRect& rect,
                                                   const Ref<NSDictionary>& userInfo, NSPoint mouseLocation)
{
    if (!view) return;
    NSUInteger options = NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways | NSTrackingEnabledDuringMouseDrag;
    // When the mouse is already inside the rectangle, the area starts out as if it had been
    // entered, so leaving produces an exit event with no entry event before it.
    if (NSMouseInRect(mouseLocation, rect, view->isFlipped())) options |= NSTrackingAssumeInside;
    // The view is given as the area's owner, so enter and exit events go to the view and not
    // straight to this cell.
    view->addTrackingArea(NSObject::alloc<NSTrackingArea>()->initWithRect(rect, options, view, userInfo));
}

void KQRolloverButtonCell::mouseEntered(const Ref<NSEvent>& event)
{
    // With the flag set and Option held, entering clicks the control and returns at once, so the
    // hover flag stays unset and the rollover image is not shown for that pass.
    if (m_simulateClickOnMouseHovered && event && (event->modifierFlags() & NSAlternateKeyMask)) {
        if (auto control = dynamic_ref_cast<NSControl>(controlView())) control->performClick(Ref<NSObject>(this));
        return;
    }
    m_mouseHovered = true;
    updateControlView();
}

void KQRolloverButtonCell::mouseExited(const Ref<NSEvent>&)
{
    m_mouseHovered = false;
    updateControlView();
}

void KQRolloverButtonCell::copyValuesFrom(const NSCell& other)
{
    // A source that is not a rollover cell copies only the button cell values.
    NSButtonCell::copyValuesFrom(other);
    auto o = dynamic_cast<const KQRolloverButtonCell*>(&other);
    if (!o) return;
    // This goes through the setter, so for type 0 the button settings are applied again and the
    // control view is asked to redisplay; the hover flag is not copied.
    setRolloverButtonType(o->m_rolloverButtonType);
    m_simulateClickOnMouseHovered = o->m_simulateClickOnMouseHovered;
    setRolloverImage(o->rolloverImage());
}

void KQRolloverButtonCell::encodeWithCoder(NSCoder* coder) const
{
    NSButtonCell::encodeWithCoder(coder);
    // A coder without keyed coding gets only the inherited archive.
    if (!coder || !coder->allowsKeyedCoding()) return;
    coder->encodeObject(rolloverImage(), "rolloverImage"_ns);
    coder->encodeInteger(m_simulateClickOnMouseHovered ? 1 : 0, "simulateClickOnMouseHovered"_ns);
    coder->encodeInteger(NSInteger(m_rolloverButtonType), "rolloverButtonType"_ns);
}

Id KQRolloverButtonCell::initWithCoder(NSCoder* coder)
{
    Id self = NSButtonCell::initWithCoder(coder);
    if (!self || !coder || !coder->allowsKeyedCoding()) return self;
    setRolloverImage(dynamic_ref_cast<NSImage>(coder->decodeObjectForKey("rolloverImage"_ns)));
    m_simulateClickOnMouseHovered = coder->decodeIntegerForKey("simulateClickOnMouseHovered"_ns) != 0;
    // The inherited archive already holds the button settings of the type.
    m_rolloverButtonType = NSUInteger(coder->decodeIntegerForKey("rolloverButtonType"_ns));
    return self;
}
