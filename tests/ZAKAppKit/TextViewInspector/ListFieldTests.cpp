// List and token-list fields: rows following an array controller, token
// edits reaching the controller, and the inspector's row buttons.
#include "AppKit/NSArrayController.h"
#include "AppKit/NSTokenField.h"
#include "Foundation/NSClass.h"
#include "InspectorFixture.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTokenListField.h"
#include "ZAKAppKit/ZAKTextViewInspector/ZAKTextViewInspectorTokenListFieldItem.h"

using Label = ZAKTextViewInspectorFieldLabel;
using TokenList = ZAKTextViewInspectorTokenListField;
using Item = ZAKTextViewInspectorTokenListFieldItem;

// A model object of the list: a name shown as the row's token and a kind
// standing for the row's label.
class InspectorPerson : public NSObject {
    NS_OBJECT(InspectorPerson, NSObject)
protected:
    InspectorPerson() = default;

public:
    Ref<NSString> name() const { return m_name; }
    void setName(const Ref<NSString>& name) { m_name = name; }
    Ref<NSString> kind() const { return m_kind; }
    void setKind(const Ref<NSString>& kind) { m_kind = kind; }
    static void describeClass(NSClassMembers<InspectorPerson>& m)
    {
        m.property("name", &InspectorPerson::name, &InspectorPerson::setName);
        m.property("kind", &InspectorPerson::kind, &InspectorPerson::setKind);
    }

private:
    Ref<NSString> m_name, m_kind;
};

NS_CLASS_DEFINE(InspectorPerson)

namespace {

Ref<InspectorPerson> person(const char* name, const char* kind = nullptr)
{
    auto p = NSObject::make<InspectorPerson>();
    p->setName(NSString::stringWithUTF8String(name));
    if (kind) p->setKind(NSString::stringWithUTF8String(kind));
    return p;
}

}

class InspectorListTest : public InspectorTest {
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        home = Label::fieldLabelWithString("home"_ns, "H"_ns);
        work = Label::fieldLabelWithString("work"_ns, "W"_ns);
        controller = static_ref_cast<NSArrayController>(NSObject::alloc<NSArrayController>()->initWithContent(nullptr));
        controller->setObjectClass(&NSString::staticClass());
        list = TokenList::fieldWithIdentifier("people"_ns, "Name"_ns, Label::fieldLabelWithString("People"_ns));
        list->setLabelArray(NSArray::arrayWithObjects({home, work}));
    }
    // People with labels, or plain strings without.
    void bind(bool people = true)
    {
        list->bindToObject(controller, "arrangedObjects"_ns, people ? "name"_ns : "self"_ns,
                           people ? "kind"_ns : nullptr);
    }
    void fill(std::initializer_list<Id> people) { controller->setContent(NSMutableArray::arrayWithObjects(people)); }
    Ref<Item> row(NSUInteger i) const { return dynamic_ref_cast<Item>(list->rowAtIndex(i)); }
    // What each row shows: its tokens, or "-" for an empty row, with its label.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (NSUInteger i = 0; i < list->fieldCount(); ++i) {
            auto r = row(i);
            std::string shown = r->value() ? r->tokenField()->stringValue()->UTF8String() : "-";
            if (r->label()) shown += std::string("/") + r->label()->label()->UTF8String();
            out.push_back(shown);
        }
        return out;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Id& p : controller->arrangedObjects()->snapshot())
            out.push_back(dynamic_ref_cast<InspectorPerson>(p)->name()->UTF8String());
        return out;
    }
    // Ends a row's edit with the tokens typed, as the row's field editor does.
    void endEdit(NSUInteger i, const char* typed)
    {
        auto tokens = row(i)->tokenField();
        tokens->setStringValue(NSString::stringWithUTF8String(typed));
        list->controlTextShouldEndEditing(tokens, nullptr);
    }

    Ref<Label> home, work;
    Ref<NSArrayController> controller;
    Ref<TokenList> list;
};

TEST_F(InspectorListTest, RowsFollowTheControllersObjects)
{
    list->setDefaultLabels(NSArray::arrayWithObjects({home, work}));
    bind();
    EXPECT_EQ(list->fieldCount(), 0u);  // nothing before the first change
    fill({person("Ann"), person("Bob", "H"), person("Cy")});
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ann", "Bob/home", "Cy", "-/work"}));

    // No content: one row per default label, or one empty row without them.
    fill({});
    EXPECT_EQ(rows(), (std::vector<std::string>{"-/home", "-/work"}));
    list->setDefaultLabels(NSArray::array());
    fill({});
    EXPECT_TRUE(rows().empty());
    list->setDefaultLabels(nullptr);
    fill({});
    EXPECT_EQ(rows(), (std::vector<std::string>{"-"}));

    fill({person("a"), person("b"), person("c"), person("d"), person("e")});
    auto indexes = NSMutableIndexSet::indexSet();
    indexes->addIndex(1);
    indexes->addIndex(2);
    controller->removeObjectsAtArrangedObjectIndexes(indexes);
    EXPECT_EQ(rows(), (std::vector<std::string>{"a", "d", "e"}));
    controller->insertObjectAtArrangedObjectIndex(person("z"), 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"a", "z", "d", "e"}));
}

TEST_F(InspectorListTest, TokenEditsReachTheController)
{
    list->setDefaultLabels(NSArray::arrayWithObject(work));
    bind(false);
    fill({"Ann"_ns, "Bob"_ns});
    ASSERT_EQ(list->fieldCount(), 3u);
    // A token in the empty row after two valued rows goes to arranged index 2.
    endEdit(2, "Cy");
    EXPECT_EQ(controller->arrangedObjects()->count(), 3u);
    EXPECT_TRUE(controller->arrangedObjects()->objectAtIndex(2)->isEqual("Cy"_ns.get()));
    // Only the first of two tokens is stored.
    endEdit(0, "Al;Bea");
    EXPECT_TRUE(controller->arrangedObjects()->objectAtIndex(0)->isEqual("Al"_ns.get()));
    // Deleting every token removes the object when the controller allows it.
    endEdit(1, "");
    EXPECT_EQ(controller->arrangedObjects()->count(), 2u);
    controller->setEditable(false);
    endEdit(0, "");
    endEdit(1, "Zed");
    EXPECT_EQ(controller->arrangedObjects()->count(), 2u);
}

TEST_F(InspectorListTest, PlainValuesAndEnabling)
{
    list->setValue(NSArray::arrayWithObjects({"a"_ns, "b"_ns, "c"_ns}));
    EXPECT_EQ(list->fieldCount(), 3u);
    EXPECT_EQ(dynamic_ref_cast<NSArray>(list->value())->count(), 3u);
    list->setValue(nullptr);
    EXPECT_EQ(list->fieldCount(), 3u);
    EXPECT_FALSE(list->canAdd());
    EXPECT_TRUE(list->isEnabled());

    bind();
    fill({person("Ann")});
    controller->setEditable(false);
    EXPECT_FALSE(list->isEnabled());
}

TEST_F(InspectorListTest, RowButtonsInTheInspector)
{
    bind();
    fill({person("Ann", "H"), person("Bob")});
    controller->setSelectionIndex(0);
    inspector->addField(list);
    // Row 0 never has a remove button; the add button inserts below with the row's label.
    auto buttonOf = [&](NSUInteger i, const char* action) {
        for (const Id& v : inspector->viewsInCharacterRange(inspector->charRangeOfField(row(i)))->snapshot())
            if (auto b = dynamic_ref_cast<NSButton>(v); b && b->action() == action) return b;
        return Ref<NSButton>();
    };
    auto removeOf = [&](NSUInteger i) { return buttonOf(i, "removeListRow:"); };
    EXPECT_FALSE(removeOf(0));
    EXPECT_TRUE(removeOf(1));
    auto add = buttonOf(0, "addListRow:");
    ASSERT_TRUE(add);
    // The buttons are pressed as a user does, once the text is drawn.
    auto press = [&](const Ref<NSButton>& button) {
        inspector->display();
        pump();
        ASSERT_FALSE(button->isHidden());
        const NSRect r = button->convertRectToView(button->bounds(), nullptr);
        click(NSMakePoint(window->frame().origin.x + NSMidX(r), window->frame().origin.y + NSMidY(r)));
    };
    press(add);
    ASSERT_EQ(list->fieldCount(), 3u);
    EXPECT_FALSE(row(1)->value());
    EXPECT_EQ(row(1)->label(), home);
    // Shown at once after row 0's paragraph, its control taking the keyboard.
    EXPECT_EQ(inspector->visibleFieldsArray()->objectAtIndex(1), Id(row(1)));
    EXPECT_LT(inspector->charRangeOfField(row(0)).location, inspector->charRangeOfField(row(1)).location);
    EXPECT_LT(inspector->charRangeOfField(row(1)).location, inspector->charRangeOfField(row(2)).location);
    EXPECT_TRUE(window->firstResponder() == Ref<NSResponder>(row(1)->tokenField()) ||
                row(1)->tokenField()->currentEditor());

    // An empty row shows a remove button even when the controller cannot
    // remove, and its button only takes it out of the list.
    controller->setEditable(false);
    inspector->recreateFieldTextStorage();
    ASSERT_TRUE(removeOf(1));
    EXPECT_FALSE(removeOf(2));  // Bob's row: the controller cannot remove
    inspector->removeListRow(removeOf(1));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Ann/home", "Bob"}));
    EXPECT_EQ(controller->arrangedObjects()->count(), 2u);

    // A valued row's button removes its own object, also after an empty row.
    controller->setEditable(true);
    list->insertRowAtIndex(0);
    inspector->recreateFieldTextStorage();
    press(removeOf(2));  // Bob
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"-", "Ann/home"}));
    EXPECT_EQ(text().find(u"Bob"), std::u16string::npos);
}

TEST_F(InspectorListTest, ReturnInATokenRowOpensARowBelow)
{
    bind(false);
    fill({"Ann"_ns, "Bob"_ns});
    inspector->addField(list);
    inspector->display();
    pump();
    auto tokens = row(0)->tokenField();
    NSRect r = tokens->convertRectToView(tokens->bounds(), nullptr);
    click(NSMakePoint(window->frame().origin.x + NSMaxX(r) - 4, window->frame().origin.y + NSMidY(r)));
    ASSERT_TRUE(tokens->currentEditor());
    type(u";Al");
    press(kKeyReturn);
    ASSERT_EQ(list->fieldCount(), 3u);
    EXPECT_FALSE(row(1)->value());
    EXPECT_TRUE(row(2)->value()->isEqual("Bob"_ns.get()));
}
