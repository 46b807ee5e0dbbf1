#include "AppKit/NSDatePicker.h"

#include "Foundation/NSClass.h"

#include "AppKit/NSWindow.h"
#include "Foundation/NSArray.h"

NS_CLASS_DEFINE(NSDatePicker)

void NSDatePicker::describeClass(NSClassMembers<NSDatePicker>& m)
{
    m.property("dateValue", &NSDatePicker::dateValue, &NSDatePicker::setDateValue);
    // The name bindings use for a control's value.
    m.property("value", &NSDatePicker::dateValue, &NSDatePicker::setDateValue);
    m.action("moveUp:", &NSDatePicker::moveUp);
    m.action("moveDown:", &NSDatePicker::moveDown);
    m.action("moveLeft:", &NSDatePicker::moveLeft);
    m.action("moveRight:", &NSDatePicker::moveRight);
    m.action("insertTab:", &NSDatePicker::insertTab);
    m.action("insertBacktab:", &NSDatePicker::insertBacktab);
}

const NSClass& NSDatePicker::cellClass() { return NSDatePickerCell::staticClass(); }

Ref<NSDate> NSDatePicker::dateValue() const
{
    auto c = datePickerCell();
    return c ? c->dateValue() : nullptr;
}

void NSDatePicker::setDateValue(const Ref<NSDate>& date)
{
    if (auto c = datePickerCell()) c->setDateValue(date);
    setNeedsDisplay(true);
}

NSDatePickerStyle NSDatePicker::datePickerStyle() const
{
    auto c = datePickerCell();
    return c ? c->datePickerStyle() : NSTextFieldAndStepperDatePickerStyle;
}

void NSDatePicker::setDatePickerStyle(NSDatePickerStyle style)
{
    if (auto c = datePickerCell()) c->setDatePickerStyle(style);
}

NSDatePickerMode NSDatePicker::datePickerMode() const
{
    auto c = datePickerCell();
    return c ? c->datePickerMode() : NSSingleDateMode;
}

void NSDatePicker::setDatePickerMode(NSDatePickerMode mode)
{
    if (auto c = datePickerCell()) c->setDatePickerMode(mode);
}

NSDatePickerElementFlags NSDatePicker::datePickerElements() const
{
    auto c = datePickerCell();
    return c ? c->datePickerElements() : 0;
}

void NSDatePicker::setDatePickerElements(NSDatePickerElementFlags flags)
{
    if (auto c = datePickerCell()) c->setDatePickerElements(flags);
}

void NSDatePicker::setBezeled(bool flag)
{
    if (m_cell) m_cell->setBezeled(flag);
}

bool NSDatePicker::drawsBackground() const
{
    auto c = datePickerCell();
    return c && c->drawsBackground();
}

void NSDatePicker::setDrawsBackground(bool flag)
{
    if (auto c = datePickerCell()) c->setDrawsBackground(flag);
}

// --- Keyboard ---

bool NSDatePicker::hasKeyboard() const
{
    auto w = window();
    return w && w->firstResponder().get() == this;
}

bool NSDatePicker::becomeFirstResponder()
{
    if (auto c = datePickerCell()) {
        // Tabbing in backwards starts at the last element.
        auto w = window();
        const bool backwards = w && w->keyViewSelectionDirection() == NSSelectingPrevious;
        c->selectField(backwards ? c->numberOfFields() - 1 : std::max<NSInteger>(0, c->selectedField()));
        c->setShowsSelection(true);
    }
    return true;
}

bool NSDatePicker::resignFirstResponder()
{
    if (auto c = datePickerCell()) c->setShowsSelection(false);
    return true;
}

void NSDatePicker::mouseDown(const Ref<NSEvent>& event)
{
    auto c = datePickerCell();
    if (!c || !isEnabled()) return;
    Ref<NSDatePicker> self(this);
    const NSPoint p = convertPoint(event->locationInWindow(), nullptr);
    if (auto w = window(); w && !hasKeyboard() && acceptsFirstResponder()) w->makeFirstResponder(self);
    const NSRect stepper = c->stepperRectForBounds(bounds());
    if (!NSIsEmptyRect(stepper) && NSMouseInRect(p, stepper, isFlipped()))
        return step(NSStepperCell::arrowAt(p, stepper, isFlipped()));
    const NSInteger field = c->fieldAtPoint(p, bounds(), isFlipped());
    if (field >= 0) c->selectField(field);
}

void NSDatePicker::keyDown(const Ref<NSEvent>& event)
{
    if (!isEnabled() || !datePickerCell()) return NSControl::keyDown(event);
    interpretKeyEvents(NSArray::arrayWithObject(event));
}

void NSDatePicker::insertText(const Id& text)
{
    auto c = datePickerCell();
    auto s = text ? text->description() : nullptr;
    if (!c || !s) return;
    bool dateChanged = false;
    for (char16_t ch : s->utf16()) {
        // Anything but digits is for the element after this one, like a separator.
        if (ch >= u'0' && ch <= u'9') dateChanged |= c->typeDigit(int(ch - u'0'));
        else c->moveSelection(+1);
    }
    changed(dateChanged);
}

void NSDatePicker::moveLeft(const Id&)
{
    if (auto c = datePickerCell()) c->moveSelection(-1);
}

void NSDatePicker::moveRight(const Id&)
{
    if (auto c = datePickerCell()) c->moveSelection(+1);
}

void NSDatePicker::insertTab(const Id&)
{
    auto c = datePickerCell();
    if (c && c->moveSelection(+1)) return;
    if (auto w = window()) w->selectNextKeyView(Id(this));
}

void NSDatePicker::insertBacktab(const Id&)
{
    auto c = datePickerCell();
    if (c && c->moveSelection(-1)) return;
    if (auto w = window()) w->selectPreviousKeyView(Id(this));
}

void NSDatePicker::step(int delta)
{
    auto c = datePickerCell();
    if (!c || !isEnabled()) return;
    changed(c->stepSelectedField(delta));
}

void NSDatePicker::changed(bool dateChanged)
{
    setNeedsDisplay(true);
    if (dateChanged) sendAction(action(), target());
}
