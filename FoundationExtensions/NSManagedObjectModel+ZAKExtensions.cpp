/*
 * Looks up readable names for entities and properties in a managed object model's localization
 * dictionary, trying an entity-specific key before a general one. Labels and placeholders first
 * try their own prefixed keys and then fall back to the localized property name. That name in turn
 * falls back to the fixed "missing localization" string, so every public function answers a
 * string.
 */
#include "FoundationExtensions/NSManagedObjectModel+ZAKExtensions.h"

namespace {

Ref<NSString> missingLocalization() { return "missing localization"_ns; }

// The entry for the first key that has one, or nil.
Ref<NSString> lookUp(const Ref<NSManagedObjectModel>& model, std::initializer_list<Ref<NSString>> keys)
{
    // A nil model, or a model without a dictionary, gives nil, so the callers fall back to their
    // defaults.
    Ref<NSDictionary> table = model ? model->localizationDictionary() : nullptr;
    if (!table) return nullptr;
    for (const Ref<NSString>& key : keys)
        if (auto text = dynamic_ref_cast<NSString>(table->objectForKey(key))) return text;
    return nullptr;
}

Ref<NSString> entityName(const Ref<NSEntityDescription>& entity) { return entity ? entity->name() : nullptr; }

// The entity-specific key, then the general one.
Ref<NSString> lookUpForProperty(const Ref<NSManagedObjectModel>& model, const char* prefix,
                                const Ref<NSString>& property, const Ref<NSEntityDescription>& entity)
{
    // With prefix "Label/", property "age" and entity "Person", the keys are
    // "Label/Property/age/Entity/Person" and then "Label/Property/age".
    return lookUp(model, {NSString::stringWithFormat("%sProperty/%@/Entity/%@", prefix, property, entityName(entity)),
                          NSString::stringWithFormat("%sProperty/%@", prefix, property)});
}

}

namespace NSManagedObjectModelFoundationExt {

Ref<NSString> localizedEntityNameOfEntity(const Ref<NSManagedObjectModel>& model,
                                          const Ref<NSEntityDescription>& entity)
{
    Ref<NSString> name = lookUp(model, {NSString::stringWithFormat("Entity/%@", entityName(entity))});
    return name ? name : missingLocalization();
}

Ref<NSString> localizedPropertyNameForPropertyName(const Ref<NSManagedObjectModel>& model,
                                                   const Ref<NSString>& propertyName,
                                                   const Ref<NSEntityDescription>& entity)
{
    Ref<NSString> name = lookUpForProperty(model, "", propertyName, entity);
    return name ? name : missingLocalization();
}

Ref<NSString> localizedLabelForPropertyName(const Ref<NSManagedObjectModel>& model, const Ref<NSString>& propertyName,
                                            const Ref<NSEntityDescription>& entity)
{
    Ref<NSString> label = lookUpForProperty(model, "Label/", propertyName, entity);
    if (!label) label = localizedPropertyNameForPropertyName(model, propertyName, entity);
    // The colon is appended to whichever text was found, so a label with no entry at all reads
    // "missing localization:".
    return label->stringByAppendingString(":"_ns);
}

Ref<NSString> localizedPlaceholderForPropertyName(const Ref<NSManagedObjectModel>& model,
                                                  const Ref<NSString>& propertyName,
                                                  const Ref<NSEntityDescription>& entity)
{
    Ref<NSString> placeholder = lookUpForProperty(model, "Placeholder/", propertyName, entity);
    return placeholder ? placeholder : localizedPropertyNameForPropertyName(model, propertyName, entity);
}

}
