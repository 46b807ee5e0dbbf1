// What outlives what: fields kept by their owner after the inspector is
// gone, a delegate that is no copy, and a missing selection-view file.
#include <stdlib.h>

#include <filesystem>

#include "InspectorFixture.h"
#include "LogCapture.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorViewController.h"

TEST_F(InspectorTest, FieldsOutliveTheirInspector)
{
    auto field = textField("name", "Name", "Name");
    auto other = textField("other", "Other", "Other");
    inspector->addField(field);
    inspector->addField(other);
    EXPECT_EQ(field->textViewInspector(), inspector);
    // A click while read-only marks the field to edit; the owner then drops
    // every field before the inspector becomes editable.
    auto delegate = NSObject::make<InspectorDelegate>();
    delegate->makesEditable = false;
    inspector->setInspectorDelegate(delegate);
    inspector->setEditableState(false);
    model->setValueForKey("Ann"_ns, "other"_ns);
    inspector->updateTextFieldStorage();
    clickCharacter(find(u"Ann"));
    EXPECT_EQ(inspector->fieldToEdit(), other);
    inspector->removeAllFields();
    other = nullptr;
    EXPECT_FALSE(inspector->fieldToEdit());
    inspector->setEditableState(true);  // the rebuild has nothing to jump to
    EXPECT_EQ(text(), u"\n");
}

TEST_F(InspectorTest, TheDelegateIsTheObjectGivenAndHeldWeakly)
{
    auto delegate = NSObject::make<InspectorDelegate>();
    inspector->setInspectorDelegate(delegate);
    EXPECT_EQ(inspector->inspectorDelegate(), Id(delegate));  // no copy: the owner hears the callbacks
    delegate = nullptr;
    EXPECT_FALSE(inspector->inspectorDelegate());
    // A click while read-only asks no delegate that is gone.
    model->setValueForKey("Ann"_ns, "name"_ns);
    inspector->addField(textField("name", "Name", "Name"));
    inspector->setEditableState(false);
    clickCharacter(find(u"Ann"));
    EXPECT_FALSE(inspector->editableState());
}

TEST(InspectorLifetime, AFieldOutlivesItsInspector)
{
    auto model = NSMutableDictionary::dictionary();
    auto field = ZAKTextViewInspectorTextField::fieldWithIdentifier("name"_ns, "Name"_ns, nullptr);
    field->bind("value"_ns, model, "name"_ns, nullptr);
    {
        auto inspector = static_ref_cast<ZAKTextViewInspector>(
            NSObject::alloc<ZAKTextViewInspector>()->initWithFrame(NSMakeRect(0, 0, 300, 200)));
        inspector->awakeFromNib();
        inspector->setEditableState(true);
        inspector->addField(field);
        EXPECT_EQ(field->textViewInspector(), inspector);
    }
    EXPECT_FALSE(field->textViewInspector());
    model->setValueForKey("Bob"_ns, "name"_ns);  // refreshes no inspector
    EXPECT_TRUE(field->value()->isEqual("Bob"_ns.get()));
}

TEST(InspectorResources, AMissingSelectionViewFileLeavesTheInspectorEmpty)
{
    const auto empty = std::filesystem::temp_directory_path() / "inspector-no-resources";
    std::filesystem::create_directories(empty);
    setenv("PLUMBLINE_RESOURCES", empty.c_str(), 1);
    LogCapture log;
    auto inspector = static_ref_cast<ZAKTextViewInspector>(
        NSObject::alloc<ZAKTextViewInspector>()->initWithFrame(NSMakeRect(0, 0, 300, 200)));
    inspector->awakeFromNib();
    EXPECT_NO_THROW(inspector->setDisplaymode(ZAKTextViewInspectorShowsNoSelection));
    EXPECT_TRUE(inspector->subviews().empty());
    EXPECT_EQ(inspector->string()->utf16(), u"\n");
    EXPECT_NO_THROW(inspector->setDisplaymode(ZAKTextViewInspectorShowsMultipleSelection));
    EXPECT_FALSE(ZAKTextViewInspectorViewController::noSelectionView());
    bool reported = false;
    for (const auto& line : log.lines())
        reported = reported || line.find("View initialization failed") != std::string::npos;
    EXPECT_TRUE(reported);
    std::filesystem::remove_all(empty);
}
