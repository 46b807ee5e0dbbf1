#pragma once
// Where a flow view's items come from. Items are given only when both
// required methods answer; the others are optional (nullopt: not
// implemented). Items adopt KQFlowViewItem, or give their parts at the
// view's key paths. With an array controller bound to the view the items
// are the controller's, and only the drag and removal methods here are
// asked.
#include <optional>

#include "AppKit/NSDragging.h"
#include "AppKit/NSPasteboard.h"
#include "Foundation/NSObject.h"

class KQFlowView;

class KQFlowViewDataSource {
public:
    virtual ~KQFlowViewDataSource() = default;
    virtual std::optional<NSUInteger> numberOfItemsInFlowView(KQFlowView*) { return std::nullopt; }
    virtual std::optional<Id> flowViewItemAtIndex(KQFlowView*, NSUInteger) { return std::nullopt; }
    virtual std::optional<bool> flowViewWriteItemAtIndexToPasteboard(KQFlowView*, NSUInteger, NSPasteboard*)
    {
        return std::nullopt;
    }
    // The Delete keys on the selected item: whether the source removed it.
    virtual std::optional<bool> flowViewRemoveItemAtIndex(KQFlowView*, NSUInteger) { return std::nullopt; }
    // The operation a drop of URLs onto the item would perform (none refuses).
    virtual std::optional<NSDragOperation> flowViewValidateDropProposedIndex(KQFlowView*, const Ref<NSDraggingInfo>&,
                                                                             NSUInteger)
    {
        return std::nullopt;
    }
    // Whether the source took the URLs dropped onto the item.
    virtual std::optional<bool> flowViewAcceptDropAtIndex(KQFlowView*, const Ref<NSDraggingInfo>&, NSUInteger)
    {
        return std::nullopt;
    }
};
