#pragma once
// The attachment cell of a view field's value: it stands for the field's
// control and takes the field's placement flag.
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewTextAttachmentCell.h"

class ZAKTextViewInspectorViewField;

class ZAKTextViewInspectorFieldTextAttachmentCell : public ZAKTextViewInspectorViewTextAttachmentCell {
    NS_OBJECT(ZAKTextViewInspectorFieldTextAttachmentCell, ZAKTextViewInspectorViewTextAttachmentCell)
protected:
    ZAKTextViewInspectorFieldTextAttachmentCell() = default;

public:
    Ref<ZAKTextViewInspectorViewField> field() const;
    // The cell's view becomes the field's view (none for nil).
    void setField(const Ref<ZAKTextViewInspectorViewField>& field);

private:
    Ref<ZAKTextViewInspectorViewField> m_field;
};
