/*
 * Stores tab-bar display properties on tab view items as associated objects, with one static key
 * per property. The public getters read through get and unbox with checked casts, so missing or
 * wrongly typed values fall back to defaults. The public setters go through set, which brackets
 * the store with change notifications. A load-time initialiser also registers each property on
 * NSTabViewItem's class record under its key-value name. Those registered setters call store
 * directly, because the key-value machinery already notifies.
 */
#include "KQTabBarView/NSTabViewItem+KQTabBarViewExtensions.h"

#include "AppKit/NSColor.h"
#include "AppKit/NSImage.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSObjectAssociation.h"

namespace NSTabViewItemKQTabBarViewExt {
namespace {

// One key per property; the addresses are what tells them apart.
char kIcon, kLargeImage, kObjectCount, kObjectCountColor, kIsProcessing, kIsEdited, kHasCloseButton;

// Retained and not atomic, as the platform's policy 769 stores them.
constexpr auto kPolicy = objc_AssociationPolicy(769);

// A null item reads as nil, which every getter below turns into its default.
Id get(const Ref<NSTabViewItem>& item, const void* key) { return item ? objc_getAssociatedObject(item, key) : nullptr; }

// The value alone: setting by key-value coding tells observers around it.
void store(NSObject* item, const void* key, const Id& value)
{
    objc_setAssociatedObject(Id(item), key, value, kPolicy);
}

// The value, with observers told once.
void set(const Ref<NSTabViewItem>& item, const void* key, const char* name, const Id& value)
{
    // A null item is ignored, and no notifications are sent for it.
    if (!item) return;
    const auto keyName = NSString::stringWithUTF8String(name);
    // Will-change goes before the store and did-change after it, so observers see the old value
    // first and the new one once it is in place.
    item->willChangeValueForKey(keyName);
    store(item.get(), key, value);
    item->didChangeValueForKey(keyName);
}

bool flag(const Ref<NSTabViewItem>& item, const void* key)
{
    // Checked cast: an unset key or a value of another class reads as false.
    auto n = dynamic_ref_cast<NSNumber>(get(item, key));
    return n && n->boolValue();
}

}  // namespace

Ref<NSImage> icon(const Ref<NSTabViewItem>& item) { return dynamic_ref_cast<NSImage>(get(item, &kIcon)); }
void setIcon(const Ref<NSTabViewItem>& item, const Ref<NSImage>& icon) { set(item, &kIcon, "icon", icon); }
Ref<NSImage> largeImage(const Ref<NSTabViewItem>& item) { return dynamic_ref_cast<NSImage>(get(item, &kLargeImage)); }
void setLargeImage(const Ref<NSTabViewItem>& item, const Ref<NSImage>& image)
{
    set(item, &kLargeImage, "largeImage", image);
}
int64_t objectCount(const Ref<NSTabViewItem>& item)
{
    auto n = dynamic_ref_cast<NSNumber>(get(item, &kObjectCount));
    // An unset or non-number value reads as 0.
    return n ? n->integerValue() : 0;
}
void setObjectCount(const Ref<NSTabViewItem>& item, int64_t count)
{
    set(item, &kObjectCount, "objectCount", NSNumber::numberWithInteger(count));
}
Ref<NSColor> objectCountColor(const Ref<NSTabViewItem>& item)
{
    return dynamic_ref_cast<NSColor>(get(item, &kObjectCountColor));
}
void setObjectCountColor(const Ref<NSTabViewItem>& item, const Ref<NSColor>& color)
{
    set(item, &kObjectCountColor, "objectCountColor", color);
}
bool isProcessing(const Ref<NSTabViewItem>& item) { return flag(item, &kIsProcessing); }
void setIsProcessing(const Ref<NSTabViewItem>& item, bool f)
{
    set(item, &kIsProcessing, "isProcessing", NSNumber::numberWithBool(f));
}
bool isEdited(const Ref<NSTabViewItem>& item) { return flag(item, &kIsEdited); }
void setIsEdited(const Ref<NSTabViewItem>& item, bool f)
{
    set(item, &kIsEdited, "isEdited", NSNumber::numberWithBool(f));
}
bool hasCloseButton(const Ref<NSTabViewItem>& item) { return flag(item, &kHasCloseButton); }
// Unlike hasCloseButton, which reads unset as false, this tells unset apart from an explicit NO,
// since setHasCloseButton(false) still stores a boxed number.
bool hasCloseButtonIsSet(const Ref<NSTabViewItem>& item) { return get(item, &kHasCloseButton) != nullptr; }
void setHasCloseButton(const Ref<NSTabViewItem>& item, bool f)
{
    set(item, &kHasCloseButton, "hasCloseButton", NSNumber::numberWithBool(f));
}

namespace {

// Unchecked cast; it relies on these accessors being registered only on NSTabViewItem's class
// record below.
Ref<NSTabViewItem> asItem(NSObject* self) { return Ref<NSTabViewItem>(static_cast<NSTabViewItem*>(self)); }
// The same test as flag, applied to a value passed in rather than read from an item.
bool isTrue(const Id& v)
{
    auto n = dynamic_ref_cast<NSNumber>(v);
    return n && n->boolValue();
}

// The same accessors by key-value name, so the properties can be observed
// and bound; their setters only store, as setting a value for a key already
// tells the observers. At load time, before any thread reads the class's
// table.
[[maybe_unused]] const bool g_properties = [] {
    // Registers into NSTabViewItem's shared class record; it runs once, as the initialiser of a
    // namespace-scope constant.
    auto& cls = NSTabViewItem::classRecord();
    using P = NSClass::Property;
    // Objects of another class are stored as nil.
    auto object = [&cls](const char* name, const void* key, auto typed) {
        // The getter hands back whatever object is stored; the setter first runs the value through
        // typed, the checked cast for that property.
        cls.addCategoryProperty(name, P{[key](NSObject* s) -> Id { return get(asItem(s), key); },
                                        [key, typed](NSObject* s, const Id& v) { store(s, key, typed(v)); }});
    };
    object("icon", &kIcon, [](const Id& v) -> Id { return dynamic_ref_cast<NSImage>(v); });
    object("largeImage", &kLargeImage, [](const Id& v) -> Id { return dynamic_ref_cast<NSImage>(v); });
    object("objectCountColor", &kObjectCountColor, [](const Id& v) -> Id { return dynamic_ref_cast<NSColor>(v); });
    // Unlike the object properties, the getter boxes objectCount's result, so an unset count reads
    // as the number 0 rather than nil.
    cls.addCategoryProperty("objectCount",
                            P{[](NSObject* s) -> Id { return NSNumber::numberWithInteger(objectCount(asItem(s))); },
                              [](NSObject* s, const Id& v) {
                                  auto n = dynamic_ref_cast<NSNumber>(v);
                                  // A nil or non-number value stores 0; e.g. setting a string
                                  // stores the number 0.
                                  store(s, &kObjectCount, NSNumber::numberWithInteger(n ? n->integerValue() : 0));
                              },
                              true});
    auto flagProperty = [&cls](const char* name, const void* key) {
        cls.addCategoryProperty(
            name, P{[key](NSObject* s) -> Id { return NSNumber::numberWithBool(flag(asItem(s), key)); },
                    [key](NSObject* s, const Id& v) { store(s, key, NSNumber::numberWithBool(isTrue(v))); }, true});
    };
    flagProperty("isProcessing", &kIsProcessing);
    flagProperty("isEdited", &kIsEdited);
    flagProperty("hasCloseButton", &kHasCloseButton);
    // The value itself is unused; only running the registrations once matters.
    return true;
}();

}  // namespace
}  // namespace NSTabViewItemExt
