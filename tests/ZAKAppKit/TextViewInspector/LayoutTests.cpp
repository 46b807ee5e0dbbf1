// Controls inside the inspector's text: where each kind sits against the
// label's line, cells that stand aside, minimum heights and insets.
#include <cstring>

#include "AppKit/NSDatePicker.h"
#include "AppKit/NSPopUpButton.h"
#include "AppKit/NSSlider.h"
#include "AppKit/NSTokenField.h"
#include "DCSmallDateControl/DCSmallDateControl.h"
#include "InspectorFixture.h"

using Field = ZAKTextViewInspectorField;
using ViewField = ZAKTextViewInspectorViewField;
using Label = ZAKTextViewInspectorFieldLabel;

class InspectorLayoutTest : public InspectorTest {
protected:
    void SetUp() override { InspectorTest::SetUp(); }
    Ref<ViewField> viewField(const Ref<NSView>& view, const char* label)
    {
        return ViewField::viewFieldWithIdentifier(NSString::stringWithUTF8String(label), view,
                                                  Label::fieldLabelWithString(NSString::stringWithUTF8String(label)));
    }
    // Draws the whole text (without a context), which shows every control.
    void showAll()
    {
        auto manager = inspector->layoutManager();
        manager->drawGlyphsForGlyphRange(NSMakeRange(0, manager->numberOfGlyphs()), inspector->textContainerOrigin());
    }
    // The baseline of the line holding the character, in the inspector.
    CGFloat baseline(NSUInteger index) const
    {
        auto manager = inspector->layoutManager();
        return inspector->textContainerOrigin().y + manager->lineFragmentRectForGlyphAtIndex(index, nullptr).origin.y +
               manager->locationForGlyphAtIndex(index).y;
    }
};

TEST_F(InspectorLayoutTest, ControlsSitByKindAgainstTheLabel)
{
    auto make = [](auto* cls) {
        using T = std::remove_pointer_t<decltype(cls)>;
        return static_ref_cast<T>(NSObject::alloc<T>()->initWithFrame(NSMakeRect(0, 0, 90, 22)));
    };
    auto borderedPopUp = make((NSPopUpButton*)nullptr);
    auto plainPopUp = make((NSPopUpButton*)nullptr);
    plainPopUp->setBordered(false);
    auto borderedButton = make((NSButton*)nullptr);
    borderedButton->setBordered(true);
    auto plainButton = make((NSButton*)nullptr);
    plainButton->setBordered(false);
    auto borderedTokens = make((NSTokenField*)nullptr);
    borderedTokens->cell()->setBordered(true);
    auto plainTokens = make((NSTokenField*)nullptr);
    plainTokens->cell()->setBordered(false);
    plainTokens->cell()->setBezeled(false);
    borderedPopUp->setBordered(true);
    struct Case {
        const char* name;
        Ref<NSView> view;
        CGFloat lower;  // below the centred place, in points
    } cases[] = {
        {"view", make((NSView*)nullptr), 0},
        {"slider", make((NSSlider*)nullptr), 0},
        {"bordered pop-up", borderedPopUp, 2},
        {"borderless pop-up", plainPopUp, 1},
        {"bordered button", borderedButton, 2},
        {"borderless button", plainButton, 1},
        {"bordered token field", borderedTokens, 0},
        {"borderless token field", plainTokens, 2},
        {"small date control", make((DCSmallDateControl*)nullptr), 4},
        {"date picker", make((NSDatePicker*)nullptr), 2},
    };
    // Each control has a plain view of its size as a twin: the centred place.
    std::vector<Ref<NSView>> twins;
    inspector->beginFieldEditing();
    for (const auto& c : cases) {
        twins.push_back(NSObject::alloc<NSView>()->initWithFrame(c.view->frame()));
        inspector->addField(viewField(c.view, c.name));
        inspector->addField(viewField(twins.back(), (std::string("twin ") + c.name).c_str()));
    }
    inspector->endFieldEditing();
    showAll();
    auto gap = [&](const Ref<NSView>& view, const std::string& label) {
        EXPECT_FALSE(view->isHidden()) << label;
        return view->frame().origin.y - baseline(find(std::u16string(label.begin(), label.end()) + u":"));
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = cases[i].name;
        EXPECT_EQ(gap(cases[i].view, "\t" + name) - gap(twins[i], "twin " + name), cases[i].lower) << name;
    }
}

TEST_F(InspectorLayoutTest, AControlCoversItsAttachment)
{
    auto view = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 60, 30));
    inspector->addField(viewField(view, "Box"));
    inspector->display();
    pump();
    const NSUInteger at = find(u"\uFFFC");
    auto manager = inspector->layoutManager();
    const NSRect line = manager->lineFragmentRectForGlyphAtIndex(at, nullptr);
    EXPECT_EQ(view->frame().origin.x, manager->locationForGlyphAtIndex(at).x + line.origin.x);
    EXPECT_EQ(view->frame().size, NSMakeSize(60, 30));
    EXPECT_GE(view->frame().origin.y, line.origin.y);
    EXPECT_LE(NSMaxY(view->frame()), NSMaxY(line));
}

TEST_F(InspectorLayoutTest, AControlOutsideItsAttachmentTakesOnlyAOneBySixCell)
{
    auto view = NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 200, 40));
    auto field = viewField(view, "Aside");
    field->setViewShouldNotShowAtAttachmentPosition(true);
    inspector->addField(field);
    inspector->display();
    pump();
    const NSUInteger at = find(u"\uFFFC");
    EXPECT_EQ(inspector->layoutManager()->advanceForGlyphAtIndex(at), 1);
    EXPECT_EQ(view->frame().origin.x, 5);  // the line's padding
    // The cell stands on the baseline; the control's top is the label font's size above it.
    EXPECT_EQ(view->frame().origin.y, baseline(at) - 11);
    EXPECT_FALSE(view->isHidden());
}

TEST_F(InspectorLayoutTest, MinimumHeightsAndInsets)
{
    auto tall = viewField(NSObject::alloc<NSView>()->initWithFrame(NSMakeRect(0, 0, 40, 40)), "Picture");
    tall->setMinimumHeight(120);
    auto skip = textField("skip", "Skip", "s");
    skip->setSuppressMinimumHeight(true);
    auto after = textField("after", "After", "a");
    auto inset = textField("inset", "Inset", "i");
    inset->setInsetValue(12);
    inspector->beginFieldEditing();
    inspector->addFieldsArray(NSArray::arrayWithObjects({tall, skip, after, inset}));
    inspector->endFieldEditing();
    auto manager = inspector->layoutManager();
    auto top = [&](const char* piece) {
        return manager
            ->lineFragmentRectForGlyphAtIndex(find(std::u16string(piece, piece + std::strlen(piece))), nullptr)
            .origin.y;
    };
    const CGFloat picture = top("Picture");
    EXPECT_EQ(tall->lineFragmentRect().origin.y, picture);
    EXPECT_LT(top("Skip"), picture + 120);   // ignores the picture's room
    EXPECT_EQ(top("After"), picture + 120);  // looks past the skipping field
    EXPECT_EQ(manager->lineFragmentRectForGlyphAtIndex(find(u"Inset"), nullptr).origin.x, 12);
    EXPECT_EQ(manager->lineFragmentRectForGlyphAtIndex(find(u"After"), nullptr).origin.x, 0);

    // Editing a field above keeps the room below the picture.
    clickCharacter(find(u"s\n"));
    type(u"longer text");
    EXPECT_EQ(top("After"), top("Picture") + 120);

    // Characters of a field that is not among the visible ones lay out as
    // the first field's: no room kept above them.
    auto stranger = textField("stranger", "Stranger", "x");
    inspector->textStorage()->addAttribute(ZAKTextInspectorFieldAttributeName, stranger,
                                           NSMakeRange(find(u"\tAfter"), 8));
    EXPECT_NO_THROW(top("After"));
    EXPECT_LT(top("After"), top("Picture") + 120);
}
