// Country and language fields: codes to entries, fallbacks, several and no
// selected objects, and the user's choice written back.
#include "Foundation/NSLocale.h"
#include "InspectorFixture.h"
#include "ZAKAppKit/ZAKLocaleLists/ZAKCountryLocale.h"
#include "ZAKAppKit/ZAKLocaleLists/ZAKLanguageLocale.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCountryField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorLanguageField.h"

using Country = ZAKTextViewInspectorCountryField;
using Language = ZAKTextViewInspectorLanguageField;

namespace {

std::string chosen(const Ref<ZAKTextViewInspectorLocaleField>& field)
{
    auto selected = field->controller()->selectedObjects();
    if (selected->count() != 1) return "<" + std::to_string(selected->count()) + ">";
    return dynamic_ref_cast<ZAKLocaleEntry>(selected->objectAtIndex(0))->localeIdentifier()->UTF8String();
}

std::string title(const Ref<ZAKTextViewInspectorLocaleField>& field)
{
    return field->popUpButton()->cell()->title()->UTF8String();
}

class LocaleScope {
public:
    explicit LocaleScope(const char* identifier)
    {
        NSLocale::setCurrentLocale(NSLocale::localeWithLocaleIdentifier(NSString::stringWithUTF8String(identifier)));
    }
    ~LocaleScope() { NSLocale::setCurrentLocale(nullptr); }
};

}

TEST(InspectorLocaleFields, CodesChooseTheirEntries)
{
    LocaleScope locale("fr_FR");
    auto country = Country::fieldWithIdentifier("country"_ns, nullptr);
    EXPECT_EQ(country->countryLocales()->count(), ZAKCountryLocale::supportedCountryLocales()->count());
    country->setValue("de"_ns);
    EXPECT_EQ(chosen(country), "DE");
    EXPECT_EQ(country->popUpButton()->titleOfSelectedItem()->utf16(),
              ZAKCountryLocale::countryWithIdentifier("DE"_ns)->displayName()->utf16());
    country->setValue("ZZ"_ns);  // no such country: the current locale's
    EXPECT_EQ(chosen(country), "FR");

    auto language = Language::fieldWithIdentifier("language"_ns, nullptr);
    language->setValue("de"_ns);
    EXPECT_EQ(chosen(language), "de");
    language->setValue("zz_QQ"_ns);
    EXPECT_EQ(chosen(language), "fr");
}

TEST(InspectorLocaleFields, FallbacksAndSelections)
{
    LocaleScope locale("en");  // no country
    auto country = Country::fieldWithIdentifier("country"_ns, nullptr);
    auto first = dynamic_ref_cast<ZAKLocaleEntry>(country->countryLocales()->objectAtIndex(0));
    country->setValue("zz"_ns);
    EXPECT_EQ(chosen(country), first->localeIdentifier()->UTF8String());

    // Duplicates stay: two equal codes are several values.
    country->setValue(NSArray::arrayWithObjects({"de"_ns, "de"_ns}));
    EXPECT_EQ(chosen(country), "<0>");
    EXPECT_EQ(title(country), "Multiple Values");
    EXPECT_TRUE(country->popUpButton()->isEnabled());
    country->setValue(NSArray::array());
    EXPECT_EQ(title(country), "No Selection");
    EXPECT_FALSE(country->popUpButton()->isEnabled());
    country->setValue(NSArray::arrayWithObject("it"_ns));
    EXPECT_EQ(chosen(country), "IT");
    EXPECT_TRUE(country->popUpButton()->isEnabled());

    // No value: no country, not the one shown before.
    country->setValue(nullptr);
    EXPECT_EQ(chosen(country), "<0>");
    EXPECT_FALSE(country->value());

    // An empty list has nothing to stand for a code.
    country->setCountryLocales(NSArray::array());
    EXPECT_EQ(country->popUpButton()->numberOfItems(), 0);
    country->setValue("de"_ns);
    EXPECT_EQ(chosen(country), "<0>");
    EXPECT_FALSE(country->value());
}

class InspectorLocaleFieldTest : public InspectorTest { };

TEST_F(InspectorLocaleFieldTest, AChoiceIsWrittenBackAndShownAsTextWhileReadOnly)
{
    model->setValueForKey("FR"_ns, "country"_ns);
    auto country =
        Country::fieldWithIdentifier("country"_ns, ZAKTextViewInspectorFieldLabel::fieldLabelWithString("Country"_ns));
    country->bind("value"_ns, model, "country"_ns, nullptr);
    inspector->addField(country);
    EXPECT_EQ(chosen(country), "FR");
    auto popup = country->popUpButton();
    const NSInteger italy =
        popup->indexOfItemWithTitle(ZAKCountryLocale::countryWithIdentifier("IT"_ns)->displayName());
    ASSERT_GE(italy, 0);
    popup->selectItemAtIndex(italy);
    country->countryPopUpButtonChanged(popup);
    EXPECT_TRUE(model->objectForKey("country"_ns)->isEqual("IT"_ns.get()));

    inspector->setEditableState(false);
    const std::u16string name = ZAKCountryLocale::countryWithIdentifier("IT"_ns)->displayName()->utf16();
    EXPECT_EQ(text(), u"\n\tCountry:\t" + name + u"\n");
}
