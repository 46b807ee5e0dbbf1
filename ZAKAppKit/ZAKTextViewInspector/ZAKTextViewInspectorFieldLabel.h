#pragma once
// The label of an inspector field: the text shown in the label column, the
// model value that stands for it when a field offers a choice of labels
// (a type code, say), and the placeholder the field shows while this label
// is chosen (nil: the field's default placeholder).
#include "Foundation/NSString.h"

class ZAKTextViewInspectorFieldLabel : public NSObject {
    NS_OBJECT(ZAKTextViewInspectorFieldLabel, NSObject)
protected:
    ZAKTextViewInspectorFieldLabel() = default;

public:
    static Ref<ZAKTextViewInspectorFieldLabel> fieldLabelWithString(const Ref<NSString>& label);
    static Ref<ZAKTextViewInspectorFieldLabel> fieldLabelWithString(const Ref<NSString>& label,
                                                                    const Id& representedObject);
    Ref<ZAKTextViewInspectorFieldLabel> initWithString(const Ref<NSString>& label, const Id& representedObject);

    Ref<NSString> label() const { return m_label; }
    void setLabel(const Ref<NSString>& label);
    // A value object; it is kept, not copied, and compared by equality.
    Id representedObject() const { return m_representedObject; }
    void setRepresentedObject(const Id& object) { m_representedObject = object; }
    Ref<NSString> labelDependentPlaceholder() const { return m_labelDependentPlaceholder; }
    void setLabelDependentPlaceholder(const Ref<NSString>& placeholder);

    Id copy() const override;
    Ref<NSString> description() const override;

    static void describeClass(NSClassMembers<ZAKTextViewInspectorFieldLabel>& m);

private:
    Ref<NSString> m_label;
    Id m_representedObject;
    Ref<NSString> m_labelDependentPlaceholder;
};
