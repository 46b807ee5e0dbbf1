#pragma once
// The model of one field of the property inspector: an identifier, a label
// (optionally chosen from a list of labels in a small pop-up), a
// placeholder, the value shown and its state, and the flags that decide
// whether and how the inspector shows the field. A field is no view: the
// inspector turns it into a stretch of its text.
//
// The value comes through the binding "value" (for a multiple selection a
// collection of the selected objects' values, an empty one meaning no
// selection) and edits go back through the same binding. "isValid" reports
// the last validation; "selectedRepresentedObjectOfLabel" carries the
// chosen label's represented object.
#include "AppKit/NSMenu.h"
#include "CoreData/NSEntityDescription.h"
#include "Foundation/NSArray.h"
#include "ZAKAppKit/ZAKMenuButtons/ZAKPopUpButton.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorFieldLabel.h"

class ZAKTextViewInspector;
class ZAKTextViewInspectorCompoundField;
class ZAKTextViewInspectorField;
class ZAKTextViewInspectorListField;

// What valueState answers.
enum ZAKTextViewInspectorValueState : int {
    ZAKTextViewInspectorSingleValue = 0,  // also any value that is not a collection and not null
    ZAKTextViewInspectorMultipleValues = 1,
    ZAKTextViewInspectorNoSelection = 2,  // an empty collection
    ZAKTextViewInspectorNullValue = 3,    // nil, NSNull, or a collection of one NSNull
};

// What a field's delegate hears (every method optional). List fields report
// their rows to it; the inspector is the delegate of the list fields it shows.
class ZAKTextViewInspectorFieldDelegate {
public:
    virtual ~ZAKTextViewInspectorFieldDelegate() = default;
    // inspectorField:didChangeLabelSelection:
    virtual void inspectorFieldDidChangeLabelSelection(const Ref<ZAKTextViewInspectorField>&,
                                                       const Ref<ZAKTextViewInspectorFieldLabel>&)
    { }
    // listField:didInsertRow:atIndex: and listField:didRemoveRow:atIndex:
    virtual void listFieldDidInsertRowAtIndex(const Ref<ZAKTextViewInspectorListField>&,
                                              const Ref<ZAKTextViewInspectorField>&, NSUInteger)
    { }
    virtual void listFieldDidRemoveRowAtIndex(const Ref<ZAKTextViewInspectorListField>&,
                                              const Ref<ZAKTextViewInspectorField>&, NSUInteger)
    { }
};

// The class factories of a kind: instances of the kind made through its
// initializers (initWithIdentifier:andLabel:, initWithIdentifier:placeholder:andLabel:,
// initWithPropertyName:ofEntity:).
#define ZAK_INSPECTOR_FIELD_FACTORIES(T)                                                                               \
    static Ref<T> fieldWithIdentifier(const Ref<NSString>& identifier,                                                 \
                                      const Ref<ZAKTextViewInspectorFieldLabel>& label)                                \
    {                                                                                                                  \
        return static_ref_cast<T>(alloc<T>()->initWithIdentifier(identifier, nullptr, label));                         \
    }                                                                                                                  \
    static Ref<T> fieldWithIdentifier(const Ref<NSString>& identifier, const Ref<NSString>& placeholder,               \
                                      const Ref<ZAKTextViewInspectorFieldLabel>& label)                                \
    {                                                                                                                  \
        return static_ref_cast<T>(alloc<T>()->initWithIdentifier(identifier, placeholder, label));                     \
    }                                                                                                                  \
    static Ref<T> fieldWithPropertyName(const Ref<NSString>& propertyName, const Ref<NSEntityDescription>& entity)     \
    {                                                                                                                  \
        return static_ref_cast<T>(alloc<T>()->initWithPropertyName(propertyName, entity));                             \
    }

class ZAKTextViewInspectorField : public NSObject {
    NS_OBJECT(ZAKTextViewInspectorField, NSObject)
protected:
    ZAKTextViewInspectorField() = default;

public:
    static void initialize();
    static void describeClass(NSClassMembers<ZAKTextViewInspectorField>& m);
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorField)

    // Editable NO, enabled, visible, valid, labelled, ending its paragraph.
    Id init() override;
    // The initializer every other one ends in: placeholder (also the default
    // placeholder), identifier and label.
    virtual Ref<ZAKTextViewInspectorField> initWithIdentifier(const Ref<NSString>& identifier,
                                                              const Ref<NSString>& placeholder,
                                                              const Ref<ZAKTextViewInspectorFieldLabel>& label);
    Ref<ZAKTextViewInspectorField> initWithIdentifier(const Ref<NSString>& identifier,
                                                      const Ref<ZAKTextViewInspectorFieldLabel>& label)
    {
        return initWithIdentifier(identifier, nullptr, label);
    }
    // Label ("…:") and placeholder from the entity's model's localization
    // dictionary, the property name as identifier; a nil name gives neither.
    Ref<ZAKTextViewInspectorField> initWithPropertyName(const Ref<NSString>& propertyName,
                                                        const Ref<NSEntityDescription>& entity);

    // --- Value and rules ---
    Id value() const { return m_value; }
    virtual void setValue(const Id& value) { m_value = value; }
    ZAKTextViewInspectorValueState valueState() const;
    virtual bool shouldBeVisibleWithEditableState(bool editable);
    // What the inspector gives a compound field's sub-fields.
    virtual bool shouldBeEditableWithEditableState(bool editable) { return editable; }
    virtual bool shouldBeEnabledWithEditableState(bool) { return true; }
    virtual void validate() { }
    // The inspector has put the field into its text.
    void hasBecomeVisibleInInspector(const Ref<ZAKTextViewInspector>& inspector);
    bool hasLabel() const { return m_label != nullptr; }
    // The receiver is the field, or the field is one of its compound fields.
    bool isSubFieldOf(const ZAKTextViewInspectorField* field) const;
    // The label array, else the compound field's effective label array.
    Ref<NSArray> effectiveLabelArray() const;

    // --- Label choice ---
    // Two or more labels to choose from and an editable field.
    bool shouldDisplayLabelMenu() const;
    // createLabelMenu with two or more labels, else nil.
    Ref<NSMenu> labelMenu();
    // One item per label, sorted case-insensitively by text, each sending
    // labelSelectionDidChange: to the field; nil without labels.
    Ref<NSMenu> createLabelMenu();
    // Made on first use and kept.
    Ref<ZAKPopUpButton> labelSelectionPopup();
    // The sender is the chosen menu item (or a pop-up showing it): its label
    // becomes the field's, and its represented object goes to the model
    // through "selectedRepresentedObjectOfLabel".
    void labelSelectionDidChange(const Id& sender);
    // The first effective label whose (non-nil) represented object is the
    // object or equal to it.
    Ref<ZAKTextViewInspectorFieldLabel> labelWithRepresentedObject(const Id& object) const;

    // --- Accessors ---
    bool isSeparator() const { return m_isSeparator; }
    bool isEditable() const { return m_isEditable; }
    void setEditable(bool flag) { m_isEditable = flag; }
    // What the inspector, list fields and key-value coding ("isEditable",
    // "isEnabled") use; kinds also set up their control.
    virtual void setIsEditable(bool flag) { setEditable(flag); }
    virtual void setIsEnabled(bool flag) { setEnabled(flag); }
    bool isHidden() const { return m_isHidden; }
    void setHidden(bool flag) { m_isHidden = flag; }
    virtual bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool flag) { m_isEnabled = flag; }
    bool isValid() const { return m_isValid; }
    // Observers of "isValid" hear it (a URL field's button follows it).
    void setValid(bool flag);
    Ref<NSString> identifier() const { return m_identifier; }
    void setIdentifier(const Ref<NSString>& identifier);
    Ref<ZAKTextViewInspectorFieldLabel> label() const { return m_label; }
    void setLabel(const Ref<ZAKTextViewInspectorFieldLabel>& label);
    Ref<NSArray> labelArray() const { return m_labelArray; }
    void setLabelArray(const Ref<NSArray>& labels);
    Id selectedRepresentedObjectOfLabel() const { return m_selectedRepresentedObjectOfLabel; }
    void setSelectedRepresentedObjectOfLabel(const Id& object);
    bool isLabelHidden() const { return m_isLabelHidden; }
    void setLabelHidden(bool flag) { m_isLabelHidden = flag; }
    bool shouldAppendNewline() const { return m_shouldAppendNewline; }
    void setShouldAppendNewline(bool flag) { m_shouldAppendNewline = flag; }
    bool suppressFieldIfNotEditable() const { return m_suppressFieldIfNotEditable; }
    void setSuppressFieldIfNotEditable(bool flag) { m_suppressFieldIfNotEditable = flag; }
    CGFloat minimumHeight() const { return m_minimumHeight; }
    void setMinimumHeight(CGFloat height) { m_minimumHeight = height; }
    CGFloat insetValue() const { return m_insetValue; }
    void setInsetValue(CGFloat inset) { m_insetValue = inset; }
    virtual Ref<NSString> notEditableReplacementString() const { return m_notEditableReplacementString; }
    void setNotEditableReplacementString(const Ref<NSString>& string);
    Ref<ZAKTextViewInspectorCompoundField> compoundField() const;
    void setCompoundField(const Ref<ZAKTextViewInspectorCompoundField>& field);
    Ref<NSEntityDescription> entity() const { return m_entity; }
    void setEntity(const Ref<NSEntityDescription>& entity) { m_entity = entity; }
    Ref<NSString> placeholder() const { return m_placeholder; }
    virtual void setPlaceholder(const Ref<NSString>& placeholder);
    Ref<NSString> defaultPlaceholder() const { return m_defaultPlaceholder; }
    void setDefaultPlaceholder(const Ref<NSString>& placeholder);
    NSRect lineFragmentRect() const { return m_lineFragmentRect; }
    void setLineFragmentRect(const NSRect& rect) { m_lineFragmentRect = rect; }
    bool suppressMinimumHeight() const { return m_suppressMinimumHeight; }
    void setSuppressMinimumHeight(bool flag) { m_suppressMinimumHeight = flag; }
    bool conditionallySetsHidden() const { return m_conditionallySetsHidden; }
    void setConditionallySetsHidden(bool flag) { m_conditionallySetsHidden = flag; }
    // Not retained.
    Id delegate() const { return m_delegate.get(); }
    virtual void setDelegate(const Id& delegate) { m_delegate = delegate; }
    Id managedObjectContext() const { return m_managedObjectContext; }
    void setManagedObjectContext(const Id& context) { m_managedObjectContext = context; }
    // Not retained.
    Id dataSource() const { return m_dataSource.get(); }
    void setDataSource(const Id& dataSource) { m_dataSource = dataSource; }
    // The inspector that last showed the field (not retained).
    Ref<ZAKTextViewInspector> textViewInspector() const;
    void setTextViewInspector(const Ref<ZAKTextViewInspector>& inspector);

    // A field of the same class with the identifier, placeholder, a copy of
    // the label, the labels and the flags; no value, no compound field, no
    // inset, data source, context, inspector or pop-up.
    Id copy() const override;

protected:
    void setIsSeparator(bool flag) { m_isSeparator = flag; }
    ZAKTextViewInspectorFieldDelegate* fieldDelegate() const;

    Id m_value;

private:
    bool m_isSeparator = false, m_isEditable = false, m_isHidden = false, m_isEnabled = true, m_isValid = true;
    bool m_isLabelHidden = false, m_shouldAppendNewline = true, m_suppressFieldIfNotEditable = false;
    bool m_suppressMinimumHeight = false, m_conditionallySetsHidden = false;
    Ref<NSString> m_identifier;
    Ref<ZAKTextViewInspectorFieldLabel> m_label;
    Ref<NSArray> m_labelArray;
    Id m_selectedRepresentedObjectOfLabel;
    CGFloat m_minimumHeight = 0, m_insetValue = 0;
    Ref<NSString> m_notEditableReplacementString;
    Weak<ZAKTextViewInspectorCompoundField> m_compoundField;
    Ref<NSEntityDescription> m_entity;
    Ref<NSString> m_placeholder, m_defaultPlaceholder;
    NSRect m_lineFragmentRect = NSZeroRect;
    Weak<NSObject> m_delegate;
    Id m_managedObjectContext;
    Weak<NSObject> m_dataSource;
    Ref<ZAKPopUpButton> m_labelSelectionPopup;
    Weak<ZAKTextViewInspector> m_textViewInspector;
};
