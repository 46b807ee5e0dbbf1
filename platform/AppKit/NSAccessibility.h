#pragma once
// The accessibility model: elements answer their role, attributes and
// actions through an informal protocol whose every method answers nothing
// by default (not ignored, no attributes, no actions). Elements form a tree
// through the Parent and Children attributes; nothing is bridged to the
// desktop's accessibility services.
#include "Foundation/NSArray.h"
#include "Foundation/NSGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"

// Attributes.
inline const Ref<NSString> NSAccessibilityRoleAttribute = "AXRole"_ns;
inline const Ref<NSString> NSAccessibilityRoleDescriptionAttribute = "AXRoleDescription"_ns;
inline const Ref<NSString> NSAccessibilityParentAttribute = "AXParent"_ns;
inline const Ref<NSString> NSAccessibilityChildrenAttribute = "AXChildren"_ns;
inline const Ref<NSString> NSAccessibilitySelectedChildrenAttribute = "AXSelectedChildren"_ns;
inline const Ref<NSString> NSAccessibilityVisibleChildrenAttribute = "AXVisibleChildren"_ns;
inline const Ref<NSString> NSAccessibilityContentsAttribute = "AXContents"_ns;
inline const Ref<NSString> NSAccessibilityOrientationAttribute = "AXOrientation"_ns;
inline const Ref<NSString> NSAccessibilityTitleAttribute = "AXTitle"_ns;
inline const Ref<NSString> NSAccessibilitySelectedAttribute = "AXSelected"_ns;
inline const Ref<NSString> NSAccessibilityValueAttribute = "AXValue"_ns;
inline const Ref<NSString> NSAccessibilityHelpAttribute = "AXHelp"_ns;
inline const Ref<NSString> NSAccessibilityEnabledAttribute = "AXEnabled"_ns;
inline const Ref<NSString> NSAccessibilityFocusedAttribute = "AXFocused"_ns;
inline const Ref<NSString> NSAccessibilityWindowAttribute = "AXWindow"_ns;
inline const Ref<NSString> NSAccessibilityPositionAttribute = "AXPosition"_ns;
inline const Ref<NSString> NSAccessibilitySizeAttribute = "AXSize"_ns;

// Roles.
inline const Ref<NSString> NSAccessibilityUnknownRole = "AXUnknown"_ns;
inline const Ref<NSString> NSAccessibilityListRole = "AXList"_ns;
inline const Ref<NSString> NSAccessibilityImageRole = "AXImage"_ns;
inline const Ref<NSString> NSAccessibilityScrollBarRole = "AXScrollBar"_ns;
inline const Ref<NSString> NSAccessibilityValueIndicatorRole = "AXValueIndicator"_ns;
inline const Ref<NSString> NSAccessibilityScrollAreaRole = "AXScrollArea"_ns;
inline const Ref<NSString> NSAccessibilityGroupRole = "AXGroup"_ns;
inline const Ref<NSString> NSAccessibilityButtonRole = "AXButton"_ns;

// Values.
inline const Ref<NSString> NSAccessibilityHorizontalOrientationValue = "AXHorizontalOrientation"_ns;
inline const Ref<NSString> NSAccessibilityVerticalOrientationValue = "AXVerticalOrientation"_ns;

// Actions.
inline const Ref<NSString> NSAccessibilityPressAction = "AXPress"_ns;

class NSAccessibility {
public:
    virtual ~NSAccessibility() = default;
    virtual bool accessibilityIsIgnored() const { return false; }
    virtual Ref<NSArray> accessibilityAttributeNames() const { return NSArray::array(); }
    virtual Id accessibilityAttributeValue(const Ref<NSString>&) const { return nullptr; }
    virtual bool accessibilityIsAttributeSettable(const Ref<NSString>&) const { return false; }
    virtual void accessibilitySetValueForAttribute(const Id&, const Ref<NSString>&) { }
    // A point in screen coordinates: the deepest element there.
    virtual Id accessibilityHitTest(NSPoint) const { return nullptr; }
    virtual Id accessibilityFocusedUIElement() const { return nullptr; }
    virtual Ref<NSArray> accessibilityActionNames() const { return NSArray::array(); }
    virtual Ref<NSString> accessibilityActionDescription(const Ref<NSString>&) const { return nullptr; }
    virtual void accessibilityPerformAction(const Ref<NSString>&) { }
};

// The element itself when it is not ignored, else its nearest parent that is
// not (nil when none); objects that are not elements answer nil.
Id NSAccessibilityUnignoredAncestor(const Id& element);
// The element's children with each ignored one replaced by its unignored
// children.
Ref<NSArray> NSAccessibilityUnignoredChildren(const Ref<NSArray>& children);
// A readable name of the element's role ("list", "image", "scroll bar"...).
Ref<NSString> NSAccessibilityRoleDescriptionForUIElement(const Id& element);
Ref<NSString> NSAccessibilityRoleDescription(const Ref<NSString>& role);
