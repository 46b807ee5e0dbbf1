#pragma once
// The cell of date pickers in their text-field styles: the date written by
// ICU in the current locale's order for the picker's elements (year, month,
// day), one element selected at a time for the keyboard, and, in the
// text-field-and-stepper style, a stepper at the right edge. A nil date shows
// an empty field; the first key that changes an element starts from today.
//
// The keys change the selected element: a typed number sets it (digits add
// up until the element is full, which moves on to the next one), a step
// adds or takes one with wrap-round inside the element, the other elements
// staying (a day past the new month's end is cut to it).
#include "AppKit/DatePickerElements.h"
#include "AppKit/NSActionCell.h"
#include "AppKit/NSStepperCell.h"
#include "Foundation/NSDate.h"

enum NSDatePickerStyle : NSUInteger {
    NSTextFieldAndStepperDatePickerStyle = 0,
    NSClockAndCalendarDatePickerStyle = 1,
    NSTextFieldDatePickerStyle = 2,
};

enum NSDatePickerMode : NSUInteger { NSSingleDateMode = 0, NSRangeDateMode = 1 };

using NSDatePickerElementFlags = NSUInteger;
inline constexpr NSDatePickerElementFlags NSYearMonthDatePickerElementFlag = 0x00c0;
inline constexpr NSDatePickerElementFlags NSYearMonthDayDatePickerElementFlag = 0x00e0;

class NSDatePickerCell : public NSActionCell {
    NS_OBJECT(NSDatePickerCell, NSActionCell)
protected:
    NSDatePickerCell() = default;

public:
    Ref<NSCell> initTextCell(const Ref<NSString>& text) override;

    // nil: no date, an empty field.
    Ref<NSDate> dateValue() const { return m_date; }
    void setDateValue(const Ref<NSDate>& date);
    Id objectValue() const override { return m_date; }
    // A date, or nil; other values leave the cell as it is.
    void setObjectValue(const Id& value) override;
    Ref<NSString> stringValue() const override;

    NSDatePickerStyle datePickerStyle() const { return m_style; }
    void setDatePickerStyle(NSDatePickerStyle style);
    // Only a single date is kept; the range mode is taken as single.
    NSDatePickerMode datePickerMode() const { return m_mode; }
    void setDatePickerMode(NSDatePickerMode mode) { m_mode = mode; }
    NSDatePickerElementFlags datePickerElements() const { return m_elements; }
    void setDatePickerElements(NSDatePickerElementFlags flags);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool flag);

    // The text shown and where each element stands in it (the order of the
    // elements even while there is no date).
    DatePickerElements::Text text() const;
    NSInteger numberOfFields() const;
    // The element the keys change, -1 for none.
    NSInteger selectedField() const { return m_selectedField; }
    void selectField(NSInteger index);
    // The element under a point of the cell frame (the nearest one), -1 with none.
    NSInteger fieldAtPoint(NSPoint point, const NSRect& cellFrame, bool flipped) const;

    // Each answers whether the date changed.
    bool stepSelectedField(int delta);
    bool typeDigit(int digit);
    // Moves the selection; NO at the end it moves towards.
    bool moveSelection(int direction);
    // Forgets the digits typed into the element so far.
    void endTyping() { m_typed = 0, m_typedDigits = 0; }

    // Shows the selected element highlighted (the picker has the keyboard).
    void setShowsSelection(bool flag);
    NSRect textRectForBounds(const NSRect& bounds) const;
    NSRect stepperRectForBounds(const NSRect& bounds) const;
    NSStepperCell* stepperCell() const { return m_stepper.get(); }

    NSSize cellSizeForBounds(const NSRect& bounds) const override;
    void drawWithFrame(const NSRect& cellFrame, const Ref<NSView>& controlView) override;
    void drawInteriorWithFrame(const NSRect& cellFrame, const Ref<NSView>& controlView) override;

protected:
    void copyValuesFrom(const NSCell& other) override;

private:
    double millis() const;
    std::u16string zone() const;
    // The date an edit starts from: the cell's, else today.
    double editingMillis() const;
    bool change(double millis);

    Ref<NSDate> m_date;
    NSDatePickerStyle m_style = NSTextFieldAndStepperDatePickerStyle;
    NSDatePickerMode m_mode = NSSingleDateMode;
    NSDatePickerElementFlags m_elements = NSYearMonthDayDatePickerElementFlag;
    bool m_drawsBackground = true;
    bool m_showsSelection = false;
    NSInteger m_selectedField = 0;
    int m_typed = 0;
    int m_typedDigits = 0;
    Ref<NSStepperCell> m_stepper;
};
