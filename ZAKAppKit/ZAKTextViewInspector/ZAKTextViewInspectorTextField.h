#pragma once
// The field whose value is shown as characters of the inspector's text and
// edited there. It turns the value into the text shown (through a formatter
// when it has one), an edited text back into a value, validates its text as
// an e-mail address or a URL, and may accept line breaks, offer completions
// and show several selected values as one.
#include "Foundation/NSFormatter.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorField.h"

// validationMethod values; any other makes the field invalid.
enum : int {
    ZAKTextViewInspectorNoValidation = 0,
    ZAKTextViewInspectorEMailValidation = 1,
    ZAKTextViewInspectorURLValidation = 2,
};

class ZAKTextViewInspectorTextField : public ZAKTextViewInspectorField {
    NS_OBJECT(ZAKTextViewInspectorTextField, ZAKTextViewInspectorField)
protected:
    ZAKTextViewInspectorTextField() = default;

public:
    ZAK_INSPECTOR_FIELD_FACTORIES(ZAKTextViewInspectorTextField)

    // Editable, no formatter, no validation, completion and line breaks off.
    Id init() override;

    // The text shown for the value: nil for no value, for a collection of
    // several distinct values (unless they count as one) and for a value
    // that is neither formatted nor a string. A collection of one distinct
    // value becomes that value. Lines of a multi-line string are joined by
    // U+2028 without the empty ones, so the value stays one paragraph.
    Ref<NSString> displayStringForValue();
    // The value of an edited text: nil for the placeholder and the
    // inspector's multiple-values and no-selection texts (in any letter
    // case), the formatter's object, or a copy of the text. A text the
    // formatter refuses gives nil and sets *refused.
    Id valueObjectForString(const Ref<NSString>& string, bool* refused = nullptr);
    // isValid from the display text by the validation method, written back
    // through the binding "isValid".
    void validate() override;
    // Stores, validates and refreshes the field's text in the inspector.
    void setValue(const Id& value) override;
    // The inspector wrote an edited value back.
    virtual void valueDidChangedFromTextInspector() { validate(); }
    // The completions offered for the text typed so far; none here.
    virtual Ref<NSArray> completionsForPartialString(const Ref<NSString>& partial, NSInteger* index);
    // Also hidden while not editable when the value is null and there is no
    // replacement text.
    bool shouldBeVisibleWithEditableState(bool editable) override;
    // A set of several elements, or an array of several distinct ones.
    bool isMultipleValue() const;
    // nil, blank text, zero, or an empty collection.
    bool isValueEmpty() const;
    // Carries everything but supportNewLine.
    Id copy() const override;

    // Point size of the value text; 0: the inspector's 11.
    CGFloat overrideFontSizeWithPointSize() const { return m_overrideFontSizeWithPointSize; }
    void setOverrideFontSizeWithPointSize(CGFloat size) { m_overrideFontSizeWithPointSize = size; }
    bool supportTextCompletion() const { return m_supportTextCompletion; }
    void setSupportTextCompletion(bool flag) { m_supportTextCompletion = flag; }
    // A collection of several values is one value (state 0).
    bool supportMultipleValues() const { return m_supportMultipleValues; }
    void setSupportMultipleValues(bool flag) { m_supportMultipleValues = flag; }
    // Kept as a copy.
    Ref<NSFormatter> formatter() const { return m_formatter; }
    void setFormatter(const Ref<NSFormatter>& formatter);
    int validationMethod() const { return m_validationMethod; }
    void setValidationMethod(int method) { m_validationMethod = method; }
    // Return inserts a line break (U+2028) instead of ending the edit.
    bool supportNewLine() const { return m_supportNewLine; }
    void setSupportNewLine(bool flag) { m_supportNewLine = flag; }

private:
    CGFloat m_overrideFontSizeWithPointSize = 0;
    bool m_supportTextCompletion = false, m_supportMultipleValues = false, m_supportNewLine = false;
    Ref<NSFormatter> m_formatter;
    int m_validationMethod = ZAKTextViewInspectorNoValidation;
};
