// Editing values in place, driven by clicks and keys: confinement to the
// value, placeholders, write-back, Tab and Return, completion and the
// raised editor.
#include "AppKit/NSPasteboard.h"
#include "AppKit/NSPopUpButton.h"
#include "Foundation/NSNull.h"
#include "InspectorFixture.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorIntegerField.h"

using TextField = ZAKTextViewInspectorTextField;

// A text field that offers no completion but records what it was asked.
class AskedField : public ZAKTextViewInspectorTextField {
    NS_OBJECT(AskedField, ZAKTextViewInspectorTextField)
protected:
    AskedField() = default;

public:
    std::vector<std::u16string> asked;
    Ref<NSArray> completionsForPartialString(const Ref<NSString>& partial, NSInteger*) override
    {
        asked.push_back(partial->utf16());
        return NSArray::array();
    }
};

NS_CLASS_DEFINE(AskedField)
NS_CLASS_DEFINE(InspectorDelegate)

class InspectorEditingTest : public InspectorTest {
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        delegate = NSObject::make<InspectorDelegate>();
        inspector->setInspectorDelegate(delegate);
    }
    Id stored(const char* key) const { return model->objectForKey(NSString::stringWithUTF8String(key)); }
    Ref<InspectorDelegate> delegate;
};

TEST_F(InspectorEditingTest, TypingOverThePlaceholderAndReturnWritesBack)
{
    auto name = textField("name", "Who", "Name");
    inspector->addField(name);
    clickCharacter(find(u"Name") + 1);
    EXPECT_TRUE(inspector->isEditing());
    EXPECT_EQ(selectedText(), u"Name");
    type(u"Jo");
    EXPECT_EQ(text(), u"\n\tWho\tJo\n");
    EXPECT_TRUE(colourAt(find(u"Jo"))->isEqual(NSColor::blackColor().get()));
    EXPECT_EQ(inspector->selectedRange(), NSMakeRange(find(u"Jo") + 2, 0));
    EXPECT_FALSE(stored("name"));
    press(kKeyReturn);
    EXPECT_FALSE(inspector->isEditing());
    EXPECT_TRUE(stored("name")->isEqual("Jo"_ns.get()));
    ASSERT_EQ(delegate->changed.size(), 1u);
    EXPECT_EQ(delegate->changed[0], Ref<ZAKTextViewInspectorField>(name));
}

TEST_F(InspectorEditingTest, DeletingTheWholeValueBringsThePlaceholderBack)
{
    model->setValueForKey("Bob"_ns, "name"_ns);
    inspector->addField(textField("name", "Who", "Name"));
    clickCharacter(find(u"Bob") + 1);
    EXPECT_EQ(selectedText(), u"Bob");
    press(kKeyBackspace);
    EXPECT_EQ(text(), u"\n\tWho\tName\n");
    EXPECT_TRUE(colourAt(find(u"Name"))->isEqual(NSColor::grayColor().get()));
    EXPECT_EQ(selectedText(), u"Name");  // typing replaces it again
    press(kKeyReturn);
    EXPECT_FALSE(stored("name"));
    EXPECT_EQ(delegate->changed.size(), 1u);
}

TEST_F(InspectorEditingTest, ACaretAfterTheLastCharacterAppends)
{
    model->setValueForKey("Bob"_ns, "name"_ns);
    inspector->addField(textField("name", "Who", "Name"));
    clickCharacter(find(u"Bob"));
    clickAfterText(u"Bob");
    EXPECT_EQ(inspector->selectedRange(), NSMakeRange(find(u"Bob") + 3, 0));
    type(u"by");
    EXPECT_EQ(text(), u"\n\tWho\tBobby\n");
    press(kKeyTab);
    EXPECT_TRUE(stored("name")->isEqual("Bobby"_ns.get()));
}

TEST_F(InspectorEditingTest, LabelsTabsAndLineEndsCannotBeEdited)
{
    model->setValueForKey("Bob"_ns, "name"_ns);
    model->setValueForKey("Ann"_ns, "other"_ns);
    inspector->addField(textField("name", "Who", "Name"));
    inspector->addField(textField("other", "Other", "Other"));
    const std::u16string before = text();
    clickCharacter(find(u"Bob"));
    press(123);  // Left: the caret to the value's start
    EXPECT_EQ(inspector->selectedRange(), NSMakeRange(find(u"Bob"), 0));
    press(kKeyBackspace);
    EXPECT_EQ(text(), before);
    clickAfterText(u"Bob");
    press(kKeyForwardDelete);
    EXPECT_EQ(text(), before);
    // Pasted line ends and tabs stay inside the value.
    NSPasteboard::generalPasteboard()->declareTypes(NSArray::arrayWithObject(NSPasteboardTypeString), nullptr);
    NSPasteboard::generalPasteboard()->setString("\tx\ny"_ns, NSPasteboardTypeString);
    inspector->paste(nullptr);
    EXPECT_EQ(text(), u"\n\tWho\tBob x\u2028y\n\tOther\tAnn\n");
    // A selection dragged into the label keeps to the value.
    inspector->setSelectedRange(NSMakeRange(find(u"Who"), 5));
    EXPECT_EQ(selectedText(), u"B");
}

TEST_F(InspectorEditingTest, ReturnBreaksTheLineOfAFieldThatTakesLineBreaks)
{
    model->setValueForKey("Bob"_ns, "name"_ns);
    auto field = textField("name", "Who", "Name");
    field->setSupportNewLine(true);
    inspector->addField(field);
    clickCharacter(find(u"Bob"));
    clickAfterText(u"Bob");
    press(kKeyReturn);
    type(u"Smith");
    EXPECT_EQ(text(), u"\n\tWho\tBob\u2028Smith\n");
    EXPECT_TRUE(inspector->isEditing());
    press(kKeyTab);
    EXPECT_TRUE(stored("name")->isEqual(u"Bob\u2028Smith"_ns.get()));
}

TEST_F(InspectorEditingTest, TabAndShiftTabWrapAroundTheValues)
{
    inspector->beginFieldEditing();
    for (const char* key : {"a", "b", "c"}) inspector->addField(textField(key, key, key));
    auto readOnly = textField("d", "d", "dd");
    readOnly->setEditable(false);
    inspector->addField(readOnly);
    inspector->endFieldEditing();
    press(kKeyTab);  // nothing edited: the first value
    EXPECT_EQ(selectedText(), u"a");
    press(kKeyTab);
    EXPECT_EQ(selectedText(), u"b");
    press(kKeyTab);
    EXPECT_EQ(selectedText(), u"c");
    press(kKeyTab);  // d cannot be edited: round to a
    EXPECT_EQ(selectedText(), u"a");
    press(kKeyTab, NSShiftKeyMask);
    EXPECT_EQ(selectedText(), u"c");
    inspector->endEditing();
    press(kKeyTab, NSShiftKeyMask);  // nothing edited: the last editable value
    EXPECT_EQ(selectedText(), u"c");
    EXPECT_TRUE(delegate->changed.empty());
}

TEST_F(InspectorEditingTest, TabStopsWhenNothingCanBeEdited)
{
    auto field = textField("a", "a", "a");
    field->setEditable(false);
    inspector->addField(field);
    press(kKeyTab);
    EXPECT_FALSE(inspector->isEditing());
}

TEST_F(InspectorEditingTest, VisitingAFieldWritesNothing)
{
    auto several = NSArray::arrayWithObjects({"Ann"_ns, "Bob"_ns});
    model->setValueForKey(several, "names"_ns);
    model->setValueForKey("a\n\nb"_ns, "note"_ns);
    inspector->beginFieldEditing();
    inspector->addField(textField("names", "Names", "Name"));
    inspector->addField(textField("empty", "Empty", "Nothing"));
    inspector->addField(textField("note", "Note", "Note"));
    inspector->endFieldEditing();
    for (int i = 0; i < 4; ++i) press(kKeyTab);
    EXPECT_EQ(stored("names"), Id(several));
    EXPECT_FALSE(stored("empty"));
    EXPECT_TRUE(stored("note")->isEqual("a\n\nb"_ns.get()));
    EXPECT_TRUE(delegate->changed.empty());
}

TEST_F(InspectorEditingTest, AnIntegerFieldStoresNumbersAndRefusesFractions)
{
    model->setValueForKey(NSNumber::numberWithInt(10), "age"_ns);
    auto age = ZAKTextViewInspectorIntegerField::fieldWithIdentifier(
        "age"_ns, "Age"_ns, ZAKTextViewInspectorFieldLabel::fieldLabelWithString("Age"_ns));
    age->bind("value"_ns, model, "age"_ns, nullptr);
    inspector->addField(age);
    const int beeps = server().beepCount();
    clickCharacter(find(u"10"));
    type(u"1.5");
    press(kKeyReturn);
    EXPECT_EQ(server().beepCount(), beeps + 1);
    EXPECT_EQ(dynamic_ref_cast<NSNumber>(stored("age"))->integerValue(), 10);
    EXPECT_EQ(text(), u"\n\tAge\t10\n");
    clickCharacter(find(u"10"));
    type(u"12");
    press(kKeyReturn);
    auto number = dynamic_ref_cast<NSNumber>(stored("age"));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->integerValue(), 12);
}

TEST_F(InspectorEditingTest, AClickInAReadOnlyInspectorAsksTheDelegateThenSelectsTheField)
{
    model->setValueForKey("Bob"_ns, "name"_ns);
    model->setValueForKey("Ann"_ns, "other"_ns);
    inspector->setEditableState(false);
    inspector->addField(textField("name", "Who", "Name"));
    inspector->addField(textField("other", "Other", "Other"));
    clickCharacter(find(u"Ann"));
    EXPECT_EQ(delegate->editRequests, 1);
    EXPECT_TRUE(inspector->editableState());
    EXPECT_EQ(selectedText(), u"Ann");
    EXPECT_TRUE(inspector->isEditing());
}

TEST_F(InspectorEditingTest, CompletionIsOfferedHalfASecondAfterTyping)
{
    auto field = static_ref_cast<AskedField>(NSObject::alloc<AskedField>()->initWithIdentifier(
        "name"_ns, "Name"_ns, ZAKTextViewInspectorFieldLabel::fieldLabelWithString("Who"_ns)));
    field->setSupportTextCompletion(true);
    auto plain = textField("other", "Other", "Other");
    inspector->addField(field);
    inspector->addField(plain);
    clickCharacter(find(u"Name"));
    type(u"ab");
    NSRunLoop::currentRunLoop()->advance(0.4);
    EXPECT_TRUE(field->asked.empty());
    type(u"c");  // a key starts the wait again
    NSRunLoop::currentRunLoop()->advance(0.4);
    EXPECT_TRUE(field->asked.empty());
    const int beeps = server().beepCount();
    NSRunLoop::currentRunLoop()->advance(0.2);
    ASSERT_EQ(field->asked.size(), 1u);
    EXPECT_EQ(field->asked[0], u"abc");
    EXPECT_EQ(server().beepCount(), beeps + 1);  // nothing to offer

    // A field without completion never asks.
    clickCharacter(find(u"Other"));
    type(u"xy");
    NSRunLoop::currentRunLoop()->advance(1);
    EXPECT_EQ(field->asked.size(), 1u);
}

TEST_F(InspectorEditingTest, TheRaisedEditorFramesTheEditedValue)
{
    model->setValueForKey("Bob"_ns, "name"_ns);
    auto field = textField("name", "Who", "Name");
    field->setSupportNewLine(true);
    inspector->addField(field);
    pump();
    EXPECT_EQ(inspector->selectedRect(), NSZeroRect);
    clickCharacter(find(u"Bob"));
    clickAfterText(u"Bob");
    pump();
    const NSRect first = characterRect(find(u"Bob"));
    NSRect frame = inspector->selectedRect();
    EXPECT_EQ(frame.origin, first.origin);
    EXPECT_NEAR(NSMaxY(frame), NSMaxY(first), 1e-6);

    // A value ending with a line break: the frame reaches one line further.
    press(kKeyReturn);
    pump();
    frame = inspector->selectedRect();
    const NSRect line = characterRect(find(u"Bob"));  // the paragraph's spacing moved to its new last line
    EXPECT_NEAR(NSMaxY(frame), NSMaxY(line) + line.size.height, 1e-6);

    // Its shadow darkens the white below the value.
    const NSPoint below = onScreen(NSMakePoint(NSMidX(first), NSMaxY(frame) + 6));
    const uint32_t green = (screenPixel(int(below.x), int(1080 - below.y)) >> 8) & 0xFF;
    EXPECT_LT(green, 0xFAu);
    EXPECT_GT(green, 0x80u);

    inspector->endEditing();
    pump();
    EXPECT_EQ(inspector->selectedRect(), NSZeroRect);
}

// What a keystroke, a move or a change of focus marks around the raised
// editor is all that changes: the window drawn through the run loop shows
// the same pixels as the window drawn whole afterwards, with a pop-up lying
// under the editor's shadow and the shadow reaching past it.
TEST_F(InspectorEditingTest, WhatTheRunLoopRedrawsAroundTheRaisedEditorEqualsAFullRedraw)
{
    model->setValueForKey("Bob Bobson of Long Street"_ns, "name"_ns);
    model->setValueForKey("Main Street"_ns, "place"_ns);
    auto name = textField("name", "Who", "Name");
    name->setSupportNewLine(true);
    auto popup = NSObject::alloc<NSPopUpButton>()->initWithFrame(NSMakeRect(0, 0, 126, 21), false);
    popup->addItemsWithTitles(NSArray::arrayWithObjects({"One"_ns, "Two"_ns}));
    inspector->beginFieldEditing();
    inspector->addField(name);
    inspector->addField(ZAKTextViewInspectorViewField::viewFieldWithIdentifier(
        "kind"_ns, popup, ZAKTextViewInspectorFieldLabel::fieldLabelWithString("Kind"_ns)));
    inspector->addField(textField("place", "Where", "Place"));
    inspector->endFieldEditing();
    pump();
    clickCharacter(find(u"Bob"));
    clickAfterText(u"Street");
    pump();
    // The shadow falls on the pop-up's top and beside it.
    ASSERT_LT(NSMinY(popup->frame()), NSMaxY(inspector->selectedRect()) + 6);
    ASSERT_GT(NSMaxX(inspector->selectedRect()), NSMaxX(popup->frame()) + 10);

    auto other = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(600, 100, 100, 100), NSTitledWindowMask,
                                                                  NSBackingStoreBuffered, false);
    other->orderFront(nullptr);
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // Each case starts where the one before it left off.
    const Case cases[] = {
        {"letter typed", [] { type(u"x"); }},
        {"letter taken back", [] { key(kKeyBackspace); }},
        {"line break typed", [] { key(kKeyReturn); }},
        {"line break taken back", [] { key(kKeyBackspace); }},
        {"window no longer key", [&] { other->makeKeyWindow(); }},
        {"window key again", [&] { window->makeKeyWindow(); }},
        {"whole value deleted",
         [&] {
             inspector->setSelectedRange(NSMakeRange(find(u"Bob"), 26));
             key(kKeyBackspace);
         }},
        {"next value", [] { key(kKeyTab); }},
        {"editing ended", [] { key(kKeyReturn); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(runLoopRedrawEqualsFullRedraw(window, c.act));
    }
    EXPECT_EQ(inspector->selectedRect(), NSZeroRect);
    EXPECT_EQ(model->objectForKey("name"_ns), nullptr);
}
