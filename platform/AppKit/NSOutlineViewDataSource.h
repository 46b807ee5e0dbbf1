#pragma once
// What an outline view asks for its items. Every method is optional: nullopt
// (or a no-op) means "not implemented". Items are compared by identity; nil
// stands for the invisible root.
#include <optional>

#include "AppKit/NSDragOperation.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSURL.h"

class NSOutlineView;
class NSTableColumn;
class NSPasteboard;
class NSDraggingInfo;

// The child index of a drop onto an item itself (not between its children).
inline constexpr NSInteger NSOutlineViewDropOnItemIndex = -1;

class NSOutlineViewDataSource {
public:
    virtual ~NSOutlineViewDataSource() = default;
    virtual std::optional<NSInteger> outlineViewNumberOfChildrenOfItem(NSOutlineView*, const Id&)
    {
        return std::nullopt;
    }
    virtual std::optional<Id> outlineViewChildOfItem(NSOutlineView*, NSInteger, const Id&) { return std::nullopt; }
    virtual std::optional<bool> outlineViewIsItemExpandable(NSOutlineView*, const Id&) { return std::nullopt; }
    virtual std::optional<Id> outlineViewObjectValueForTableColumnByItem(NSOutlineView*, NSTableColumn*, const Id&)
    {
        return std::nullopt;
    }
    // An in-place edit was committed.
    virtual void outlineViewSetObjectValueForTableColumnByItem(NSOutlineView*, const Id&, NSTableColumn*, const Id&) { }
    virtual std::optional<Id> outlineViewItemForPersistentObject(NSOutlineView*, const Id&) { return std::nullopt; }
    virtual std::optional<Id> outlineViewPersistentObjectForItem(NSOutlineView*, const Id&) { return std::nullopt; }
    // A drag of the items starts: YES when they were written (and the drag
    // goes on), otherwise no drag.
    virtual std::optional<bool> outlineViewWriteItemsToPasteboard(NSOutlineView*, const Ref<NSArray>&,
                                                                  const Ref<NSPasteboard>&)
    {
        return std::nullopt;
    }
    // A drag over the view would drop into the item (nil: the root) at the
    // child index, or onto the item with NSOutlineViewDropOnItemIndex: the
    // operation it would perform, none to refuse. setDropItem may move the
    // drop elsewhere. Not implemented: every drop is refused.
    virtual std::optional<NSDragOperation> outlineViewValidateDropProposedItemProposedChildIndex(
        NSOutlineView*, const Ref<NSDraggingInfo>&, const Id&, NSInteger)
    {
        return std::nullopt;
    }
    // The drop validated last happens: YES when the data source took it.
    virtual std::optional<bool> outlineViewAcceptDropItemChildIndex(NSOutlineView*, const Ref<NSDraggingInfo>&,
                                                                    const Id&, NSInteger)
    {
        return std::nullopt;
    }
    virtual std::optional<Ref<NSArray>> outlineViewNamesOfPromisedFilesDroppedAtDestinationForDraggedItems(
        NSOutlineView*, const Ref<NSURL>&, const Ref<NSArray>&)
    {
        return std::nullopt;
    }
};
