// How the inspector lays its fields out as text, and the view's field list
// and display modes.
#include <cmath>

#include "AppKit/NSStringDrawing.h"
#include "InspectorFixture.h"
#include "LogCapture.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewController.h"

using Field = ZAKTextViewInspectorField;
using Label = ZAKTextViewInspectorFieldLabel;

namespace {

Ref<NSParagraphStyle> styleAt(const Ref<ZAKTextViewInspector>& inspector, NSUInteger index)
{
    return dynamic_ref_cast<NSParagraphStyle>(
        inspector->textStorage()->attributeAtIndex(NSParagraphStyleAttributeName, index, nullptr));
}

CGFloat labelWidth(const char* label)
{
    return NSStringExt::sizeWithAttributes(NSString::stringWithUTF8String(label),
                                           ZAKTextViewInspector::labelAttributes())
        .width;
}

}

TEST_F(InspectorTest, AnEmptyInspectorHoldsOneNewline)
{
    inspector->recreateFieldTextStorage();
    EXPECT_EQ(text(), u"\n");
    inspector->addFieldsArray(NSArray::array());
    EXPECT_EQ(text(), u"\n");
}

TEST_F(InspectorTest, TwoLabelledFieldsWithTheirTabStops)
{
    model->setObject("Bob"_ns, "name"_ns);
    model->setObject("Paris"_ns, "city"_ns);
    inspector->beginFieldEditing();
    inspector->addField(textField("name", "Name", "Name"));
    inspector->addField(textField("city", "Home town", "City"));
    inspector->endFieldEditing();
    EXPECT_EQ(text(), u"\n\tName\tBob\n\tHome town\tParis\n");
    EXPECT_EQ(inspector->stringRepresentation()->utf16(), u"\nName Bob\nHome town Paris\n");

    const CGFloat column = std::trunc(static_cast<float>(labelWidth("Home town") + 20));
    EXPECT_EQ(inspector->maxLabelWidth(), column);
    for (NSUInteger index : {NSUInteger(0), NSUInteger(3), NSUInteger(text().size() - 1)}) {
        auto style = styleAt(inspector, index);
        ASSERT_TRUE(style) << index;
        ASSERT_EQ(style->tabStops()->count(), 2u);
        auto right = dynamic_ref_cast<NSTextTab>(style->tabStops()->objectAtIndex(0));
        auto left = dynamic_ref_cast<NSTextTab>(style->tabStops()->objectAtIndex(1));
        EXPECT_EQ(right->tabStopType(), NSRightTabStopType);
        EXPECT_EQ(right->location(), column - 10);
        EXPECT_EQ(left->tabStopType(), NSLeftTabStopType);
        EXPECT_EQ(left->location(), column);
        EXPECT_EQ(style->headIndent(), column);
        EXPECT_EQ(style->paragraphSpacing(), 7);
    }
    // The label ends at the right stop and the value starts at the left one.
    auto manager = inspector->layoutManager();
    const NSUInteger b = find(u"Bob");
    EXPECT_NEAR(manager->locationForGlyphAtIndex(b).x, 5 + column, 1e-6);
    EXPECT_NEAR(manager->locationForGlyphAtIndex(find(u"\tParis")).x, 5 + column - 10, 1e-6);

    // A larger minimum width of the class wins.
    ZAKTextViewInspector::setMinFieldLabelWidth(300);
    inspector->recreateFieldTextStorage();
    EXPECT_EQ(inspector->maxLabelWidth(), 300);
    ZAKTextViewInspector::setMinFieldLabelWidth(0);
}

TEST_F(InspectorTest, FieldsThatContinueTheLineAndLabellessFields)
{
    model->setObject("first"_ns, "a"_ns);
    model->setObject("second"_ns, "b"_ns);
    model->setObject("third"_ns, "c"_ns);
    auto a = textField("a", "A", "pa");
    auto b = textField("b", nullptr, "pb");
    auto c = textField("c", nullptr, "pc");
    a->setShouldAppendNewline(false);
    inspector->beginFieldEditing();
    inspector->addFieldsArray(NSArray::arrayWithObjects({a, b, c}));
    inspector->endFieldEditing();
    // b continues a's line without tabs; c starts a paragraph of its own.
    EXPECT_EQ(text(), u"\n\tA\tfirst second\n\t\tthird\n");
    // The stretch's characters carry the field; the closing space does not.
    EXPECT_EQ(inspector->fieldAtIndex(find(u"first")), a);
    EXPECT_EQ(inspector->fieldAtIndex(find(u"\tA")), a);
    EXPECT_FALSE(inspector->fieldAtIndex(find(u" second")));
    EXPECT_EQ(inspector->charRangeOfField(b), NSMakeRange(find(u"second"), 6));
    EXPECT_EQ(inspector->visibleFieldsArray()->count(), 3u);
}

TEST_F(InspectorTest, ValueTextsByValueState)
{
    auto field = textField("name", "Name", "Your name");
    inspector->addField(field);
    struct Case {
        Id value;
        std::u16string text;
        bool black;
    } cases[] = {
        {nullptr, u"Your name", false},
        {NSArray::array(), u"No Selection", false},
        {NSArray::arrayWithObjects({"a"_ns, "b"_ns}), u"Multiple Values", false},
        {NSArray::arrayWithObjects({"a"_ns, "a"_ns}), u"a", true},
        {"Bob"_ns, u"Bob", true},
        {"a\n\nb"_ns, u"a\u2028b", true},
    };
    for (const auto& c : cases) {
        model->setValueForKey(c.value, "name"_ns);
        const std::u16string expected = u"\n\tName\t" + c.text + u"\n";
        EXPECT_EQ(text(), expected) << (&c - cases);
        const NSUInteger at = find(u"\t" + c.text + u"\n") + 1;
        EXPECT_TRUE(colourAt(at)->isEqual((c.black ? NSColor::blackColor() : NSColor::grayColor()).get()))
            << (&c - cases);
        EXPECT_TRUE(attributesAt(at)->objectForKey(PlaceholderValueAttributeName)->isEqual("Your name"_ns.get()));
    }

    // While read-only a replacement text stands in black for the value.
    model->setValueForKey("Bob"_ns, "name"_ns);
    field->setNotEditableReplacementString("(hidden)"_ns);
    inspector->setEditableState(false);
    EXPECT_EQ(text(), u"\n\tName\t(hidden)\n");
    EXPECT_TRUE(colourAt(find(u"(hidden)"))->isEqual(NSColor::blackColor().get()));

    // Without a placeholder an empty field says so, and has no value run.
    auto bare = textField("other", "Other", nullptr);
    inspector->setEditableState(true);
    inspector->addField(bare);
    const NSUInteger missing = find(u"missing placeholder");
    ASSERT_NE(missing, std::u16string::npos);
    EXPECT_FALSE(attributesAt(missing)->objectForKey(PlaceholderValueAttributeName));
}

TEST_F(InspectorTest, AViewFieldsLabelGetsAColon)
{
    auto box = ZAKTextViewInspectorViewField::viewFieldWithIdentifier(
        "box"_ns, NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 40, 20)),
        Label::fieldLabelWithString("Size"_ns));
    auto colon = ZAKTextViewInspectorViewField::viewFieldWithIdentifier(
        "colon"_ns, NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 40, 20)),
        Label::fieldLabelWithString("Kind:"_ns));
    model->setValueForKey("Nina"_ns, "name"_ns);
    auto named = textField("name", "Name:", "n");
    inspector->beginFieldEditing();
    inspector->addFieldsArray(NSArray::arrayWithObjects({box, colon, named}));
    inspector->endFieldEditing();
    EXPECT_EQ(text(), u"\n\tSize:\t\uFFFC\n\tKind:\t\uFFFC\n\tName:\tNina\n");
    // The views are the inspector's subviews, shown once drawn.
    EXPECT_EQ(box->view()->superview(), Ref<NSView>(inspector));
    EXPECT_EQ(inspector->viewsInCharacterRange(NSMakeRange(0, text().size()))->count(), 2u);

    // Read-only, a view field without a replacement text is left out.
    inspector->setEditableState(false);
    EXPECT_EQ(text(), u"\n\tName:\tNina\n");
    colon->setNotEditableReplacementString("as text"_ns);
    inspector->updateTextFieldStorage();
    EXPECT_EQ(text(), u"\n\tKind:\tas text\n\tName:\tNina\n");
}

TEST_F(InspectorTest, BracketedChangesRebuildOnceAtTheOuterEnd)
{
    auto field = textField("name", "Name", "n");
    inspector->addField(field);
    inspector->beginFieldEditing();
    inspector->beginFieldEditing();
    inspector->addField(textField("city", "City", "c"));
    inspector->setValueForFieldWithIdentifier("Ann"_ns, "name"_ns);
    EXPECT_EQ(text(), u"\n\tName\tAnn\n");  // the value refreshes, the new field waits
    inspector->endFieldEditing();
    EXPECT_EQ(text(), u"\n\tName\tAnn\n");
    inspector->endFieldEditing();
    EXPECT_EQ(text(), u"\n\tName\tAnn\n\tCity\tc\n");
    EXPECT_EQ(Id(inspector->fieldWithIdentifier("city"_ns)), inspector->fieldsWithIdentifier("city"_ns)->lastObject());
}

TEST_F(InspectorTest, SettingAValueForAnUnknownIdentifierIsLogged)
{
    inspector->addField(textField("name", "Name", "n"));
    LogCapture log;
    inspector->setValueForFieldWithIdentifier("x"_ns, "nobody"_ns);
    inspector->setObjectValueForFieldWithIdentifier("x"_ns, "nobody"_ns);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("ZAKTextViewInspector: could not set value for field with identifier: nobody"),
              std::string::npos);
    EXPECT_NE(log.lines()[1].find("could not set object value for field with identifier: nobody"), std::string::npos);
    EXPECT_EQ(text(), u"\n\tName\tn\n");
}

TEST_F(InspectorTest, DisplayModesShowTheSelectionViews)
{
    auto view = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 40, 20));
    auto field = ZAKTextViewInspectorViewField::viewFieldWithIdentifier("v"_ns, view, nullptr);
    inspector->addField(field);
    ASSERT_EQ(inspector->subviews().size(), 1u);

    for (int mode : {ZAKTextViewInspectorShowsNoSelection, ZAKTextViewInspectorShowsMultipleSelection}) {
        inspector->setDisplaymode(mode);
        auto shown = mode == ZAKTextViewInspectorShowsNoSelection
                         ? ZAKTextViewInspectorViewController::noSelectionView()
                         : ZAKTextViewInspectorViewController::multipleSelectionView();
        ASSERT_TRUE(shown);
        EXPECT_EQ(text(), u"\n");
        ASSERT_EQ(inspector->subviews().size(), 1u);
        EXPECT_EQ(inspector->subviews()[0], shown);
        EXPECT_EQ(shown->frame().origin, NSMakePoint(std::trunc((420 - shown->frame().size.width) / 2),
                                                     std::trunc((400 - shown->frame().size.height) / 2)));
    }
    inspector->setDisplaymode(3);
    EXPECT_TRUE(inspector->subviews().empty());
    EXPECT_EQ(text(), u"\n");
    inspector->setDisplaymode(ZAKTextViewInspectorShowsFields);
    EXPECT_EQ(text(), u"\n\uFFFC\n");
    EXPECT_EQ(inspector->subviews()[0], view);

    // Everything the inspector put up goes with its fields.
    inspector->removeAllFields();
    EXPECT_TRUE(inspector->subviews().empty());
    EXPECT_EQ(inspector->visibleFieldsArray()->count(), 0u);
    EXPECT_EQ(text(), u"");
}

TEST_F(InspectorTest, TheLabelPopUpOnlyInAnEditableInspector)
{
    model->setValueForKey("555"_ns, "phone"_ns);
    auto field = textField("phone", nullptr, "Number");
    auto work = Label::fieldLabelWithString("work"_ns, "W"_ns), home = Label::fieldLabelWithString("home"_ns, "H"_ns);
    field->setLabelArray(NSArray::arrayWithObjects({work, home}));
    field->setLabel(work);
    inspector->addField(field);
    // Editable: the pop-up stands in the label column, no colon after it.
    EXPECT_EQ(text(), u"\n\t\uFFFC\t555\n");
    ASSERT_EQ(inspector->subviews().size(), 1u);
    EXPECT_EQ(inspector->subviews()[0], Ref<NSView>(field->labelSelectionPopup()));
    // Read-only: the label as text, nothing to choose.
    inspector->setEditableState(false);
    EXPECT_EQ(text(), u"\n\twork\t555\n");
    EXPECT_TRUE(inspector->subviews().empty());

    // Removing every field takes the pop-up away too.
    inspector->setEditableState(true);
    ASSERT_EQ(inspector->subviews().size(), 1u);
    inspector->removeAllFields();
    EXPECT_TRUE(inspector->subviews().empty());
    EXPECT_EQ(inspector->visibleFieldsArray()->count(), 0u);
}
