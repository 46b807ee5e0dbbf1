#include "AppKit/NSTreeController.h"

#include <algorithm>
#include <vector>

#include "Foundation/NSClass.h"
#include "Foundation/NSKeyValueObserving.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSSet.h"

NS_CLASS_DEFINE(NSTreeController)

namespace {

bool truthOf(const Id& value)
{
    auto number = dynamic_ref_cast<NSNumber>(value);
    return number && number->boolValue();
}

Ref<NSArray> arrayOf(const Id& value)
{
    if (auto array = dynamic_ref_cast<NSArray>(value)) return array;
    if (auto set = dynamic_ref_cast<NSSet>(value)) return set->allObjects();
    return NSArray::array();
}

}

void NSTreeController::describeClass(NSClassMembers<NSTreeController>& m)
{
    m.property("arrangedObjects", &NSTreeController::arrangedObjects);
    m.property("selectionIndexPaths", &NSTreeController::selectionIndexPaths, &NSTreeController::changeSelection);
    m.property("selectionIndexPath", &NSTreeController::selectionIndexPath, &NSTreeController::changeSelectionPath);
    m.property("selectedNodes", &NSTreeController::selectedNodes);
    m.property("selectedObjects", &NSTreeController::selectedObjects);
}

void NSTreeController::initialize()
{
    auto follows = NSArray::arrayWithObject("selectionIndexPaths"_ns);
    for (const char* key : {"selectionIndexPath", "selectedNodes", "canRemove"})
        setKeyPathsForValuesAffectingValueForKey<NSTreeController>(NSString::stringWithUTF8String(key), follows);
    setKeyPathsForValuesAffectingValueForKey<NSTreeController>(
        "selectedObjects"_ns, NSArray::arrayWithObjects({"selectionIndexPaths"_ns, "arrangedObjects"_ns}));
}

Id NSTreeController::initWithContent(const Id& content)
{
    m_selectionIndexPaths = NSArray::array();
    return NSObjectController::initWithContent(content ? content : Id(NSMutableArray::array()));
}

void NSTreeController::setContent(const Id& content)
{
    if (!content) m_content = NSMutableArray::array();
    else if (auto array = dynamic_ref_cast<NSArray>(content)) m_content = NSMutableArray::arrayWithArray(array);
    else m_content = NSMutableArray::arrayWithObjects({content});
    rebuild();
}

void NSTreeController::setChildrenKeyPath(const Ref<NSString>& keyPath)
{
    m_childrenKeyPath = keyPath;
    rebuild();
}

void NSTreeController::setLeafKeyPath(const Ref<NSString>& keyPath)
{
    m_leafKeyPath = keyPath;
    rebuild();
}

void NSTreeController::rearrangeObjects() { rebuild(); }

void NSTreeController::rebuild()
{
    auto root = NSTreeNode::treeNodeWithRepresentedObject(nullptr);
    // Objects on the way down: a model whose children lead back to an
    // ancestor ends there instead of recursing for ever.
    std::vector<NSObject*> ancestors;
    auto add = [&](auto& self, const Ref<NSTreeNode>& parent, const Id& object) -> void {
        auto node = NSTreeNode::treeNodeWithRepresentedObject(object);
        parent->addChildNode(node);
        if (!object) return;
        const bool leafByKey = m_leafKeyPath && truthOf(object->valueForKeyPath(m_leafKeyPath));
        if (m_leafKeyPath) node->setLeaf(leafByKey);
        if (leafByKey || !m_childrenKeyPath) return;
        if (std::find(ancestors.begin(), ancestors.end(), object.get()) != ancestors.end()) return;
        ancestors.push_back(object.get());
        for (const Id& child : arrayOf(object->valueForKeyPath(m_childrenKeyPath))->snapshot()) self(self, node, child);
        ancestors.pop_back();
    };
    if (auto roots = dynamic_ref_cast<NSArray>(m_content))
        for (const Id& object : roots->snapshot()) add(add, root, object);

    willChangeValueForKey("arrangedObjects"_ns);
    m_arrangedObjects = root;
    didChangeValueForKey("arrangedObjects"_ns);
    setSelectionIndexPaths(m_selectionIndexPaths);
}

bool NSTreeController::setSelectionIndexPaths(const Ref<NSArray>& paths)
{
    std::vector<Ref<NSIndexPath>> valid;
    for (const Id& object : paths ? paths->snapshot() : std::vector<Id>{})
        if (auto path = dynamic_ref_cast<NSIndexPath>(object);
            path && path->length() > 0 && m_arrangedObjects->descendantNodeAtIndexPath(path))
            valid.push_back(path);
    std::sort(valid.begin(), valid.end(), [](const auto& a, const auto& b) { return a->compare(b) < 0; });
    valid.erase(
        std::unique(valid.begin(), valid.end(), [](const auto& a, const auto& b) { return a->isEqual(b.get()); }),
        valid.end());
    auto chosen = NSArray::arrayWithVector(std::vector<Id>(valid.begin(), valid.end()));
    if (m_selectionIndexPaths && m_selectionIndexPaths->isEqual(chosen.get())) return false;
    willChangeValueForKey("selectionIndexPaths"_ns);
    m_selectionIndexPaths = chosen;
    didChangeValueForKey("selectionIndexPaths"_ns);
    return true;
}

Ref<NSIndexPath> NSTreeController::selectionIndexPath() const
{
    return m_selectionIndexPaths->count() ? static_ref_cast<NSIndexPath>(m_selectionIndexPaths->objectAtIndex(0))
                                          : nullptr;
}

bool NSTreeController::setSelectionIndexPath(const Ref<NSIndexPath>& path)
{
    return setSelectionIndexPaths(path ? NSArray::arrayWithObject(path) : NSArray::array());
}

bool NSTreeController::removeSelectionIndexPaths(const Ref<NSArray>& paths)
{
    auto kept = NSMutableArray::arrayWithArray(m_selectionIndexPaths);
    if (paths) kept->removeObjectsInArray(paths);
    return setSelectionIndexPaths(kept);
}

Ref<NSArray> NSTreeController::selectedNodes() const
{
    auto nodes = NSMutableArray::array();
    for (const Id& path : m_selectionIndexPaths->snapshot())
        if (auto node = m_arrangedObjects->descendantNodeAtIndexPath(static_ref_cast<NSIndexPath>(path)))
            nodes->addObject(node);
    return NSArray::arrayWithArray(nodes);
}

Ref<NSArray> NSTreeController::selectedObjects() const
{
    auto objects = NSMutableArray::array();
    for (const Id& node : selectedNodes()->snapshot())
        if (auto object = static_ref_cast<NSTreeNode>(node)->representedObject()) objects->addObject(object);
    return NSArray::arrayWithArray(objects);
}
