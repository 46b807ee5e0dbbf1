/*
 * Tests the number field's formatting, units and archiving, the URL label's clicks and cursor, the
 * completing field's key handling, and the text field marking helper. The number-field tests need
 * no window. They read the unit suffix from the class's localized strings and check the formatter
 * the field builds. FieldWindowTest opens a key window first, so clicks, mouse moves and the field
 * editor reach live views through the fixture's server.
 */
#include <gtest/gtest.h>

#include "../Themes/ThemedCellRecording.h"
#include "AppKit/NSAttributedStringKeys.h"
#include "AppKit/NSCursor.h"
#include "AppKit/NSParagraphStyle.h"
#include "Foundation/NSArchiver.h"
#include "Foundation/NSAttributedString.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNumberFormatter.h"
#include "Foundation/NSUnarchiver.h"
#include "WindowingFixture.h"
#include "ZAKAppKit/ZAKTextFields/NSTextField+ZAKNSTextFieldExtension.h"
#include "ZAKAppKit/ZAKTextFields/ZAKAutoCompleteTextField.h"
#include "ZAKAppKit/ZAKTextFields/ZAKNumberTextField.h"
#include "ZAKAppKit/ZAKTextFields/ZAKURLClickField.h"

namespace {

// Builds a 120×22 field through initWithFrame and downcasts the result, so each test starts from
// the field's defaults.
Ref<ZAKNumberTextField> numberField()
{
    return dynamic_ref_cast<ZAKNumberTextField>(
        NSObject::alloc<ZAKNumberTextField>()->initWithFrame(NSMakeRect(0, 0, 120, 22)));
}

// Looks the key up in the ZAKNumberTextField table of that class's bundle, with an empty default,
// so a missing entry comes back empty.
std::string unit(const char* key)
{
    return NSBundle::bundleForClassNamed("ZAKNumberTextField")
        ->localizedStringForKey(NSString::stringWithUTF8String(key), ""_ns, "ZAKNumberTextField"_ns)
        ->UTF8String();
}

// Reads the text the field shows, not its value, so the formatter's rounding and unit are part of
// what is compared.
std::string shown(const Ref<NSTextField>& field) { return field->stringValue()->UTF8String(); }

}

TEST(NumberTextField, ANewFieldShowsZeroWithFourDecimalsAndThePercentUnit)
{
    const std::string percent = unit("ZAKNumberTextFieldPercentChar");
    // An empty unit would let every suffix check pass without testing anything, so the test stops
    // here.
    ASSERT_FALSE(percent.empty());
    auto field = numberField();
    // The defaults are type 1 with 4 decimals, and the zero value renders as 0.0000 followed by
    // the percent unit.
    EXPECT_EQ(field->showNumberType(), 1);
    EXPECT_EQ(field->numberOfDigitsAfterPoint(), 4u);
    EXPECT_EQ(shown(field), "0.0000" + percent);
    // The unit is text: a half stays a half.
    field->setDoubleValue(0.5);
    EXPECT_EQ(shown(field), "0.5000" + percent);
    EXPECT_EQ(field->inspectorClassName()->UTF8String(), std::string("ZAKNumberTextFieldInspector"));

    // The limits go into the formatter the field holds; reading the minimum back from the
    // formatter shows they are passed on rather than kept only on the field.
    field->setMinimum(NSNumber::numberWithDouble(0));
    field->setMaximum(NSNumber::numberWithDouble(1));
    EXPECT_EQ(field->maximum()->doubleValue(), 1);
    auto formatter = dynamic_ref_cast<NSNumberFormatter>(field->formatter());
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->minimum()->doubleValue(), 0);
    EXPECT_TRUE(formatter->localizesFormat());
    EXPECT_FALSE(formatter->hasThousandSeparators());
}

TEST(NumberTextField, FormatsFollowTheDecimalsAndTheUnitType)
{
    // Type 3 and type -1 both map to this PDI unit, type 2 to the degree unit, and type 0 to no
    // unit.
    const std::string degree = unit("ZAKNumberTextFieldDegreeChar");
    const std::string third = unit("ZAKNumberTextFieldPDIChar");
    struct Case {
        int32_t type;
        uint32_t digits;
        std::string format;
    } cases[] = {
        {0, 0, "#0"},         {0, 2, "#0.00"},       {2, 1, "#0.0" + degree},
        {3, 0, "#0" + third}, {-1, 0, "#0" + third}, {0, 25, "#0." + std::string(20, '0')},
    };
    // One field serves every case, and each case sets both the type and the digits, so no earlier
    // case carries over.
    auto field = numberField();
    for (const auto& c : cases) {
        field->setShowNumberType(c.type);
        field->setNumberOfDigitsAfterPoint(c.digits);
        auto formatter = dynamic_ref_cast<NSNumberFormatter>(field->formatter());
        // On failure the message prints the type and digits. For example, case {2, 1} must give
        // #0.0 followed by the degree unit.
        EXPECT_EQ(formatter->format()->UTF8String(), c.format) << c.type << " " << c.digits;
    }
    // The last case asked for 25 digits; the field holds 20, and the format above had 20 zeros.
    EXPECT_EQ(field->numberOfDigitsAfterPoint(), 20u);
}

TEST(NumberTextField, KeyedArchivesKeepTheUnitAndDecimals)
{
    auto field = numberField();
    field->setShowNumberType(2);
    field->setNumberOfDigitsAfterPoint(2);
    // The field's own class must write exactly these two keys, in this order.
    EXPECT_EQ(themed_cells::ownKeys(field, "ZAKNumberTextField"),
              (std::vector<std::string>{"showType", "numberOfDigitsAfterPoint"}));
    // A keyed round trip restores type 2 and 2 digits and rebuilds the formatter from them, so the
    // format is #0.00 followed by the degree unit.
    auto keyed = dynamic_ref_cast<ZAKNumberTextField>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(field)));
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->showNumberType(), 2);
    EXPECT_EQ(keyed->numberOfDigitsAfterPoint(), 2u);
    EXPECT_EQ(dynamic_ref_cast<NSNumberFormatter>(keyed->formatter())->format()->UTF8String(),
              "#0.00" + unit("ZAKNumberTextFieldDegreeChar"));
}

TEST(NumberTextField, SequentialArchivesLeaveTheUnitAndDecimalsZero)
{
    auto field = numberField();
    field->setShowNumberType(2);
    field->setNumberOfDigitsAfterPoint(2);
    field->setAlignment(NSRightTextAlignment);
    field->setDoubleValue(0.25);
    auto data = NSArchiver::archivedDataWithRootObject(field);
    ASSERT_TRUE(data);
    // The sequential unarchiver is given the classes it may create: the property-list classes plus
    // the field, its cell, its formatter and the colour class.
    auto classes = NSCoder::propertyListClasses();
    classes.insert(classes.end(), {&ZAKNumberTextField::staticClass(), &NSTextFieldCell::staticClass(),
                                   &NSNumberFormatter::staticClass(), &NSColor::staticClass()});
    auto back = dynamic_ref_cast<ZAKNumberTextField>(NSUnarchiver::unarchiveObjectWithData(data, classes));
    ASSERT_TRUE(back);
    // The field's own values are written to keyed archives only.
    EXPECT_EQ(back->showNumberType(), 0);
    EXPECT_EQ(back->numberOfDigitsAfterPoint(), 0u);
    EXPECT_EQ(dynamic_ref_cast<NSNumberFormatter>(back->formatter())->format()->UTF8String(), std::string("#0"));
    // The text field's are kept.
    EXPECT_EQ(back->frame(), field->frame());
    EXPECT_EQ(back->alignment(), NSRightTextAlignment);
    EXPECT_EQ(back->doubleValue(), 0.25);
    // The restored formatter is #0, so the value 0.25 is kept but shown rounded to 0.
    EXPECT_EQ(shown(back), "0");
    // Decoded, it clips where a new field wraps.
    EXPECT_EQ(back->cell()->lineBreakMode(), NSUInteger(NSLineBreakByClipping));
    EXPECT_EQ(field->cell()->lineBreakMode(), NSUInteger(NSLineBreakByWordWrapping));
}

class FieldWindowTest : public WindowingTest {
protected:
    // A 300×120 titled window is made key and pumped before any test adds views, so later subviews
    // sit in a live key window.
    void SetUp() override
    {
        WindowingTest::SetUp();
        window = NSObject::alloc<NSWindow>()->initWithContentRect(NSMakeRect(100, 100, 300, 120), NSTitledWindowMask,
                                                                  NSBackingStoreBuffered, false);
        window->makeKeyAndOrderFront(nullptr);
        pump();
    }
    Ref<NSWindow> window;
};

TEST_F(FieldWindowTest, TheURLFieldOpensItsAddressOnAClick)
{
    auto field = dynamic_ref_cast<ZAKURLClickField>(
        NSObject::alloc<ZAKURLClickField>()->initWithFrame(NSMakeRect(10, 10, 200, 20)));
    field->setStringValue("Plumbline"_ns);
    EXPECT_FALSE(field->isEditable());
    EXPECT_FALSE(field->isSelectable());
    EXPECT_FALSE(field->isBordered());
    EXPECT_FALSE(field->isBezeled());
    // A new URL field has an empty address and the look of a plain label. None of the four flags
    // above is set.
    EXPECT_EQ(field->URLString()->length(), 0u);
    window->contentView()->addSubview(field);
    pump();

    struct Case {
        const char* url;
        bool opens;
    } cases[] = {{"https://example.org/plumbline", true}, {"not a url at all", false}};
    for (const auto& c : cases) {
        field->setURLString(NSString::stringWithUTF8String(c.url));
        // Counting opened URLs before and after each click keeps the cases independent: the valid
        // address opens once, and the plain text opens nothing.
        const size_t before = server().openedURLs().size();
        // The point (20, 10) in field coordinates is converted to window coordinates, then to
        // screen coordinates, because the server injects clicks in screen space.
        click(window->convertBaseToScreen(field->convertPointToView(NSMakePoint(20, 10), nullptr)));
        ASSERT_EQ(server().openedURLs().size(), before + (c.opens ? 1 : 0)) << c.url;
        if (c.opens) {
            EXPECT_EQ(server().openedURLs().back(), c.url);
        }
    }

    // Archives keep the address and the label's look.
    field->setURLString("https://example.org/"_ns);
    auto back = dynamic_ref_cast<ZAKURLClickField>(
        NSKeyedUnarchiver::unarchiveObjectWithData(NSKeyedArchiver::archivedDataWithRootObject(field)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->URLString()->UTF8String(), std::string("https://example.org/"));
    EXPECT_FALSE(back->isSelectable());
}

TEST_F(FieldWindowTest, TheURLFieldShowsThePointingHandOverItsBounds)
{
    auto field = dynamic_ref_cast<ZAKURLClickField>(
        NSObject::alloc<ZAKURLClickField>()->initWithFrame(NSMakeRect(10, 10, 200, 20)));
    window->contentView()->addSubview(field);
    pump();
    // The move lands at (100, 10) inside the 200×20 field, so the cursor must switch to the
    // pointing hand.
    server().injectMouse(NSEventTypeMouseMoved,
                         window->convertBaseToScreen(field->convertPointToView(NSMakePoint(100, 10), nullptr)));
    pump();
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::pointingHandCursor());
}

TEST_F(FieldWindowTest, TheCompletingFieldAsksForCompletionAfterALetterOnly)
{
    auto field = dynamic_ref_cast<ZAKAutoCompleteTextField>(
        NSObject::alloc<ZAKAutoCompleteTextField>()->initWithFrame(NSMakeRect(10, 10, 200, 22)));
    window->contentView()->addSubview(field);
    window->makeFirstResponder(field);
    pump();
    // Making the field first responder gives it a field editor, which the keyUp cases below type
    // into.
    ASSERT_TRUE(field->currentEditor());
    // Nothing in the text completes "zq", so every request beeps once.
    auto keyUp = [&](const std::u16string& characters) {
        // Reports how many beeps one keyUp caused, and with "zq" that is the number of completion
        // requests.
        const int before = server().beepCount();
        field->keyUp(NSEvent::keyEventWithType(NSEventTypeKeyUp, NSZeroPoint, 0, 0, window->windowNumber(), nullptr,
                                               NSString::stringWithUTF16(characters),
                                               NSString::stringWithUTF16(characters), false, 0));
        return server().beepCount() - before;
    };
    field->currentEditor()->setString("zq"_ns);
    // The caret sits after the last character of "zq", with no selection.
    field->currentEditor()->setSelectedRange(NSMakeRange(2, 0));
    struct Case {
        std::u16string characters;
        int asks;
    } cases[] = {
        {u"q", 1},
        {u"\t", 0},
        {u"\r", 0},
        {u"\x7f", 0},
        {std::u16string(1, char16_t(NSLeftArrowFunctionKey)), 0},
        {std::u16string(1, char16_t(NSRightArrowFunctionKey)), 0},
        // Only the sideways arrows move the caret without asking.
        {std::u16string(1, char16_t(NSUpArrowFunctionKey)), 1},
        {std::u16string(1, char16_t(NSDownArrowFunctionKey)), 1},
        {u"", 0},
    };
    // For each case the first UTF-16 unit is printed, or 0 for the empty string. A letter, up
    // arrow and down arrow each give 1 request; tab, return, delete, left arrow, right arrow and
    // an empty string give none.
    for (const auto& c : cases)
        EXPECT_EQ(keyUp(c.characters), c.asks) << int(c.characters.empty() ? 0 : c.characters[0]);
}

TEST(TextFieldExtension, MarkingRecoloursAndKeepsTextAndAlignment)
{
    auto field =
        dynamic_ref_cast<NSTextField>(NSObject::alloc<NSTextField>()->initWithFrame(NSMakeRect(0, 0, 100, 22)));
    field->setStringValue("Marked"_ns);
    field->setAlignment(NSRightTextAlignment);
    field->cell()->setControlSize(NSSmallControlSize);
    // Marking turns the plain value into an attributed string, keeping the text and the right
    // alignment.
    NSTextFieldZAKAppKitExt::markTextField(field, NSColor::redColor());
    EXPECT_EQ(field->stringValue()->UTF8String(), std::string("Marked"));
    EXPECT_EQ(field->alignment(), NSRightTextAlignment);
    // The attributes are read at index 0, so only the first character's colour, font and style are
    // checked.
    auto text = dynamic_ref_cast<NSAttributedString>(field->objectValue());
    ASSERT_TRUE(text);
    auto attributes = text->attributesAtIndex(0, nullptr);
    auto color = dynamic_ref_cast<NSColor>(attributes->objectForKey(NSForegroundColorAttributeName));
    ASSERT_TRUE(color);
    EXPECT_EQ(color->redComponent(), 1);
    EXPECT_EQ(color->greenComponent(), 0);
    // The font size follows the cell's small control size set above, not the regular system size.
    EXPECT_EQ(dynamic_ref_cast<NSFont>(attributes->objectForKey(NSFontAttributeName))->pointSize(),
              NSFont::systemFontSizeForControlSize(NSSmallControlSize));
    // The alignment is copied into the attributed text as a paragraph style as well.
    auto style = dynamic_ref_cast<NSParagraphStyle>(attributes->objectForKey(NSParagraphStyleAttributeName));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->alignment(), NSRightTextAlignment);
}
