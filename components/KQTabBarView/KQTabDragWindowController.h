#pragma once
// Owns one tab drag window. With tear-off style 1 the window can switch
// between the tab's image and an alternate image (a miniature of the tab's
// window): the window takes the shown image's size around the same centre,
// and its view cross-fades to it.
#include "AppKit/NSWindowController.h"
#include "KQTabBarView/KQTabDragWindow.h"

class KQTabDragWindowController : public NSWindowController {
    NS_OBJECT(KQTabDragWindowController, NSWindowController)
protected:
    KQTabDragWindowController() = default;

public:
    Ref<KQTabDragWindowController> initWithImage(const Ref<NSImage>& image, NSUInteger styleMask,
                                                 NSUInteger tearOffStyle);

    Ref<NSImage> image() const;
    Ref<NSImage> alternateImage() const;
    void setAlternateImage(const Ref<NSImage>& image);
    NSUInteger tearOffStyle() const { return m_tearOffStyle; }
    bool showsAlternate() const { return m_showingAlternate; }

    // Only for tear-off style 1 with an alternate image; otherwise nothing.
    void switchImages();

private:
    Ref<KQTabDragView> m_view;
    NSUInteger m_tearOffStyle = 0;
    bool m_showingAlternate = false;
};
