/*
 * Keeps an object value and shows it as text, passing it through an optional formatter on the way
 * in and out. Setters store a value and mark the control view for redisplay; drawWithFrame draws
 * the bezel or border and then drawInteriorWithFrame, which draws the text in titleRectForBounds.
 * trackMouse pulls mouse events from the application until release or exit and sends the action
 * through NSApp as the mask says. Editing places a text object over the title rectangle;
 * selectWithFrame must precede endEditing. copy, encodeWithCoder and initWithCoder carry the same
 * field set, with a sequential order that reading and writing must share.
 */
#include "AppKit/NSCell.h"

#include <cmath>

#include "AppKit/NSFont.h"

#include "Foundation/NSClass.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSTextView.h"
#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSFormatter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"

NS_CLASS_DEFINE(NSCell)

void NSCell::describeClass(NSClassMembers<NSCell>& m)
{
    // Each entry pairs a key name with its getter and setter.
    m.property("stringValue", &NSCell::stringValue, &NSCell::setStringValue);
    m.property("objectValue", &NSCell::objectValue, &NSCell::setObjectValue);
    m.property("state", &NSCell::state, &NSCell::setState);
    m.property("tag", &NSCell::tag, &NSCell::setTag);
    m.property("enabled", &NSCell::isEnabled, &NSCell::setEnabled);
    m.property("title", &NSCell::title, &NSCell::setTitle);
    m.property("representedObject", &NSCell::representedObject, &NSCell::setRepresentedObject);
}

// Sets the defaults every text cell starts from; the action goes out on mouse-up, the same default
// initWithCoder uses when NSSendActionOn is missing.
Ref<NSCell> NSCell::initTextCell(const Ref<NSString>& text)
{
    m_type = NSTextCellType;
    m_enabled = true;
    m_textStyle = {};
    m_sendActionMask = NSLeftMouseUpMask;
    m_alignment = NSNaturalTextAlignment;
    setStringValue(text);
    return this;
}

Ref<NSCell> NSCell::initImageCell(const Id& image)
{
    // Reuses initTextCell for the shared defaults, then stores the image directly rather than
    // through setObjectValue.
    initTextCell(""_ns);
    m_type = NSImageCellType;
    m_objectValue = image;
    return this;
}

// --- Values ---

Ref<NSString> NSCell::copiedString(const Ref<NSString>& s) { return s ? NSString::stringWithString(s) : nullptr; }

void NSCell::setObjectValue(const Id& value)
{
    // Strings are stored as a new string, so later changes to a mutable string the caller keeps
    // don't reach the cell; other objects are stored as their copy(), and null stays null.
    if (auto s = dynamic_ref_cast<NSString>(value)) m_objectValue = copiedString(s);
    else m_objectValue = value ? value->copy() : nullptr;
    redisplay();
}

Ref<NSString> NSCell::stringValue() const
{
    // The order of preference: the formatter's text when it answers one, then a string, a number's
    // stringValue, an attributed string's plain text, any other object's description, and an empty
    // string for null. With no formatter, the number 42 gives "42".
    if (m_formatter)
        if (auto text = m_formatter->stringForObjectValue(m_objectValue)) return text;
    if (auto s = dynamic_ref_cast<NSString>(m_objectValue)) return s;
    if (auto n = dynamic_ref_cast<NSNumber>(m_objectValue)) return n->stringValue();
    if (auto a = dynamic_ref_cast<NSAttributedString>(m_objectValue)) return a->string();
    if (m_objectValue) return m_objectValue->description();
    return ""_ns;
}

// Draws only when the value is an attributed string and no formatter is set, since a formatter's
// text replaces the value's own look; a false answer tells the caller to draw plain text instead.
bool NSCell::drawAttributedObjectValue(const NSRect& rect, NSUInteger alignment) const
{
    auto text = dynamic_ref_cast<NSAttributedString>(m_objectValue);
    if (!text || m_formatter) return false;
    const NSSize size = NSAttributedStringExt::size(text);
    CGFloat x = rect.origin.x;
    // Example: a 100-point-wide rect and 40-point-wide text move x by floor(30) = 30 when centred,
    // or by 60 when right-aligned; left adds nothing.
    if (alignment == NSCenterTextAlignment) x += std::floor((rect.size.width - size.width) / 2);
    else if (alignment == NSRightTextAlignment) x += rect.size.width - size.width;
    const CGFloat y = rect.origin.y + std::floor((rect.size.height - size.height) / 2);
    // The clip lives inside the saved state, so text wider than the rect is cut there and
    // restoring drops the clip for later drawing.
    NSGraphicsContext::saveGraphicsState();
    NSRectClip(rect);
    // The point is the box's top-left corner in a flipped view and its
    // bottom-left in another: centred either way.
    NSAttributedStringExt::drawAtPoint(text, NSMakePoint(x, y));
    NSGraphicsContext::restoreGraphicsState();
    return true;
}

void NSCell::setStringValue(const Ref<NSString>& value)
{
    // A string the formatter cannot parse falls through and is stored as the raw string.
    if (m_formatter && value) {
        Id parsed;
        if (m_formatter->getObjectValue(&parsed, value, nullptr)) return setObjectValue(parsed);
    }
    // A null string is stored as the empty string, whereas setObjectValue stores null.
    m_objectValue = value ? copiedString(value) : Ref<NSString>(""_ns);
    redisplay();
}

void NSCell::setFormatter(const Ref<NSFormatter>& formatter)
{
    m_formatter = formatter;
    redisplay();
}

// Editing shows the formatter's editing form when it has one, which may differ from the displayed
// text.
Ref<NSString> NSCell::editingString() const
{
    if (m_formatter)
        if (auto text = m_formatter->editingStringForObjectValue(m_objectValue)) return text;
    return stringValue();
}

NSInteger NSCell::integerValue() const
{
    // A stored number answers directly; anything else is parsed from its displayed text.
    if (auto n = dynamic_ref_cast<NSNumber>(m_objectValue)) return n->integerValue();
    return stringValue()->integerValue();
}

double NSCell::doubleValue() const
{
    if (auto n = dynamic_ref_cast<NSNumber>(m_objectValue)) return n->doubleValue();
    return stringValue()->doubleValue();
}

void NSCell::setIntegerValue(NSInteger v) { setObjectValue(NSNumber::numberWithInteger(v)); }

void NSCell::setFloatValue(float v) { setObjectValue(NSNumber::numberWithFloat(v)); }

void NSCell::setDoubleValue(double v) { setObjectValue(NSNumber::numberWithDouble(v)); }

namespace {

// Asks the sender for the value under the key; a null sender gives null.
Id valueOf(const Id& sender, const char* key)
{
    return sender ? sender->valueForKey(NSString::stringWithUTF8String(key)) : nullptr;
}

}  // namespace

void NSCell::takeObjectValueFrom(const Id& sender) { setObjectValue(valueOf(sender, "objectValue")); }

void NSCell::takeStringValueFrom(const Id& sender)
{
    // The answer's description turns whatever object came back into a string; a missing value ends
    // up as the empty string through setStringValue.
    auto v = valueOf(sender, "stringValue");
    setStringValue(v ? v->description() : nullptr);
}

void NSCell::takeIntValueFrom(const Id& sender)
{
    // Reads the sender's string value and parses it; a missing value sets 0.
    auto v = valueOf(sender, "stringValue");
    setIntegerValue(v ? v->description()->integerValue() : 0);
}

void NSCell::takeDoubleValueFrom(const Id& sender)
{
    auto v = valueOf(sender, "stringValue");
    setDoubleValue(v ? v->description()->doubleValue() : 0);
}

// --- State ---

void NSCell::setState(NSInteger state)
{
    // Without mixed state a negative value becomes on; any positive value collapses to NSOnState
    // and zero stays off. Example: setState(5) stores on.
    if (state < 0 && !m_allowsMixedState) state = NSOnState;
    m_state = state > 0 ? NSOnState : state;
    redisplay();
}

NSInteger NSCell::nextState() const
{
    // The cycle a click follows: off goes to on; on goes to mixed when mixed is allowed, otherwise
    // off; mixed goes to off when allowed, otherwise on.
    if (m_state == NSOffState) return NSOnState;
    if (m_state == NSMixedState && !m_allowsMixedState) return NSOnState;
    if (m_state == NSOnState && m_allowsMixedState) return NSMixedState;
    return NSOffState;
}

// --- Looks ---

NSInteger NSCell::cellAttribute(NSCellAttribute attribute) const
{
    // Answers 0 or 1; disabled is the inverse of enabled, and state counts as 1 for any state
    // other than off, mixed included. An attribute not listed answers 0.
    switch (attribute) {
    case NSCellDisabled: return m_enabled ? 0 : 1;
    case NSCellState: return m_state != NSOffState ? 1 : 0;
    case NSCellEditable: return m_editable ? 1 : 0;
    case NSCellHighlighted: return m_highlighted ? 1 : 0;
    case NSCellIsBordered: return m_bordered ? 1 : 0;
    case NSCellIsInsetButton: return m_insetButton ? 1 : 0;
    }
    return 0;
}

void NSCell::setCellAttribute(NSCellAttribute attribute, NSInteger value)
{
    switch (attribute) {
    // A value of 0 means enabled; the inset-button flag is set directly, without a redisplay.
    case NSCellDisabled: return setEnabled(value == 0);
    case NSCellState: return setState(value ? NSOnState : NSOffState);
    case NSCellEditable: return setEditable(value != 0);
    case NSCellHighlighted: return setHighlighted(value != 0);
    case NSCellIsBordered: return setBordered(value != 0);
    case NSCellIsInsetButton: m_insetButton = value != 0; return;
    }
}

void NSCell::redisplay() const
{
    // A cell with no control view only keeps the change.
    if (auto view = controlView()) view->setNeedsDisplay(true);
}

void NSCell::setEnabled(bool flag)
{
    m_enabled = flag;
    redisplay();
}

void NSCell::setHighlighted(bool flag)
{
    // Returning early on an unchanged flag keeps the tracking loop, which sets this on every drag
    // event, from asking for a redraw each time.
    if (m_highlighted == flag) return;
    m_highlighted = flag;
    redisplay();
}

void NSCell::setBordered(bool flag)
{
    m_bordered = flag;
    // Bordered and bezeled exclude each other: turning one on turns the other off, while turning
    // one off leaves the other alone.
    if (flag) m_bezeled = false;
    redisplay();
}

void NSCell::setBezeled(bool flag)
{
    m_bezeled = flag;
    if (flag) m_bordered = false;
    redisplay();
}

void NSCell::setControlSize(NSUInteger size)
{
    // Sizes outside 0 to 2 fall back to 0, and the font size follows the table: setControlSize(1)
    // gives 11 points.
    m_controlSize = size > 2 ? 0 : size;
    static const CGFloat sizes[] = {13, 11, 9};
    m_textStyle.size = sizes[m_controlSize];
    redisplay();
}

NSEventMask NSCell::sendActionOn(NSEventMask mask)
{
    // Answers the mask in force before the change.
    NSEventMask old = m_sendActionMask;
    m_sendActionMask = mask;
    return old;
}

// --- Geometry and drawing ---

NSSize NSCell::cellSize() const { return cellSizeForBounds(NSMakeRect(0, 0, 1e6, 1e6)); }

NSSize NSCell::cellSizeForBounds(const NSRect&) const
{
    // The bounds are ignored. Example: text 50.2 points wide in a bordered cell gives ceil(50.2) +
    // 2*3 + 4 = 61 points; non-text cells measure an empty string.
    const CGFloat inset = (m_bezeled || m_bordered) ? 3 : 1;
    std::u16string text = m_type == NSTextCellType ? stringValue()->utf16() : u"";
    return NSMakeSize(std::ceil(ControlText::width(text, m_textStyle)) + 2 * inset + 4,
                      std::ceil(ControlText::lineHeight(m_textStyle)) + 2 * inset);
}

NSRect NSCell::drawingRectForBounds(const NSRect& bounds) const
{
    // Horizontal inset is one point more than vertical: bounds of 100 by 20 on a bordered cell
    // give 92 by 14.
    const CGFloat inset = (m_bezeled || m_bordered) ? 3 : 1;
    return NSInsetRect(bounds, inset + 1, inset);
}

Ref<NSColor> NSCell::textColorForState() const
{
    return m_enabled ? NSColor::controlTextColor() : NSColor::disabledControlTextColor();
}

void NSCell::drawWithFrame(const NSRect& cellFrame, const Ref<NSView>& controlView)
{
    // A bezel is a white fill with a grey frame, a border only a black frame; the interior is
    // drawn on top of either.
    if (m_bezeled) {
        NSColor::whiteColor()->setFill();
        NSRectFill(cellFrame);
        NSColor::grayColor()->setFill();
        NSFrameRect(cellFrame);
    } else if (m_bordered) {
        NSColor::blackColor()->setFill();
        NSFrameRect(cellFrame);
    }
    drawInteriorWithFrame(cellFrame, controlView);
}

void NSCell::drawInteriorWithFrame(const NSRect& cellFrame, const Ref<NSView>&)
{
    // Only text cells draw here; natural alignment draws as left, and an attributed value takes
    // precedence over plain text in the state's colour.
    if (m_type != NSTextCellType) return;
    NSUInteger align = m_alignment == NSNaturalTextAlignment ? NSLeftTextAlignment : m_alignment;
    if (drawAttributedObjectValue(titleRectForBounds(cellFrame), align)) return;
    ControlText::drawInRect(stringValue()->utf16(), titleRectForBounds(cellFrame), m_textStyle, textColorForState(),
                            align);
}

// Only the highlighted flag changes; the frame and view go unused.
void NSCell::highlight(bool flag, const NSRect&, const Ref<NSView>&) { setHighlighted(flag); }

// --- Tracking ---

bool NSCell::startTrackingAt(NSPoint, const Ref<NSView>&)
{
    // Tracking callbacks run only for continuous cells or ones that send on drag.
    return m_continuous || (m_sendActionMask & NSLeftMouseDraggedMask);
}

bool NSCell::continueTracking(NSPoint, NSPoint, const Ref<NSView>&) { return true; }

void NSCell::stopTracking(NSPoint, NSPoint, const Ref<NSView>&, bool) { }

namespace {

void sendFromControl(NSCell& cell, const Ref<NSView>& view)
{
    // Nothing is sent without an action or an application; the sender is the control view, or the
    // cell when there is no view.
    if (cell.action().empty() || !NSApp) return;
    NSApp->sendAction(cell.action(), cell.target(), view ? Id(view) : Id(&cell));
}

}  // namespace

bool NSCell::trackMouse(const Ref<NSEvent>& event, const NSRect& cellFrame, const Ref<NSView>& controlView,
                        bool untilMouseUp)
{
    // Holds a reference to the cell for the whole loop, so an action that drops the cell's other
    // owners doesn't free it mid-loop.
    Ref<NSCell> self(this);
    auto local = [&](const Ref<NSEvent>& e) { return controlView->convertPoint(e->locationInWindow(), nullptr); };
    NSPoint last = local(event);
    bool tracking = startTrackingAt(last, controlView);
    // A mouse-down action goes out once, before any further event is read.
    if (m_sendActionMask & NSLeftMouseDownMask) sendFromControl(*this, controlView);
    // Without an application no events can arrive, so tracking ends as not clicked.
    if (!NSApp) return false;
    const NSEventMask mask = NSLeftMouseUpMask | NSLeftMouseDraggedMask;
    for (;;) {
        // Blocks on only mouse-up and drag events, taking each off the queue in tracking mode.
        auto e = NSApp->nextEventMatchingMask(mask, NSDate::distantFuture(), NSEventTrackingRunLoopMode, true);
        // A null event ends tracking as not clicked.
        if (!e) return false;
        NSPoint p = local(e);
        const bool inside = controlView->mouse(p, cellFrame);
        if (e->type() == NSLeftMouseUp) {
            stopTracking(last, p, controlView, true);
            // With untilMouseUp a release outside the frame still answers true.
            return inside || untilMouseUp;
        }
        // Without untilMouseUp, leaving the frame ends tracking at once with stopTracking told the
        // mouse is still down.
        if (!untilMouseUp && !inside) {
            stopTracking(last, p, controlView, false);
            return false;
        }
        if (tracking) {
            // Once continueTracking answers false it is not called again, but the loop keeps
            // following the mouse until release or exit.
            tracking = continueTracking(last, p, controlView);
            if (m_continuous || (m_sendActionMask & NSLeftMouseDraggedMask)) sendFromControl(*this, controlView);
        }
        // The highlight follows whether the pointer is inside the frame.
        setHighlighted(inside);
        last = p;
    }
}

// --- Editing ---

void NSCell::editWithFrame(const NSRect& frame, const Ref<NSView>& controlView, const Ref<NSText>& textObj,
                           const Id& delegate, const Ref<NSEvent>&)
{
    // Editing starts with the whole editing string selected.
    selectWithFrame(frame, controlView, textObj, delegate, 0, NSInteger(editingString()->length()));
}

void NSCell::selectWithFrame(const NSRect& frame, const Ref<NSView>& controlView, const Ref<NSText>& textObj,
                             const Id& delegate, NSInteger start, NSInteger length)
{
    // Both a text object and a control view are needed; without either nothing happens.
    if (!textObj || !controlView) return;
    auto window = controlView->window();
    // An edit still going on elsewhere ends before the editor moves here.
    if (window && window->firstResponder() == Ref<NSResponder>(textObj)) window->makeFirstResponder(nullptr);
    // The delegate is detached while the editor is set up and attached only after the string and
    // selection are in place.
    textObj->setDelegate(nullptr);
    // The editor keeps the frame it is given (a text view would grow to its text).
    if (auto view = dynamic_ref_cast<NSTextView>(textObj)) {
        view->setHorizontallyResizable(false);
        view->setVerticallyResizable(false);
    }
    // The frame has to be set before setUpFieldEditorAttributes, which reads it to size the inset
    // and container.
    textObj->setFrame(titleRectForBounds(frame));
    setUpFieldEditorAttributes(textObj);
    textObj->setString(editingString());
    textObj->setSelectedRange(NSMakeRange(NSUInteger(start), NSUInteger(length)));
    controlView->addSubview(textObj);
    textObj->setDelegate(delegate);
    // First responder comes last, once the editor sits in the control view.
    if (window) window->makeFirstResponder(textObj);
}

Ref<NSText> NSCell::setUpFieldEditorAttributes(const Ref<NSText>& textObj)
{
    // Font, alignment and colour follow the cell's text style so edited text matches drawn text;
    // no background lets the cell's own drawing show under it.
    if (!textObj) return nullptr;
    const NSRect rect = textObj->frame();
    const NSTextAlignment align =
        m_alignment == NSNaturalTextAlignment ? NSLeftTextAlignment : NSTextAlignment(m_alignment);
    textObj->setFont(m_textStyle.bold ? NSFont::boldSystemFontOfSize(m_textStyle.size)
                                      : NSFont::systemFontOfSize(m_textStyle.size));
    textObj->setTextColor(NSColor::controlTextColor());
    textObj->setAlignment(align);
    textObj->setRichText(false);
    textObj->setDrawsBackground(false);
    textObj->setEditable(isEditable());
    textObj->setSelectable(true);
    auto view = dynamic_ref_cast<NSTextView>(textObj);
    if (!view) return textObj;
    view->setSecure(false);
    auto paragraph = NSMutableParagraphStyle::paragraphStyle();
    paragraph->setAlignment(align);
    auto attributes = NSMutableDictionary::dictionaryWithDictionary(view->typingAttributes());
    attributes->setObject(paragraph, NSParagraphStyleAttributeName);
    view->setTypingAttributes(attributes);
    // One line, centred in the title rectangle like the cell's own text.
    const CGFloat inset = std::max<CGFloat>(0, (rect.size.height - ControlText::lineHeight(m_textStyle)) / 2);
    view->setTextContainerInset(NSMakeSize(0, std::floor(inset)));
    if (auto container = view->textContainer()) {
        container->setWidthTracksTextView(false);
        container->setHeightTracksTextView(false);
        container->setLineFragmentPadding(0);
        // Left-aligned text runs on past the field; other alignments need the field's width.
        container->setContainerSize(NSMakeSize(align == NSLeftTextAlignment ? 1e7 : rect.size.width, 1e7));
    }
    return textObj;
}

void NSCell::endEditing(const Ref<NSText>& textObj)
{
    if (!textObj) return;
    // The superview is taken before removal so it can still be redrawn afterwards.
    auto controlView = textObj->superview();
    textObj->setDelegate(nullptr);
    textObj->removeFromSuperview();
    if (controlView) controlView->setNeedsDisplay(true);
}

// --- Copying and coding ---

Id NSCell::copy() const
{
    // Allocating the real class makes a subclass copy as itself, and the virtual copyValuesFrom
    // lets it add its own fields; a non-cell instance gives null.
    Id made = realClass().allocInstance();
    auto clone = dynamic_ref_cast<NSCell>(made);
    if (!clone) return nullptr;
    clone->copyValuesFrom(*this);
    return clone;
}

void NSCell::copyValuesFrom(const NSCell& o)
{
    m_type = o.m_type;
    // Only strings are copied; other values, the menu, formatter and control view are shared with
    // the original.
    if (auto s = dynamic_ref_cast<NSString>(o.m_objectValue)) m_objectValue = copiedString(s);
    else m_objectValue = o.m_objectValue;
    m_state = o.m_state;
    m_allowsMixedState = o.m_allowsMixedState;
    m_enabled = o.m_enabled;
    m_highlighted = o.m_highlighted;
    m_bordered = o.m_bordered;
    m_bezeled = o.m_bezeled;
    m_editable = o.m_editable;
    m_selectable = o.m_selectable;
    m_scrollable = o.m_scrollable;
    m_continuous = o.m_continuous;
    m_showsFirstResponder = o.m_showsFirstResponder;
    m_refusesFirstResponder = o.m_refusesFirstResponder;
    m_insetButton = o.m_insetButton;
    m_focusRingType = o.m_focusRingType;
    m_alignment = o.m_alignment;
    m_textStyle = o.m_textStyle;
    m_controlSize = o.m_controlSize;
    m_lineBreakMode = o.m_lineBreakMode;
    m_backgroundStyle = o.m_backgroundStyle;
    m_menu = o.m_menu;
    m_tag = o.m_tag;
    m_representedObject = o.m_representedObject;
    m_formatter = o.m_formatter;
    m_sendActionMask = o.m_sendActionMask;
    m_controlView = o.m_controlView;
}

namespace {
// The flags of a cell as one number in a sequential archive.
enum SequentialFlag : int32_t {
    // These bit values are what sequential archives hold; changing one misreads archives already
    // written.
    kEnabled = 1 << 0,
    kHighlighted = 1 << 1,
    kBordered = 1 << 2,
    kBezeled = 1 << 3,
    kEditable = 1 << 4,
    kSelectable = 1 << 5,
    kScrollable = 1 << 6,
    kAllowsMixedState = 1 << 7,
    kBoldFont = 1 << 8,
    kContinuous = 1 << 9,
};
}  // namespace

void NSCell::encodeWithCoder(NSCoder* c) const
{
    // The sequential order is type, state, value, flags word, six integers, font size, menu,
    // represented object, formatter; initWithCoder reads in this same order.
    if (!c->allowsKeyedCoding()) {
        // A sequential coder gets the same values in this order.
        c->encodeInt64(int64_t(m_type));
        c->encodeInt64(m_state);
        c->encodeObject(m_objectValue);
        const std::pair<bool, SequentialFlag> flags[] = {
            {m_enabled, kEnabled},         {m_highlighted, kHighlighted},
            {m_bordered, kBordered},       {m_bezeled, kBezeled},
            {m_editable, kEditable},       {m_selectable, kSelectable},
            {m_scrollable, kScrollable},   {m_allowsMixedState, kAllowsMixedState},
            {m_textStyle.bold, kBoldFont}, {m_continuous, kContinuous},
        };
        int32_t bits = 0;
        for (const auto& [on, bit] : flags)
            if (on) bits |= bit;
        c->encodeInt(bits);
        for (int64_t v : {int64_t(m_alignment), int64_t(m_tag), int64_t(m_sendActionMask), int64_t(m_controlSize),
                          int64_t(m_lineBreakMode), int64_t(m_backgroundStyle)})
            c->encodeInt64(v);
        c->encodeDouble(m_textStyle.size);
        c->encodeObject(m_menu);
        c->encodeObject(m_representedObject);
        c->encodeObject(m_formatter);
        return;
    }
    c->encodeInteger(NSInteger(m_type), "NSCellType"_ns);
    c->encodeInteger(m_state, "NSState"_ns);
    c->encodeObject(m_objectValue, "NSContents"_ns);
    c->encodeBool(m_enabled, "NSEnabled"_ns);
    c->encodeBool(m_highlighted, "NSHighlighted"_ns);
    c->encodeBool(m_bordered, "NSBordered"_ns);
    c->encodeBool(m_bezeled, "NSBezeled"_ns);
    c->encodeBool(m_editable, "NSEditable"_ns);
    c->encodeBool(m_selectable, "NSSelectable"_ns);
    c->encodeBool(m_scrollable, "NSScrollable"_ns);
    c->encodeBool(m_allowsMixedState, "NSAllowsMixedState"_ns);
    c->encodeInteger(NSInteger(m_alignment), "NSAlignment"_ns);
    c->encodeDouble(m_textStyle.size, "NSFontSize"_ns);
    c->encodeBool(m_textStyle.bold, "NSBoldFont"_ns);
    c->encodeInteger(m_tag, "NSTag"_ns);
    c->encodeBool(m_continuous, "NSContinuous"_ns);
    c->encodeInt64(int64_t(m_sendActionMask), "NSSendActionOn"_ns);
    c->encodeInteger(NSInteger(m_controlSize), "NSControlSize"_ns);
    c->encodeInteger(NSInteger(m_lineBreakMode), "NSLineBreakMode"_ns);
    // The background style is written only when not light and the menu only when present; decoding
    // reads a missing key as 0 or null.
    if (m_backgroundStyle != NSBackgroundStyleLight)
        c->encodeInteger(NSInteger(m_backgroundStyle), "NSBackgroundStyle"_ns);
    if (m_menu) c->encodeObject(m_menu, "NSMenu"_ns);
    c->encodeObject(m_representedObject, "NSRepresentedObject"_ns);
    c->encodeObject(m_formatter, "NSFormatter"_ns);
}

Id NSCell::initWithCoder(NSCoder* c)
{
    if (!c->allowsKeyedCoding()) {
        // Reads in the order encodeWithCoder writes.
        m_type = NSCellType(c->decodeInt64());
        m_state = c->decodeInt64();
        m_objectValue = c->decodeObject();
        const int32_t bits = c->decodeInt();
        m_enabled = bits & kEnabled;
        m_highlighted = bits & kHighlighted;
        m_bordered = bits & kBordered;
        m_bezeled = bits & kBezeled;
        m_editable = bits & kEditable;
        m_selectable = bits & kSelectable;
        m_scrollable = bits & kScrollable;
        m_allowsMixedState = bits & kAllowsMixedState;
        m_textStyle.bold = bits & kBoldFont;
        m_continuous = bits & kContinuous;
        m_alignment = NSTextAlignment(c->decodeInt64());
        m_tag = c->decodeInt64();
        m_sendActionMask = NSEventMask(c->decodeInt64());
        m_controlSize = NSUInteger(c->decodeInt64());
        m_lineBreakMode = NSUInteger(c->decodeInt64());
        m_backgroundStyle = NSBackgroundStyle(c->decodeInt64());
        const double size = c->decodeDouble();
        // A missing or non-positive size becomes 13 points.
        m_textStyle.size = size > 0 ? size : 13;
        m_menu = dynamic_ref_cast<NSMenu>(c->decodeObject());
        m_representedObject = c->decodeObject();
        m_formatter = dynamic_ref_cast<NSFormatter>(c->decodeObject());
        return this;
    }
    // Keys left out of the archive read as 0, false or null unless a default is given below.
    m_type = NSCellType(c->decodeIntegerForKey("NSCellType"_ns));
    m_state = c->decodeIntegerForKey("NSState"_ns);
    // Interface files may name a title NSTitle.
    m_objectValue = c->decodeObjectForKey(c->containsValueForKey("NSContents"_ns) ? "NSContents"_ns : "NSTitle"_ns);
    // A cell shows a value; an archive naming a cell or a view there (the
    // cell itself, or the control that holds it) would make a cycle that
    // keeps both alive for ever.
    if (dynamic_cast<NSCell*>(m_objectValue.get()) || dynamic_cast<NSView*>(m_objectValue.get()))
        m_objectValue = nullptr;
    // An interface file that leaves the key out means an enabled cell.
    m_enabled = !c->containsValueForKey("NSEnabled"_ns) || c->decodeBoolForKey("NSEnabled"_ns);
    m_highlighted = c->decodeBoolForKey("NSHighlighted"_ns);
    m_bordered = c->decodeBoolForKey("NSBordered"_ns);
    m_bezeled = c->decodeBoolForKey("NSBezeled"_ns);
    m_editable = c->decodeBoolForKey("NSEditable"_ns);
    m_selectable = c->decodeBoolForKey("NSSelectable"_ns);
    m_scrollable = c->decodeBoolForKey("NSScrollable"_ns);
    m_allowsMixedState = c->decodeBoolForKey("NSAllowsMixedState"_ns);
    m_alignment = NSTextAlignment(c->decodeIntegerForKey("NSAlignment"_ns));
    const double size = c->decodeDoubleForKey("NSFontSize"_ns);
    m_textStyle.size = size > 0 ? size : 13;
    m_textStyle.bold = c->decodeBoolForKey("NSBoldFont"_ns);
    m_tag = c->decodeIntegerForKey("NSTag"_ns);
    m_continuous = c->decodeBoolForKey("NSContinuous"_ns);
    // A missing key means mouse-up, the same default initTextCell sets.
    m_sendActionMask = c->containsValueForKey("NSSendActionOn"_ns)
                           ? NSEventMask(c->decodeInt64ForKey("NSSendActionOn"_ns))
                           : NSLeftMouseUpMask;
    // Stored as decoded rather than through setControlSize, so the font size comes from NSFontSize
    // alone.
    m_controlSize = NSUInteger(c->decodeIntegerForKey("NSControlSize"_ns));
    m_lineBreakMode = NSUInteger(c->decodeIntegerForKey("NSLineBreakMode"_ns));
    m_backgroundStyle = NSBackgroundStyle(c->decodeIntegerForKey("NSBackgroundStyle"_ns));
    m_menu = dynamic_ref_cast<NSMenu>(c->decodeObjectForKey("NSMenu"_ns));
    m_representedObject = c->decodeObjectForKey("NSRepresentedObject"_ns);
    m_formatter = dynamic_ref_cast<NSFormatter>(c->decodeObjectForKey("NSFormatter"_ns));
    return this;
}

Ref<NSFont> NSCell::font() const
{
    // Built fresh from the text style each call; only size and boldness are kept.
    return m_textStyle.bold ? NSFont::boldSystemFontOfSize(m_textStyle.size)
                            : NSFont::systemFontOfSize(m_textStyle.size);
}

void NSCell::setFont(const Ref<NSFont>& font)
{
    // A null font is ignored; a non-positive size becomes 13, and a name containing "Bold" sets
    // bold.
    if (!font) return;
    m_textStyle.size = font->pointSize() > 0 ? font->pointSize() : 13;
    m_textStyle.bold = font->fontName()->UTF8String().find("Bold") != std::string::npos;
    redisplay();
}
