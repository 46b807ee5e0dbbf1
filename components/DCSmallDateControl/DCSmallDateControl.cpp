/*
 * A small date entry control: three numeric fields for day, month and year, separated by the
 * system's date separator, ordered by its date order, with an optional stepper beside them.
 * determineDateFormatInfo reads the separator and order. interiorDesign then rebuilds the cells,
 * tags each with its part, lays out their rectangles in sizeToFit and writes the date into them
 * through updateCells. A field is edited with the window's field editor: editCell takes it up,
 * editOff and textDidEndEditing put it down, and the text-view delegate methods filter typing and
 * step values. m_selected and the isUsingFieldEditor and notReallyTheEnd flags are shared by these
 * methods, by mouseDown and by the stepper updates.
 */
#include "DCSmallDateControl/DCSmallDateControl.h"

#include <algorithm>
#include <cmath>

#include "AppKit/NSApplication.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSStringDrawing.h"
#include "AppKit/NSWindow.h"
#include "Carbon/IntlResources.h"
#include "Foundation/CFStringEncoding.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"

NS_CLASS_DEFINE(DCSmallDateControl)

namespace {

// Field order by date order: month, day and year index.
struct Locations {
    // Each entry gives the cell index of month, day and year for one dateOrder value. Entry 1, {1,
    // 0, 2}, puts the day first, then the month, then the year.
    NSInteger month, day, year;
};
constexpr Locations kLocations[6] = {{0, 1, 2}, {1, 0, 2}, {1, 2, 0}, {0, 2, 1}, {2, 0, 1}, {2, 1, 0}};

// The layout floors in single precision, as the measurements were made.
double floorf32(double v) { return double(std::floor(float(v))); }
// Subtracts the half in single precision, so the result is also rounded to float.
double minusHalf(double v) { return double(float(v) - 0.5f); }

// Shared by the cells and separatorDrawingRect, so separator placement is measured in the font the
// cells draw with.
Ref<NSFont> fieldFont()
{
    return NSFont::controlContentFontOfSize(NSFont::systemFontSizeForControlSize(NSSmallControlSize));
}

}  // namespace

void DCSmallDateControl::describeClass(NSClassMembers<DCSmallDateControl>& m)
{
    m.action("handleStepperClick:", &DCSmallDateControl::handleStepperClick);
    m.property("stepper", &DCSmallDateControl::stepper, &DCSmallDateControl::setStepper);
    m.property("delegate", &DCSmallDateControl::delegate, &DCSmallDateControl::setDelegate);
    m.property("appearance", &DCSmallDateControl::appearance, &DCSmallDateControl::setAppearance);
}

// alignStepper and the appearance are set before finishInit, because finishInit reaches
// interiorDesign, which reads both.
Ref<NSView> DCSmallDateControl::initWithFrame(const NSRect& frame)
{
    NSControl::initWithFrame(frame);
    m_flags.alignStepper = true;
    m_appearance = Automatic;
    finishInit();
    return Ref<NSView>(this);
}

// Removes the observer registered in setDelegate, so its block is no longer called for this
// control.
DCSmallDateControl::~DCSmallDateControl()
{
    if (m_delegateToken) NSNotificationCenter::defaultCenter()->removeObserver(m_delegateToken);
}

// The date is set to 1/1/2000 before determineDateFormatInfo, because that call ends in
// updateCells, which writes these values into the new cells.
void DCSmallDateControl::finishInit()
{
    m_flags.isUsingFieldEditor = false;
    m_flags.notReallyTheEnd = false;
    m_day = 1;
    m_month = 1;
    m_year = 2000;
    NSControl::setEnabled(true);
    determineDateFormatInfo();
}

// --- Date format ---

void DCSmallDateControl::determineDateFormatInfo()
{
    Intl0Hndl intl = GetIntlResource(0);
    // Without the resource, a value-initialised record is used; its zero dateOrder picks the first
    // table entry.
    const Intl0Rec settings = intl ? *intl : Intl0Rec{};
    // Starts at MacRoman and falls back to it when the system script has no text encoding.
    TextEncoding encoding = kCFStringEncodingMacRoman;
    const auto script = ScriptCode(GetScriptManagerVariable(smSysScript));
    if (UpgradeScriptInfoToTextEncoding(script, kTextLanguageDontCare, kTextRegionDontCare, nullptr, &encoding) !=
        noErr)
        encoding = kCFStringEncodingMacRoman;
    m_dateSeparatorStr = NSString::stringWithBytes(settings.dateSep.data(), settings.dateSep.size(),
                                                   CFStringConvertEncodingToNSStringEncoding(encoding));
    if (!m_dateSeparatorStr) m_dateSeparatorStr = "/"_ns;
    // An order the table does not know reads as month, day, year.
    const Locations& at = kLocations[settings.dateOrder < 6 ? settings.dateOrder : 0];
    m_monthLocation = at.month;
    m_dayLocation = at.day;
    m_yearLocation = at.year;
    // The separator and field positions may have changed, so the cells and layout are rebuilt.
    interiorDesign();
}

// --- Cells and layout ---

Ref<NSTextFieldCell> DCSmallDateControl::makeCell(const Ref<NSString>& text, bool field) const
{
    // An editable cell draws its background and right-aligns its digits. A non-editable one is a
    // bare label, used for the separators.
    auto cell = static_ref_cast<NSTextFieldCell>(NSObject::alloc<NSTextFieldCell>()->initTextCell(text));
    cell->setDrawsBackground(field);
    cell->setEditable(field);
    cell->setBordered(false);
    cell->setControlSize(NSSmallControlSize);
    cell->setFont(fieldFont());
    if (field) cell->setAlignment(NSRightTextAlignment);
    return cell;
}

void DCSmallDateControl::disposeCells()
{
    for (auto& c : m_cells) c = nullptr;
    for (auto& c : m_colonCells) c = nullptr;
}

// Order matters: the cells must exist before they are tagged and filled, and the stepper is
// aligned only after sizeToFit has set the frame it measures against.
void DCSmallDateControl::interiorDesign()
{
    disposeCells();
    for (auto& c : m_cells) c = makeCell(""_ns, true);
    for (auto& c : m_colonCells) c = makeCell(m_dateSeparatorStr, false);
    // Tags follow the locations, so each cell index carries its part.
    m_cells[size_t(m_dayLocation)]->setTag(DayPart);
    m_cells[size_t(m_monthLocation)]->setTag(MonthPart);
    m_cells[size_t(m_yearLocation)]->setTag(YearPart);
    sizeToFit();
    updateCells();
    if (m_flags.alignStepper && stepper()) alignStepperBeside();
}

// Measures a scratch cell holding "99", "9999" and the separator. The fields are laid out left to
// right from x 1 at y 9, each starting on the floor of the previous end minus a half. With year
// last, field width 17 and separator width 6, the x origins come out as 1, 17.5, 22.5, 38.5 and
// 44.
void DCSmallDateControl::sizeToFit()
{
    auto scratch = makeCell("99"_ns, true);
    const NSSize c2 = scratch->cellSize();
    scratch->setStringValue("9999"_ns);
    const NSSize c4 = scratch->cellSize();
    scratch->setStringValue(m_dateSeparatorStr);
    const NSSize cs = scratch->cellSize();

    // Width is a border of 1 point (flat) or 2, plus two 2-digit fields, one 4-digit field and two
    // separators. Height is the floored 2-digit height plus 13.
    const double width = (isFlatAppearance() ? 1 : 2) + 2 * c2.width + c4.width + 2 * cs.width;
    const double height = floorf32(c2.height) + 13;
    NSSize slot[3];
    // Only the year's slot gets the 4-digit size.
    for (NSInteger i = 0; i < 3; ++i) slot[i] = i == m_yearLocation ? c4 : c2;

    const double y = 9.0;
    m_rects[0] = NSMakeRect(1.0, y, slot[0].width, slot[0].height);
    m_colonRects[0] = NSMakeRect(minusHalf(floorf32(1 + slot[0].width)), y, cs.width, cs.height);
    m_rects[1] = NSMakeRect(minusHalf(floorf32(m_colonRects[0].origin.x + cs.width)), y, slot[1].width, slot[1].height);
    m_colonRects[1] = NSMakeRect(minusHalf(floorf32(m_rects[1].origin.x + slot[1].width)), y, cs.width, cs.height);
    m_rects[2] = NSMakeRect(floorf32(m_colonRects[1].origin.x + cs.width - 0.5), y, slot[2].width, slot[2].height);

    const NSRect f = frame();
    // The frame keeps its origin, and its width is floored to whole points.
    setFrame(NSMakeRect(f.origin.x, f.origin.y, floorf32(width), height));
}

// Day and month are zero-padded to two digits and the year is not: day 3 shows "03", year 987
// shows "987".
Ref<NSString> DCSmallDateControl::dayString(NSInteger day) { return NSString::stringWithFormat("%02ld", long(day)); }
Ref<NSString> DCSmallDateControl::monthString(NSInteger month)
{
    return NSString::stringWithFormat("%02ld", long(month));
}
Ref<NSString> DCSmallDateControl::yearString(NSInteger year) { return NSString::stringWithFormat("%ld", long(year)); }

void DCSmallDateControl::updateCells()
{
    // Cells exist only after interiorDesign; before then there is nothing to fill.
    if (!m_cells[0]) return;
    m_cells[size_t(m_dayLocation)]->setStringValue(dayString(m_day));
    m_cells[size_t(m_monthLocation)]->setStringValue(monthString(m_month));
    m_cells[size_t(m_yearLocation)]->setStringValue(yearString(m_year));
    // While a field is being edited, the editor gets the cell's new text fully selected, so the
    // next keystroke replaces it.
    if (m_flags.isUsingFieldEditor) {
        if (auto editor = currentDateEditor()) {
            editor->setString(m_cells[size_t(m_selected)]->stringValue());
            editor->setSelectedRange(NSMakeRange(0, editor->string()->length()));
        }
    }
    setNeedsDisplay(true);
}

// --- The date ---

NSInteger DCSmallDateControl::daysInMonth(NSInteger month, NSInteger year)
{
    static const NSInteger days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    // Gregorian leap rule: 2024 and 2000 give 29, 1900 gives 28. A month outside 1 to 12 gives 0.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return days[month - 1];
}

NSInteger DCSmallDateControl::minimumOfPart(Part part) const { return part == YearPart ? 1000 : 1; }

NSInteger DCSmallDateControl::maximumOfPart(Part part) const
{
    switch (part) {
    // The day's maximum follows the current month and year.
    case DayPart: return daysInMonth(m_month, m_year);
    case MonthPart: return 12;
    case YearPart: return 9999;
    }
    return 0;
}

void DCSmallDateControl::setDay(NSInteger day)
{
    // The max with 1 keeps std::clamp's upper bound from falling below its lower bound.
    m_day = std::clamp<NSInteger>(day, 1, std::max<NSInteger>(1, daysInMonth(m_month, m_year)));
    setNeedsDisplay(true);
}

void DCSmallDateControl::setMonth(NSInteger month)
{
    // A day too large for the new month is cut back: day 31 with setMonth(4) becomes 30.
    m_month = std::clamp<NSInteger>(month, 1, 12);
    const NSInteger days = daysInMonth(m_month, m_year);
    if (m_day > days) {
        m_day = days;
        setNeedsDisplay(true);
    }
}

void DCSmallDateControl::setYear(NSInteger year)
{
    // The year is not clamped here. 29 February becomes 28 February when the year changes to 2001.
    m_year = year;
    const NSInteger days = daysInMonth(m_month, m_year);
    if (m_day > days) {
        m_day = days;
        setNeedsDisplay(true);
    }
}

Ref<NSCalendarDate> DCSmallDateControl::date() const
{
    auto zone = NSCalendarDate::calendarDate()->timeZone();
    // Midnight in the time zone of the current calendar date.
    return NSCalendarDate::dateWithYear(m_year, NSUInteger(m_month), NSUInteger(m_day), 0, 0, 0, zone);
}

void DCSmallDateControl::setDate(const Ref<NSDate>& date)
{
    if (!date) return;
    auto calendarDate = NSCalendarDate::dateWithDate(date, NSTimeZone::defaultTimeZone());
    // The year first, so that 29 February of a leap year survives a control
    // that showed another year.
    setYear(calendarDate->yearOfCommonEra());
    setMonth(calendarDate->monthOfYear());
    setDay(calendarDate->dayOfMonth());
    updateCells();
}

NSInteger DCSmallDateControl::valueOfPart(NSInteger part) const
{
    // Any part that is not day or month reads as the year; setValueOfPart below maps parts the
    // same way.
    return part == DayPart ? m_day : part == MonthPart ? m_month : m_year;
}

void DCSmallDateControl::setValueOfPart(NSInteger part, NSInteger value)
{
    if (part == DayPart) setDay(value);
    else if (part == MonthPart) setMonth(value);
    else setYear(value);
}

// --- Selection, stepper, delegate ---

void DCSmallDateControl::setSelected(NSInteger index)
{
    // Nothing happens for the current index, which is why awakeFromNib sets -1 first.
    if (index == m_selected) return;
    m_selected = index;
    updateStepperValue();
    setNeedsDisplay(true);
}

void DCSmallDateControl::updateStepperValue()
{
    auto s = stepper();
    if (!s || !m_cells[0]) return;
    const auto part = Part(partOf(m_selected));
    // The stepper takes the selected part's range and value. m_stepperMidValue keeps that value so
    // it can be restored while typed text is out of range.
    s->setMinValue(double(minimumOfPart(part)));
    s->setMaxValue(double(maximumOfPart(part)));
    s->setIntegerValue(valueOfPart(part));
    m_stepperMidValue = s->doubleValue();
}

void DCSmallDateControl::handleStepperClick(const Id& sender)
{
    // A sender that is not a control falls back to the stepper outlet.
    auto s = dynamic_ref_cast<NSControl>(sender);
    if (!s) s = stepper();
    if (!s || !m_cells[0]) return;
    // The stepper's range comes from updateStepperValue, so its value fits the part; setDay and
    // setMonth clamp as well.
    setValueOfPart(partOf(m_selected), s->integerValue());
    updateCells();
}

void DCSmallDateControl::setAlignStepper(bool flag)
{
    if (flag == m_flags.alignStepper) return;
    m_flags.alignStepper = flag;
    if (flag && stepper()) alignStepperBeside();
}

void DCSmallDateControl::alignStepperBeside()
{
    auto s = stepper();
    if (!s) return;
    const NSRect f = frame();
    const NSSize size = s->frame().size;
    // Places the stepper 2 points right of the control's right edge with their tops level, both
    // floored: a max x of 80.5 puts it at x 82.
    s->setFrameOrigin(NSMakePoint(std::floor(NSMaxX(f) + 2), std::floor(NSMaxY(f) - size.height)));
}

void DCSmallDateControl::setAppearance(NSInteger appearance)
{
    if (appearance == m_appearance) return;
    m_appearance = appearance;
    // A flat appearance changes the border width in sizeToFit, so the cells and layout are
    // rebuilt.
    interiorDesign();
    setNeedsDisplay(true);
}

bool DCSmallDateControl::isFlatAppearance() const
{
    if (m_appearance == Flat) return true;
    // Automatic resolves to flat only when the floored AppKit version number is at least 743.
    return m_appearance == Automatic && std::floor(NSAppKitVersionNumber) >= 743;
}

void DCSmallDateControl::setDelegate(const Id& delegate)
{
    auto centre = NSNotificationCenter::defaultCenter();
    // Any earlier registration is dropped first, so at most one observer is held per control.
    if (m_delegateToken) centre->removeObserver(m_delegateToken);
    m_delegateToken = nullptr;
    m_dateDelegate = delegate;
    // Only a delegate of NSControlTextEditingDelegate is subscribed. The block watches end
    // notifications posted with this control as object, which textDidEndEditing sends.
    if (!dynamic_cast<NSControlTextEditingDelegate*>(delegate.get())) return;
    const auto name = NSString::stringWithUTF8String(NSControlTextDidEndEditingNotification);
    // Captured weakly, so the block neither keeps the delegate alive nor calls it once it is gone.
    Weak<NSObject> weak = delegate;
    m_delegateToken = centre->addObserverForName(name, Id(this), nullptr, [weak](const Ref<NSNotification>& note) {
        if (auto d = dynamic_cast<NSControlTextEditingDelegate*>(weak.get().get())) d->controlTextDidEndEditing(note);
    });
}

void DCSmallDateControl::setEnabled(bool flag)
{
    if (flag == isEnabled()) return NSControl::setEnabled(flag);
    // Disabling ends any edit in progress first.
    if (!flag) editOff();
    for (auto& c : m_cells)
        if (c) c->setEnabled(flag);
    if (auto s = stepper()) s->setEnabled(flag);
    NSControl::setEnabled(flag);
}

void DCSmallDateControl::awakeFromNib()
{
    m_selected = -1;
    // m_selected is reset to -1 so setSelected(0) does not return early and the stepper is loaded.
    setSelected(0);
    if (m_flags.alignStepper && stepper()) alignStepperBeside();
}

// --- Editing ---

Ref<NSText> DCSmallDateControl::currentDateEditor() const
{
    auto w = window();
    auto editor = w ? dynamic_ref_cast<NSText>(w->fieldEditor(false, nullptr)) : nullptr;
    // The window's editor is only looked up, never created here, and counts only while this
    // control is its delegate.
    return editor && editor->delegate().get() == this ? editor : nullptr;
}

void DCSmallDateControl::editCell(NSInteger index)
{
    auto w = window();
    if (!w || index < 0 || index > 2) return;
    // A switch made here announces nothing; the old field's text is kept.
    if (m_flags.isUsingFieldEditor) {
        // notReallyTheEnd keeps the textDidEndEditing run by editOff from posting the end
        // notification.
        m_flags.notReallyTheEnd = true;
        editOff();
    }
    auto editor = dynamic_ref_cast<NSText>(w->fieldEditor(true, Id(this)));
    if (!editor) return;
    auto cell = m_cells[size_t(index)];
    // Selecting from 0 to the text length selects the whole field, so typing replaces it.
    cell->selectWithFrame(m_rects[size_t(index)], Ref<NSView>(this), editor, Id(this), 0,
                          NSInteger(cell->stringValue()->length()));
    m_flags.isUsingFieldEditor = true;
    // setSelected after the flag, so the stepper follows the new field.
    setSelected(index);
}

void DCSmallDateControl::editOff()
{
    if (!m_flags.isUsingFieldEditor) return;
    auto editor = currentDateEditor();
    auto w = window();
    // Ending through the editor runs the same end as a key would (the value
    // is taken, observers hear of it unless it is only a switch).
    if (editor && w && w->firstResponder() == Ref<NSResponder>(editor)) w->makeFirstResponder(nullptr);
    // Resigning the editor above runs textDidEndEditing, which clears the flag; the rest runs only
    // when that did not happen, and ends the edit without taking the value.
    if (!m_flags.isUsingFieldEditor) return;
    if (editor) m_cells[size_t(m_selected)]->endEditing(editor);
    m_flags.isUsingFieldEditor = false;
    m_flags.notReallyTheEnd = false;
}

bool DCSmallDateControl::becomeFirstResponder()
{
    if (!NSControl::becomeFirstResponder()) return false;
    auto w = window();
    // Shift-Tab arrival begins at the last field, otherwise at the first.
    const bool backwards = w && w->keyViewSelectionDirection() == NSSelectingPrevious;
    // The window is still switching responders: take a field up once it has,
    // unless a click took one up meanwhile.
    Weak<DCSmallDateControl> weak(this);
    // The block runs in the default, modal panel and event tracking modes, so it also fires inside
    // a modal panel or a mouse track. Its weak capture lets a control freed meanwhile be skipped.
    NSRunLoop::mainRunLoop()->performBlock({NSDefaultRunLoopMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode},
                                           [weak, backwards] {
                                               auto self = weak.get();
                                               if (!self || !self->window()) return;
                                               // Once editCell has run, the field editor is first
                                               // responder, so this check also stops a second
                                               // take-up.
                                               if (self->window()->firstResponder().get() != self.get()) return;
                                               self->editCell(backwards ? self->m_cellsCount - 1 : 0);
                                           });
    return true;
}

std::optional<bool> DCSmallDateControl::textViewShouldChangeTextInRangeReplacementString(const Ref<NSTextView>& view,
                                                                                         NSRange range,
                                                                                         const Ref<NSString>& text)
{
    const NSInteger part = partOf(m_selected);
    // Edits that start past index 1 (3 for the year) or replace more than 2 (4) characters are
    // refused.
    const NSUInteger lastLocation = part == YearPart ? 3 : 1, longest = part == YearPart ? 4 : 2;
    if (range.location > lastLocation || range.length > longest) return false;
    auto digits = NSCharacterSet::decimalDigitCharacterSet();
    const NSUInteger n = text ? text->length() : 0;
    // Only digits may be typed; a deletion has no characters and passes.
    for (NSUInteger i = 0; i < n; ++i)
        if (!digits->characterIsMember(text->characterAtIndex(i))) return false;
    auto before = view->string();
    const NSUInteger end = std::min<NSUInteger>(before->length(), range.location + range.length);
    // Builds the text the edit would leave: before "12", range {0, 1} and text "3" give "32".
    auto after = before->substringToIndex(std::min<NSUInteger>(range.location, before->length()))
                     ->stringByAppendingString(text ? text : ""_ns)
                     ->stringByAppendingString(before->substringFromIndex(end));
    const NSInteger value = after->integerValue();
    const NSInteger lowest = minimumOfPart(Part(part)), highest = maximumOfPart(Part(part));
    // A value no further digit can bring into range (month 15, day 40, a
    // full year below 1000) is refused at once, with a beep, rather than
    // shown and dropped when the edit ends.
    if (n > 0 && (value > highest || (after->length() >= longest && value < lowest))) {
        NSBeep();
        return false;
    }
    if (auto s = stepper()) {
        const bool inRange = value >= lowest && value <= highest;
        // The stepper mirrors a valid typed value; otherwise it returns to the value it had when
        // the field was selected.
        s->setDoubleValue(inRange ? double(value) : m_stepperMidValue);
    }
    return true;
}

// Up and Down step the field being edited, wrapping at the ends of its
// range, as the stepper does.
std::optional<bool> DCSmallDateControl::textViewDoCommandBySelector(const Ref<NSTextView>& view, const SEL& selector)
{
    const bool up = selector == "moveUp:", down = selector == "moveDown:";
    // nullopt leaves every other command to the text view.
    if (!up && !down) return std::nullopt;
    const auto part = Part(partOf(m_selected));
    const NSInteger lowest = minimumOfPart(part), highest = maximumOfPart(part);
    NSInteger value = view->string()->integerValue();
    // Text out of range steps from the stored value. Month 12 up wraps to 1; day 1 down in
    // February 2024 wraps to 29.
    if (value < lowest || value > highest) value = valueOfPart(part);
    value += up ? 1 : -1;
    if (value > highest) value = lowest;
    if (value < lowest) value = highest;
    setValueOfPart(part, value);
    // updateCells also rewrites the editor's text, since the field is being edited.
    updateCells();
    updateStepperValue();
    return true;
}

void DCSmallDateControl::acceptNewValueInSelectedCell(const Ref<NSText>& editor)
{
    const auto part = Part(partOf(m_selected));
    const NSInteger value = editor->string()->integerValue();
    // Out-of-range or empty text is dropped and the cell keeps its old value.
    if (value < minimumOfPart(part) || value > maximumOfPart(part)) return;
    setValueOfPart(part, value);
    updateCells();
}

void DCSmallDateControl::textDidEndEditing(const Ref<NSNotification>& note)
{
    // Holds a strong reference until the method returns, since posting and moving focus below run
    // other code.
    Ref<DCSmallDateControl> self(this);
    auto editor = dynamic_ref_cast<NSText>(note->object());
    if (!editor) return;
    // Taking the value refreshes the editor's text too: end the edit after.
    acceptNewValueInSelectedCell(editor);
    m_cells[size_t(m_selected)]->endEditing(editor);
    auto w = window();
    if (w && w->firstResponder() == Ref<NSResponder>(editor)) w->makeFirstResponder(nullptr);

    if (!m_flags.notReallyTheEnd) {
        // The incoming user info is copied, and the editor is added under NSFieldEditor.
        auto info = NSMutableDictionary::dictionary();
        if (auto incoming = note->userInfo()) info->addEntriesFromDictionary(incoming);
        info->setObject(editor, "NSFieldEditor"_ns);
        NSNotificationCenter::defaultCenter()->postNotificationName(
            NSString::stringWithUTF8String(NSControlTextDidEndEditingNotification), Id(this), info);
    }
    // Both flags are cleared before the movement is handled, because editCell below reads them.
    m_flags.notReallyTheEnd = false;
    m_flags.isUsingFieldEditor = false;

    auto info = note->userInfo();
    auto movement = info ? dynamic_ref_cast<NSNumber>(info->objectForKey("NSTextMovement"_ns)) : nullptr;
    if (!movement || !w) return;
    switch (movement->integerValue()) {
    case NSTabTextMovement:
        // Tab moves to the next field. From the last field it moves to the next key view, and if
        // focus falls back to the window it wraps to the first field.
        if (m_selected + 1 < m_cellsCount) return editCell(m_selected + 1);
        w->selectKeyViewFollowingView(Ref<NSView>(this));
        if (w->firstResponder() == Ref<NSResponder>(w)) editCell(0);
        return;
    // Backtab mirrors Tab, wrapping to the last field.
    case NSBacktabTextMovement:
        if (m_selected > 0) return editCell(m_selected - 1);
        w->selectKeyViewPrecedingView(Ref<NSView>(this));
        if (w->firstResponder() == Ref<NSResponder>(w)) editCell(m_cellsCount - 1);
        return;
    case NSReturnTextMovement:
        // Return sends the action. If nobody takes it, the current event is offered as a key
        // equivalent to the control, then to the window.
        if (sendAction(action(), target())) return;
        if (auto event = NSApp ? NSApp->currentEvent() : nullptr) {
            if (!performKeyEquivalent(event)) w->performKeyEquivalent(event);
        }
        return;
    default: return;
    }
}

// --- Mouse ---

void DCSmallDateControl::mouseDown(const Ref<NSEvent>& event)
{
    if (!isEnabled()) return;
    Ref<DCSmallDateControl> self(this);
    const NSPoint p = convertPoint(event->locationInWindow(), nullptr);
    const double separatorWidth = m_colonRects[0].size.width;
    for (NSInteger i = 0; i < m_cellsCount; ++i) {
        const NSRect& r = m_rects[size_t(i)];
        // The caret zone runs from y 0 to 9 below a field, where drawRect draws the chevron,
        // widened by half a separator on each side.
        const NSRect caretZone = NSMakeRect(r.origin.x - separatorWidth * 0.5, 0, r.size.width + separatorWidth, 9.0);
        if (!mouse(p, caretZone)) continue;
        // Taking the same field up again is no end of its edit.
        if (i == m_selected && m_flags.isUsingFieldEditor) m_flags.notReallyTheEnd = true;
        editOff();
        if (!window()) return;
        if (window()->firstResponder() != Ref<NSResponder>(this)) window()->makeFirstResponder(Ref<NSResponder>(this));
        editCell(i);
        return;
    }
    for (NSInteger i = 0; i < m_cellsCount; ++i) {
        if (!mouse(p, m_rects[size_t(i)])) continue;
        // A click in the field already being edited is left to the editor.
        if (m_flags.isUsingFieldEditor && i == m_selected) return;
        auto w = window();
        if (!w) return;
        if (m_flags.isUsingFieldEditor) {
            editOff();
        } else {
            // When nothing here is being edited, another control's edit in the window is ended and
            // this control takes focus.
            w->endEditingFor(nullptr);
            w->makeFirstResponder(Ref<NSResponder>(this));
        }
        editCell(i);
        return;
    }
}

// --- Drawing ---

void DCSmallDateControl::drawRect(const NSRect&)
{
    const NSRect b = bounds();
    const bool flat = isFlatAppearance();
    // The white area starts at y 8 (flat) or 6 and leaves the space below it for the caret
    // chevron.
    const NSRect white = flat ? NSMakeRect(b.origin.x, 8.0, b.size.width, b.size.height - 10)
                              : NSMakeRect(b.origin.x, 6.0, b.size.width, b.size.height - 6);
    NSColor::whiteColor()->set();
    NSRectFill(white);

    const double x = white.origin.x, y = white.origin.y, w = white.size.width, h = white.size.height;
    if (flat) {
        NSColor::colorWithCalibratedRed(0.6196078, 0.6196078, 0.6196078, 1.0)->set();
        NSFrameRect(white);
    } else {
        auto line = [](double x0, double y0, double x1, double y1) {
            NSBezierPath::strokeLineFromPoint(NSMakePoint(x0, y0), NSMakePoint(x1, y1));
        };
        // Half-point offsets centre the 1-point lines on pixel rows. Two sides get the darker grey
        // and the other two the lighter.
        NSColor::colorWithDeviceWhite(0.3333, 1.0)->set();
        line(x + 0.5, y + 1, x + 0.5, y + h);
        line(x, y + h - 0.5, x + w, y + h - 0.5);
        line(x + 1.5, y + 2, x + 1.5, y + h - 1);
        line(x + 1, y + h - 1.5, x + w - 1, y + h - 1.5);
        NSColor::colorWithDeviceWhite(0.6667, 1.0)->set();
        line(x + 1, y + 1.5, x + w - 1, y + 1.5);
        line(x + w - 1.5, y + 1, x + w - 1.5, y + h - 2);
    }

    // The caret is a 2-point-wide chevron under the selected field's centre, from y 1 to 5; the
    // default line width is restored after it.
    if (isEnabled() && m_selected >= 0 && m_selected < m_cellsCount) {
        NSColor::colorWithDeviceWhite(0.5765, 1.0)->set();
        const CGFloat previous = NSBezierPath::defaultLineWidth();
        NSBezierPath::setDefaultLineWidth(2.0);
        const NSRect& r = m_rects[size_t(m_selected)];
        const double m = std::floor(r.origin.x + r.size.width * 0.5);
        NSBezierPath::strokeLineFromPoint(NSMakePoint(m - 4, 1), NSMakePoint(m, 5));
        NSBezierPath::strokeLineFromPoint(NSMakePoint(m, 5), NSMakePoint(m + 4, 1));
        NSBezierPath::setDefaultLineWidth(previous);
    }

    for (NSInteger i = 0; i < m_cellsCount; ++i)
        m_cells[size_t(i)]->drawWithFrame(m_rects[size_t(i)], Ref<NSView>(this));
    // Each separator sits midway between the digits around it, on whole
    // points: the right-aligned fields leave their slack on the left, so the
    // separators' own rectangles would crowd the digits before them. Drawn
    // last, over the fields' white.
    for (NSInteger i = 0; i < m_colonCellsCount && i + 1 < m_cellsCount; ++i)
        m_colonCells[size_t(i)]->drawWithFrame(separatorDrawingRect(i), Ref<NSView>(this));
}

NSRect DCSmallDateControl::separatorDrawingRect(NSInteger i) const
{
    auto attributes = NSDictionary::dictionaryWithObjectsAndKeys({fieldFont(), NSFontAttributeName});
    auto textWidth = [&](const Ref<NSString>& s) {
        return s ? NSStringExt::sizeWithAttributes(s, attributes).width : 0;
    };
    auto before = m_cells[size_t(i)], after = m_cells[size_t(i + 1)];
    // The fields are right-aligned, so the left digits end at the right edge of their title rect
    // and the right digits start at their right edge minus the text width.
    const double end = NSMaxX(before->titleRectForBounds(m_rects[size_t(i)]));
    const double start = NSMaxX(after->titleRectForBounds(m_rects[size_t(i + 1)])) - textWidth(after->stringValue());
    NSRect r = m_colonRects[size_t(i)];
    const NSRect title = m_colonCells[size_t(i)]->titleRectForBounds(r);
    const double inset = title.origin.x - r.origin.x;
    // The separator's text is centred between the two digit runs, then the cell's title inset is
    // taken off. With ends 20 and 30, separator width 4 and inset 2, the origin is round(25 - 2) -
    // 2 = 21.
    r.origin.x = std::round((end + start) / 2 - textWidth(m_dateSeparatorStr) / 2) - inset;
    return r;
}
