#pragma once
// Lets any tab view item carry the tab bar's display properties (icon, large
// image, counter, counter colour, busy, edited, close button) without storage
// of its own: each value is an associated object of the item under a key of
// its own, retained; numbers and flags are boxed. Unset values read as nil,
// 0 and NO. The properties are also key-value properties of NSTabViewItem,
// observable by name, so a tab button can bind to them.
#include "AppKit/NSTabViewItem.h"

class NSColor;
class NSImage;

namespace NSTabViewItemKQTabBarViewExt {

Ref<NSImage> icon(const Ref<NSTabViewItem>& item);
void setIcon(const Ref<NSTabViewItem>& item, const Ref<NSImage>& icon);
Ref<NSImage> largeImage(const Ref<NSTabViewItem>& item);
void setLargeImage(const Ref<NSTabViewItem>& item, const Ref<NSImage>& image);
int64_t objectCount(const Ref<NSTabViewItem>& item);
void setObjectCount(const Ref<NSTabViewItem>& item, int64_t count);
Ref<NSColor> objectCountColor(const Ref<NSTabViewItem>& item);
void setObjectCountColor(const Ref<NSTabViewItem>& item, const Ref<NSColor>& color);
bool isProcessing(const Ref<NSTabViewItem>& item);
void setIsProcessing(const Ref<NSTabViewItem>& item, bool flag);
bool isEdited(const Ref<NSTabViewItem>& item);
void setIsEdited(const Ref<NSTabViewItem>& item, bool flag);
bool hasCloseButton(const Ref<NSTabViewItem>& item);
void setHasCloseButton(const Ref<NSTabViewItem>& item, bool flag);
// Whether the item was ever given a close-button setting (the tab bar binds
// it only then, so an item that says nothing keeps the button's own).
bool hasCloseButtonIsSet(const Ref<NSTabViewItem>& item);

}  // namespace NSTabViewItemExt
