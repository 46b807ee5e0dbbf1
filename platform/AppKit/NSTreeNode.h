#pragma once
// A node of a tree of model objects: the object it stands for, its parent
// (held weakly) and its children in order. A tree controller builds its
// arranged objects from these; a node without a parent is a tree's root,
// whose index path is empty.
#include "Foundation/NSArray.h"
#include "Foundation/NSIndexPath.h"
#include "Foundation/NSObject.h"

class NSTreeNode : public NSObject {
    NS_OBJECT(NSTreeNode, NSObject)
protected:
    NSTreeNode() = default;

public:
    static Ref<NSTreeNode> treeNodeWithRepresentedObject(const Id& object);
    virtual Id initWithRepresentedObject(const Id& object);

    Id representedObject() const { return m_representedObject; }
    Ref<NSTreeNode> parentNode() const { return m_parentNode.get(); }
    // The children in order (a snapshot).
    Ref<NSArray> childNodes() const { return NSArray::arrayWithArray(m_childNodes); }
    // Appends a child, taking it from a parent it had.
    void addChildNode(const Ref<NSTreeNode>& child);
    // The position of each ancestor below the root, then the node's own.
    Ref<NSIndexPath> indexPath() const;
    // The node that many steps down; nil when a step leaves the children.
    Ref<NSTreeNode> descendantNodeAtIndexPath(const Ref<NSIndexPath>& path) const;
    // As its builder said, or else whether it has no children.
    bool isLeaf() const { return m_leaf == LeafByChildren ? m_childNodes->count() == 0 : m_leaf == Leaf; }
    void setLeaf(bool leaf) { m_leaf = leaf ? Leaf : NotLeaf; }

    Ref<NSString> description() const override;
    static void describeClass(NSClassMembers<NSTreeNode>& m);

private:
    enum LeafState { LeafByChildren, Leaf, NotLeaf };
    Id m_representedObject;
    Weak<NSTreeNode> m_parentNode;
    Ref<NSMutableArray> m_childNodes = NSMutableArray::array();
    LeafState m_leaf = LeafByChildren;
};
