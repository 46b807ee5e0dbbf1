#pragma once
// The cell of token fields: its object value is an array of tokens, each
// drawn as a capsule round its text. Text given to the cell (a string value,
// or the field editor's text at the end of an edit) is cut into tokens at the
// characters of the tokenizing set and at line breaks; white space round a
// token is dropped and so are empty tokens. The string value is the tokens
// joined by the first tokenizing character and a space, which is also the
// text an edit starts with.
#include "AppKit/NSTextFieldCell.h"
#include "Foundation/NSCharacterSet.h"

class NSTokenFieldCell : public NSTextFieldCell {
    NS_OBJECT(NSTokenFieldCell, NSTextFieldCell)
protected:
    NSTokenFieldCell() = default;

public:
    Ref<NSCell> initTextCell(const Ref<NSString>& text) override;

    // The comma.
    static Ref<NSCharacterSet> defaultTokenizingCharacterSet();
    Ref<NSCharacterSet> tokenizingCharacterSet() const { return m_tokenizing; }
    // nil restores the default.
    void setTokenizingCharacterSet(const Ref<NSCharacterSet>& set);

    // An array keeps its elements as the tokens, a string is cut into
    // tokens, nil or anything else gives no tokens.
    void setObjectValue(const Id& value) override;
    Id objectValue() const override;
    Ref<NSString> stringValue() const override;
    void setStringValue(const Ref<NSString>& value) override;
    // The tokens a text stands for.
    Ref<NSArray> tokensOfString(const Ref<NSString>& text) const;
    // What stands between two tokens in the string value: the first
    // tokenizing character and a space.
    Ref<NSString> tokenJoiner() const;
    // The text of one token.
    static Ref<NSString> displayStringOfToken(const Id& token);

    // The capsule of each token in a cell frame, left to right.
    std::vector<NSRect> tokenRectsForBounds(const NSRect& bounds) const;
    NSSize cellSizeForBounds(const NSRect& bounds) const override;
    void drawInteriorWithFrame(const NSRect& cellFrame, const Ref<NSView>& controlView) override;

protected:
    void copyValuesFrom(const NSCell& other) override;

private:
    Ref<NSArray> m_tokens;
    Ref<NSCharacterSet> m_tokenizing;
};
