// Text and integer fields: the text shown for a value, the value of an
// edited text, validation and what it writes back.
#include <gtest/gtest.h>

#include "Foundation/NSNumber.h"
#include "Foundation/NSSet.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorIntegerField.h"

using TextField = ZAKTextViewInspectorTextField;

namespace {

Ref<TextField> field(const Id& value, bool multiple = false)
{
    auto f = TextField::fieldWithIdentifier("f"_ns, "Placeholder"_ns, nullptr);
    f->setSupportMultipleValues(multiple);
    f->setValue(value);
    return f;
}

std::u16string shown(const Ref<TextField>& f)
{
    auto s = f->displayStringForValue();
    return s ? s->utf16() : u"<nil>";
}

}

TEST(InspectorTextField, DisplayStringByValue)
{
    auto three = NSArray::arrayWithObjects({"same"_ns, "same"_ns, "same"_ns});
    auto two = NSArray::arrayWithObjects({"a"_ns, "b"_ns});
    struct Case {
        Id value;
        bool multiple;
        std::u16string text;
    } cases[] = {
        {nullptr, false, u"<nil>"},
        {"plain"_ns, false, u"plain"},
        {"a\n\nb\n"_ns, false, u"a\u2028b"},
        {"one line"_ns, false, u"one line"},
        {NSNumber::numberWithInt(5), false, u"<nil>"},  // neither formatted nor a string
        {NSArray::array(), false, u"<nil>"},
        {three, false, u"same"},
        {two, false, u"<nil>"},
        {two, true, u"<nil>"},  // an array is no string without a formatter
    };
    for (const auto& c : cases) EXPECT_EQ(shown(field(c.value, c.multiple)), c.text) << (&c - cases);

    // Equal values collapse into the one value the field then holds.
    auto f = field(three);
    f->displayStringForValue();
    EXPECT_TRUE(f->value()->isEqual("same"_ns.get()));
    EXPECT_FALSE(f->isMultipleValue());
    EXPECT_TRUE(field(two)->isMultipleValue());
}

TEST(InspectorTextField, EditedTextBecomesAValue)
{
    auto f = field(nullptr);
    EXPECT_FALSE(f->valueObjectForString("placeholder"_ns));  // the placeholder, in any letter case
    EXPECT_FALSE(f->valueObjectForString("MULTIPLE VALUES"_ns));
    EXPECT_FALSE(f->valueObjectForString("No Selection"_ns));
    auto line = f->valueObjectForString(u"a\u2028b"_ns);
    EXPECT_TRUE(line->isEqual(u"a\u2028b"_ns.get()));

    auto number = ZAKTextViewInspectorIntegerField::fieldWithIdentifier("n"_ns, nullptr);
    number->setValue(NSNumber::numberWithInt(1234567));
    EXPECT_EQ(number->displayStringForValue()->utf16(), u"1234567");
    bool refused = true;
    auto twelve = number->valueObjectForString("12"_ns, &refused);
    EXPECT_FALSE(refused);
    ASSERT_TRUE(dynamic_ref_cast<NSNumber>(twelve));
    EXPECT_EQ(dynamic_ref_cast<NSNumber>(twelve)->integerValue(), 12);
    EXPECT_FALSE(number->valueObjectForString("1.5"_ns, &refused));
    EXPECT_TRUE(refused);
    // Each integer field has a formatter of its own.
    EXPECT_NE(number->formatter(), Ref<NSFormatter>(ZAKTextViewInspectorIntegerField::sharedFormatter()));
}

TEST(InspectorTextField, ValidationWritesIsValidBack)
{
    struct Case {
        int method;
        const char* text;
        bool valid;
    } cases[] = {
        {ZAKTextViewInspectorEMailValidation, "a@b.c", true},
        {ZAKTextViewInspectorEMailValidation, "ab.c", false},
        {ZAKTextViewInspectorEMailValidation, "@b.c", false},
        {ZAKTextViewInspectorEMailValidation, "b.c@", false},
        {ZAKTextViewInspectorEMailValidation, "a@bc", false},
        {ZAKTextViewInspectorEMailValidation, ".a@bc", false},
        {ZAKTextViewInspectorEMailValidation, "a@bc.", false},
        {ZAKTextViewInspectorURLValidation, "example.com", true},
        {ZAKTextViewInspectorURLValidation, "example", false},
        {ZAKTextViewInspectorURLValidation, ".com", false},
        {ZAKTextViewInspectorURLValidation, "example.", false},
        {ZAKTextViewInspectorNoValidation, "anything", true},
        {7, "anything", false},
    };
    for (const auto& c : cases) {
        auto model = NSMutableDictionary::dictionary();
        auto f = TextField::fieldWithIdentifier("f"_ns, nullptr);
        f->bind("isValid"_ns, model, "valid"_ns, nullptr);
        f->setValidationMethod(c.method);
        f->setValue(NSString::stringWithUTF8String(c.text));
        EXPECT_EQ(f->isValid(), c.valid) << c.text;
        auto written = dynamic_ref_cast<NSNumber>(model->objectForKey("valid"_ns));
        ASSERT_TRUE(written) << c.text;
        EXPECT_EQ(written->boolValue(), c.valid) << c.text;
    }
    // Without a text to test, an address is not valid.
    auto f = TextField::fieldWithIdentifier("f"_ns, nullptr);
    f->setValidationMethod(ZAKTextViewInspectorURLValidation);
    f->setValue(nullptr);
    EXPECT_FALSE(f->isValid());
}

TEST(InspectorTextField, EmptyValuesAndVisibility)
{
    for (const Id& value :
         std::vector<Id>{nullptr, " \t"_ns, NSNumber::numberWithInt(0), NSArray::array(), NSSet::set()})
        EXPECT_TRUE(field(value)->isValueEmpty());
    EXPECT_FALSE(field("x"_ns)->isValueEmpty());
    EXPECT_FALSE(field(NSNumber::numberWithDouble(0.5))->isValueEmpty());

    // A null value leaves a read-only inspector, unless there is a replacement text.
    auto f = field(nullptr);
    EXPECT_TRUE(f->shouldBeVisibleWithEditableState(true));
    EXPECT_FALSE(f->shouldBeVisibleWithEditableState(false));
    f->setNotEditableReplacementString("—"_ns);
    EXPECT_TRUE(f->shouldBeVisibleWithEditableState(false));
}
