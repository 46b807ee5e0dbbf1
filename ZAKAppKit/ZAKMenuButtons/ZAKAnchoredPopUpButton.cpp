/*
 * Implements two controls for the anchored button bar, a pop-up button and a plain button, set up
 * the same way. Each names its own cell class and takes its top-and-left inset from
 * ZAKAnchoredButtonBar::wasBorderedBar when decoded. Each comes to the front of its siblings
 * before handling a click. Each reports a fixed frame height: 24 points for the pop-up button and
 * 22 for the plain one.
 */
#include "ZAKAppKit/ZAKMenuButtons/ZAKAnchoredPopUpButton.h"

#include "Foundation/NSClass.h"
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredButtonBar.h"
#include "ZAKAppKit/ZAKAnchoredButtonBar/ZAKAnchoredButtonCell.h"
#include "ZAKAppKit/ZAKMenuButtons/ZAKUnanchoredButton.h"
#include "ZAKAppKit/ZAKViewExtensions/NSView+ZAKNSViewExtension.h"

NS_CLASS_DEFINE(ZAKAnchoredPopUpButton)
NS_CLASS_DEFINE(ZAKUnanchoredButton)

namespace {
NSPoint insetAfterBar() { return ZAKAnchoredButtonBar::wasBorderedBar() ? NSZeroPoint : NSMakePoint(1, 1); }
}

const NSClass& ZAKAnchoredPopUpButton::cellClass() { return ZAKAnchoredPopUpButtonCell::staticClass(); }

Id ZAKAnchoredPopUpButton::initWithCoder(NSCoder* coder)
{
    NSPopUpButton::initWithCoder(coder);
    m_topAndLeftInset = insetAfterBar();
    return this;
}

void ZAKAnchoredPopUpButton::mouseDown(const Ref<NSEvent>& event)
{
    // The view is raised before the base class handles the press, so it is drawn above overlapping
    // siblings while the press is handled.
    NSViewZAKAppKitExt::zakBringToFront(this);
    NSPopUpButton::mouseDown(event);
}

NSRect ZAKAnchoredPopUpButton::frame() const
{
    NSRect f = NSPopUpButton::frame();
    f.size.height = 24;
    return f;
}

const NSClass& ZAKUnanchoredButton::cellClass() { return ZAKUnanchoredButtonCell::staticClass(); }

Id ZAKUnanchoredButton::initWithCoder(NSCoder* coder)
{
    NSButton::initWithCoder(coder);
    m_topAndLeftInset = insetAfterBar();
    return this;
}

void ZAKUnanchoredButton::mouseDown(const Ref<NSEvent>& event)
{
    NSViewZAKAppKitExt::zakBringToFront(this);
    NSButton::mouseDown(event);
}

NSRect ZAKUnanchoredButton::frame() const
{
    NSRect f = NSButton::frame();
    f.size.height = 22;
    return f;
}
