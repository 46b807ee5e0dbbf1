#pragma once
// The floating window of a tab drag: it shows an image, never takes the
// mouse (drops reach the windows under it) and stays above ordinary windows.
#include "AppKit/NSWindow.h"
#include "KQTabBarView/KQTabDragView.h"

class KQTabDragWindow : public NSWindow {
    NS_OBJECT(KQTabDragWindow, NSWindow)
protected:
    KQTabDragWindow() = default;

public:
    // A window of the image's size at the origin, with the style mask (0:
    // borderless).
    static Ref<KQTabDragWindow> dragWindowWithImage(const Ref<NSImage>& image, NSUInteger styleMask);
    Ref<KQTabDragWindow> initWithImage(const Ref<NSImage>& image, NSUInteger styleMask);

    Ref<KQTabDragView> dragView() const { return m_dragView; }

private:
    Ref<KQTabDragView> m_dragView;
};
