#pragma once
// The busy indicator of a tab: a small indeterminate spinner, hidden while
// stopped.
#include "AppKit/NSProgressIndicator.h"

class KQProgressIndicator : public NSProgressIndicator {
    NS_OBJECT(KQProgressIndicator, NSProgressIndicator)
protected:
    KQProgressIndicator() = default;

public:
    Ref<NSView> initWithFrame(const NSRect& frame) override;
};
