#pragma once
// The add-tab button: an image button that shows its rollover image while
// the mouse is inside its tracking rectangle, its usual image otherwise,
// and its alternate image while pressed.
#include "AppKit/NSButton.h"

class TBCRolloverButton : public NSButton {
    NS_OBJECT(TBCRolloverButton, NSButton)
protected:
    TBCRolloverButton() = default;

public:
    Ref<NSImage> usualImage() const { return m_usualImage; }
    void setUsualImage(const Ref<NSImage>& image);
    Ref<NSImage> rolloverImage() const { return m_rolloverImage; }
    void setRolloverImage(const Ref<NSImage>& image) { m_rolloverImage = image; }
    bool isRollingOver() const { return m_rollingOver; }

    // Puts the tracking rectangle over the bounds again.
    void resetTrackingRect();
    void setFrame(const NSRect& frame) override;
    void viewDidMoveToWindow() override;
    void mouseEntered(const Ref<NSEvent>& event) override;
    void mouseExited(const Ref<NSEvent>& event) override;

private:
    Ref<NSImage> m_usualImage;
    Ref<NSImage> m_rolloverImage;
    NSTrackingRectTag m_trackingTag = 0;
    bool m_rollingOver = false;
};
