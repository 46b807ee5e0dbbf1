// The field model: value states, visibility, label choice, copies and
// labels from a Core Data model.
#include <gtest/gtest.h>

#include "CoreData/NSManagedObjectModel.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSSet.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCompoundField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTextField.h"

using Field = ZAKTextViewInspectorField;
using Label = ZAKTextViewInspectorFieldLabel;

namespace {

Ref<Label> label(const char* text, const Id& represented = nullptr)
{
    return Label::fieldLabelWithString(NSString::stringWithUTF8String(text), represented);
}

}

// Records the label choices a field reports.
class LabelListener : public NSObject, public ZAKTextViewInspectorFieldDelegate {
    NS_OBJECT(LabelListener, NSObject)
protected:
    LabelListener() = default;

public:
    std::vector<Ref<Label>> chosen;
    void inspectorFieldDidChangeLabelSelection(const Ref<Field>&, const Ref<Label>& l) override { chosen.push_back(l); }
};

NS_CLASS_DEFINE(LabelListener)

TEST(InspectorFieldModel, ValueStateFollowsTheValue)
{
    auto n = NSNull::null();
    struct Case {
        Id value;
        bool textFieldWithMultipleValues;
        int state;
    } cases[] = {
        {nullptr, false, 3},
        {n, false, 3},
        {"a"_ns, false, 0},
        {NSArray::array(), false, 2},
        {NSArray::arrayWithObject(n), false, 3},
        {NSArray::arrayWithObject("a"_ns), false, 0},
        {NSArray::arrayWithObjects({"a"_ns, "b"_ns}), false, 1},
        {NSArray::arrayWithObjects({"a"_ns, "b"_ns}), true, 0},
        {NSSet::set(), false, 2},
        {NSSet::setWithArray(NSArray::arrayWithObject(n)), false, 3},
        {NSSet::setWithArray(NSArray::arrayWithObjects({"a"_ns, "b"_ns})), false, 1},
    };
    for (const auto& c : cases) {
        auto field = ZAKTextViewInspectorTextField::fieldWithIdentifier("f"_ns, nullptr);
        field->setSupportMultipleValues(c.textFieldWithMultipleValues);
        field->ZAKTextViewInspectorField::setValue(c.value);
        EXPECT_EQ(field->valueState(), c.state) << (&c - cases);
    }
    // Only text fields may count several values as one.
    auto plain = Field::fieldWithIdentifier("f"_ns, nullptr);
    plain->setValue(NSArray::arrayWithObjects({"a"_ns, "b"_ns}));
    EXPECT_EQ(plain->valueState(), ZAKTextViewInspectorMultipleValues);
}

TEST(InspectorFieldModel, VisibilityRules)
{
    auto field = Field::fieldWithIdentifier("f"_ns, nullptr);
    EXPECT_TRUE(field->shouldBeVisibleWithEditableState(false));
    field->setConditionallySetsHidden(true);
    EXPECT_FALSE(field->shouldBeVisibleWithEditableState(true));
    field->setValue("x"_ns);
    EXPECT_TRUE(field->shouldBeVisibleWithEditableState(false));
    field->setSuppressFieldIfNotEditable(true);
    EXPECT_FALSE(field->shouldBeVisibleWithEditableState(false));
    EXPECT_TRUE(field->shouldBeVisibleWithEditableState(true));
    field->setHidden(true);
    EXPECT_FALSE(field->shouldBeVisibleWithEditableState(true));

    // A member of a hidden compound field is hidden too.
    auto compound = ZAKTextViewInspectorCompoundField::fieldWithIdentifier("c"_ns, nullptr);
    auto member = Field::fieldWithIdentifier("m"_ns, nullptr);
    compound->addField(member);
    EXPECT_TRUE(member->shouldBeVisibleWithEditableState(false));
    EXPECT_TRUE(member->isSubFieldOf(compound.get()));
    compound->setHidden(true);
    EXPECT_FALSE(member->shouldBeVisibleWithEditableState(true));
    compound->removeFieldAtIndex(0);
    EXPECT_FALSE(member->compoundField());
}

TEST(InspectorFieldModel, LabelMenuListsTwoOrMoreLabelsSortedForAnEditableField)
{
    auto field = Field::fieldWithIdentifier("phone"_ns, label("work", "W"_ns));
    field->setLabelArray(NSArray::arrayWithObject(label("work", "W"_ns)));
    field->setEditable(true);
    EXPECT_FALSE(field->shouldDisplayLabelMenu());
    EXPECT_FALSE(field->labelMenu());

    field->setLabelArray(
        NSArray::arrayWithObjects({label("work", "W"_ns), label("Home", "H"_ns), label("mobile", "M"_ns)}));
    EXPECT_TRUE(field->shouldDisplayLabelMenu());
    auto menu = field->labelMenu();
    ASSERT_TRUE(menu);
    std::vector<std::string> titles;
    auto items = menu->itemArray();
    for (const auto& item : items->objects())
        titles.push_back(dynamic_ref_cast<NSMenuItem>(item)->title()->UTF8String());
    EXPECT_EQ(titles, (std::vector<std::string>{"Home", "mobile", "work"}));
    auto first = dynamic_ref_cast<NSMenuItem>(menu->itemArray()->objectAtIndex(0));
    EXPECT_EQ(first->action(), "labelSelectionDidChange:");
    EXPECT_EQ(first->target(), Id(field));

    field->setEditable(false);
    EXPECT_FALSE(field->shouldDisplayLabelMenu());
    // Sub-fields take their compound field's labels.
    auto compound = ZAKTextViewInspectorCompoundField::fieldWithIdentifier("c"_ns, nullptr);
    auto member = Field::fieldWithIdentifier("m"_ns, nullptr);
    compound->setLabelArray(field->labelArray());
    compound->addField(member);
    EXPECT_TRUE(member->effectiveLabelArray()->isEqual(field->labelArray().get()));
}

TEST(InspectorFieldModel, ChoosingALabelWritesItsRepresentedObjectBack)
{
    auto model = NSMutableDictionary::dictionary();
    model->setValueForKey("W"_ns, "kind"_ns);
    auto work = label("work", "W"_ns), home = label("home", "H"_ns);
    home->setLabelDependentPlaceholder("Home number"_ns);
    auto field = Field::fieldWithIdentifier("phone"_ns, "Number"_ns, nullptr);
    field->setLabelArray(NSArray::arrayWithObjects({work, home}));
    field->setEditable(true);
    auto listener = NSObject::make<LabelListener>();
    field->setDelegate(listener);
    field->bind("selectedRepresentedObjectOfLabel"_ns, model, "kind"_ns, nullptr);
    EXPECT_EQ(field->label(), work);
    EXPECT_EQ(field->labelSelectionPopup()->titleOfSelectedItem()->UTF8String(), std::string("work"));

    auto itemFor = [&](const Ref<Label>& l) {
        auto popup = field->labelSelectionPopup();
        return popup->itemAtIndex(popup->indexOfItemWithRepresentedObject(l));
    };
    // The label in use changes nothing and writes nothing.
    field->labelSelectionDidChange(itemFor(work));
    EXPECT_TRUE(listener->chosen.empty());

    field->labelSelectionDidChange(itemFor(home));
    EXPECT_EQ(field->label(), home);
    EXPECT_TRUE(model->objectForKey("kind"_ns)->isEqual("H"_ns.get()));
    EXPECT_TRUE(field->placeholder()->isEqualToString("Home number"_ns));
    ASSERT_EQ(listener->chosen.size(), 1u);
    EXPECT_EQ(listener->chosen[0], home);

    // Back to a label without its own placeholder: the default one.
    field->labelSelectionDidChange(itemFor(work));
    EXPECT_TRUE(field->placeholder()->isEqualToString("Number"_ns));

    // A represented object no label stands for leaves the field without one.
    model->setValueForKey("X"_ns, "kind"_ns);
    EXPECT_FALSE(field->label());
}

TEST(InspectorFieldModel, CopyKeepsFlagsLabelsAndPlaceholderButNoValue)
{
    auto field = ZAKTextViewInspectorTextField::fieldWithIdentifier("name"_ns, "Name"_ns, label("Name"));
    field->setLabelArray(NSArray::arrayWithObjects({label("a"), label("b")}));
    field->setValue("Bob"_ns);
    field->setShouldAppendNewline(false);
    field->setMinimumHeight(30);
    field->setInsetValue(12);
    field->setLabelHidden(true);
    field->setLineFragmentRect(NSMakeRect(1, 2, 3, 4));
    field->setSupportNewLine(true);
    field->setSupportTextCompletion(true);
    field->setValidationMethod(ZAKTextViewInspectorURLValidation);
    auto compound = ZAKTextViewInspectorCompoundField::fieldWithIdentifier("c"_ns, nullptr);
    compound->addField(field);

    auto copy = dynamic_ref_cast<ZAKTextViewInspectorTextField>(field->copy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, field);
    EXPECT_FALSE(copy->value());
    EXPECT_FALSE(copy->compoundField());
    EXPECT_EQ(copy->lineFragmentRect(), NSZeroRect);
    EXPECT_TRUE(copy->identifier()->isEqualToString("name"_ns));
    EXPECT_TRUE(copy->placeholder()->isEqualToString("Name"_ns));
    EXPECT_TRUE(copy->defaultPlaceholder()->isEqualToString("Name"_ns));
    ASSERT_TRUE(copy->label());
    EXPECT_NE(copy->label(), field->label());
    EXPECT_TRUE(copy->label()->label()->isEqualToString("Name"_ns));
    EXPECT_EQ(copy->labelArray()->count(), 2u);
    EXPECT_FALSE(copy->shouldAppendNewline());
    EXPECT_TRUE(copy->isLabelHidden());
    EXPECT_EQ(copy->minimumHeight(), 30);
    EXPECT_EQ(copy->insetValue(), 0);  // not carried
    EXPECT_TRUE(copy->isEditable());
    EXPECT_TRUE(copy->supportTextCompletion());
    EXPECT_EQ(copy->validationMethod(), ZAKTextViewInspectorURLValidation);
    EXPECT_FALSE(copy->supportNewLine());
}

TEST(InspectorFieldModel, LabelsAndPlaceholdersComeFromTheModel)
{
    auto model = NSObject::make<NSManagedObjectModel>();
    auto entity = NSEntityDescription::entityWithName("Person"_ns);
    model->setEntities(NSArray::arrayWithObject(entity));
    model->setLocalizationDictionary(NSDictionary::dictionaryWithEntries({
        {"Property/name/Entity/Person"_ns, "Full name"_ns},
        {"Placeholder/Property/name"_ns, "First Last"_ns},
        {"Label/Property/email"_ns, "E-mail"_ns},
    }));
    auto name = ZAKTextViewInspectorTextField::fieldWithPropertyName("name"_ns, entity);
    EXPECT_TRUE(name->identifier()->isEqualToString("name"_ns));
    EXPECT_TRUE(name->label()->label()->isEqualToString("Full name:"_ns));
    EXPECT_TRUE(name->placeholder()->isEqualToString("First Last"_ns));
    EXPECT_EQ(name->entity(), entity);
    auto email = ZAKTextViewInspectorTextField::fieldWithPropertyName("email"_ns, entity);
    EXPECT_TRUE(email->label()->label()->isEqualToString("E-mail:"_ns));
    EXPECT_TRUE(email->placeholder()->isEqualToString("missing localization"_ns));
    auto none = ZAKTextViewInspectorTextField::fieldWithPropertyName(nullptr, entity);
    EXPECT_FALSE(none->label());
    EXPECT_FALSE(none->placeholder());
}
