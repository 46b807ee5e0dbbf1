#pragma once
// The pull-down at the end of a tab bar listing the tabs that do not fit.
// Its face is a double chevron in the bar's line colour that alternates with
// a lighter one every 1/15 s while the button is shown in a window, to draw
// the eye to tabs the bar cannot show; pressed, it is darker. The first menu
// item is the pull-down's title item and never shows as a choice.
#include "AppKit/NSPopUpButton.h"
#include "Foundation/NSTimer.h"

class TBCOverflowPopUpButton : public NSPopUpButton {
    NS_OBJECT(TBCOverflowPopUpButton, NSPopUpButton)
protected:
    TBCOverflowPopUpButton() = default;

public:
    static constexpr NSTimeInterval kAlternationInterval = 1.0 / 15.0;

    ~TBCOverflowPopUpButton() override;
    static void describeClass(NSClassMembers<TBCOverflowPopUpButton>& m);

    Ref<NSView> initWithFrame(const NSRect& frame) override { return initWithFrame(frame, true); }
    Ref<TBCOverflowPopUpButton> initWithFrame(const NSRect& frame, bool pullsDown);
    // The faces are drawn, not archived: a decoded button makes them again.
    Id initWithCoder(NSCoder* coder) override;

    bool isFlipped() const override { return true; }
    void drawRect(const NSRect& rect) override;
    void setHidden(bool hidden) override;
    void viewDidMoveToWindow() override;

    // Whether the alternate image is the one shown now.
    bool isShowingAlternateImage() const { return m_showingAlternate; }
    bool isAlternating() const { return m_timer != nullptr; }
    void alternateImages(const Id& timer);

private:
    void makeFaces();
    // The timer runs exactly while the button can be seen.
    void updateTimer();
    void stopTimer();

    Ref<NSTimer> m_timer;
    Ref<NSImage> m_pressedImage;
    bool m_showingAlternate = false;
};
