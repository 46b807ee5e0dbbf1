// Tree nodes and tree controllers: traversals, relations, insertion paths,
// selection shortcuts and finding the node of a model object. The sample
// tree, with paths:
//   0 Fruit: 0.0 Apple, 0.1 Berries: 0.1.0 Cherry
//   1 Salt (a leaf)
//   2 Veg (a group without children)
#include <gtest/gtest.h>

#include "AppKitExtensions/NSTreeController+ZAKNSTreeController.h"
#include "AppKitExtensions/NSTreeNode+ZAKNSTreeNode_Extensions.h"
#include "Foundation/NSClass.h"

namespace {

// A model object with children, a leaf flag and the objects below it.
class TreeModelObject : public NSObject {
    NS_OBJECT(TreeModelObject, NSObject)
protected:
    TreeModelObject() = default;

public:
    // The name is used only by names() to print a node's model object.
    std::string name;
    // A false flag makes an object a group even with no children, as Veg is.
    bool leaf = false;
    Ref<NSMutableArray> children = NSMutableArray::array();

    // These three accessors are published as key-value properties by describeClass. The controller
    // reads "children" and "isLeaf" through the key paths set in SetUp.
    Ref<NSArray> childObjects() const { return children; }
    bool isLeafObject() const { return leaf; }
    // The order is depth first, each child before its own descendants. For Fruit that gives Apple,
    // Berries, Cherry.
    Ref<NSArray> descendants() const
    {
        auto all = NSMutableArray::array();
        for (const Id& child : children->snapshot()) {
            all->addObject(child);
            all->addObjectsFromArray(static_ref_cast<TreeModelObject>(child)->descendants());
        }
        return all;
    }
    static void describeClass(NSClassMembers<TreeModelObject>& m)
    {
        m.property("children", &TreeModelObject::childObjects);
        m.property("isLeaf", &TreeModelObject::isLeafObject);
        m.property("descendants", &TreeModelObject::descendants);
    }
};

}

NS_CLASS_DEFINE(TreeModelObject)

namespace {

// The leaf flag defaults to false, so a childless object is a group unless leaf is passed as true.
Ref<TreeModelObject> object(const char* name, std::initializer_list<Ref<TreeModelObject>> children = {},
                            bool leaf = false)
{
    auto o = NSObject::make<TreeModelObject>();
    o->name = name;
    o->leaf = leaf;
    for (const auto& child : children) o->children->addObject(child);
    return o;
}

// The path is printed with dots, so {0, 1, 0} becomes "0.1.0". A null path prints as "nil" and the
// empty root path as "-".
std::string path(const Ref<NSIndexPath>& p)
{
    if (!p) return "nil";
    std::string text;
    for (NSUInteger i : p->indexes()) text += (text.empty() ? "" : ".") + std::to_string(i);
    return text.empty() ? "-" : text;
}

Ref<NSIndexPath> at(std::vector<NSUInteger> indexes) { return NSIndexPath::indexPathWithIndexes(std::move(indexes)); }

// Items may be nodes or model objects: nodes are mapped to their represented object. A null array
// gives an empty list.
std::vector<std::string> names(const Ref<NSArray>& items)
{
    std::vector<std::string> out;
    for (const Id& item : items ? items->snapshot() : std::vector<Id>{}) {
        auto node = dynamic_ref_cast<NSTreeNode>(item);
        out.push_back(static_ref_cast<TreeModelObject>(node ? node->representedObject() : item)->name);
    }
    return out;
}

class TreeControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fruit holds Apple and a Berries group holding Cherry. Salt is a flagged leaf and Veg a
        // childless group.
        cherry = object("Cherry", {}, true);
        apple = object("Apple", {}, true);
        fruit = object("Fruit", {apple, object("Berries", {cherry})});
        salt = object("Salt", {}, true);
        veg = object("Veg");
        controller = NSObject::make<NSTreeController>();
        controller->setChildrenKeyPath("children"_ns);
        controller->setLeafKeyPath("isLeaf"_ns);
        controller->setContent(NSArray::arrayWithObjects({fruit, salt, veg}));
    }
    // The lookup starts at the arranged root. A path that leads to no node answers null, as
    // node({0, 2}) shows.
    Ref<NSTreeNode> node(std::vector<NSUInteger> indexes) const
    {
        return controller->arrangedObjects()->descendantNodeAtIndexPath(at(std::move(indexes)));
    }
    // The given paths replace the whole selection. An empty list clears it, and an empty inner
    // path is the root's path.
    void select(std::vector<std::vector<NSUInteger>> paths)
    {
        std::vector<Id> all;
        for (auto& p : paths) all.push_back(at(p));
        controller->setSelectionIndexPaths(NSArray::arrayWithVector(all));
    }

    Ref<TreeModelObject> fruit, apple, cherry, salt, veg;
    Ref<NSTreeController> controller;
};

}

TEST_F(TreeControllerTest, NodesStandForTheModelWithTheirPaths)
{
    auto root = controller->arrangedObjects();
    EXPECT_EQ(path(root->indexPath()), "-");
    EXPECT_EQ(names(root->childNodes()), (std::vector<std::string>{"Fruit", "Salt", "Veg"}));
    EXPECT_EQ(path(node({0, 1, 0})->indexPath()), "0.1.0");
    EXPECT_EQ(node({0, 1, 0})->representedObject(), Id(cherry));
    EXPECT_EQ(node({0, 1})->parentNode(), node({0}));
    EXPECT_FALSE(node({0, 2}));
    EXPECT_TRUE(node({1})->isLeaf());
    EXPECT_FALSE(node({2})->isLeaf());  // a group without children, by its flag

    // Only paths that lead to a node are selected, sorted and each once.
    select({{1}, {0, 5}, {0, 1, 0}, {1}, {}});
    EXPECT_EQ(names(controller->selectedObjects()), (std::vector<std::string>{"Cherry", "Salt"}));
    // With several paths selected, selectionIndexPath answers the first in sorted order.
    EXPECT_EQ(path(controller->selectionIndexPath()), "0.1.0");
    controller->removeSelectionIndexPaths(NSArray::arrayWithObject(at({0, 1, 0})));
    EXPECT_EQ(names(controller->selectedNodes()), std::vector<std::string>{"Salt"});

    // A model whose children lead back to an ancestor ends there.
    veg->children->addObject(veg);
    // rearrangeObjects rebuilds the nodes from the changed model.
    controller->rearrangeObjects();
    EXPECT_EQ(names(node({2})->childNodes()), std::vector<std::string>{"Veg"});
    // The inner Veg repeats an ancestor, so its node gets no children and the expansion stops
    // there.
    EXPECT_TRUE(node({2, 0})->childNodes()->count() == 0);
    veg->children->removeAllObjects();  // the model's own cycle
}

TEST_F(TreeControllerTest, NodeTraversalsAndRelations)
{
    auto fruitNode = node({0}), appleNode = node({0, 0}), berries = node({0, 1}), cherryNode = node({0, 1, 0});
    // The descendants come in depth-first order: Apple, Berries, then Berries' child Cherry.
    EXPECT_EQ(names(NSTreeNodeAppKitExt::descendants(fruitNode)),
              (std::vector<std::string>{"Apple", "Berries", "Cherry"}));
    // Berries is the only group below Fruit. Apple and Cherry are leaves.
    EXPECT_EQ(names(NSTreeNodeAppKitExt::groupDescendants(fruitNode)), std::vector<std::string>{"Berries"});
    EXPECT_EQ(names(NSTreeNodeAppKitExt::leafDescendants(fruitNode)), (std::vector<std::string>{"Apple", "Cherry"}));
    // The siblings include the node itself: Apple and Berries, both children of Fruit.
    EXPECT_EQ(names(NSTreeNodeAppKitExt::siblings(appleNode)), (std::vector<std::string>{"Apple", "Berries"}));
    // The root has no parent, so it has no sibling list.
    EXPECT_FALSE(NSTreeNodeAppKitExt::siblings(controller->arrangedObjects()));

    EXPECT_TRUE(NSTreeNodeAppKitExt::isDescendantOfNode(cherryNode, fruitNode));
    EXPECT_FALSE(NSTreeNodeAppKitExt::isDescendantOfNode(fruitNode, cherryNode));
    EXPECT_FALSE(NSTreeNodeAppKitExt::isDescendantOfNode(node({1}), fruitNode));
    EXPECT_TRUE(NSTreeNodeAppKitExt::isSiblingOfNode(appleNode, berries));
    EXPECT_FALSE(NSTreeNodeAppKitExt::isSiblingOfNode(appleNode, cherryNode));
    // Salt is not under Fruit (see above), but it is Fruit's sibling, which is enough here.
    EXPECT_TRUE(NSTreeNodeAppKitExt::isSiblingOfOrDescendantOfNode(node({1}), fruitNode));
    EXPECT_TRUE(NSTreeNodeAppKitExt::isSiblingOfOrDescendantOfNode(cherryNode, fruitNode));
    EXPECT_FALSE(NSTreeNodeAppKitExt::isSiblingOfOrDescendantOfNode(cherryNode, appleNode));

    // For {0, 0}: adjacent adds 1 to the last index, giving 0.1. Fruit has two children, so the
    // next sibling place is 0.2. A leaf's next child place is the same as its next sibling place.
    struct Case {
        std::vector<NSUInteger> node;
        const char *adjacent, *nextSibling, *nextChild;
    } cases[] = {
        {{0, 0}, "0.1", "0.2", "0.2"},    // a leaf: its next child place is after its siblings
        {{0, 1}, "0.2", "0.2", "0.1.1"},  // a group: after its last child
        {{2}, "3", "3", "2.0"},           // an empty group
        {{0, 1, 0}, "0.1.1", "0.1.1", "0.1.1"},
    };
    for (const auto& c : cases) {
        auto n = node(c.node);
        EXPECT_EQ(path(NSTreeNodeAppKitExt::adjacentIndexPath(n)), c.adjacent) << path(n->indexPath());
        EXPECT_EQ(path(NSTreeNodeAppKitExt::nextSiblingIndexPath(n)), c.nextSibling) << path(n->indexPath());
        EXPECT_EQ(path(NSTreeNodeAppKitExt::nextChildIndexPath(n)), c.nextChild) << path(n->indexPath());
    }
}

TEST_F(TreeControllerTest, InsertionPathFollowsTheSelection)
{
    // Selected paths are kept sorted, and several are judged by the last. So {1} with {0, 1} ends
    // on Salt, a leaf, and the answer is 2, right after it.
    struct Case {
        const char* name;
        std::vector<std::vector<NSUInteger>> selected;
        const char* expected;
    } cases[] = {
        {"nothing selected: after the last root", {}, "3"},
        {"a group: its first child", {{0, 1}}, "0.1.0"},
        {"an empty group: its first child", {{2}}, "2.0"},
        {"a leaf: right after it", {{0, 0}}, "0.1"},
        {"a root-level leaf: right after it", {{1}}, "2"},
        {"several: after the last", {{0, 0}, {1}}, "2"},
        {"several, the last a group: after that group", {{1}, {0, 1}}, "2"},
    };
    for (const auto& c : cases) {
        select(c.selected);
        EXPECT_EQ(path(NSTreeControllerAppKitExt::indexPathForInsertion(controller.get())), c.expected) << c.name;
    }
}

TEST_F(TreeControllerTest, ShortcutsOverTheTree)
{
    // The extension functions take the raw controller pointer.
    auto* tc = controller.get();
    EXPECT_EQ(names(NSTreeControllerAppKitExt::rootNodes(tc)), (std::vector<std::string>{"Fruit", "Salt", "Veg"}));
    EXPECT_EQ(NSTreeControllerAppKitExt::nodeAtIndexPath(tc, at({0, 1})), node({0, 1}));
    const std::vector<std::string> all = {"Fruit", "Apple", "Berries", "Cherry", "Salt", "Veg"};
    // Both lists run depth first across the roots. One holds model objects and the other nodes,
    // and names() prints either one.
    EXPECT_EQ(names(NSTreeControllerAppKitExt::flattenedContent(tc)), all);
    EXPECT_EQ(names(NSTreeControllerAppKitExt::flattenedNodes(tc)), all);

    // The object is found by identity. Stranger is in no node, so it gets null.
    EXPECT_EQ(NSTreeControllerAppKitExt::treeNodeForObject(tc, cherry), node({0, 1, 0}));
    auto stranger = object("Stranger");
    EXPECT_FALSE(NSTreeControllerAppKitExt::treeNodeForObject(tc, stranger));
    EXPECT_EQ(path(NSTreeControllerAppKitExt::indexPathToObject(tc, salt)), "1");
    auto paths =
        NSTreeControllerAppKitExt::indexPathsToObjects(tc, NSArray::arrayWithObjects({cherry, stranger, salt}));
    // Objects without a node are dropped, and the rest keep the order they were given in: Cherry,
    // then Salt.
    ASSERT_EQ(paths->count(), 2u);
    EXPECT_EQ(path(static_ref_cast<NSIndexPath>(paths->objectAtIndex(0))), "0.1.0");
    EXPECT_EQ(path(static_ref_cast<NSIndexPath>(paths->objectAtIndex(1))), "1");

    EXPECT_EQ(NSTreeControllerAppKitExt::nextSiblingOfNodeAtIndexPath(tc, at({0, 0})), node({0, 1}));
    // Berries is Fruit's last child, and the search does not climb to a sibling of Fruit.
    EXPECT_FALSE(NSTreeControllerAppKitExt::nextSiblingOfNode(tc, node({0, 1})));
    EXPECT_EQ(NSTreeControllerAppKitExt::nextSiblingOfNode(tc, node({1})), node({2}));

    // Up from Cherry to Berries, to Fruit, then to nothing.
    NSTreeControllerAppKitExt::selectParentFromSelection(tc);  // nothing selected: nothing happens
    EXPECT_EQ(tc->selectionIndexPaths()->count(), 0u);
    select({{0, 1, 0}, {1}});
    for (const char* expected : {"0.1", "0", "nil"}) {
        NSTreeControllerAppKitExt::selectParentFromSelection(tc);
        // Each step selects the parent of the first selected path: Cherry to Berries (0.1), then
        // Fruit (0). Fruit's parent is the root, so the last step leaves nothing selected.
        EXPECT_EQ(path(tc->selectionIndexPath()), expected);
    }
    select({{1}, {2}});
    NSTreeControllerAppKitExt::selectNone(tc);
    EXPECT_EQ(tc->selectionIndexPaths()->count(), 0u);
}
