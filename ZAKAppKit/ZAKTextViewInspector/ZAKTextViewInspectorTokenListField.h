#pragma once
// A list field whose rows are token fields (ZAKTextViewInspectorTokenListFieldItem),
// each editing one element of the controller's content: ending the edit of
// a row inserts, replaces or removes that element in the controller, which
// then rebuilds the rows. Only a row's first token is stored; Return in a
// row commits it and opens an empty row below.
#include "AppKit/NSControl.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorListField.h"

class ZAKTextViewInspectorTokenListField : public ZAKTextViewInspectorListField, public NSControlTextEditingDelegate {
    NS_OBJECT(ZAKTextViewInspectorTokenListField, ZAKTextViewInspectorListField)
protected:
    ZAKTextViewInspectorTokenListField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorTokenListField)

    using ZAKTextViewInspectorListField::initWithIdentifier;
    // The entry template is a token-list item with the placeholder that
    // reports to this field; the field is editable.
    Ref<ZAKTextViewInspectorField> initWithIdentifier(const Ref<NSString>& identifier, const Ref<NSString>& placeholder,
                                                      const Ref<ZAKTextViewInspectorFieldLabel>& label) override;

    // The model object to store for a typed token; the token itself here.
    virtual Id objectToInsertWithProposedObject(const Id& proposed, const Ref<ZAKTextViewInspectorField>& row,
                                                NSUInteger index, const Ref<ZAKTextViewInspectorFieldLabel>& label);

    // The rows' token fields report here.
    std::optional<bool> controlTextShouldEndEditing(const Ref<NSControl>& control, const Ref<NSText>& editor) override;
    void controlTextDidChange(const Ref<NSNotification>& notification) override;

private:
    // Set while a row's tokens go to the controller: the controller's notice
    // ends the row's edit, which must not store them a second time.
    bool m_committing = false;
};
