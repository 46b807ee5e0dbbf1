#pragma once
// A button that shows its rollover image while the mouse is over it; all
// state lives in its cell (KQRolloverButtonCell). It keeps one tracking area
// of its own over its bounds, rebuilt whenever its geometry changes; a
// rebuild forgets a stale hover.
#include "AppKit/NSButton.h"
#include "KQTabBarView/KQRolloverButtonCell.h"

class KQRolloverButton : public NSButton {
    NS_OBJECT(KQRolloverButton, NSButton)
protected:
    KQRolloverButton() = default;

public:
    static const NSClass& cellClass();
    const NSClass& cellClassOfControl() const override { return cellClass(); }
    Ref<KQRolloverButtonCell> rolloverCell() const { return dynamic_ref_cast<KQRolloverButtonCell>(m_cell); }

    Ref<NSImage> rolloverImage() const;
    void setRolloverImage(const Ref<NSImage>& image);
    NSUInteger rolloverButtonType() const;
    void setRolloverButtonType(NSUInteger type);
    bool mouseHovered() const;
    bool simulateClickOnMouseHovered() const;
    void setSimulateClickOnMouseHovered(bool flag);

    void updateTrackingAreas() override;
    void setFrame(const NSRect& frame) override;
    void setFrameSize(NSSize size) override;
    void setFrameOrigin(NSPoint origin) override;

    static void describeClass(NSClassMembers<KQRolloverButton>& m);
};
