// Date pickers in their text-field styles, written by ICU for the locale and
// edited by injected keys and clicks.
#include <gtest/gtest.h>

#include <ctime>

#include "../ControlsFixture.h"
#include "AppKit/ControlText.h"
#include "AppKit/NSDatePicker.h"
#include "AppKit/NSTextField.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSTimeZone.h"

namespace {

Ref<NSDate> utcDate(int year, int month, int day)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    return NSDate::dateWithTimeIntervalSince1970(double(timegm(&t)));
}

class DatePickerTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("UTC"_ns));
        NSLocale::setCurrentLocale(NSLocale::localeWithLocaleIdentifier("en_US"_ns));
        picker = add<NSDatePicker>(NSMakeRect(20, 200, 120, 22));
        picker->setDatePickerElements(NSYearMonthDayDatePickerElementFlag);
        other = add<NSTextField>(NSMakeRect(20, 100, 120, 22));
        picker->setNextKeyView(other);
        other->setNextKeyView(picker);
        pump();
    }
    void TearDown() override
    {
        NSLocale::setCurrentLocale(nullptr);
        NSTimeZone::setDefaultTimeZone(nullptr);
        ControlsTest::TearDown();
    }
    std::string shown() const { return picker->datePickerCell()->stringValue()->UTF8String(); }
    // Clicks the middle of element `index` as the picker writes it.
    void clickField(size_t index)
    {
        auto cell = picker->datePickerCell();
        const auto text = cell->text();
        ASSERT_LT(index, text.fields.size());
        const auto carets = ControlText::caretOffsets(text.text, cell->textStyle());
        const NSRange r = text.fields[index].range;
        const NSRect area = cell->textRectForBounds(picker->bounds());
        clickAt(onScreen(picker,
                         NSMakePoint(area.origin.x + (carets[r.location] + carets[NSMaxRange(r)]) / 2, NSMidY(area))));
    }

    Ref<NSDatePicker> picker;
    Ref<NSTextField> other;
};

}

TEST_F(DatePickerTest, TheDateIsWrittenInTheLocalesOrderAndNilShowsNothing)
{
    using DatePickerElements::Element;
    struct Case {
        const char* locale;
        const char* text;
        std::vector<Element> order;
    };
    const Case cases[] = {
        {"en_US", "3/14/2024", {Element::Month, Element::Day, Element::Year}},
        {"de_DE", "14.3.2024", {Element::Day, Element::Month, Element::Year}},
        {"ja_JP", "2024/3/14", {Element::Year, Element::Month, Element::Day}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        NSLocale::setCurrentLocale(NSLocale::localeWithLocaleIdentifier(NSString::stringWithUTF8String(c.locale)));
        picker->setDateValue(utcDate(2024, 3, 14));
        EXPECT_EQ(shown(), c.text);
        const auto text = picker->datePickerCell()->text();
        ASSERT_EQ(text.fields.size(), c.order.size());
        for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(text.fields[i].element, c.order[i]) << i;
    }
    picker->setDateValue(nullptr);
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(picker->objectValue());
    EXPECT_EQ(picker->datePickerCell()->numberOfFields(), 3);

    // Year and month only.
    NSLocale::setCurrentLocale(NSLocale::localeWithLocaleIdentifier("en_US"_ns));
    picker->setDatePickerElements(NSYearMonthDatePickerElementFlag);
    picker->setDateValue(utcDate(2024, 3, 14));
    EXPECT_EQ(shown(), "3/2024");
}

TEST_F(DatePickerTest, KeysStepTypeAndMoveBetweenTheElements)
{
    picker->setDateValue(utcDate(2024, 1, 31));
    clickField(0);  // the month
    EXPECT_EQ(window->firstResponder().get(), picker.get());
    EXPECT_EQ(picker->datePickerCell()->selectedField(), 0);

    // A step keeps the other elements; the day is cut to February's end.
    key(kVK_UpArrow);
    EXPECT_EQ(shown(), "2/29/2024");
    key(kVK_DownArrow);
    key(kVK_DownArrow);
    EXPECT_EQ(shown(), "12/29/2024");  // wraps inside the month element
    key(kVK_RightArrow);
    key(kVK_UpArrow);
    key(kVK_UpArrow);
    key(kVK_UpArrow);
    EXPECT_EQ(shown(), "12/1/2024");  // the day wraps round, the month stays
    EXPECT_EQ(recorder->count, 6);
    EXPECT_EQ(recorder->lastSender.get(), picker.get());

    // Typed digits: "1" then "2" make a full month and move on; "5" can take
    // no second digit; four digits fill the year.
    key(kVK_LeftArrow);
    type(u"12");
    EXPECT_EQ(picker->datePickerCell()->selectedField(), 1);
    type(u"5");
    EXPECT_EQ(picker->datePickerCell()->selectedField(), 2);
    type(u"1999");
    EXPECT_EQ(shown(), "12/5/1999");
    // A digit past the element's range starts the number again.
    clickField(0);
    type(u"3");
    EXPECT_EQ(shown(), "3/5/1999");
    EXPECT_EQ(picker->datePickerCell()->selectedField(), 1);  // 3 takes no second digit
    clickField(0);
    type(u"1");
    type(u"5");  // 15 is no month: 5 instead
    EXPECT_EQ(shown(), "5/5/1999");
}

TEST_F(DatePickerTest, TabMovesThroughTheElementsThenAlongTheKeyViewLoop)
{
    picker->setDateValue(utcDate(2024, 3, 14));
    clickField(0);
    key(kVK_Tab);
    EXPECT_EQ(picker->datePickerCell()->selectedField(), 1);
    key(kVK_Tab);
    key(kVK_Tab);
    EXPECT_NE(window->firstResponder().get(), picker.get());
    EXPECT_TRUE(other->currentEditor());
    // Shift-Tab comes back in at the last element.
    key(kVK_Tab, NSShiftKeyMask);
    EXPECT_EQ(window->firstResponder().get(), picker.get());
    EXPECT_EQ(picker->datePickerCell()->selectedField(), 2);
    EXPECT_EQ(recorder->count, 0);
}

TEST_F(DatePickerTest, AnEmptyPickerStartsFromTodayAndTheStepperSteps)
{
    Clock::useVirtualClock(utcDate(2024, 5, 10)->timeIntervalSinceReferenceDate());
    picker->setDateValue(nullptr);
    window->makeFirstResponder(picker);
    key(kVK_UpArrow);
    EXPECT_EQ(shown(), "6/10/2024");
    EXPECT_EQ(recorder->count, 1);
    picker->setDateValue(nullptr);
    type(u"7");
    EXPECT_EQ(shown(), "7/10/2024");

    // The stepper's lower half steps the selected element down.
    picker->setDatePickerStyle(NSTextFieldAndStepperDatePickerStyle);
    picker->setDateValue(utcDate(2024, 3, 14));
    picker->datePickerCell()->selectField(1);
    const NSRect stepper = picker->datePickerCell()->stepperRectForBounds(picker->bounds());
    recorder->count = 0;
    clickAt(onScreen(picker, NSMakePoint(NSMidX(stepper), NSMaxY(stepper) - 3)));  // flipped: the lower half
    EXPECT_EQ(shown(), "3/13/2024");
    EXPECT_EQ(recorder->count, 1);
    // The text-field style has no stepper.
    picker->setDatePickerStyle(NSTextFieldDatePickerStyle);
    EXPECT_TRUE(NSIsEmptyRect(picker->datePickerCell()->stepperRectForBounds(picker->bounds())));
}
