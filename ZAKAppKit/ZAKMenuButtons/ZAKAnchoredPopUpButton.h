#pragma once
// A pop-up button of the anchored button bar: 24 points high whatever its
// stored frame, brought in front of its siblings when clicked; the bar tells
// it which of its edges it sits at.
#include "AppKit/NSPopUpButton.h"
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredBarMember.h"

class ZAKAnchoredPopUpButton : public NSPopUpButton, public ZAKAnchoredBarMember {
    NS_OBJECT(ZAKAnchoredPopUpButton, NSPopUpButton)
protected:
    ZAKAnchoredPopUpButton() = default;

public:
    // Draws with a ZAKAnchoredPopUpButtonCell.
    static const NSClass& cellClass();
    const NSClass& cellClassOfControl() const override { return cellClass(); }
    // topAndLeftInset: (0, 0) after a top (bordered) bar, else (1, 1).
    Id initWithCoder(NSCoder* coder) override;
    void mouseDown(const Ref<NSEvent>& event) override;
    NSRect frame() const override;

    const NSClass& anchoredBarMemberClass() const override { return staticClass(); }
    NSPoint topAndLeftInset() const { return m_topAndLeftInset; }

private:
    NSPoint m_topAndLeftInset = NSZeroPoint;
};
