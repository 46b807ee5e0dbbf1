/*
 * Token field control: a text field whose cell is the token cell. Reading and setting the
 * tokenizing set are forwarded to that cell. Without a cell, reading gives the default set and
 * setting does nothing. When the field editor sends Return after a partly typed token, that token
 * is ended and the text is rewritten as its tokens.
 */
#include "AppKit/NSTokenField.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(NSTokenField)

const NSClass& NSTokenField::cellClass() { return NSTokenFieldCell::staticClass(); }

Ref<NSView> NSTokenField::initWithFrame(const NSRect& frame)
{
    NSTextField::initWithFrame(frame);
    return this;
}

Ref<NSCharacterSet> NSTokenField::defaultTokenizingCharacterSet()
{
    return NSTokenFieldCell::defaultTokenizingCharacterSet();
}

Ref<NSCharacterSet> NSTokenField::tokenizingCharacterSet() const
{
    auto c = tokenFieldCell();
    return c ? c->tokenizingCharacterSet() : defaultTokenizingCharacterSet();
}

void NSTokenField::setTokenizingCharacterSet(const Ref<NSCharacterSet>& set)
{
    if (auto c = tokenFieldCell()) c->setTokenizingCharacterSet(set);
}

// Scans back from the end. A separator or line break met first means no token is pending, and any
// other non-space character means one is. For example, "a, b" gives true, while "a, " and "" give
// false.
bool NSTokenField::hasTokenBeingTyped(const Ref<NSString>& text) const
{
    auto c = tokenFieldCell();
    if (!c || !text) return false;
    const std::u16string& units = text->utf16();
    for (size_t i = units.size(); i-- > 0;) {
        const char16_t u = units[i];
        if (c->tokenizingCharacterSet()->characterIsMember(u) ||
            NSCharacterSet::newlineCharacterSet()->characterIsMember(u))
            return false;
        if (!NSCharacterSet::whitespaceCharacterSet()->characterIsMember(u)) return true;
    }
    return false;
}

std::optional<bool> NSTokenField::textViewDoCommandBySelector(const Ref<NSTextView>& textView, const SEL& selector)
{
    if (selector != "insertNewline:" || !textView || !hasTokenBeingTyped(textView->string())) return std::nullopt;
    Ref<NSTokenField> self(this);
    // The inserted line break is itself a separator, so the text now ends on a token boundary.
    textView->insertNewlineIgnoringFieldEditor(nullptr);
    // The delegate may have ended the edit on hearing of the line break.
    if (currentEditor() != Ref<NSText>(textView)) return true;
    // Still editing: the text becomes its tokens, ready for the next one.
    auto c = tokenFieldCell();
    // Reparses the text through the cell, writes back the joined tokens plus one trailing joiner,
    // and puts the caret at the end. For example, "a, b" plus a line break becomes "a, b, ".
    c->setStringValue(textView->string());
    auto tokens = static_ref_cast<NSArray>(c->objectValue());
    auto text = NSMutableString::stringWithString(c->stringValue());
    if (tokens->count()) text->appendString(c->tokenJoiner());
    textView->setString(text);
    textView->setSelectedRange(NSMakeRange(text->length(), 0));
    return true;
}
