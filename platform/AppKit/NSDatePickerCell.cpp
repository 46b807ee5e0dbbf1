#include "AppKit/NSDatePickerCell.h"

#include "Foundation/NSClass.h"

#include <algorithm>
#include <cmath>

#include "AppKit/ControlText.h"
#include "AppKit/NSBezierPath.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSGraphics.h"
#include "AppKit/NSGraphicsContext.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSTimeZone.h"

NS_CLASS_DEFINE(NSDatePickerCell)

namespace {

constexpr CGFloat kInset = 3;
constexpr CGFloat kStepperWidth = 13;

int maxDigits(DatePickerElements::Element e) { return e == DatePickerElements::Element::Year ? 4 : 2; }

}  // namespace

Ref<NSCell> NSDatePickerCell::initTextCell(const Ref<NSString>& text)
{
    NSActionCell::initTextCell(""_ns);
    m_objectValue = nullptr;
    m_date = nullptr;
    m_style = NSTextFieldAndStepperDatePickerStyle;
    m_mode = NSSingleDateMode;
    m_elements = NSYearMonthDayDatePickerElementFlag;
    m_drawsBackground = true;
    m_bezeled = true;
    m_selectedField = 0;
    m_stepper = alloc<NSStepperCell>();
    m_stepper->initTextCell(""_ns);
    return this;
}

// --- Value ---

void NSDatePickerCell::setDateValue(const Ref<NSDate>& date)
{
    m_date = date;
    endTyping();
    redisplay();
}

void NSDatePickerCell::setObjectValue(const Id& value)
{
    if (!value) return setDateValue(nullptr);
    if (auto date = dynamic_ref_cast<NSDate>(value)) setDateValue(date);
}

Ref<NSString> NSDatePickerCell::stringValue() const { return NSString::stringWithUTF16(text().text); }

double NSDatePickerCell::millis() const
{
    return m_date ? DateMillisecondsSince1970(m_date->timeIntervalSinceReferenceDate()) : 0;
}

double NSDatePickerCell::editingMillis() const
{
    return m_date ? millis() : DateMillisecondsSince1970(CFAbsoluteTimeGetCurrent());
}

std::u16string NSDatePickerCell::zone() const { return NSTimeZone::defaultTimeZone()->icuIdentifier(); }

bool NSDatePickerCell::change(double newMillis)
{
    const bool changed = !m_date || newMillis != millis();
    if (!changed) return false;
    m_date = NSDate::dateWithTimeIntervalSince1970(newMillis / 1000.0);
    redisplay();
    return true;
}

// --- Looks ---

void NSDatePickerCell::setDatePickerStyle(NSDatePickerStyle style)
{
    m_style = style;
    redisplay();
}

void NSDatePickerCell::setDatePickerElements(NSDatePickerElementFlags flags)
{
    m_elements = flags;
    m_selectedField = 0;
    endTyping();
    redisplay();
}

void NSDatePickerCell::setDrawsBackground(bool flag)
{
    m_drawsBackground = flag;
    redisplay();
}

void NSDatePickerCell::setShowsSelection(bool flag)
{
    if (m_showsSelection == flag) return;
    m_showsSelection = flag;
    if (!flag) endTyping();
    redisplay();
}

// --- Elements ---

DatePickerElements::Text NSDatePickerCell::text() const
{
    auto shown = DatePickerElements::format(editingMillis(), unsigned(m_elements),
                                            NSLocale::currentLocale()->icuLocaleID(), zone());
    // Without a date only the order of the elements counts.
    if (!m_date) shown.text.clear();
    return shown;
}

NSInteger NSDatePickerCell::numberOfFields() const { return NSInteger(text().fields.size()); }

void NSDatePickerCell::selectField(NSInteger index)
{
    const NSInteger n = numberOfFields();
    const NSInteger chosen = n == 0 ? -1 : std::clamp<NSInteger>(index, 0, n - 1);
    if (chosen != m_selectedField) endTyping();
    m_selectedField = chosen;
    redisplay();
}

bool NSDatePickerCell::moveSelection(int direction)
{
    const NSInteger next = m_selectedField + direction;
    if (next < 0 || next >= numberOfFields()) return false;
    selectField(next);
    return true;
}

NSInteger NSDatePickerCell::fieldAtPoint(NSPoint point, const NSRect& cellFrame, bool) const
{
    const auto shown = text();
    if (shown.fields.empty()) return -1;
    if (shown.text.empty()) return 0;
    const NSRect area = textRectForBounds(cellFrame);
    const auto carets = ControlText::caretOffsets(shown.text, m_textStyle);
    const CGFloat x = point.x - area.origin.x;
    NSInteger best = 0;
    CGFloat bestDistance = INFINITY;
    for (size_t i = 0; i < shown.fields.size(); ++i) {
        const NSRange r = shown.fields[i].range;
        const CGFloat from = carets[r.location], to = carets[r.location + r.length];
        const CGFloat distance = x < from ? from - x : x > to ? x - to : 0;
        if (distance < bestDistance) bestDistance = distance, best = NSInteger(i);
    }
    return best;
}

bool NSDatePickerCell::stepSelectedField(int delta)
{
    const auto shown = text();
    if (m_selectedField < 0 || size_t(m_selectedField) >= shown.fields.size()) return false;
    endTyping();
    return change(
        DatePickerElements::step(editingMillis(), shown.fields[size_t(m_selectedField)].element, delta, zone()));
}

bool NSDatePickerCell::typeDigit(int digit)
{
    const auto shown = text();
    if (m_selectedField < 0 || size_t(m_selectedField) >= shown.fields.size() || digit < 0 || digit > 9) return false;
    const auto element = shown.fields[size_t(m_selectedField)].element;
    const double start = editingMillis();
    const int top = DatePickerElements::maximum(start, element, zone());
    int typed = m_typed * 10 + digit;
    int digits = m_typedDigits + 1;
    // A digit that would overflow the element starts a new number.
    if (digits > maxDigits(element) || typed > top) typed = digit, digits = 1;
    m_typed = typed, m_typedDigits = digits;
    bool changed = false;
    if (auto set = DatePickerElements::set(start, element, typed, zone())) changed = change(*set);
    // A full element hands the keys on to the next one.
    const bool full = digits == maxDigits(element) || typed * 10 > top;
    if (full && size_t(m_selectedField) + 1 < shown.fields.size()) selectField(m_selectedField + 1);
    else if (full) endTyping();
    return changed;
}

// --- Geometry and drawing ---

NSRect NSDatePickerCell::stepperRectForBounds(const NSRect& bounds) const
{
    if (m_style != NSTextFieldAndStepperDatePickerStyle) return NSZeroRect;
    return NSMakeRect(NSMaxX(bounds) - kStepperWidth, bounds.origin.y, kStepperWidth, bounds.size.height);
}

NSRect NSDatePickerCell::textRectForBounds(const NSRect& bounds) const
{
    NSRect field = bounds;
    if (m_style == NSTextFieldAndStepperDatePickerStyle) field.size.width -= kStepperWidth + 2;
    return NSInsetRect(field, kInset, 1);
}

NSSize NSDatePickerCell::cellSizeForBounds(const NSRect&) const
{
    const auto shown =
        DatePickerElements::format(DateMillisecondsSince1970(CFAbsoluteTimeGetCurrent()), unsigned(m_elements),
                                   NSLocale::currentLocale()->icuLocaleID(), zone());
    CGFloat width = std::ceil(ControlText::width(shown.text, m_textStyle)) + 2 * kInset + 2;
    if (m_style == NSTextFieldAndStepperDatePickerStyle) width += kStepperWidth + 2;
    return NSMakeSize(width, std::ceil(ControlText::lineHeight(m_textStyle)) + 4);
}

void NSDatePickerCell::drawWithFrame(const NSRect& frame, const Ref<NSView>& view)
{
    NSRect field = frame;
    if (m_style == NSTextFieldAndStepperDatePickerStyle) field.size.width -= kStepperWidth + 2;
    if (m_drawsBackground) {
        (m_enabled ? NSColor::textBackgroundColor() : NSColor::controlColor())->setFill();
        NSRectFill(field);
    }
    if (m_bezeled || m_bordered) {
        (m_bezeled ? NSColor::grayColor() : NSColor::blackColor())->setFill();
        NSFrameRect(field);
    }
    drawInteriorWithFrame(frame, view);
    if (m_style == NSTextFieldAndStepperDatePickerStyle && m_stepper) {
        m_stepper->setEnabled(m_enabled);
        m_stepper->drawWithFrame(stepperRectForBounds(frame), view);
    }
}

void NSDatePickerCell::drawInteriorWithFrame(const NSRect& frame, const Ref<NSView>&)
{
    const auto shown = text();
    if (shown.text.empty()) return;
    const NSRect area = textRectForBounds(frame);
    NSGraphicsContext::saveGraphicsState();
    NSRectClip(area);
    if (m_showsSelection && m_enabled && m_selectedField >= 0 && size_t(m_selectedField) < shown.fields.size()) {
        const auto carets = ControlText::caretOffsets(shown.text, m_textStyle);
        const NSRange r = shown.fields[size_t(m_selectedField)].range;
        const CGFloat height = std::ceil(ControlText::lineHeight(m_textStyle));
        const NSRect mark = NSMakeRect(area.origin.x + carets[r.location] - 1,
                                       area.origin.y + std::floor((area.size.height - height) / 2),
                                       carets[r.location + r.length] - carets[r.location] + 2, height);
        NSColor::selectedTextBackgroundColor()->setFill();
        NSRectFill(mark);
    }
    ControlText::drawInRect(shown.text, area, m_textStyle,
                            m_enabled ? NSColor::controlTextColor() : NSColor::disabledControlTextColor(), 0);
    NSGraphicsContext::restoreGraphicsState();
}

void NSDatePickerCell::copyValuesFrom(const NSCell& other)
{
    NSActionCell::copyValuesFrom(other);
    auto o = dynamic_cast<const NSDatePickerCell*>(&other);
    if (!o) return;
    m_date = o->m_date;
    m_style = o->m_style;
    m_mode = o->m_mode;
    m_elements = o->m_elements;
    m_drawsBackground = o->m_drawsBackground;
    m_selectedField = o->m_selectedField;
    m_stepper = o->m_stepper ? dynamic_ref_cast<NSStepperCell>(o->m_stepper->copy()) : nullptr;
}
