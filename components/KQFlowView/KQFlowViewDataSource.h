#pragma once
// Where a flow view's items come from. Items are given only when both
// required methods answer; the others are optional (nullopt: not
// implemented). Items adopt KQFlowViewItem.
#include <optional>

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
    virtual std::optional<bool> flowViewRemoveItemAtIndex(KQFlowView*, NSUInteger) { return std::nullopt; }
};
