#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCompoundField.h"

#include "Foundation/NSClass.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorCompoundField)

using Compound = ZAKTextViewInspectorCompoundField;
using Field = ZAKTextViewInspectorField;

Ref<Compound> ZAKTextViewInspectorCompoundField::fieldWithPropertyMapping(const Ref<NSDictionary>& mapping,
                                                                          const Ref<NSEntityDescription>& entity)
{
    return alloc<Compound>()->initWithPropertyMapping(mapping, entity);
}

Ref<Compound> ZAKTextViewInspectorCompoundField::initWithPropertyMapping(const Ref<NSDictionary>& mapping,
                                                                         const Ref<NSEntityDescription>&)
{
    init();
    m_propertyMapping = mapping;
    return Ref<Compound>(this);
}

void ZAKTextViewInspectorCompoundField::addField(const Ref<Field>& field) { insertField(field, m_subFields->count()); }

void ZAKTextViewInspectorCompoundField::insertField(const Ref<Field>& field, NSUInteger index)
{
    if (!field) return;
    field->setCompoundField(Ref<Compound>(this));
    m_subFields->insertObject(field, std::min(index, m_subFields->count()));
}

void ZAKTextViewInspectorCompoundField::removeFieldAtIndex(NSUInteger index)
{
    if (index >= m_subFields->count()) return;
    if (auto field = fieldAtIndex(index)) field->setCompoundField(nullptr);
    m_subFields->removeObjectAtIndex(index);
}

void ZAKTextViewInspectorCompoundField::removeAllFields()
{
    for (const Id& object : m_subFields->snapshot())
        if (auto field = dynamic_ref_cast<Field>(object)) field->setCompoundField(nullptr);
    m_subFields->removeAllObjects();
}

Ref<Field> ZAKTextViewInspectorCompoundField::fieldAtIndex(NSUInteger index) const
{
    return index < m_subFields->count() ? dynamic_ref_cast<Field>(m_subFields->objectAtIndex(index)) : nullptr;
}

NSUInteger ZAKTextViewInspectorCompoundField::indexOfField(const Ref<Field>& field) const
{
    return m_subFields->indexOfObjectIdenticalTo(field);
}

Ref<Field> ZAKTextViewInspectorCompoundField::fieldWithIdentifier(const Ref<NSString>& identifier) const
{
    for (const Id& object : m_subFields->objects()) {
        auto field = dynamic_ref_cast<Field>(object);
        if (field && field->identifier() && identifier && field->identifier()->isEqualToString(identifier))
            return field;
    }
    return nullptr;
}

Ref<Field> ZAKTextViewInspectorCompoundField::fieldWithView(const Ref<NSView>& view) const
{
    NSUInteger index = indexOfFieldWithView(view);
    return index == NSNotFound ? nullptr : fieldAtIndex(index);
}

NSUInteger ZAKTextViewInspectorCompoundField::indexOfFieldWithView(const Ref<NSView>& view) const
{
    if (!view) return NSNotFound;
    const auto& fields = m_subFields->objects();
    for (NSUInteger i = 0; i < fields.size(); ++i)
        if (auto field = dynamic_ref_cast<ZAKTextViewInspectorViewField>(fields[i]); field && field->view() == view)
            return i;
    return NSNotFound;
}

void ZAKTextViewInspectorCompoundField::setValueOfFieldWithIdentifier(const Id& value, const Ref<NSString>& identifier)
{
    if (auto field = fieldWithIdentifier(identifier)) field->setValue(value);
}
