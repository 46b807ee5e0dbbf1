/*
 * Tree node traversals and relations, plus the index paths where new nodes go. One recursive
 * pre-order walk, parameterised by a keep predicate, backs all three descendant lists. The
 * relation tests and index paths read only parentNode, childNodes and indexPath.
 */
#include "AppKitExtensions/NSTreeNode+ZAKNSTreeNode_Extensions.h"

#include "FoundationExtensions/NSIndexPath+ZAKNSIndexPath_Extensions.h"

namespace NSTreeNodeAppKitExt {

namespace {

// Pre-order below the node; `keep` picks the nodes listed.
template <class Keep> void collect(const Ref<NSTreeNode>& node, const Ref<NSMutableArray>& into, Keep keep)
{
    // Children are visited in order; each is listed before anything below it.
    for (const Id& object : node->childNodes()->snapshot()) {
        auto child = static_ref_cast<NSTreeNode>(object);
        if (keep(child)) into->addObject(child);
        // Leaves are not descended into, even when they report children.
        if (!child->isLeaf()) collect(child, into, keep);
    }
}

template <class Keep> Ref<NSArray> below(const Ref<NSTreeNode>& node, Keep keep)
{
    auto found = NSMutableArray::array();
    if (node) collect(node, found, keep);
    return NSArray::arrayWithArray(found);
}

}

Ref<NSArray> descendants(const Ref<NSTreeNode>& node)
{
    return below(node, [](const Ref<NSTreeNode>&) { return true; });
}

Ref<NSArray> groupDescendants(const Ref<NSTreeNode>& node)
{
    return below(node, [](const Ref<NSTreeNode>& n) { return !n->isLeaf(); });
}

Ref<NSArray> leafDescendants(const Ref<NSTreeNode>& node)
{
    return below(node, [](const Ref<NSTreeNode>& n) { return n->isLeaf(); });
}

Ref<NSArray> siblings(const Ref<NSTreeNode>& node)
{
    auto parent = node ? node->parentNode() : nullptr;
    return parent ? parent->childNodes() : nullptr;
}

bool isDescendantOfNode(const Ref<NSTreeNode>& node, const Ref<NSTreeNode>& other)
{
    // Membership is tested by identity after building the whole list below other, so the cost
    // grows with the size of that subtree.
    return node && descendants(other)->indexOfObjectIdenticalTo(node) != NSUInteger(NSNotFound);
}

bool isSiblingOfNode(const Ref<NSTreeNode>& node, const Ref<NSTreeNode>& other)
{
    return node && other && node->parentNode() == other->parentNode();
}

bool isSiblingOfOrDescendantOfNode(const Ref<NSTreeNode>& node, const Ref<NSTreeNode>& other)
{
    return isSiblingOfNode(node, other) || isDescendantOfNode(node, other);
}

Ref<NSIndexPath> adjacentIndexPath(const Ref<NSTreeNode>& node)
{
    return node ? NSIndexPathFoundationExt::indexPathByIncrementingLastIndex(node->indexPath()) : nullptr;
}

Ref<NSIndexPath> nextSiblingIndexPath(const Ref<NSTreeNode>& node)
{
    auto parent = node ? node->parentNode() : nullptr;
    // A parent at [1] with three children gives [1, 3].
    return parent ? parent->indexPath()->indexPathByAddingIndex(parent->childNodes()->count()) : nullptr;
}

Ref<NSIndexPath> nextChildIndexPath(const Ref<NSTreeNode>& node)
{
    if (!node) return nullptr;
    if (node->isLeaf()) return nextSiblingIndexPath(node);
    // A group at [2] with two children gives [2, 2].
    return node->indexPath()->indexPathByAddingIndex(node->childNodes()->count());
}

}
