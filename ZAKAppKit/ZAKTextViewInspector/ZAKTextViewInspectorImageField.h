#pragma once
// A picture well for an image property; it reserves 120 points for the
// line after it. What a chosen picture does is the owner's: the field hands
// target and action to the well.
#include "ZAKAppKit/ZAKImageView/ZAKImageView.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

class ZAKTextViewInspectorImageField : public ZAKTextViewInspectorViewField {
    NS_OBJECT(ZAKTextViewInspectorImageField, ZAKTextViewInspectorViewField)
protected:
    ZAKTextViewInspectorImageField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorImageField)

    using ZAKTextViewInspectorViewField::initWithIdentifier;
    Ref<ZAKTextViewInspectorField> initWithIdentifier(const Ref<NSString>& identifier, const Ref<NSView>& view,
                                                      const Ref<NSString>& placeholder,
                                                      const Ref<ZAKTextViewInspectorFieldLabel>& label) override;

    Ref<ZAKImageView> imageView() const { return dynamic_ref_cast<ZAKImageView>(view()); }
    // An image is shown; anything else clears the well.
    void setValue(const Id& value) override;
    void setTarget(const Id& target);
    void setAction(const SEL& action);

protected:
    Ref<NSView> viewForField() override;
};
