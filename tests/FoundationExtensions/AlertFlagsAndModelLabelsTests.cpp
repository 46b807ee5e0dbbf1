// Per-alert suppression flags in the user defaults, and the localized names,
// labels and placeholders of a managed-object model.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/NSNumber.h"
#include "FoundationExtensions/NSManagedObjectModel+ZAKExtensions.h"
#include "FoundationExtensions/NSUserDefaults+ZAKAppKitSuppressAlertsAndWarnings.h"
#include "TemporaryFolder.h"

namespace {

// Tests the per-identifier alert flags and the localized names from a data model. The flags are
// one dictionary under a single defaults key, mapping each identifier to a flag, and it survives a
// reload from the temporary config folder. Names, labels and placeholders are looked up in the
// model's localization dictionary: the entity-specific key first, then the general key, and
// otherwise "missing localization". Labels get ":" appended. text() turns values into their
// description, or "nil", so they can be compared as strings.
std::string text(const Id& value) { return value ? value->description()->UTF8String() : "nil"; }

class AlertFlags : public testing::Test {
protected:
    void SetUp() override { NSUserDefaults::resetStandardUserDefaults(); }
    void TearDown() override { NSUserDefaults::resetStandardUserDefaults(); }
    // The stored defaults as a fresh process reads them.
    Ref<NSUserDefaults> reread()
    {
        NSUserDefaults::resetStandardUserDefaults();
        return NSUserDefaults::standardUserDefaults();
    }
    TemporaryFolder m_config;
    // The stored defaults go to the temporary folder, which is removed after the environment
    // variable is restored.
    ScopedEnvironment m_environment{"XDG_CONFIG_HOME", m_config.path()};
};

}

TEST_F(AlertFlags, RememberEachIdentifierAndResetAll)
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_TRUE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults, "A"_ns));
    // An unknown identifier and a nil identifier both mean the alert is shown.
    EXPECT_TRUE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults, nullptr));

    NSUserDefaultsFoundationExt::setShowState(defaults, false, "A"_ns);
    NSUserDefaultsFoundationExt::setShowState(defaults, false, "B"_ns);
    // The later call overwrites B's flag. B stays in the dictionary as 1, so the count below is 2.
    NSUserDefaultsFoundationExt::setShowState(defaults, true, "B"_ns);
    EXPECT_FALSE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults, "A"_ns));
    EXPECT_TRUE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults, "B"_ns));
    EXPECT_TRUE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults, "C"_ns));

    // The whole dictionary is stored and survives a new process.
    ASSERT_TRUE(defaults->synchronize());
    defaults = reread();
    Ref<NSDictionary> stored = defaults->dictionaryForKey("HSKAppKitSuppressedAlertsIdentifierDictionary"_ns);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->count(), 2u);
    // The flags are stored as numbers, whose descriptions are "0" and "1".
    EXPECT_EQ(text(stored->objectForKey("A"_ns)), "0");
    EXPECT_EQ(text(stored->objectForKey("B"_ns)), "1");
    EXPECT_FALSE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults, "A"_ns));

    // Resetting stores an empty dictionary rather than removing the key, so after the reload the
    // count is 0.
    NSUserDefaultsFoundationExt::resetAlertsAndWarnings(defaults);
    EXPECT_TRUE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults, "A"_ns));
    ASSERT_TRUE(defaults->synchronize());
    stored = reread()->dictionaryForKey("HSKAppKitSuppressedAlertsIdentifierDictionary"_ns);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->count(), 0u);
}

TEST_F(AlertFlags, ReadFlagsStoredAsNumbersOrText)
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    // A number 0 or the text "NO" hides an alert. "YES" and a value of any other type leave it
    // shown.
    defaults->setObject(NSDictionary::dictionaryWithEntries({{"number"_ns, NSNumber::numberWithInt(0)},
                                                             {"text"_ns, "NO"_ns},
                                                             {"yes"_ns, "YES"_ns},
                                                             {"other"_ns, NSDictionary::dictionary()}}),
                        NSUserDefaultsFoundationExt::suppressedAlertsKey());
    EXPECT_FALSE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults, "number"_ns));
    EXPECT_FALSE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults, "text"_ns));
    EXPECT_TRUE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults, "yes"_ns));
    EXPECT_TRUE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults, "other"_ns));
    // Another kind of value under the key acts as no dictionary.
    defaults->setObject("garbage"_ns, NSUserDefaultsFoundationExt::suppressedAlertsKey());
    EXPECT_TRUE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults, "number"_ns));
    // Storing a flag replaces the string under the key with a fresh dictionary, so the flag reads
    // back as hidden.
    NSUserDefaultsFoundationExt::setShowState(defaults, false, "number"_ns);
    EXPECT_FALSE(NSUserDefaultsFoundationExt::shouldShowAlertWithIdentifier(defaults, "number"_ns));
}

TEST(ModelLabels, LookUpEntitySpecificThenGeneralThenFallBack)
{
    auto person = NSEntityDescription::entityWithName("Person"_ns);
    auto pet = NSEntityDescription::entityWithName("Pet"_ns);
    auto model = NSManagedObjectModel::make<NSManagedObjectModel>();
    model->setEntities(NSArray::arrayWithObjects({person, pet}));
    // Setting the entities links each entity back to its model, which the lookups by entity use.
    EXPECT_EQ(person->managedObjectModel(), Id(model));
    EXPECT_EQ(model->entityNamed("Pet"_ns), Id(pet));

    model->setLocalizationDictionary(NSDictionary::dictionaryWithEntries({
        {"Entity/Person"_ns, "Human"_ns},
        {"Property/name/Entity/Person"_ns, "Full name"_ns},
        {"Property/name"_ns, "Name"_ns},
        {"Property/age"_ns, "Age"_ns},
        {"Label/Property/name/Entity/Person"_ns, "Called"_ns},
        {"Label/Property/name"_ns, "Name label"_ns},
        {"Label/Property/empty"_ns, ""_ns},
        {"Placeholder/Property/age"_ns, "years"_ns},
        {"Placeholder/Property/age/Entity/Pet"_ns, "dog years"_ns},
    }));

    struct Case {
        const char* property;
        Ref<NSEntityDescription> entity;
        const char* name;
        const char* label;
        const char* placeholder;
    };
    // Traced cases: "name" for Pet has no Pet key, so it falls back to "Property/name". "age" has
    // no label key, so its label is its name plus ":". "age" for Pet prefers the Pet placeholder.
    // A placeholder falls back to the localized name. The empty label for "empty" is used as it
    // is, giving ":".
    const Case cases[] = {
        {"name", person, "Full name", "Called:", "Full name"},
        {"name", pet, "Name", "Name label:", "Name"},
        {"age", person, "Age", "Age:", "years"},
        {"age", pet, "Age", "Age:", "dog years"},
        {"empty", person, "missing localization", ":", "missing localization"},
        {"weight", pet, "missing localization", "missing localization:", "missing localization"},
    };
    for (const Case& c : cases) {
        auto property = NSString::stringWithUTF8String(c.property);
        SCOPED_TRACE(std::string(c.property) + " of " + text(c.entity->name()));
        EXPECT_EQ(
            text(NSManagedObjectModelFoundationExt::localizedPropertyNameForPropertyName(model, property, c.entity)),
            c.name);
        EXPECT_EQ(text(NSManagedObjectModelFoundationExt::localizedLabelForPropertyName(model, property, c.entity)),
                  c.label);
        EXPECT_EQ(
            text(NSManagedObjectModelFoundationExt::localizedPlaceholderForPropertyName(model, property, c.entity)),
            c.placeholder);
    }
    EXPECT_EQ(text(NSManagedObjectModelFoundationExt::localizedEntityNameOfEntity(model, person)), "Human");
    // Pet has no "Entity/Pet" key, so the fallback is answered.
    EXPECT_EQ(text(NSManagedObjectModelFoundationExt::localizedEntityNameOfEntity(model, pet)), "missing localization");
}

TEST(ModelLabels, AModelWithoutDictionaryAnswersTheFallbacks)
{
    auto entity = NSEntityDescription::entityWithName("Thing"_ns);
    auto model = NSManagedObjectModel::make<NSManagedObjectModel>();
    // With no dictionary at all, every lookup answers the fallback, and labels still get ":".
    EXPECT_EQ(model->localizationDictionary(), nullptr);
    EXPECT_EQ(text(NSManagedObjectModelFoundationExt::localizedEntityNameOfEntity(model, entity)),
              "missing localization");
    EXPECT_EQ(text(NSManagedObjectModelFoundationExt::localizedLabelForPropertyName(model, "x"_ns, entity)),
              "missing localization:");
    EXPECT_EQ(text(NSManagedObjectModelFoundationExt::localizedPlaceholderForPropertyName(model, "x"_ns, entity)),
              "missing localization");
}
