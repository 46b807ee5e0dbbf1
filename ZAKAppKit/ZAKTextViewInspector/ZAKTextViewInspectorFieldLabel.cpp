#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorFieldLabel.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(ZAKTextViewInspectorFieldLabel)

using Label = ZAKTextViewInspectorFieldLabel;

void ZAKTextViewInspectorFieldLabel::describeClass(NSClassMembers<ZAKTextViewInspectorFieldLabel>& m)
{
    m.property("label", &Label::label, &Label::setLabel);
    m.property("labelDependentPlaceholder", &Label::labelDependentPlaceholder, &Label::setLabelDependentPlaceholder);
}

Ref<Label> ZAKTextViewInspectorFieldLabel::fieldLabelWithString(const Ref<NSString>& label)
{
    return fieldLabelWithString(label, nullptr);
}

Ref<Label> ZAKTextViewInspectorFieldLabel::fieldLabelWithString(const Ref<NSString>& label, const Id& representedObject)
{
    return alloc<Label>()->initWithString(label, representedObject);
}

Ref<Label> ZAKTextViewInspectorFieldLabel::initWithString(const Ref<NSString>& label, const Id& representedObject)
{
    init();
    setLabel(label);
    m_representedObject = representedObject;
    return Ref<Label>(this);
}

void ZAKTextViewInspectorFieldLabel::setLabel(const Ref<NSString>& label)
{
    m_label = label ? NSString::stringWithString(label) : nullptr;
}

void ZAKTextViewInspectorFieldLabel::setLabelDependentPlaceholder(const Ref<NSString>& placeholder)
{
    m_labelDependentPlaceholder = placeholder ? NSString::stringWithString(placeholder) : nullptr;
}

Id ZAKTextViewInspectorFieldLabel::copy() const
{
    auto c = alloc<Label>()->initWithString(m_label, m_representedObject);
    c->setLabelDependentPlaceholder(m_labelDependentPlaceholder);
    return c;
}

Ref<NSString> ZAKTextViewInspectorFieldLabel::description() const { return m_label ? m_label : ""_ns; }
