#pragma once
// An accessibility element standing for a layer: a role, a parent (not
// retained), children, and attributes answered and set by handlers the
// owner installs (which reach the owner weakly).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AppKit/NSAccessibility.h"
#include "QuartzCore/CALayer.h"

class KQLayerAccessibilityHelper : public NSObject, public NSAccessibility {
    NS_OBJECT(KQLayerAccessibilityHelper, NSObject)
protected:
    KQLayerAccessibilityHelper() = default;

public:
    using Getter = std::function<Id()>;
    using Setter = std::function<void(const Id&)>;

    static Ref<KQLayerAccessibilityHelper> helperWithRole(const Ref<NSString>& role, const Id& parent,
                                                          const Ref<CALayer>& layer);
    Ref<CALayer> layer() const { return m_layer.get(); }
    Id parent() const { return m_parent.get(); }
    void addChild(const Id& child);
    void removeAllChildren() { m_children.clear(); }
    const std::vector<Id>& children() const { return m_children; }
    // An attribute answered by the getter (and settable when a setter is given).
    void setAttribute(const Ref<NSString>& name, Getter getter, Setter setter = nullptr);

    bool accessibilityIsIgnored() const override { return false; }
    Ref<NSArray> accessibilityAttributeNames() const override;
    Id accessibilityAttributeValue(const Ref<NSString>& attribute) const override;
    bool accessibilityIsAttributeSettable(const Ref<NSString>& attribute) const override;
    void accessibilitySetValueForAttribute(const Id& value, const Ref<NSString>& attribute) override;

private:
    struct Attribute {
        Ref<NSString> name;
        Getter getter;
        Setter setter;
    };
    const Attribute* find(const Ref<NSString>& name) const;

    Ref<NSString> m_role;
    Weak<NSObject> m_parent;
    Weak<CALayer> m_layer;
    std::vector<Id> m_children;
    std::vector<Attribute> m_attributes;
};
