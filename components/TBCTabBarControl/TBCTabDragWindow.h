#pragma once
// The floating window that shows a dragged tab under the pointer: at the
// status level, never taking a click, transparent around its image.
#include "AppKit/NSWindow.h"
#include "TBCTabBarControl/TBCTabDragView.h"

class TBCTabDragWindow : public NSWindow {
    NS_OBJECT(TBCTabDragWindow, NSWindow)
protected:
    TBCTabDragWindow() = default;

public:
    static Ref<TBCTabDragWindow> dragWindowWithImage(const Ref<NSImage>& image, NSUInteger styleMask);
    // The window is as large as the image, 22 points taller with a title
    // bar (a non-zero style mask); its top edge stays where it was.
    Ref<TBCTabDragWindow> initWithImage(const Ref<NSImage>& image, NSUInteger styleMask);

    Ref<TBCTabDragView> dragView() const { return m_dragView; }

private:
    Ref<TBCTabDragView> m_dragView;
};
