#include "AppKit/NSTreeNode.h"

#include "Foundation/NSClass.h"
#include "Foundation/NSString.h"

NS_CLASS_DEFINE(NSTreeNode)

void NSTreeNode::describeClass(NSClassMembers<NSTreeNode>& m)
{
    m.property("representedObject", &NSTreeNode::representedObject);
    m.property("parentNode", &NSTreeNode::parentNode);
    m.property("childNodes", &NSTreeNode::childNodes);
    m.property("indexPath", &NSTreeNode::indexPath);
    m.property("isLeaf", &NSTreeNode::isLeaf);
}

Ref<NSTreeNode> NSTreeNode::treeNodeWithRepresentedObject(const Id& object)
{
    return static_ref_cast<NSTreeNode>(NSObject::alloc<NSTreeNode>()->initWithRepresentedObject(object));
}

Id NSTreeNode::initWithRepresentedObject(const Id& object)
{
    m_representedObject = object;
    return Id(this);
}

void NSTreeNode::addChildNode(const Ref<NSTreeNode>& child)
{
    if (!child || child.get() == this) return;
    if (auto old = child->parentNode()) old->m_childNodes->removeObjectIdenticalTo(child);
    child->m_parentNode = Ref<NSTreeNode>(this);
    m_childNodes->addObject(child);
}

Ref<NSIndexPath> NSTreeNode::indexPath() const
{
    std::vector<NSUInteger> indexes;
    const NSTreeNode* node = this;
    for (auto parent = node->parentNode(); parent; node = parent.get(), parent = parent->parentNode())
        indexes.insert(indexes.begin(),
                       parent->m_childNodes->indexOfObjectIdenticalTo(Id(const_cast<NSTreeNode*>(node))));
    return NSIndexPath::indexPathWithIndexes(std::move(indexes));
}

Ref<NSTreeNode> NSTreeNode::descendantNodeAtIndexPath(const Ref<NSIndexPath>& path) const
{
    if (!path) return nullptr;
    Ref<NSTreeNode> node(const_cast<NSTreeNode*>(this));
    for (NSUInteger index : path->indexes()) {
        if (index >= node->m_childNodes->count()) return nullptr;
        node = static_ref_cast<NSTreeNode>(node->m_childNodes->objectAtIndex(index));
    }
    return node;
}

Ref<NSString> NSTreeNode::description() const
{
    return NSString::stringWithFormat("<NSTreeNode %@: %@>", indexPath(), m_representedObject);
}
