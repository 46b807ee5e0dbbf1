// Token fields: tokens as an array value, cut from typed text at the
// tokenizing characters, edited through the field editor, drawn as capsules.
#include <gtest/gtest.h>

#include "../ControlsFixture.h"
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSTokenField.h"

namespace {

// Records the control-text delegate calls of a token field.
class TokenDelegate : public NSObject, public NSControlTextEditingDelegate {
    // Instances come from NSObject::make, as the fixture does, since the constructor is protected.
    NS_OBJECT(TokenDelegate, NSObject)
protected:
    TokenDelegate() = default;

public:
    std::vector<std::string> editorTexts;  // at each controlTextDidChange:
    std::vector<Id> valuesAtEnd;           // the control's objectValue in control:textShouldEndEditing:
    // When set, a line break seen in the editor is answered with insertNewline:, so a single
    // Return both ends the token being typed and the edit.
    bool endOnLineBreak = false;
    void controlTextDidChange(const Ref<NSNotification>& note) override
    {
        // The field editor arrives under the "NSFieldEditor" key of the notification's userInfo; a
        // failed ASSERT_TRUE here returns from this method only, not from the test.
        auto editor = dynamic_ref_cast<NSTextView>(note->userInfo()->objectForKey("NSFieldEditor"_ns));
        ASSERT_TRUE(editor);
        editorTexts.push_back(editor->string()->UTF8String());
        if (endOnLineBreak && editor->string()->rangeOfString("\n"_ns).location != NSNotFound)
            editor->insertNewline(nullptr);
    }
    std::optional<bool> controlTextShouldEndEditing(const Ref<NSControl>& control, const Ref<NSText>&) override
    {
        // The value is taken before returning true, so it is the token array as it stands just
        // before the edit ends.
        valuesAtEnd.push_back(control->objectValue());
        return true;
    }
};

// Joins tokens with "|" so a whole array compares as one string: an empty array gives "" while a
// nil or non-array value gives "<not an array>", which a test expecting "" would catch.
std::string joined(const Id& tokens)
{
    auto array = dynamic_ref_cast<NSArray>(tokens);
    return array ? array->componentsJoinedByString("|"_ns)->UTF8String() : "<not an array>";
}

class TokenFieldTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        field = add<NSTokenField>(NSMakeRect(20, 200, 233, 17));
        // Only ";" cuts tokens in this fixture, so a comma stays inside a token, while the default
        // set does contain a comma, as the first test checks at its end.
        field->setTokenizingCharacterSet(NSCharacterSet::characterSetWithCharactersInString(";"_ns));
        delegate = NSObject::make<TokenDelegate>();
        field->setDelegate(delegate);
        pump();
    }
    Ref<NSTokenField> field;
    Ref<TokenDelegate> delegate;
};

}

NS_CLASS_DEFINE(TokenDelegate)

TEST_F(TokenFieldTest, TheValueIsAnArrayOfTokensCutAtTheTokenizingCharacters)
{
    struct Case {
        const char* given;
        const char* tokens;
    };
    // Tracing the second case: cutting at ';' and the line break gives " x ", " ", "y", "" and "z
    // ", trimming and dropping the empty pieces leaves x, y and z.
    const Case cases[] = {
        {"a;b", "a|b"},
        {" x ; ;y;\nz  ", "x|y|z"},  // white space dropped, empty tokens too, a line break cuts
        {"one, two", "one, two"},    // the comma is not in this set
        {"", ""},
    };
    for (const auto& c : cases) {
        field->setStringValue(NSString::stringWithUTF8String(c.given));
        EXPECT_EQ(joined(field->objectValue()), c.tokens) << c.given;
    }
    field->setObjectValue(NSArray::arrayWithObjects({"red"_ns, "green"_ns}));
    // The string form joins the tokens with the tokenizing character followed by a space.
    EXPECT_EQ(field->stringValue()->UTF8String(), "red; green");
    // A nil object value reads back as an empty array, not as nil, so joined gives "".
    field->setObjectValue(nullptr);
    EXPECT_EQ(joined(field->objectValue()), "");
    EXPECT_TRUE(NSTokenField::defaultTokenizingCharacterSet()->characterIsMember(u','));
}

TEST_F(TokenFieldTest, ReturnEndsTheTokenBeingTypedThenTheEdit)
{
    field->setObjectValue(NSArray::arrayWithObject("a"_ns));
    clickAt(centreOf(field));
    ASSERT_TRUE(field->currentEditor());
    EXPECT_EQ(field->currentEditor()->string()->UTF8String(), "a");
    key(kVK_End);
    type(u";b");
    // The object value is parsed again from the editor text as it changes, not only when the edit
    // ends.
    EXPECT_EQ(joined(field->objectValue()), "a|b");  // while editing too
    ASSERT_FALSE(delegate->editorTexts.empty());
    EXPECT_EQ(delegate->editorTexts.back(), "a;b");

    // The first Return reaches the delegate as a line break, then the editor text is rewritten as
    // separated tokens with a trailing separator and the edit goes on; recorder->count stays 0.
    key(kVK_Return);
    ASSERT_TRUE(field->currentEditor());
    EXPECT_EQ(delegate->editorTexts.back(), "a;b\n");
    EXPECT_EQ(field->currentEditor()->string()->UTF8String(), "a; b; ");
    EXPECT_EQ(recorder->count, 0);

    // A second Return, with no token being typed, ends the edit: the delegate sees the final array
    // once and recorder->count reaches 1.
    key(kVK_Return);
    EXPECT_FALSE(field->currentEditor());
    EXPECT_EQ(joined(field->objectValue()), "a|b");
    ASSERT_EQ(delegate->valuesAtEnd.size(), 1u);
    EXPECT_EQ(joined(delegate->valuesAtEnd[0]), "a|b");
    EXPECT_EQ(recorder->count, 1);
}

TEST_F(TokenFieldTest, ADelegateMayEndTheEditOnTheLineBreak)
{
    delegate->endOnLineBreak = true;
    clickAt(centreOf(field));
    type(u"x;y");
    // The delegate's insertNewline: during the first Return ends the edit, so one Return is enough
    // and valuesAtEnd gets a single entry.
    key(kVK_Return);
    EXPECT_FALSE(field->currentEditor());
    ASSERT_EQ(delegate->valuesAtEnd.size(), 1u);
    EXPECT_EQ(joined(delegate->valuesAtEnd[0]), "x|y");
    EXPECT_EQ(joined(field->objectValue()), "x|y");
}

TEST_F(TokenFieldTest, TokensAreDrawnAsCapsulesAndAnEmptyFieldShowsItsPlaceholder)
{
    // Without bezel and background, pixels outside the capsules stay clear, which the alpha checks
    // below rely on.
    field->setBezeled(false);
    field->setDrawsBackground(false);
    // Renders the field afresh into a new bitmap on each call, so the second drawing does not show
    // the first one's tokens.
    auto drawn = [&] {
        auto rep = field->bitmapImageRepForCachingDisplayInRect(field->bounds());
        field->cacheDisplayInRect(field->bounds(), rep);
        return rep;
    };
    field->setObjectValue(NSArray::arrayWithObjects({"alpha"_ns, "beta"_ns}));
    const auto rects = field->tokenFieldCell()->tokenRectsForBounds(field->bounds());
    ASSERT_EQ(rects.size(), 2u);
    // One rect per token, the second starting to the right of the first's end, so the tokens do
    // not overlap.
    EXPECT_GT(NSMinX(rects[1]), NSMaxX(rects[0]));
    auto rep = drawn();
    // The capsule's light blue inside, clear round its rounded end and between tokens.
    const uint32_t inside = rep->CGImage()->pixel(size_t(NSMinX(rects[0]) + 3), size_t(NSMidY(rects[0])) - 4);
    EXPECT_EQ(inside >> 24, 0xffu);
    EXPECT_GT(inside & 0xff, (inside >> 16) & 0xff);  // more blue than red
    // The rect's corner lies outside the capsule's rounded end; one point past the right edge lies
    // in the gap between tokens.
    EXPECT_EQ(rep->CGImage()->pixel(size_t(NSMinX(rects[0])), size_t(NSMinY(rects[0]))) >> 24, 0u);
    EXPECT_EQ(rep->CGImage()->pixel(size_t(NSMaxX(rects[0]) + 1), size_t(NSMidY(rects[0]))) >> 24, 0u);

    field->setObjectValue(NSArray::array());
    field->setPlaceholderString("Tags"_ns);
    rep = drawn();
    bool grey = false;
    // Scans a 40 by 17 block at the top left, 17 being the field's height, for a pixel whose top
    // byte is above 0x40 and whose two channels compared as red and blue above are equal, taken
    // here as the placeholder's grey.
    for (size_t x = 0; x < 40 && !grey; ++x)
        for (size_t y = 0; y < 17 && !grey; ++y) {
            const uint32_t p = rep->CGImage()->pixel(x, y);
            grey = (p >> 24) > 0x40 && ((p >> 16) & 0xff) == (p & 0xff);
        }
    EXPECT_TRUE(grey);
}
