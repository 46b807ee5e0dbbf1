/*
 * Holds one tab's state and hands measuring and drawing to the style of its bar. The bar is the
 * control view cast to TBCTabBarControl; with no bar or style, measures come out zero and only a
 * placeholder draws. Any change that touches what the bar keeps by cell address makes it call the
 * bar's forgetCellRecords: a new control view, a marked state or frame change, a placeholder flag
 * change, or the cell's end. Title edits and observed value changes ask the bar to update instead.
 * The accessibility methods present the cell as one pressable button, and keyed coding stores most
 * fields under one key each.
 */
#include "TBCTabBarControl/TBCTabBarCell.h"

#include "Foundation/NSClass.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSStringDrawing.h"
#include "Foundation/NSCoder.h"
#include "TBCTabBarControl/TBCTabBarControl.h"

NS_CLASS_DEFINE(TBCTabBarCell)

void TBCTabBarCell::describeClass(NSClassMembers<TBCTabBarCell>& m)
{
    // What the bar binds to the represented object's values.
    m.property("hasIcon", &TBCTabBarCell::hasIcon, &TBCTabBarCell::setHasIcon);
    m.property("hasLargeImage", &TBCTabBarCell::hasLargeImage, &TBCTabBarCell::setHasLargeImage);
    m.property("count", &TBCTabBarCell::count, &TBCTabBarCell::setCount);
    m.property("countColor", &TBCTabBarCell::countColor, &TBCTabBarCell::setCountColor);
    m.property("isEdited", &TBCTabBarCell::isEdited, &TBCTabBarCell::setIsEdited);
    m.property("title", &TBCTabBarCell::title, &TBCTabBarCell::setTitle);
    m.property("stringValue", &TBCTabBarCell::stringValue, &TBCTabBarCell::setStringValue);
}

TBCTabBarCell::~TBCTabBarCell()
{
    // The indicator may be in the bar's view tree. It is pulled out without marking that view for
    // redisplay.
    if (m_indicator) m_indicator->removeFromSuperviewWithoutNeedingDisplay();
    // Another cell may come to live at this address.
    if (auto bar = tabBar()) bar->forgetCellRecords();
}

void TBCTabBarCell::setControlView(const Ref<NSView>& view)
{
    // The old bar is told, since tabBar() still returns the old control view until the superclass
    // call below.
    if (view.get() != controlView().get())
        if (auto bar = tabBar()) bar->forgetCellRecords();
    // The mark belongs to the old bar's layout, so it is cleared even when the view is the same.
    m_overflowRecorded = false;
    NSActionCell::setControlView(view);
}

void TBCTabBarCell::leaveOverflowRecord()
{
    // An unmarked cell can change without costing the bar its records.
    if (!m_overflowRecorded) return;
    m_overflowRecorded = false;
    if (auto bar = tabBar()) bar->forgetCellRecords();
}

void TBCTabBarCell::setState(NSInteger state)
{
    leaveOverflowRecord();
    NSActionCell::setState(state);
}

void TBCTabBarCell::setIsPlaceholder(bool flag)
{
    // Setting the same value again leaves the bar's records intact.
    if (flag == m_isPlaceholder) return;
    m_isPlaceholder = flag;
    if (auto bar = tabBar()) bar->forgetCellRecords();
}

Ref<TBCTabBarCell> TBCTabBarCell::initWithControlView(const Ref<NSView>& controlView)
{
    initTextCell(""_ns);
    // The control view is set before the indicator is made, so setTabBar below receives this bar
    // (or null).
    setControlView(controlView);
    m_indicator = NSObject::alloc<TBCProgressIndicator>();
    m_indicator->initWithFrame(NSMakeRect(0, 0, 16, 16));
    m_indicator->setStyle(NSProgressIndicatorSpinningStyle);
    m_indicator->setAutoresizingMask(NSViewMinYMargin);
    m_indicator->setTabBar(tabBar());
    return this;
}

Ref<TBCTabBarCell> TBCTabBarCell::initPlaceholderWithFrame(const NSRect& frame, bool expanded,
                                                           const Ref<NSView>& controlView)
{
    initTextCell(""_ns);
    setControlView(controlView);
    m_isPlaceholder = true;
    NSRect f = frame;
    // Not expanded, a vertical bar zeroes the height, while a horizontal bar or no bar zeroes the
    // width: a 100 by 22 frame on a horizontal bar becomes 0 by 22.
    if (!expanded) {
        auto bar = tabBar();
        if (bar && bar->orientation() != TBCHorizontalOrientation) f.size.height = 0;
        else f.size.width = 0;
    }
    setFrame(f);
    // 7 is fully open, the top of setCurrentStep's range. The flag above is set directly, so the
    // bar is not told.
    m_currentStep = expanded ? 7 : 0;
    return this;
}

// The cast gives null when the control view is not a tab bar, and every caller checks for that.
Ref<TBCTabBarControl> TBCTabBarCell::tabBar() const { return dynamic_ref_cast<TBCTabBarControl>(controlView()); }

TBCTabStyle* TBCTabBarCell::style() const
{
    auto bar = tabBar();
    return bar ? bar->tabStyle() : nullptr;
}

bool TBCTabBarCell::closeButtonOver() const
{
    // The checks run in order: the mouse is not over the button, the bar allows background
    // closing, the selected bit is set, or Command is held in the current event. With no
    // application object, the last check fails.
    if (!m_closeButtonOver) return false;
    auto bar = tabBar();
    if (bar && bar->allowsBackgroundTabClosing()) return true;
    if (m_tabState & TBCTabSelected) return true;
    auto event = NSApp ? NSApp->currentEvent() : nullptr;
    return event && (event->modifierFlags() & NSCommandKeyMask);
}

void TBCTabBarCell::setIsInOverflowMenu(bool flag)
{
    if (flag == m_isInOverflowMenu) return;
    // The mark is cleared before the flag changes. The delegate then gets the represented object
    // as a tab view item, or null if it is not one.
    leaveOverflowRecord();
    m_isInOverflowMenu = flag;
    auto bar = tabBar();
    auto delegate = bar ? bar->tabBarDelegate() : nullptr;
    if (delegate)
        delegate->tabViewTabViewItemIsInOverflowMenu(bar->tabView().get(),
                                                     dynamic_ref_cast<NSTabViewItem>(representedObject()).get(), flag);
}

// Out-of-range steps are pinned: 9 becomes 7 and -1 becomes 0.
void TBCTabBarCell::setCurrentStep(NSInteger step) { m_currentStep = std::clamp<NSInteger>(step, 0, 7); }

void TBCTabBarCell::setFrame(const NSRect& frame)
{
    leaveOverflowRecord();
    // Stored first because the style computes the indicator rect from this stored frame, not from
    // the argument.
    m_tbcFrame = frame;
    // A hidden indicator, or a hidden bar, leaves the indicator where it was.
    if (!m_indicator || m_indicator->isHidden()) return;
    auto bar = tabBar();
    if (bar && bar->isTabBarHidden()) return;
    m_indicator->setFrame(indicatorRectForFrame(frame));
}

void TBCTabBarCell::setStringValue(const Ref<NSString>& value)
{
    NSActionCell::setStringValue(value);
    auto text = attributedStringValue();
    // Measured from the style's attributed title. Without text the size is zero.
    m_stringSize = text ? NSAttributedStringExt::size(text) : NSZeroSize;
    // Widths depend on the title, so the bar lays out again.
    if (auto bar = tabBar()) bar->update();
}

Ref<NSAttributedString> TBCTabBarCell::attributedStringValue() const
{
    auto s = style();
    // Without a style, the title carries no attributes.
    return s ? s->attributedStringValueForTabCell(const_cast<TBCTabBarCell*>(this))
             : NSAttributedString::initWithString(stringValue());
}

NSRect TBCTabBarCell::indicatorRectForFrame(const NSRect&) const
{
    auto s = style();
    return s ? s->indicatorRectForTabCell(const_cast<TBCTabBarCell*>(this)) : NSZeroRect;
}

NSRect TBCTabBarCell::closeButtonRectForFrame(const NSRect& frame) const
{
    auto s = style();
    return s ? s->closeButtonRectForTabCellWithFrame(const_cast<TBCTabBarCell*>(this), frame) : NSZeroRect;
}

CGFloat TBCTabBarCell::minimumWidthOfCell() const
{
    auto s = style();
    return s ? s->minimumWidthOfTabCell(const_cast<TBCTabBarCell*>(this)) : 0;
}

CGFloat TBCTabBarCell::desiredWidthOfCell() const
{
    auto s = style();
    return s ? s->desiredWidthOfTabCell(const_cast<TBCTabBarCell*>(this)) : 0;
}

void TBCTabBarCell::drawWithFrame(const NSRect& frame, const Ref<NSView>&)
{
    // Black at 20% alpha is drawn source-atop, so it only darkens pixels the bar has already
    // drawn.
    if (m_isPlaceholder) {
        NSColor::colorWithCalibratedWhite(0.0, 0.2)->set();
        NSRectFillUsingOperation(frame, NSCompositeSourceAtop);
        return;
    }
    if (auto s = style()) s->drawTabCell(this);
}

Ref<NSImage> TBCTabBarCell::dragImage()
{
    auto bar = tabBar();
    if (!bar) return nullptr;
    auto s = style();
    // Without a style the rect is zero and the capture likely fails, giving null.
    const NSRect rect = s ? s->dragRectForTabCellOrientation(this, bar->orientation()) : NSZeroRect;
    // Reading pixels needs the bar to be the focused view.
    bar->lockFocus();
    auto rep = NSBitmapImageRep::initWithFocusedViewRect(rect);
    bar->unlockFocus();
    if (!rep) return nullptr;
    auto captured = NSImage::initWithSize(rep->size());
    captured->addRepresentation(rep);
    // The capture is redrawn into a fresh image of its size, which the indicator picture is then
    // stamped on.
    auto image = NSImage::initWithSize(rep->size());
    image->lockFocus();
    captured->drawAtPoint(NSZeroPoint, NSZeroRect, NSCompositeSourceOver, 1.0);
    image->unlockFocus();
    if (m_indicator && !m_indicator->isHidden()) {
        auto path = TBCTabBarControl::bundle()->pathForImageResource("pi"_ns);
        if (auto pi = path ? NSImage::initByReferencingFile(path) : nullptr) {
            image->lockFocus();
            // The picture sits 22 points in from the tab's right edge: a 120-point tab puts it at
            // x 98, y 3.
            pi->drawAtPoint(NSMakePoint(m_tbcFrame.size.width - 22, 3), NSZeroRect, NSCompositeSourceOver, 1.0);
            image->unlockFocus();
        }
    }
    return image;
}

void TBCTabBarCell::redisplayAround() const
{
    // Grows the frame by 2 points on each side: (0, 0, 100, 22) becomes (-2, -2, 104, 26).
    if (auto bar = tabBar()) bar->setNeedsDisplayInRect(NSInsetRect(m_tbcFrame, -2, -2));
}

void TBCTabBarCell::mouseEntered(const Ref<NSEvent>& event)
{
    auto bar = tabBar();
    // One event can match the close-button tag, the cell tag, or neither. Only the cell tag
    // changes the highlight.
    if (event->trackingNumber() == m_closeButtonTrackingTag) m_closeButtonOver = true;
    if (event->trackingNumber() == m_cellTrackingTag) {
        setHighlighted(true);
        if (bar) bar->setNeedsDisplay(false);
    }
    // With scrubbing on and Option held, entering any tracked area clicks this tab through the
    // bar's tabClick:.
    if (bar && bar->allowsScrubbing() && (event->modifierFlags() & NSAlternateKeyMask))
        bar->performSelector("tabClick:", Id(this));
    redisplayAround();
}

void TBCTabBarCell::mouseExited(const Ref<NSEvent>& event)
{
    auto bar = tabBar();
    if (event->trackingNumber() == m_closeButtonTrackingTag) m_closeButtonOver = false;
    if (event->trackingNumber() == m_cellTrackingTag) {
        setHighlighted(false);
        if (bar) bar->setNeedsDisplay(false);
    }
    redisplayAround();
}

void TBCTabBarCell::observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>&, const Id&,
                                                                const Ref<NSDictionary>&, void*)
{
    // A zero delay runs the update in the next turn of the run loop. Each change queues its own
    // request.
    if (auto bar = tabBar()) bar->performSelectorAfterDelay("update", nullptr, 0);
}

// --- Accessibility ---

Ref<NSArray> TBCTabBarCell::accessibilityAttributeNames() const
{
    return NSArray::arrayWithObjects({NSAccessibilityRoleAttribute, NSAccessibilityHelpAttribute,
                                      NSAccessibilityFocusedAttribute, NSAccessibilityTitleAttribute});
}

Id TBCTabBarCell::accessibilityAttributeValue(const Ref<NSString>& attribute) const
{
    if (attribute->isEqualToString(NSAccessibilityRoleAttribute)) return NSAccessibilityButtonRole;
    if (attribute->isEqualToString(NSAccessibilityHelpAttribute)) {
        auto bar = tabBar();
        auto delegate = bar ? bar->tabBarDelegate() : nullptr;
        // With a noun from the delegate, help reads title, count and noun: "Inbox", 3 and
        // "messages" give "Inbox, 3 messages". Otherwise it is the title alone.
        if (delegate)
            if (auto noun = delegate->accessibilityStringForTabViewObjectCount(bar->tabView().get(), m_count))
                return NSString::stringWithFormat("%@, %ld %@", stringValue(), long(m_count), *noun);
        return stringValue();
    }
    if (attribute->isEqualToString(NSAccessibilityFocusedAttribute))
        return NSNumber::numberWithBool(m_tabState == TBCTabSelected);
    if (attribute->isEqualToString(NSAccessibilityTitleAttribute)) return stringValue();
    // Attributes not listed give null.
    return nullptr;
}

Ref<NSArray> TBCTabBarCell::accessibilityActionNames() const
{
    // Built once, on the first call, and shared by every cell.
    static const Ref<NSArray> actions = NSArray::arrayWithObjects({NSAccessibilityPressAction});
    return actions;
}

Ref<NSString> TBCTabBarCell::accessibilityActionDescription(const Ref<NSString>& action) const
{
    return action->isEqualToString(NSAccessibilityPressAction) ? "press"_ns : nullptr;
}

void TBCTabBarCell::accessibilityPerformAction(const Ref<NSString>& action)
{
    if (!action->isEqualToString(NSAccessibilityPressAction)) return;
    // Pressing sends the bar's tabClick: with this cell as sender. Other actions are ignored.
    if (auto bar = tabBar()) bar->performSelector("tabClick:", Id(this));
}

Id TBCTabBarCell::accessibilityHitTest(NSPoint) const
{
    // The cell is never ignored, so the unignored ancestor starting at the cell is the cell
    // itself. The focus query below resolves the same way.
    return NSAccessibilityUnignoredAncestor(Id(const_cast<TBCTabBarCell*>(this)));
}

Id TBCTabBarCell::accessibilityFocusedUIElement() const
{
    return NSAccessibilityUnignoredAncestor(Id(const_cast<TBCTabBarCell*>(this)));
}

// --- Coding ---

void TBCTabBarCell::encodeWithCoder(NSCoder* coder) const
{
    NSActionCell::encodeWithCoder(coder);
    // Non-keyed coders get only the superclass part, and initWithCoder mirrors this. The count
    // colour and the overflow mark are never written.
    if (!coder->allowsKeyedCoding()) return;
    coder->encodeRect(m_tbcFrame, "frame"_ns);
    coder->encodeSize(m_stringSize, "stringSize"_ns);
    coder->encodeInteger(m_currentStep, "currentStep"_ns);
    coder->encodeBool(m_isPlaceholder, "isPlaceholder"_ns);
    coder->encodeInteger(m_tabState, "tabState"_ns);
    coder->encodeInteger(m_closeButtonTrackingTag, "closeButtonTrackingTag"_ns);
    coder->encodeInteger(m_cellTrackingTag, "cellTrackingTag"_ns);
    coder->encodeBool(m_closeButtonOver, "closeButtonOver"_ns);
    coder->encodeBool(m_closeButtonPressed, "closeButtonPressed"_ns);
    coder->encodeObject(m_indicator, "indicator"_ns);
    coder->encodeBool(m_isInOverflowMenu, "isInOverflowMenu"_ns);
    coder->encodeBool(m_hasCloseButton, "hasCloseButton"_ns);
    coder->encodeBool(m_isCloseButtonSuppressed, "isCloseButtonSuppressed"_ns);
    coder->encodeBool(m_hasIcon, "hasIcon"_ns);
    coder->encodeBool(m_hasLargeImage, "hasLargeImage"_ns);
    coder->encodeInteger(m_count, "count"_ns);
    coder->encodeBool(m_isEdited, "isEdited"_ns);
}

Id TBCTabBarCell::initWithCoder(NSCoder* coder)
{
    NSActionCell::initWithCoder(coder);
    // The superclass result is not checked; the cell returns itself either way.
    if (!coder->allowsKeyedCoding()) return Id(this);
    m_tbcFrame = coder->decodeRectForKey("frame"_ns);
    m_stringSize = coder->decodeSizeForKey("stringSize"_ns);
    // Going through the setter pins a stored step outside 0 to 7.
    setCurrentStep(coder->decodeIntegerForKey("currentStep"_ns));
    m_isPlaceholder = coder->decodeBoolForKey("isPlaceholder"_ns);
    m_tabState = coder->decodeIntegerForKey("tabState"_ns);
    m_closeButtonTrackingTag = coder->decodeIntegerForKey("closeButtonTrackingTag"_ns);
    m_cellTrackingTag = coder->decodeIntegerForKey("cellTrackingTag"_ns);
    m_closeButtonOver = coder->decodeBoolForKey("closeButtonOver"_ns);
    m_closeButtonPressed = coder->decodeBoolForKey("closeButtonPressed"_ns);
    // Gives null if the decoded object is not a progress indicator.
    m_indicator = dynamic_ref_cast<TBCProgressIndicator>(coder->decodeObjectForKey("indicator"_ns));
    m_isInOverflowMenu = coder->decodeBoolForKey("isInOverflowMenu"_ns);
    m_hasCloseButton = coder->decodeBoolForKey("hasCloseButton"_ns);
    m_isCloseButtonSuppressed = coder->decodeBoolForKey("isCloseButtonSuppressed"_ns);
    m_hasIcon = coder->decodeBoolForKey("hasIcon"_ns);
    m_hasLargeImage = coder->decodeBoolForKey("hasLargeImage"_ns);
    m_count = coder->decodeIntegerForKey("count"_ns);
    m_isEdited = coder->decodeBoolForKey("isEdited"_ns);
    return Id(this);
}
