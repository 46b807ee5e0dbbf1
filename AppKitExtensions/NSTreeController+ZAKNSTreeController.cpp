/*
 * Tree controller helpers built on the node helpers and the index-path helper. Insertion points
 * and selection changes read selectedNodes and index paths. The flat lists walk either the content
 * objects, through their "descendants" key, or the arranged nodes, and object lookups search the
 * flat node list linearly. Both flat lists use the controller's leafKeyPath to decide whether to
 * go below an entry.
 */
#include "AppKitExtensions/NSTreeController+ZAKNSTreeController.h"

#include "AppKitExtensions/NSTreeNode+ZAKNSTreeNode_Extensions.h"
#include "Foundation/NSNumber.h"
#include "FoundationExtensions/NSIndexPath+ZAKNSIndexPath_Extensions.h"

namespace NSTreeControllerAppKitExt {

namespace {

// A missing leaf key path reads as no flag: not a leaf.
bool isLeafObject(NSTreeController* controller, const Id& object)
{
    // A nil object or a controller without a leaf key path counts as a group, so its descendants
    // are listed.
    if (!object || !controller->leafKeyPath()) return false;
    auto flag = dynamic_ref_cast<NSNumber>(object->valueForKeyPath(controller->leafKeyPath()));
    return flag && flag->boolValue();
}

}

Ref<NSIndexPath> indexPathForInsertion(NSTreeController* controller)
{
    auto selected = controller->selectedNodes();
    // Root count 3 gives the path [3], one past the last root.
    auto afterLastRoot = [&] { return NSIndexPath::indexPathWithIndex(rootNodes(controller)->count()); };
    if (selected->count() == 0) return afterLastRoot();
    auto last = static_ref_cast<NSTreeNode>(selected->lastObject());
    // With several nodes selected, the insertion goes right after the last of selectedNodes.
    if (selected->count() > 1) return NSTreeNodeAppKitExt::adjacentIndexPath(last);
    if (!last->isLeaf()) return last->indexPath()->indexPathByAddingIndex(0);
    // A root leaf has no parent and falls back to after the last root.
    return last->parentNode() ? NSTreeNodeAppKitExt::adjacentIndexPath(last) : afterLastRoot();
}

void selectNone(NSTreeController* controller)
{
    controller->removeSelectionIndexPaths(controller->selectionIndexPaths());
}

Ref<NSArray> rootNodes(NSTreeController* controller) { return controller->arrangedObjects()->childNodes(); }

Ref<NSTreeNode> nodeAtIndexPath(NSTreeController* controller, const Ref<NSIndexPath>& path)
{
    return controller->arrangedObjects()->descendantNodeAtIndexPath(path);
}

Ref<NSArray> flattenedContent(NSTreeController* controller)
{
    auto flat = NSMutableArray::array();
    auto content = dynamic_ref_cast<NSArray>(controller->content());
    // Content that is not an array is treated as empty.
    for (const Id& object : content ? content->snapshot() : std::vector<Id>{}) {
        flat->addObject(object);
        if (isLeafObject(controller, object)) continue;
        // Values under "descendants" that are not arrays add nothing.
        if (auto below = dynamic_ref_cast<NSArray>(object->valueForKey("descendants"_ns)))
            flat->addObjectsFromArray(below);
    }
    return NSArray::arrayWithArray(flat);
}

Ref<NSArray> flattenedNodes(NSTreeController* controller)
{
    auto flat = NSMutableArray::array();
    // Only nodes below a root go through the node helpers; the leaf test here reads the
    // represented object.
    for (const Id& object : rootNodes(controller)->snapshot()) {
        auto node = static_ref_cast<NSTreeNode>(object);
        flat->addObject(node);
        if (!isLeafObject(controller, node->representedObject()))
            flat->addObjectsFromArray(NSTreeNodeAppKitExt::descendants(node));
    }
    return NSArray::arrayWithArray(flat);
}

Ref<NSTreeNode> treeNodeForObject(NSTreeController* controller, const Id& object)
{
    // Objects are compared by pointer, not by equality, and the first match in flattened order
    // wins.
    for (const Id& node : flattenedNodes(controller)->snapshot())
        if (static_ref_cast<NSTreeNode>(node)->representedObject().get() == object.get())
            return static_ref_cast<NSTreeNode>(node);
    return nullptr;
}

void selectParentFromSelection(NSTreeController* controller)
{
    auto selected = controller->selectedNodes();
    if (selected->count() == 0) return;
    // Only the first selected node counts; the others are ignored.
    auto parent = static_ref_cast<NSTreeNode>(selected->objectAtIndex(0))->parentNode();
    // A root's parent is the arranged objects' own root, which no path selects.
    if (parent && parent->indexPath()->length() > 0) controller->setSelectionIndexPath(parent->indexPath());
    else selectNone(controller);
}

Ref<NSTreeNode> nextSiblingOfNodeAtIndexPath(NSTreeController* controller, const Ref<NSIndexPath>& path)
{
    // A nil or empty path has no sibling.
    if (!path || path->length() == 0) return nullptr;
    // A path of [0, 2] asks for the node at [0, 3].
    return nodeAtIndexPath(controller, NSIndexPathFoundationExt::indexPathByIncrementingLastIndex(path));
}

Ref<NSTreeNode> nextSiblingOfNode(NSTreeController* controller, const Ref<NSTreeNode>& node)
{
    return node ? nextSiblingOfNodeAtIndexPath(controller, node->indexPath()) : nullptr;
}

Ref<NSIndexPath> indexPathToObject(NSTreeController* controller, const Id& object)
{
    auto node = treeNodeForObject(controller, object);
    return node ? node->indexPath() : nullptr;
}

Ref<NSMutableArray> indexPathsToObjects(NSTreeController* controller, const Ref<NSArray>& objects)
{
    auto paths = NSMutableArray::array();
    // Objects not found in the tree are left out, so the result can be shorter than the input.
    for (const Id& object : objects ? objects->snapshot() : std::vector<Id>{})
        if (auto path = indexPathToObject(controller, object)) paths->addObject(path);
    return paths;
}

}
