#pragma once
// Keeps a tab drag window and, for the miniwindow tear-off style, swaps its
// tab image for the alternate one (a miniature of the window) and back,
// growing or shrinking the window about the pointer while the two images
// cross-fade. A swap in mid-animation turns round from where it is.
#include "AppKit/NSAnimation.h"
#include "AppKit/NSWindowController.h"
#include "Foundation/NSTimer.h"
#include "TBCTabBarControl/TBCTabDragWindow.h"

// How a torn-off tab looks while it is outside every bar.
enum TBCTearOffStyle : int32_t {
    TBCTearOffAlphaWindow = 0,  // a translucent picture of the whole tab view
    TBCTearOffMiniwindow = 1,   // the tab turns into a miniature of its window
};

class TBCTabDragWindowController : public NSWindowController {
    NS_OBJECT(TBCTabDragWindowController, NSWindowController)
protected:
    TBCTabDragWindowController() = default;

public:
    ~TBCTabDragWindowController() override;

    Ref<TBCTabDragWindowController> initWithImage(const Ref<NSImage>& image, NSUInteger styleMask,
                                                  int32_t tearOffStyle);

    Ref<NSImage> image() const { return m_view->image(); }
    Ref<NSImage> alternateImage() const { return m_view->alternateImage(); }
    void setAlternateImage(const Ref<NSImage>& image) { m_view->setAlternateImage(image); }
    bool isAnimating() const { return m_animation != nullptr; }
    bool isShowingAlternate() const { return m_showingAlternate; }
    int32_t tearOffStyle() const { return m_tearOffStyle; }

    // Only with the miniwindow style and an alternate image; otherwise nothing.
    void switchImages();
    void animateTimer(const Id& timer);

    static void describeClass(NSClassMembers<TBCTabDragWindowController>& m);

private:
    void stopTimer();

    Ref<TBCTabDragView> m_view;
    int32_t m_tearOffStyle = TBCTearOffAlphaWindow;
    Ref<NSTimer> m_timer;
    Ref<NSAnimation> m_animation;
    bool m_showingAlternate = false;
    NSRect m_originalWindowFrame{};
};
