/*
 * Represents a layer to accessibility clients through the NSAccessibility attribute protocol.
 * helperWithRole stores a role and weakly holds the parent and layer; the owner then adds children
 * and installs named attributes as getter and setter closures. Queries answer the role, its
 * description and the parent first, then installed attributes, then children. Setting a value and
 * asking whether one can be set both go only through installed setters.
 */
#include "KQFlowView/KQLayerAccessibilityHelper.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(KQLayerAccessibilityHelper)

Ref<KQLayerAccessibilityHelper> KQLayerAccessibilityHelper::helperWithRole(const Ref<NSString>& role, const Id& parent,
                                                                           const Ref<CALayer>& layer)
{
    auto helper = make<KQLayerAccessibilityHelper>();
    helper->m_role = role;
    helper->m_parent = parent;
    helper->m_layer = layer;
    return helper;
}

void KQLayerAccessibilityHelper::addChild(const Id& child)
{
    // Null children are dropped, so the children array never holds nil.
    if (child) m_children.push_back(child);
}

void KQLayerAccessibilityHelper::setAttribute(const Ref<NSString>& name, Getter getter, Setter setter)
{
    // Re-installing a name replaces its handlers in place, which keeps one entry per name and
    // keeps its original position in the attribute name list.
    for (auto& a : m_attributes)
        if (a.name->isEqualToString(name)) {
            a.getter = std::move(getter);
            a.setter = std::move(setter);
            return;
        }
    m_attributes.push_back({name, std::move(getter), std::move(setter)});
}

const KQLayerAccessibilityHelper::Attribute* KQLayerAccessibilityHelper::find(const Ref<NSString>& name) const
{
    if (!name) return nullptr;
    for (const auto& a : m_attributes)
        if (a.name->isEqualToString(name)) return &a;
    return nullptr;
}

Ref<NSArray> KQLayerAccessibilityHelper::accessibilityAttributeNames() const
{
    std::vector<Id> names{NSAccessibilityRoleAttribute, NSAccessibilityRoleDescriptionAttribute,
                          NSAccessibilityParentAttribute};
    for (const auto& a : m_attributes) names.push_back(a.name);
    return NSArray::arrayWithVector(std::move(names));
}

Id KQLayerAccessibilityHelper::accessibilityAttributeValue(const Ref<NSString>& attribute) const
{
    if (!attribute) return nullptr;
    // Role, role description and parent are checked before installed attributes, so an installed
    // attribute with one of these names is never answered. An installed children attribute,
    // however, takes precedence over the built-in one.
    if (attribute->isEqualToString(NSAccessibilityRoleAttribute)) return m_role;
    if (attribute->isEqualToString(NSAccessibilityRoleDescriptionAttribute))
        return NSAccessibilityRoleDescription(m_role);
    if (attribute->isEqualToString(NSAccessibilityParentAttribute)) return NSAccessibilityUnignoredAncestor(parent());
    if (const auto* a = find(attribute)) return a->getter ? a->getter() : nullptr;
    if (attribute->isEqualToString(NSAccessibilityChildrenAttribute))
        return NSAccessibilityUnignoredChildren(NSArray::arrayWithVector(m_children));
    return nullptr;
}

bool KQLayerAccessibilityHelper::accessibilityIsAttributeSettable(const Ref<NSString>& attribute) const
{
    const auto* a = find(attribute);
    return a && a->setter;
}

void KQLayerAccessibilityHelper::accessibilitySetValueForAttribute(const Id& value, const Ref<NSString>& attribute)
{
    const auto* a = find(attribute);
    if (a && a->setter) a->setter(value);
}
