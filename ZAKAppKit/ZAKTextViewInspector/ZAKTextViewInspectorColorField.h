#pragma once
// A colour well for a colour property: the clear colour stands for a
// selection of several colours or none, black for no value.
#include "AppKit/NSColorWell.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

class ZAKTextViewInspectorColorField : public ZAKTextViewInspectorViewField {
    NS_OBJECT(ZAKTextViewInspectorColorField, ZAKTextViewInspectorViewField)
protected:
    ZAKTextViewInspectorColorField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorColorField)
    static void describeClass(NSClassMembers<ZAKTextViewInspectorColorField>& m);

    Ref<NSColorWell> colorWell() const { return dynamic_ref_cast<NSColorWell>(view()); }
    void setValue(const Id& value) override;
    void colorWellChanged(const Id& sender);

protected:
    Ref<NSView> viewForField() override;
};
