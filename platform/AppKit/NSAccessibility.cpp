/*
 * Walks the accessibility tree. An object counts as an element only when its dynamic type derives
 * from NSAccessibility; anything else is treated as not one. The helpers walk up through parents
 * to an unignored element, flatten ignored children into their own children, and map roles to
 * readable words.
 */
#include "AppKit/NSAccessibility.h"

#include <vector>

namespace {

NSAccessibility* elementOf(const Id& object) { return dynamic_cast<NSAccessibility*>(object.get()); }

}

Id NSAccessibilityUnignoredAncestor(const Id& element)
{
    Id current = element;
    // The 256-step bound makes a parent cycle end with nil instead of looping.
    for (int depth = 0; current && depth < 256; ++depth) {
        auto* e = elementOf(current);
        // A non-element anywhere on the chain ends the search with nil.
        if (!e) return nullptr;
        if (!e->accessibilityIsIgnored()) return current;
        current = e->accessibilityAttributeValue(NSAccessibilityParentAttribute);
    }
    return nullptr;
}

Ref<NSArray> NSAccessibilityUnignoredChildren(const Ref<NSArray>& children)
{
    std::vector<Id> out;
    // A nil array yields an empty one.
    if (!children) return NSArray::array();
    for (NSUInteger i = 0; i < children->count(); ++i) {
        Id child = children->objectAtIndex(i);
        auto* e = elementOf(child);
        // Children that are not elements are dropped.
        if (!e) continue;
        if (!e->accessibilityIsIgnored()) {
            out.push_back(child);
            continue;
        }
        // An ignored child is replaced by its unignored children, recursively, keeping their order
        // in place of it.
        auto grand = NSAccessibilityUnignoredChildren(
            dynamic_ref_cast<NSArray>(e->accessibilityAttributeValue(NSAccessibilityChildrenAttribute)));
        for (NSUInteger j = 0; j < grand->count(); ++j) out.push_back(grand->objectAtIndex(j));
    }
    return NSArray::arrayWithVector(std::move(out));
}

Ref<NSString> NSAccessibilityRoleDescription(const Ref<NSString>& role)
{
    static const std::pair<const Ref<NSString>*, const char*> names[] = {
        {&NSAccessibilityListRole, "list"},
        {&NSAccessibilityImageRole, "image"},
        {&NSAccessibilityScrollBarRole, "scroll bar"},
        {&NSAccessibilityValueIndicatorRole, "value indicator"},
        {&NSAccessibilityScrollAreaRole, "scroll area"},
        {&NSAccessibilityGroupRole, "group"},
        {&NSAccessibilityButtonRole, "button"},
    };
    // Roles compare by string equality; a nil role or one not listed gives "unknown".
    if (role)
        for (const auto& [r, name] : names)
            if ((*r)->isEqualToString(role)) return NSString::stringWithUTF8String(name);
    return "unknown"_ns;
}

Ref<NSString> NSAccessibilityRoleDescriptionForUIElement(const Id& element)
{
    auto* e = elementOf(element);
    // A non-element answers nil rather than "unknown".
    if (!e) return nullptr;
    return NSAccessibilityRoleDescription(
        dynamic_ref_cast<NSString>(e->accessibilityAttributeValue(NSAccessibilityRoleAttribute)));
}
