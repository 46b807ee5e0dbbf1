// URL and e-mail fields: what their buttons open, when they are enabled and
// how they show while read-only.
#include "InspectorFixture.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorEmailField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorURLField.h"

using URLField = ZAKTextViewInspectorURLField;
using EmailField = ZAKTextViewInspectorEmailField;

class InspectorAddressTest : public InspectorTest {
protected:
    // Sets the model's address and sends the button's action (whether or
    // not the button is enabled for it).
    std::vector<std::string> pressButton(const Ref<URLField>& field, const Id& address)
    {
        model->setValueForKey(address, "address"_ns);
        const size_t before = server().openedURLs().size();
        auto button = field->buttonField()->button();
        if (button->isEnabled()) button->performClick(nullptr);
        else field->performSelector(button->action(), button);
        pump();
        const auto& all = server().openedURLs();
        return std::vector<std::string>(all.begin() + long(before), all.end());
    }
};

TEST_F(InspectorAddressTest, TheURLButtonOpensWebAddressesOnly)
{
    auto field = URLField::fieldWithPropertyName("homepage"_ns, nullptr);
    field->bindURLFieldToObject(model, "address"_ns);
    ASSERT_EQ(field->fieldCount(), 2u);
    EXPECT_TRUE(field->identifier()->isEqualToString("homepage"_ns));
    EXPECT_FALSE(field->textField()->shouldAppendNewline());
    EXPECT_EQ(field->textField()->validationMethod(), ZAKTextViewInspectorURLValidation);
    EXPECT_TRUE(field->buttonField()->identifier()->isEqualToString("button"_ns));
    EXPECT_TRUE(field->buttonField()->button()->image());

    EXPECT_EQ(pressButton(field, "example.com"_ns), std::vector<std::string>{"http://example.com"});
    EXPECT_EQ(pressButton(field, "ftp://files.example.org/a"_ns),
              std::vector<std::string>{"ftp://files.example.org/a"});
    const int beeps = server().beepCount();
    EXPECT_TRUE(pressButton(field, "file:///etc/passwd"_ns).empty());
    EXPECT_TRUE(pressButton(field, "x-app://do.something"_ns).empty());
    // A selection of several objects, even with equal addresses held apart, beeps.
    EXPECT_TRUE(pressButton(field, NSArray::arrayWithObjects({"a.com"_ns, "b.com"_ns})).empty());
    EXPECT_EQ(pressButton(field, NSArray::arrayWithObjects({"a.com"_ns, "a.com"_ns})),
              std::vector<std::string>{"http://a.com"});
    EXPECT_GE(server().beepCount(), beeps + 3);
}

TEST_F(InspectorAddressTest, TheButtonFollowsTheTextsValidity)
{
    auto field = URLField::fieldWithPropertyName("homepage"_ns, nullptr);
    field->bindURLFieldToObject(model, "address"_ns);
    inspector->addField(field);
    model->setValueForKey("example"_ns, "address"_ns);
    EXPECT_FALSE(field->buttonField()->button()->isEnabled());
    model->setValueForKey("example.com"_ns, "address"_ns);
    EXPECT_TRUE(field->buttonField()->button()->isEnabled());
    // A rebuild keeps the bound state.
    model->setValueForKey("example"_ns, "address"_ns);
    inspector->recreateFieldTextStorage();
    EXPECT_FALSE(field->buttonField()->button()->isEnabled());
    // Typing a valid address enables it.
    clickCharacter(find(u"example"));
    type(u"example.org");
    press(kKeyReturn);
    EXPECT_TRUE(model->objectForKey("address"_ns)->isEqual("example.org"_ns.get()));
    EXPECT_TRUE(field->buttonField()->button()->isEnabled());
}

TEST_F(InspectorAddressTest, TheEmailButtonEscapesTheAddress)
{
    auto field = EmailField::fieldWithPropertyName("email"_ns, nullptr);
    field->bindEmailFieldToObject(model, "address"_ns);
    EXPECT_EQ(field->textField()->validationMethod(), ZAKTextViewInspectorEMailValidation);
    EXPECT_EQ(field->buttonField()->button()->action(), "writeEmailAction:");
    EXPECT_EQ(pressButton(field, "ann@example.com"_ns), std::vector<std::string>{"mailto:ann@example.com"});
    EXPECT_EQ(pressButton(field, "a@b.c?cc=x@y.z&body=hi#x%"_ns),
              std::vector<std::string>{"mailto:a@b.c%3Fcc=x@y.z%26body=hi%23x%25"});
}

TEST_F(InspectorAddressTest, ReadOnlyAddresses)
{
    auto field = URLField::fieldWithPropertyName("homepage"_ns, nullptr);
    field->bindURLFieldToObject(model, "address"_ns);
    inspector->setEditableState(false);
    inspector->addField(field);
    EXPECT_EQ(text(), u"\n");  // a null address is left out
    model->setValueForKey("example.com"_ns, "address"_ns);
    inspector->recreateFieldTextStorage();
    EXPECT_EQ(text(), u"\n\tmissing localization:\texample.com \uFFFC\n");
}
