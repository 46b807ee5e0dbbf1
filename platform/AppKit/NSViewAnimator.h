#pragma once
// A view's animator: the changes it is given animate over the current
// animation group's duration (NSAnimationContext); subviews are added and
// removed at once. A key set by key-value coding animates when the view's
// class has a default animation for it and the old and new values are
// numbers (along the animation's timing function, linear without one);
// other keys are set at once.
#include "AppKit/NSView.h"

class NSViewAnimator : public NSObject {
    NS_OBJECT(NSViewAnimator, NSObject)
protected:
    NSViewAnimator() = default;

public:
    static Ref<NSViewAnimator> animatorForView(const Ref<NSView>& view);

    void setFrame(const NSRect& frame);
    void setFrameOrigin(NSPoint origin);
    void setFrameSize(NSSize size);
    void setAlphaValue(CGFloat alpha);
    void setValueForKey(const Id& value, const Ref<NSString>& key) override;
    void addSubview(const Ref<NSView>& view);
    void addSubview(const Ref<NSView>& view, NSWindowOrderingMode place, const Ref<NSView>& relativeTo);
    void removeFromSuperview();

private:
    Weak<NSView> m_view;
};
