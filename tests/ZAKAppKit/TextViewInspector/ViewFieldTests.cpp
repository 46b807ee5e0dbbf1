// The view-field kinds: how each maps values onto its control, what a
// user's change writes back, and how they show in a read-only inspector.
#include "AppKit/NSArrayController.h"
#include "AppKit/NSColorWell.h"
#include "AppKit/NSDatePicker.h"
#include "AppKit/NSLevelIndicator.h"
#include "AppKit/NSPopUpButton.h"
#include "AppKit/NSText.h"
#include "AppKit/NSTokenField.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSNull.h"
#include "InspectorFixture.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCheckboxField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorColorField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCountryField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorDateField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorImageField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorRatingField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTokenListField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTokenListFieldItem.h"

using Label = ZAKTextViewInspectorFieldLabel;
using Checkbox = ZAKTextViewInspectorCheckboxField;

namespace {

Ref<NSNumber> number(int n) { return NSNumber::numberWithInt(n); }
Ref<NSNumber> yes() { return NSNumber::numberWithBool(true); }
Ref<NSNumber> no() { return NSNumber::numberWithBool(false); }
Ref<NSArray> array(std::initializer_list<Id> values) { return NSArray::arrayWithObjects(values); }

// The middle of a control in screen points.
NSPoint middleOf(const Ref<NSView>& view)
{
    NSRect r = view->convertRectToView(view->bounds(), nullptr);
    NSRect frame = view->window()->frame();
    return NSMakePoint(frame.origin.x + NSMidX(r), frame.origin.y + NSMidY(r));
}

}

TEST(InspectorViewFields, CheckboxStateByValue)
{
    struct Case {
        Id value;
        Id on;  // ONValue; nil keeps YES
        NSInteger state;
        bool enabled;
    } cases[] = {
        {yes(), nullptr, NSOnState, true},
        {no(), nullptr, NSOffState, true},
        {number(2), number(2), NSOnState, true},
        {number(1), number(2), NSOffState, true},
        {array({yes(), no()}), nullptr, NSMixedState, true},
        {array({yes(), yes()}), nullptr, NSOnState, true},
        {array({no()}), nullptr, NSOffState, true},
        {NSArray::array(), nullptr, NSOffState, false},
        {nullptr, nullptr, NSOffState, false},
    };
    for (const auto& c : cases) {
        auto field = Checkbox::fieldWithIdentifier("c"_ns, nullptr);
        if (c.on) field->setONValue(dynamic_ref_cast<NSNumber>(c.on));
        field->setValue(yes());  // a state shown before must not linger
        field->setValue(c.value);
        EXPECT_EQ(field->button()->state(), c.state) << (&c - cases);
        EXPECT_EQ(field->button()->isEnabled(), c.enabled) << (&c - cases);
    }
}

TEST(InspectorViewFields, OtherControlsByValue)
{
    auto red = NSColor::redColor(), blue = NSColor::blueColor();
    auto colour = ZAKTextViewInspectorColorField::fieldWithIdentifier("c"_ns, nullptr);
    struct ColourCase {
        Id value;
        Ref<NSColor> shown;
    } colours[] = {
        {red, red},
        {array({red, blue}), NSColor::clearColor()},
        {array({red, red}), red},
        {array({NSNull::null()}), NSColor::clearColor()},
        {NSArray::array(), NSColor::clearColor()},
        {nullptr, NSColor::blackColor()},
    };
    for (const auto& c : colours) {
        colour->setValue(c.value);
        EXPECT_TRUE(colour->colorWell()->color()->isEqual(c.shown.get())) << (&c - colours);
    }

    auto rating = ZAKTextViewInspectorRatingField::fieldWithIdentifier("r"_ns, nullptr);
    struct RatingCase {
        Id value;
        NSInteger stars;
    } ratings[] = {
        {number(3), 3},
        {array({number(2), number(4)}), 0},
        {array({number(4), number(4)}), 4},
        {nullptr, 0},
    };
    for (const auto& c : ratings) {
        rating->setValue(number(5));
        rating->setValue(c.value);
        EXPECT_EQ(rating->levelIndicator()->integerValue(), c.stars) << (&c - ratings);
    }
    EXPECT_TRUE(rating->viewShouldAlwaysBeVisible());
    EXPECT_TRUE(rating->isEditable());

    auto date = ZAKTextViewInspectorDateField::fieldWithIdentifier("d"_ns, nullptr);
    auto first = NSDate::dateWithTimeIntervalSinceReferenceDate(86400 * 1000);
    date->setValue(first);
    EXPECT_EQ(date->datePicker()->dateValue(), first);
    // An equal date is not set again.
    date->setValue(NSDate::dateWithTimeIntervalSinceReferenceDate(86400 * 1000));
    EXPECT_EQ(date->datePicker()->dateValue(), first);
    date->setValue(array({first, first}));
    EXPECT_FALSE(date->datePicker()->dateValue());

    auto image = ZAKTextViewInspectorImageField::fieldWithIdentifier("i"_ns, nullptr);
    EXPECT_EQ(image->minimumHeight(), 120);
    EXPECT_EQ(image->imageView()->frame().size, NSMakeSize(120, 120));
    image->setValue(NSImage::initWithSize(NSMakeSize(4, 4)));
    EXPECT_TRUE(image->imageView()->image());
    image->setValue("not an image"_ns);
    EXPECT_FALSE(image->imageView()->image());
}

TEST(InspectorViewFields, CopiesAndSeparators)
{
    auto field = Checkbox::fieldWithIdentifier("c"_ns, Label::fieldLabelWithString("Done"_ns));
    field->setViewShouldAlwaysBeVisible(true);
    field->setViewShouldNotShowAtAttachmentPosition(true);
    auto copy = dynamic_ref_cast<Checkbox>(field->copy());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->button());
    EXPECT_NE(copy->button(), field->button());
    EXPECT_EQ(copy->button()->target(), Id(copy));
    EXPECT_TRUE(copy->viewShouldAlwaysBeVisible());
    EXPECT_TRUE(copy->viewShouldNotShowAtAttachmentPosition());
    EXPECT_TRUE(copy->viewWidthShouldBeAdjusted());

    // Separators made in the same millisecond still have identifiers of their own.
    auto a = ZAKTextViewInspectorViewField::separatorField();
    auto b = ZAKTextViewInspectorViewField::separatorField();
    EXPECT_TRUE(a->isSeparator());
    EXPECT_FALSE(a->identifier()->isEqualToString(b->identifier()));
    EXPECT_TRUE(ZAKTextViewInspectorViewField::separatorFieldWithIdentifier("line"_ns)->identifier()->isEqualToString(
        "line"_ns));
}

class InspectorViewFieldTest : public InspectorTest { };

TEST_F(InspectorViewFieldTest, ACheckboxClickWritesOnValueOrZeroNeverMixed)
{
    auto first = NSMutableDictionary::dictionary(), second = NSMutableDictionary::dictionary();
    first->setValueForKey(yes(), "done"_ns);
    second->setValueForKey(no(), "done"_ns);
    auto selection = NSMutableArray::arrayWithArray(array({first, second}));
    auto owner = NSMutableDictionary::dictionary();
    owner->setValueForKey(selection, "items"_ns);
    auto field = Checkbox::fieldWithIdentifier("done"_ns, Label::fieldLabelWithString("Done"_ns));
    field->bind("value"_ns, owner, "items.done"_ns, nullptr);
    inspector->addField(field);
    inspector->display();
    pump();
    EXPECT_EQ(field->button()->state(), NSMixedState);
    click(middleOf(field->button()));
    auto written = dynamic_ref_cast<NSArray>(owner->valueForKeyPath("items.done"_ns));
    ASSERT_TRUE(written);
    const Id now = written->objectAtIndex(0);
    EXPECT_TRUE(now->isEqual(yes().get()) || now->isEqual(number(0).get()));
    EXPECT_TRUE(written->objectAtIndex(1)->isEqual(now.get()));
    EXPECT_NE(field->button()->state(), NSMixedState);
}

TEST_F(InspectorViewFieldTest, RatingClicksAndColourChangesReachTheModel)
{
    model->setValueForKey(number(1), "rating"_ns);
    auto rating =
        ZAKTextViewInspectorRatingField::fieldWithIdentifier("rating"_ns, Label::fieldLabelWithString("Rating"_ns));
    rating->bind("value"_ns, model, "rating"_ns, nullptr);
    auto colour =
        ZAKTextViewInspectorColorField::fieldWithIdentifier("colour"_ns, Label::fieldLabelWithString("Colour"_ns));
    colour->bind("value"_ns, model, "colour"_ns, nullptr);
    inspector->beginFieldEditing();
    inspector->addFieldsArray(array({rating, colour}));
    inspector->endFieldEditing();
    inspector->display();
    pump();
    auto stars = rating->levelIndicator();
    NSRect r = stars->convertRectToView(stars->bounds(), nullptr);
    const NSRect frame = window->frame();
    click(NSMakePoint(frame.origin.x + r.origin.x + r.size.width * 0.9, frame.origin.y + NSMidY(r)));
    EXPECT_EQ(dynamic_ref_cast<NSNumber>(model->objectForKey("rating"_ns))->integerValue(), 5);

    colour->colorWell()->setColor(NSColor::redColor());
    colour->colorWellChanged(colour->colorWell());
    EXPECT_TRUE(model->objectForKey("colour"_ns)->isEqual(NSColor::redColor().get()));
}

TEST_F(InspectorViewFieldTest, ReadOnlyViewFields)
{
    model->setValueForKey(number(3), "rating"_ns);
    model->setValueForKey(yes(), "done"_ns);
    model->setValueForKey(no(), "other"_ns);
    model->setValueForKey(NSDate::dateWithTimeIntervalSinceReferenceDate(0), "when"_ns);
    auto label = [](const char* text) { return Label::fieldLabelWithString(NSString::stringWithUTF8String(text)); };
    auto rating = ZAKTextViewInspectorRatingField::fieldWithIdentifier("rating"_ns, label("Rating"));
    auto done = Checkbox::fieldWithIdentifier("done"_ns, label("Done"));
    auto other = Checkbox::fieldWithIdentifier("other"_ns, label("Other"));
    auto when = ZAKTextViewInspectorDateField::fieldWithIdentifier("when"_ns, label("When"));
    for (const auto& f : std::vector<Ref<ZAKTextViewInspectorViewField>>{rating, done, other, when})
        f->bind("value"_ns, model, f->identifier(), nullptr);
    inspector->setEditableState(false);
    inspector->beginFieldEditing();
    inspector->addFieldsArray(array({rating, done, other, when}));
    inspector->endFieldEditing();
    // Stars stay; an unchecked box and a date without replacement text leave.
    EXPECT_EQ(text(), u"\n\tRating:\t\uFFFC\n\tDone:\tYes\n");
    auto separator = ZAKTextViewInspectorViewField::separatorField();
    inspector->addField(separator);
    EXPECT_EQ(text(), u"\n\tRating:\t\uFFFC\n\tDone:\tYes\n\uFFFC\n");
    EXPECT_EQ(separator->view()->frame().size.width, 420 - 2 * 5);
}

// Tab goes through every field that can be edited, in the order shown:
// text values are selected, controls get the keyboard, Tab from a control
// goes on to the next field, and Shift+Tab comes back the same way.
TEST_F(InspectorViewFieldTest, TabGivesEachEditableFieldItsTurn)
{
    model->setValueForKey("Ada"_ns, "name"_ns);
    model->setValueForKey(yes(), "done"_ns);
    model->setValueForKey(NSColor::redColor(), "colour"_ns);
    model->setValueForKey(NSDate::dateWithTimeIntervalSinceReferenceDate(0), "born"_ns);
    model->setValueForKey(number(3), "rating"_ns);
    model->setValueForKey("GB"_ns, "country"_ns);
    model->setValueForKey("Notes"_ns, "note"_ns);
    auto bound = [&](const auto& field, const char* key) {
        field->bind("value"_ns, model, NSString::stringWithUTF8String(key), nullptr);
        return field;
    };
    auto done = Checkbox::fieldWithIdentifier("done"_ns, Label::fieldLabelWithString("Done"_ns));
    auto colour =
        ZAKTextViewInspectorColorField::fieldWithIdentifier("colour"_ns, Label::fieldLabelWithString("Colour"_ns));
    auto born = ZAKTextViewInspectorDateField::fieldWithIdentifier("born"_ns, Label::fieldLabelWithString("Born"_ns));
    auto rating =
        ZAKTextViewInspectorRatingField::fieldWithIdentifier("rating"_ns, Label::fieldLabelWithString("Rating"_ns));
    auto country =
        ZAKTextViewInspectorCountryField::fieldWithIdentifier("country"_ns, Label::fieldLabelWithString("Country"_ns));
    auto phones = ZAKTextViewInspectorTokenListField::fieldWithIdentifier("phones"_ns, "Phone"_ns,
                                                                          Label::fieldLabelWithString("Phones"_ns));
    auto controller =
        static_ref_cast<NSArrayController>(NSObject::alloc<NSArrayController>()->initWithContent(nullptr));
    controller->setObjectClass(&NSString::staticClass());
    phones->bindToObject(controller, "arrangedObjects"_ns, "self"_ns, nullptr);
    controller->setContent(NSMutableArray::arrayWithObjects({"+44 20 7946 0958"_ns}));
    inspector->beginFieldEditing();
    inspector->addFieldsArray(
        array({textField("name", "Name", "Name"), bound(done, "done"), bound(colour, "colour"), bound(born, "born"),
               bound(rating, "rating"), bound(country, "country"), phones, textField("note", "Note", "Note")}));
    inspector->endFieldEditing();
    inspector->display();
    pump();
    // A row's edit rebuilds the rows: the phone's control is looked up anew.
    auto phoneField = [&] {
        auto row = dynamic_ref_cast<ZAKTextViewInspectorTokenListFieldItem>(phones->rowAtIndex(0));
        return row ? Ref<NSView>(row->tokenField()) : nullptr;
    };

    // What has the keyboard: a selected value's text, or the control.
    auto focus = [&]() -> std::string {
        auto first = window->firstResponder();
        if (auto editor = dynamic_ref_cast<NSText>(first); editor && editor->isFieldEditor())
            first = dynamic_ref_cast<NSResponder>(editor->delegate());
        if (first == Ref<NSResponder>(inspector)) return NSString::stringWithUTF16(selectedText())->UTF8String();
        const std::pair<Ref<NSView>, const char*> controls[] = {
            {done->button(), "check box"},        {colour->colorWell(), "colour"},     {born->datePicker(), "date"},
            {rating->levelIndicator(), "rating"}, {country->popUpButton(), "country"}, {phoneField(), "phone"},
        };
        for (const auto& [view, name] : controls)
            if (first == Ref<NSResponder>(view)) return name;
        return std::string("elsewhere:") + (first ? first->className()->UTF8String() : "nil");
    };
    // The fields Tab (or Shift+Tab) reaches in turn; the date picker takes
    // the key through its elements before it lets go (how many depends on
    // the element it starts at), so repeats of it count once.
    auto walk = [&](NSUInteger flags, size_t stops) {
        std::vector<std::string> seen;
        for (int presses = 0; presses < 30 && seen.size() < stops; ++presses) {
            press(kKeyTab, flags);
            const std::string now = focus();
            if (seen.empty() || seen.back() != now) seen.push_back(now);
        }
        return seen;
    };
    // Backwards from nothing, the last value first, and round again.
    EXPECT_EQ(walk(NSShiftKeyMask, 10), (std::vector<std::string>{"Notes", "phone", "country", "rating", "date",
                                                                  "colour", "check box", "Ada", "Notes", "phone"}));
    // Forwards from there: the phone row (a control standing at two
    // attachments) is left as a whole.
    EXPECT_EQ(walk(0, 9), (std::vector<std::string>{"Notes", "Ada", "check box", "colour", "date", "rating", "country",
                                                    "phone", "Notes"}));
}
