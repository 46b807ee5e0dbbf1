#pragma once
// Date pickers over an NSDatePickerCell (see there) in the text-field
// styles. A click selects the element under it and gives the picker the
// keyboard; a click on the stepper steps the selected element. As first
// responder the picker shows its selected element highlighted and takes
// keys: digits set the element, Up and Down step it, Left and Right choose
// another, Tab and Shift-Tab move to the next or previous element and, past
// the last or the first, along the window's key-view loop. Every change of
// the date sends the action. "dateValue" and "value" are the date for key-value
// coding and bindings.
#include "AppKit/NSControl.h"
#include "AppKit/NSDatePickerCell.h"

class NSDatePicker : public NSControl {
    NS_OBJECT(NSDatePicker, NSControl)
protected:
    NSDatePicker() = default;

public:
    static const NSClass& cellClass();
    const NSClass& cellClassOfControl() const override { return cellClass(); }

    Ref<NSDatePickerCell> datePickerCell() const { return dynamic_ref_cast<NSDatePickerCell>(m_cell); }

    Ref<NSDate> dateValue() const;
    void setDateValue(const Ref<NSDate>& date);
    NSDatePickerStyle datePickerStyle() const;
    void setDatePickerStyle(NSDatePickerStyle style);
    NSDatePickerMode datePickerMode() const;
    void setDatePickerMode(NSDatePickerMode mode);
    NSDatePickerElementFlags datePickerElements() const;
    void setDatePickerElements(NSDatePickerElementFlags flags);
    bool isBezeled() const { return m_cell && m_cell->isBezeled(); }
    void setBezeled(bool flag);
    bool drawsBackground() const;
    void setDrawsBackground(bool flag);

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void mouseDown(const Ref<NSEvent>& event) override;
    void keyDown(const Ref<NSEvent>& event) override;
    void insertText(const Id& text) override;

    // The commands the keys are bound to.
    void moveUp(const Id&) { step(+1); }
    void moveDown(const Id&) { step(-1); }
    void moveLeft(const Id&);
    void moveRight(const Id&);
    void insertTab(const Id&);
    void insertBacktab(const Id&);

    static void describeClass(NSClassMembers<NSDatePicker>& m);

private:
    bool hasKeyboard() const;
    void step(int delta);
    void changed(bool dateChanged);
};
