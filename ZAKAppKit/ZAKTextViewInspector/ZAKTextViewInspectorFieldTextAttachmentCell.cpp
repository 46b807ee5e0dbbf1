#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorFieldTextAttachmentCell.h"

#include "Foundation/NSClass.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorFieldTextAttachmentCell)

Ref<ZAKTextViewInspectorViewField> ZAKTextViewInspectorFieldTextAttachmentCell::field() const { return m_field; }

void ZAKTextViewInspectorFieldTextAttachmentCell::setField(const Ref<ZAKTextViewInspectorViewField>& field)
{
    if (m_field) {
        m_field = nullptr;
        setView(nullptr);
    }
    if (!field) return;
    m_field = field;
    setView(field->view());
    setViewShouldNotShowAtAttachmentPosition(field->viewShouldNotShowAtAttachmentPosition());
}
