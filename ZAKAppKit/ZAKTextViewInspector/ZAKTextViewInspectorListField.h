#pragma once
// A compound field whose sub-fields, the rows, are copies of one entry
// template. Bound to a controller, the rows follow the controller's
// arranged objects (one bound row per object, then an empty row for each
// default label no object took); rows can also be added and removed one by
// one, and the delegate hears of each.
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorCompoundField.h"

class ZAKTextViewInspectorListField : public ZAKTextViewInspectorCompoundField {
    NS_OBJECT(ZAKTextViewInspectorListField, ZAKTextViewInspectorCompoundField)
protected:
    ZAKTextViewInspectorListField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorListField)

    // --- Rows ---
    Ref<NSArray> allRows() const { return allFields(); }
    Ref<ZAKTextViewInspectorField> rowAtIndex(NSUInteger index) const { return fieldAtIndex(index); }
    Ref<ZAKTextViewInspectorField> addRow() { return insertRowAtIndex(fieldCount()); }
    Ref<ZAKTextViewInspectorField> insertRowAtIndex(NSUInteger index) { return insertRowAtIndex(index, nullptr); }
    // A copy of the template with the label; the delegate hears of it.
    Ref<ZAKTextViewInspectorField> insertRowAtIndex(NSUInteger index, const Ref<ZAKTextViewInspectorFieldLabel>& label);
    void removeRowAtIndex(NSUInteger index);
    void removeRow(const Ref<ZAKTextViewInspectorField>& row);
    // One by one, first to last, so the delegate hears of each.
    void removeAllRows();

    // --- The controller ---
    // Observes the object's "arrangedObjects"; the rows are built at its
    // first change. Unbind before binding again.
    void bindToObject(const Id& object, const Ref<NSString>& controllerKey, const Ref<NSString>& modelKeyPathForValue,
                      const Ref<NSString>& modelKeyPathForLabel);
    using ZAKTextViewInspectorCompoundField::unbind;
    void unbind();
    Id observableController() const { return m_observableObject; }
    // The controller's answers; NO while not bound.
    bool canAdd() const;
    bool canRemove() const;
    // NO also while the controller has content it cannot add to or remove from.
    bool isEnabled() const override;
    // A plain array of values (not a controller): one template copy per
    // element (the distinct elements of a multiple selection's arrays),
    // without delegate calls; anything else is ignored.
    void setValue(const Id& value) override;
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                     const Ref<NSDictionary>& change, void* context) override;

    // Kept as a copy.
    Ref<ZAKTextViewInspectorField> entryFieldTemplate() const { return m_entryFieldTemplate; }
    void setEntryFieldTemplate(const Ref<ZAKTextViewInspectorField>& field);
    Ref<NSArray> defaultLabels() const { return m_defaultLabels; }
    void setDefaultLabels(const Ref<NSArray>& labels);
    Ref<NSString> controllerKey() const { return m_controllerKey; }
    void setControllerKey(const Ref<NSString>& key) { m_controllerKey = key; }
    Ref<NSString> modelKeyPathForValue() const { return m_modelKeyPathForValue; }
    void setModelKeyPathForValue(const Ref<NSString>& path) { m_modelKeyPathForValue = path; }
    Ref<NSString> modelKeyPathForLabel() const { return m_modelKeyPathForLabel; }
    void setModelKeyPathForLabel(const Ref<NSString>& path) { m_modelKeyPathForLabel = path; }

protected:
    // The row of the controller's object at that index: rows without a value
    // have no object, so they are skipped; past the last object, the place
    // after the last row with a value.
    NSUInteger rowIndexForArrangedIndex(NSUInteger arranged) const;
    // The controller's list of model objects, one per row.
    Ref<NSArray> content() const;
    // A row as a row of this list: editable and enabled as the list, bound
    // to its model object when there is one.
    void prepareRow(const Ref<ZAKTextViewInspectorField>& row, bool editable, bool enabled, const Id& object);

private:
    Ref<ZAKTextViewInspectorField> m_entryFieldTemplate;
    Ref<NSArray> m_defaultLabels;
    Id m_observableObject;
    Ref<NSString> m_controllerKey, m_modelKeyPathForValue, m_modelKeyPathForLabel;
};
