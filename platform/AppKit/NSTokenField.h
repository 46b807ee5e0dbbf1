#pragma once
// Token fields: text fields whose object value is an array of tokens (see
// NSTokenFieldCell), edited as text through the window's field editor. While
// the field edits, its object value is the tokens of the text so far. Return
// after a token still being typed ends that token with a line break (the
// delegate hears of the change through controlTextDidChange:, "NSFieldEditor"
// naming the editor); once the field still edits after that, the text is
// written again as its tokens, ready for the next one. Return with no token
// being typed ends the edit as in any text field.
#include "AppKit/NSTextField.h"
#include "AppKit/NSTextView.h"
#include "AppKit/NSTokenFieldCell.h"

class NSTokenField : public NSTextField, public NSTextViewDelegate {
    NS_OBJECT(NSTokenField, NSTextField)
protected:
    NSTokenField() = default;

public:
    static const NSClass& cellClass();
    const NSClass& cellClassOfControl() const override { return cellClass(); }
    Ref<NSView> initWithFrame(const NSRect& frame) override;

    Ref<NSTokenFieldCell> tokenFieldCell() const { return dynamic_ref_cast<NSTokenFieldCell>(m_cell); }
    static Ref<NSCharacterSet> defaultTokenizingCharacterSet();
    Ref<NSCharacterSet> tokenizingCharacterSet() const;
    void setTokenizingCharacterSet(const Ref<NSCharacterSet>& set);

    std::optional<bool> textViewDoCommandBySelector(const Ref<NSTextView>& textView, const SEL& selector) override;

private:
    // Whether text after the last token separator is still being typed.
    bool hasTokenBeingTyped(const Ref<NSString>& text) const;
};
