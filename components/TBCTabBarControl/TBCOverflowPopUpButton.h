#pragma once
// The pull-down at the end of a tab bar listing the tabs that do not fit.
// Its face is a double chevron in the bar's line colour, the same in every
// frame; pressed, it is darker. The first menu item is the pull-down's
// title item and never shows as a choice.
#include "AppKit/NSPopUpButton.h"

class TBCOverflowPopUpButton : public NSPopUpButton {
    NS_OBJECT(TBCOverflowPopUpButton, NSPopUpButton)
protected:
    TBCOverflowPopUpButton() = default;

public:
    Ref<NSView> initWithFrame(const NSRect& frame) override { return initWithFrame(frame, true); }
    Ref<TBCOverflowPopUpButton> initWithFrame(const NSRect& frame, bool pullsDown);
    // The faces are drawn, not archived: a decoded button makes them again.
    Id initWithCoder(NSCoder* coder) override;

    bool isFlipped() const override { return true; }
    void drawRect(const NSRect& rect) override;

private:
    void makeFaces();

    Ref<NSImage> m_pressedImage;
};
