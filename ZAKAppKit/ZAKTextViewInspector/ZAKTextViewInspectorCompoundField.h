#pragma once
// An ordered group of sub-fields that the inspector lays out one after the
// other as parts of one field (URL and e-mail fields, lists). Each member's
// compoundField points back here while it belongs to the group.
#include "AppKit/NSView.h"
#include "Foundation/NSDictionary.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorField.h"

class ZAKTextViewInspectorCompoundField : public ZAKTextViewInspectorField {
    NS_OBJECT(ZAKTextViewInspectorCompoundField, ZAKTextViewInspectorField)
protected:
    ZAKTextViewInspectorCompoundField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorCompoundField)
    static Ref<ZAKTextViewInspectorCompoundField> fieldWithPropertyMapping(const Ref<NSDictionary>& mapping,
                                                                           const Ref<NSEntityDescription>& entity);

    // Keeps the mapping for the owner; the entity is not used.
    Ref<ZAKTextViewInspectorCompoundField> initWithPropertyMapping(const Ref<NSDictionary>& mapping,
                                                                   const Ref<NSEntityDescription>& entity);

    void addField(const Ref<ZAKTextViewInspectorField>& field);
    void insertField(const Ref<ZAKTextViewInspectorField>& field, NSUInteger index);
    void removeFieldAtIndex(NSUInteger index);
    void removeAllFields();
    Ref<NSArray> allFields() const { return m_subFields; }
    NSUInteger fieldCount() const { return m_subFields->count(); }
    Ref<ZAKTextViewInspectorField> fieldAtIndex(NSUInteger index) const;
    // By identity; NSNotFound when not a member.
    NSUInteger indexOfField(const Ref<ZAKTextViewInspectorField>& field) const;
    // The first member with an equal identifier, or nil.
    Ref<ZAKTextViewInspectorField> fieldWithIdentifier(const Ref<NSString>& identifier) const;
    // The first member that is a view field showing that very view, or nil.
    Ref<ZAKTextViewInspectorField> fieldWithView(const Ref<NSView>& view) const;
    NSUInteger indexOfFieldWithView(const Ref<NSView>& view) const;
    // setValue:ofFieldWithIdentifier:
    void setValueOfFieldWithIdentifier(const Id& value, const Ref<NSString>& identifier);
    virtual void updateReplacementString() { }

    // Held for the owner; the compound does not read them.
    Ref<NSDictionary> propertyMapping() const { return m_propertyMapping; }
    void setPropertyMapping(const Ref<NSDictionary>& mapping) { m_propertyMapping = mapping; }
    Ref<NSArray> createReplacementFromFieldsWithIdentifiers() const
    {
        return m_createReplacementFromFieldsWithIdentifiers;
    }
    void setCreateReplacementFromFieldsWithIdentifiers(const Ref<NSArray>& identifiers)
    {
        m_createReplacementFromFieldsWithIdentifiers = identifiers;
    }

private:
    Ref<NSMutableArray> m_subFields = NSMutableArray::array();
    Ref<NSDictionary> m_propertyMapping;
    Ref<NSArray> m_createReplacementFromFieldsWithIdentifiers;
};
