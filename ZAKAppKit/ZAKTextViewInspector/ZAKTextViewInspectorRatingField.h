#pragma once
// Zero to five stars for a rating property, shown also while the inspector
// is read-only. Several different ratings, or none, show no star.
#include "AppKit/NSLevelIndicator.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

class ZAKTextViewInspectorRatingField : public ZAKTextViewInspectorViewField {
    NS_OBJECT(ZAKTextViewInspectorRatingField, ZAKTextViewInspectorViewField)
protected:
    ZAKTextViewInspectorRatingField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorRatingField)
    static void describeClass(NSClassMembers<ZAKTextViewInspectorRatingField>& m);

    using ZAKTextViewInspectorViewField::initWithIdentifier;
    Ref<ZAKTextViewInspectorField> initWithIdentifier(const Ref<NSString>& identifier, const Ref<NSView>& view,
                                                      const Ref<NSString>& placeholder,
                                                      const Ref<ZAKTextViewInspectorFieldLabel>& label) override;

    Ref<NSLevelIndicator> levelIndicator() const { return dynamic_ref_cast<NSLevelIndicator>(view()); }
    void setValue(const Id& value) override;
    // The stars follow clicks and arrow keys only while editable.
    void setIsEditable(bool flag) override;
    void ratingChanged(const Id& sender);

protected:
    Ref<NSView> viewForField() override;
};
