#pragma once
// What the country and the language field share: a pop-up listing locale
// entries through an array controller, whose choice is stored as the
// entry's identifier. A code no entry has falls back to the current
// locale's entry, then to the first one; a selection of several codes shows
// "Multiple Values", an empty one "No Selection" on a disabled pop-up, and
// no value no choice at all.
#include "AppKit/NSArrayController.h"
#include "AppKit/NSPopUpButton.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewField.h"

class ZAKTextViewInspectorLocaleField : public ZAKTextViewInspectorViewField {
    NS_OBJECT(ZAKTextViewInspectorLocaleField, ZAKTextViewInspectorViewField)
protected:
    ZAKTextViewInspectorLocaleField() = default;

public:
    using ZAKTextViewInspectorViewField::initWithIdentifier;
    // Makes the controller (its content bound to the list) and the pop-up
    // (bound to the controller), then the view field around the pop-up, and
    // lists the kind's supported entries.
    Ref<ZAKTextViewInspectorField> initWithIdentifier(const Ref<NSString>& identifier, const Ref<NSString>& placeholder,
                                                      const Ref<ZAKTextViewInspectorFieldLabel>& label) override;

    Ref<NSArrayController> controller() const { return m_controller; }
    Ref<NSPopUpButton> popUpButton() const { return dynamic_ref_cast<NSPopUpButton>(view()); }
    // The entries, in display order; kept as a copy.
    Ref<NSArray> locales() const { return m_locales; }
    void setLocales(const Ref<NSArray>& locales);

    void setValue(const Id& value) override;
    // The pop-up's title.
    Ref<NSString> notEditableReplacementString() const override;
    // The pop-up's action: the chosen entry's identifier goes to the model.
    void popUpButtonChanged(const Id& sender);

protected:
    // The kind: its entry class, the key of its list, its pop-up action, its
    // supported entries, how a code is matched and the current locale's code.
    virtual const NSClass& entryClass() const = 0;
    virtual Ref<NSString> localesKey() const = 0;
    virtual SEL popUpAction() const = 0;
    virtual Ref<NSArray> supportedLocales() const = 0;
    virtual Ref<NSString> matchedCode(const Ref<NSString>& code) const { return code; }
    virtual Ref<NSString> currentLocaleKey() const = 0;

private:
    // The entry standing for a code, with the fallbacks; nil for an empty list.
    Id entryForCode(const Ref<NSString>& code) const;
    void selectEntries(const Ref<NSArray>& entries);

    Ref<NSArrayController> m_controller;
    Ref<NSArray> m_locales;
};
