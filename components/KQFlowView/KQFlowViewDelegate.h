#pragma once
// What a flow view tells its delegate (all optional).
#include "AppKit/NSEvent.h"

class KQFlowView;

class KQFlowViewDelegate {
public:
    virtual ~KQFlowViewDelegate() = default;
    virtual void flowViewSelectionDidChange(KQFlowView*) { }
    virtual void flowViewItemWasDoubleClickedAtIndex(KQFlowView*, NSUInteger) { }
    virtual void flowViewItemWasRightClickedAtIndexWithEvent(KQFlowView*, NSUInteger, const Ref<NSEvent>&) { }
};
