#pragma once
// The display properties a tab can carry beyond its label: icon, large
// image, object counter and its colour, busy and edited marks, and whether
// it shows a close button. Every method is optional; an object kept as a
// tab view item's identifier may answer any of them (by key-value coding,
// under the getter's name), and every NSTabViewItem answers all of them
// through NSTabViewItem+KQTabBarViewExtensions.h. The seven names other than
// the title are also the bindings of a tab button.
#include <optional>

#include "AppKit/NSColor.h"
#include "AppKit/NSImage.h"

class KQTabBarItem {
public:
    virtual ~KQTabBarItem() = default;

    virtual std::optional<Ref<NSString>> title() const { return std::nullopt; }
    virtual void setTitle(const Ref<NSString>&) { }
    virtual std::optional<Ref<NSImage>> icon() const { return std::nullopt; }
    virtual void setIcon(const Ref<NSImage>&) { }
    virtual std::optional<Ref<NSImage>> largeImage() const { return std::nullopt; }
    virtual void setLargeImage(const Ref<NSImage>&) { }
    virtual std::optional<int64_t> objectCount() const { return std::nullopt; }
    virtual void setObjectCount(int64_t) { }
    virtual std::optional<Ref<NSColor>> objectCountColor() const { return std::nullopt; }
    virtual void setObjectCountColor(const Ref<NSColor>&) { }
    virtual std::optional<bool> isProcessing() const { return std::nullopt; }
    virtual void setIsProcessing(bool) { }
    virtual std::optional<bool> isEdited() const { return std::nullopt; }
    virtual void setIsEdited(bool) { }
    virtual std::optional<bool> hasCloseButton() const { return std::nullopt; }
    virtual void setHasCloseButton(bool) { }
};

// The key-value names of the seven bindable properties, in declaration order.
inline constexpr const char* KQTabBarItemBindingKeys[] = {
    "icon", "largeImage", "objectCount", "objectCountColor", "isProcessing", "isEdited", "hasCloseButton"};
