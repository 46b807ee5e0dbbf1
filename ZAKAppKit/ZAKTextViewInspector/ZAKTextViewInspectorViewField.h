#pragma once
// A field whose value is shown and edited by a real control, which the
// inspector places inside its text where the field's attachment character
// is laid out. Each kind makes its control (viewForField), maps its value
// onto it and writes the user's change back through the binding "value".
//
// A separator is a view field around a horizontal line (NSBox).
#include "AppKit/NSView.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorField.h"

class ZAKTextViewInspectorViewField : public ZAKTextViewInspectorField {
    NS_OBJECT(ZAKTextViewInspectorViewField, ZAKTextViewInspectorField)
protected:
    ZAKTextViewInspectorViewField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorViewField)
    // A plain view field around the caller's view, without placeholder.
    static Ref<ZAKTextViewInspectorViewField> viewFieldWithIdentifier(const Ref<NSString>& identifier,
                                                                      const Ref<NSView>& view,
                                                                      const Ref<ZAKTextViewInspectorFieldLabel>& label);
    // A width-sizable separator line 1 point high. Its identifier is a time
    // stamp followed by a number counting the separators made, so no two
    // share one.
    static Ref<ZAKTextViewInspectorViewField> separatorField();
    static Ref<ZAKTextViewInspectorViewField> separatorFieldWithIdentifier(const Ref<NSString>& identifier);

    using ZAKTextViewInspectorField::initWithIdentifier;
    // The designated initializer: a nil view is made by the class's
    // viewForField; a control whose cell is editable makes the field editable.
    virtual Ref<ZAKTextViewInspectorField> initWithIdentifier(const Ref<NSString>& identifier, const Ref<NSView>& view,
                                                              const Ref<NSString>& placeholder,
                                                              const Ref<ZAKTextViewInspectorFieldLabel>& label);
    Ref<ZAKTextViewInspectorField> initWithIdentifier(const Ref<NSString>& identifier, const Ref<NSString>& placeholder,
                                                      const Ref<ZAKTextViewInspectorFieldLabel>& label) override;

    Ref<NSView> view() const { return m_view; }
    void setView(const Ref<NSView>& view) { m_view = view; }
    // Shown even while the inspector is not editable.
    bool viewShouldAlwaysBeVisible() const { return m_viewShouldAlwaysBeVisible; }
    void setViewShouldAlwaysBeVisible(bool flag) { m_viewShouldAlwaysBeVisible = flag; }
    // Only a 1 x 6 cell at the field's place; the control goes to the start
    // of the line.
    bool viewShouldNotShowAtAttachmentPosition() const { return m_viewShouldNotShowAtAttachmentPosition; }
    void setViewShouldNotShowAtAttachmentPosition(bool flag) { m_viewShouldNotShowAtAttachmentPosition = flag; }
    // The inspector stretches the control over the value column.
    bool viewWidthShouldBeAdjusted() const { return m_viewWidthShouldBeAdjusted; }
    void setViewWidthShouldBeAdjusted(bool flag) { m_viewWidthShouldBeAdjusted = flag; }

    // Also enables or disables the control.
    void setIsEnabled(bool flag) override;
    // Also hands the delegate to a control or text view.
    void setDelegate(const Id& delegate) override;
    bool shouldBeVisibleWithEditableState(bool editable) override;
    // A fresh control from the class and the three layout flags.
    Id copy() const override;

protected:
    // The control a field of this class shows; nil for the plain view field.
    virtual Ref<NSView> viewForField() { return nullptr; }
    // The distinct values of a multiple selection ("@distinctUnionOfObjects.self").
    static Ref<NSArray> distinctValues(const Ref<NSArray>& values);
    // The user changed the control: the value is stored and goes to the
    // model through the binding "value".
    void userChangedValue(const Id& value);

private:
    Ref<NSView> m_view;
    bool m_viewShouldAlwaysBeVisible = false, m_viewShouldNotShowAtAttachmentPosition = false;
    bool m_viewWidthShouldBeAdjusted = false;
};
