// Pop-up buttons bound to an array controller: items from "content",
// "contentObjects" and "contentValues", the selection through
// "selectedIndex" both ways, and the multiple-values placeholder.
#include <gtest/gtest.h>

#include "../ControlsFixture.h"
#include "AppKit/NSArrayController.h"
#include "AppKit/NSPopUpButton.h"
#include "Foundation/NSKeyValueBinding.h"
#include "Foundation/NSNumber.h"

namespace {

class Person : public NSObject {
    NS_OBJECT(Person, NSObject)
protected:
    Person() = default;

public:
    // Registers "name" as a property read through `name()`, which the "arrangedObjects.name"
    // binding uses.
    static void describeClass(NSClassMembers<Person>& m) { m.property("name", &Person::name); }
    Ref<NSString> name() const { return m_name; }
    // Public, so `person()` can set it directly.
    Ref<NSString> m_name;
};

Ref<Person> person(const char* name)
{
    auto p = NSObject::make<Person>();
    p->m_name = NSString::stringWithUTF8String(name);
    return p;
}

class PopUpBindingTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        controller = NSObject::make<NSArrayController>();
        controller->setContent(NSArray::arrayWithObjects({person("Ann"), person("Bob"), person("Cid")}));
        popup = add<NSPopUpButton>(NSMakeRect(20, 220, 150, 24));
        // The placeholder title and "allows editing" apply to the bindings given `options`:
        // content and selectedIndex.
        options = NSDictionary::dictionaryWithEntries(
            {{NSMultipleValuesPlaceholderBindingOption, "Multiple Values"_ns},
             {NSAllowsEditingMultipleValuesSelectionBindingOption, NSNumber::numberWithBool(true)}});
        // Content supplies the items' represented objects, contentObjects the objects themselves,
        // contentValues the titles from each person's name, and selectedIndex ties the selection
        // to the controller's selectionIndex.
        popup->bind(NSContentBinding, controller, "arrangedObjects"_ns, options);
        popup->bind("contentObjects"_ns, controller, "arrangedObjects.self"_ns, nullptr);
        popup->bind(NSContentValuesBinding, controller, "arrangedObjects.name"_ns, nullptr);
        popup->bind(NSSelectedIndexBinding, controller, "selectionIndex"_ns, options);
        // The bindings fill the pop-up only after the run loop is pumped.
        pump();
    }
    void TearDown() override
    {
        // All four bindings are removed before the base teardown.
        for (auto name :
             {NSContentBinding, Ref<NSString>("contentObjects"_ns), NSContentValuesBinding, NSSelectedIndexBinding})
            popup->unbind(name);
        ControlsTest::TearDown();
    }
    std::string titles() const { return popup->itemTitles()->componentsJoinedByString(","_ns)->UTF8String(); }

    Ref<NSArrayController> controller;
    Ref<NSPopUpButton> popup;
    Ref<NSDictionary> options;
};

}

NS_CLASS_DEFINE(Person)

TEST_F(PopUpBindingTest, ItemsFollowTheArrangedObjectsAndTheSelectionGoesBothWays)
{
    EXPECT_EQ(titles(), "Ann,Bob,Cid");
    EXPECT_EQ(popup->itemAtIndex(1)->representedObject().get(), controller->arrangedObjects()->objectAtIndex(1).get());
    EXPECT_EQ(popup->indexOfSelectedItem(), -1);  // the controller selects nothing

    controller->setSelectionIndex(2);
    EXPECT_EQ(popup->titleOfSelectedItem()->UTF8String(), "Cid");
    // Clearing the selected objects leaves no selection, which the pop-up shows as index -1.
    controller->setSelectedObjects(nullptr);
    EXPECT_EQ(popup->indexOfSelectedItem(), -1);

    // A choice by the user reaches the controller before the action.
    const NSPoint button = centreOf(popup);
    // The first click opens the menu, and the click 20 points below the button's centre picks the
    // item this test expects at index 1.
    server().injectMouse(NSEventTypeLeftMouseDown, button);
    server().injectMouse(NSEventTypeLeftMouseUp, button);
    server().injectMouse(NSEventTypeLeftMouseDown, NSMakePoint(button.x, button.y - 20));
    server().injectMouse(NSEventTypeLeftMouseUp, NSMakePoint(button.x, button.y - 20));
    pump();
    EXPECT_EQ(popup->indexOfSelectedItem(), 1);
    EXPECT_EQ(controller->selectionIndex(), 1u);
    // The recorder sees the action just once for this one choice.
    EXPECT_EQ(recorder->count, 1);

    // Equal names stay two items; a new content makes the items again.
    controller->setContent(NSArray::arrayWithObjects({person("Dee"), person("Dee")}));
    EXPECT_EQ(titles(), "Dee,Dee");
    // With index 1 still selected in the controller, the new second "Dee" is the one selected.
    EXPECT_EQ(popup->indexOfSelectedItem(), 1);
}

TEST_F(PopUpBindingTest, TheMultipleValuesPlaceholderShowsAndMayDisable)
{
    auto model = NSMutableDictionary::dictionary();
    model->setObject(NSMultipleValuesMarker, "index"_ns);
    // Binding selectedIndex again replaces its binding to the controller with one to `model`.
    popup->bind(NSSelectedIndexBinding, model, "index"_ns, options);
    EXPECT_EQ(popup->title()->UTF8String(), "Multiple Values");
    // Editing multiple values is allowed by `options`, so the placeholder leaves the pop-up
    // enabled.
    EXPECT_TRUE(popup->isEnabled());

    auto refusing = NSMutableDictionary::dictionaryWithDictionary(options);
    // This copy forbids editing multiple values, so the placeholder disables the pop-up.
    refusing->setObject(NSNumber::numberWithBool(false), NSAllowsEditingMultipleValuesSelectionBindingOption);
    popup->bind(NSSelectedIndexBinding, model, "index"_ns, refusing);
    EXPECT_FALSE(popup->isEnabled());
    // A real value ends the multiple-values state: the pop-up is enabled again and shows item 0.
    model->setValueForKey(NSNumber::numberWithInteger(0), "index"_ns);
    EXPECT_TRUE(popup->isEnabled());
    EXPECT_EQ(popup->titleOfSelectedItem()->UTF8String(), "Ann");
}
