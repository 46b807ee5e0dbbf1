#pragma once
// Tree controllers: where a new object goes for the current selection,
// selection shortcuts, the tree as flat lists, and the node or index path
// standing for a model object.
#include "AppKit/NSTreeController.h"
#include "Foundation/NSArray.h"

namespace NSTreeControllerAppKitExt {

// After the last root with nothing selected; after the last selected node
// when several are; the first child of one selected group; right after one
// selected leaf.
Ref<NSIndexPath> indexPathForInsertion(NSTreeController* controller);
void selectNone(NSTreeController* controller);
Ref<NSArray> rootNodes(NSTreeController* controller);
Ref<NSTreeNode> nodeAtIndexPath(NSTreeController* controller, const Ref<NSIndexPath>& path);
// Each content object followed, unless it is a leaf by leafKeyPath, by its
// "descendants"; the model objects answer that key.
Ref<NSArray> flattenedContent(NSTreeController* controller);
// Each root node followed, unless its object is a leaf by leafKeyPath, by
// the nodes below it.
Ref<NSArray> flattenedNodes(NSTreeController* controller);
// The first node of flattenedNodes standing for that very object, or nil.
Ref<NSTreeNode> treeNodeForObject(NSTreeController* controller, const Id& object);
// Selects the first selected node's parent; nothing for a root.
void selectParentFromSelection(NSTreeController* controller);
Ref<NSTreeNode> nextSiblingOfNodeAtIndexPath(NSTreeController* controller, const Ref<NSIndexPath>& path);
Ref<NSTreeNode> nextSiblingOfNode(NSTreeController* controller, const Ref<NSTreeNode>& node);
Ref<NSIndexPath> indexPathToObject(NSTreeController* controller, const Id& object);
// The paths of the objects in the tree, in the order given.
Ref<NSMutableArray> indexPathsToObjects(NSTreeController* controller, const Ref<NSArray>& objects);

}
