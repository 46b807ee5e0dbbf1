#pragma once
// The tab bar's overflow button: a pull-down of the tabs that do not fit,
// drawn as a chevron (its bezel is the style's, drawn by the bar).
#include "AppKit/NSPopUpButton.h"

class KQOverflowPopUpButton : public NSPopUpButton {
    NS_OBJECT(KQOverflowPopUpButton, NSPopUpButton)
protected:
    KQOverflowPopUpButton() = default;

public:
    void drawRect(const NSRect& dirtyRect) override;
};
