/*
 * Implements the bar's button: it uses the anchored cell, sets its inset from the bar's bordered
 * state when decoded, comes to the front on click and reports a fixed height.
 */
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredButton.h"

#include "Foundation/NSClass.h"
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredButtonBar.h"
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredButtonCell.h"
#include "ZAKAppKit/ZAKViewExtensions/NSView+ZAKNSViewExtension.h"

NS_CLASS_DEFINE(ZAKAnchoredButton)

const NSClass& ZAKAnchoredButton::cellClass() { return ZAKAnchoredButtonCell::staticClass(); }

Id ZAKAnchoredButton::initWithCoder(NSCoder* coder)
{
    NSButton::initWithCoder(coder);
    // The inset is zero when ZAKAnchoredButtonBar reports a bordered bar, and otherwise one point
    // on each side.
    m_topAndLeftInset = ZAKAnchoredButtonBar::wasBorderedBar() ? NSZeroPoint : NSMakePoint(1, 1);
    return this;
}

void ZAKAnchoredButton::mouseDown(const Ref<NSEvent>& event)
{
    // Raised before the normal tracking, so the pressed button draws above its neighbours.
    NSViewZAKAppKitExt::zakBringToFront(this);
    NSButton::mouseDown(event);
}

NSRect ZAKAnchoredButton::frame() const
{
    NSRect f = NSButton::frame();
    // The stored height is overridden, so every caller sees kHeight.
    f.size.height = kHeight;
    return f;
}
