#pragma once
// Traversals and relations of tree nodes, and the index paths where a new
// node goes next to or inside one.
#include "AppKit/NSTreeNode.h"
#include "Foundation/NSArray.h"

namespace NSTreeNodeAppKitExt {

// Every node below, depth first: each child, then what lies below it when
// it is not a leaf.
Ref<NSArray> descendants(const Ref<NSTreeNode>& node);
// The nodes of descendants that are not leaves, and those that are.
Ref<NSArray> groupDescendants(const Ref<NSTreeNode>& node);
Ref<NSArray> leafDescendants(const Ref<NSTreeNode>& node);
// The parent's children, the node among them; nil for a root.
Ref<NSArray> siblings(const Ref<NSTreeNode>& node);
bool isDescendantOfNode(const Ref<NSTreeNode>& node, const Ref<NSTreeNode>& other);
// Both have the same parent (two roots count as siblings).
bool isSiblingOfNode(const Ref<NSTreeNode>& node, const Ref<NSTreeNode>& other);
bool isSiblingOfOrDescendantOfNode(const Ref<NSTreeNode>& node, const Ref<NSTreeNode>& other);
// Right after the node.
Ref<NSIndexPath> adjacentIndexPath(const Ref<NSTreeNode>& node);
// After the node's last sibling; nil for a root.
Ref<NSIndexPath> nextSiblingIndexPath(const Ref<NSTreeNode>& node);
// After the node's last child; for a leaf, after its last sibling.
Ref<NSIndexPath> nextChildIndexPath(const Ref<NSTreeNode>& node);

}
