#pragma once
// Draws the bottom and right edges of the resolution frame in the frame colour.
#include "AppKit/NSColor.h"
#include "AppKit/NSView.h"

class NSNotification;

class ScreenView : public NSView {
    NS_OBJECT(ScreenView, NSView)
protected:
    ScreenView() = default;

public:
    Ref<NSView> initWithFrame(const NSRect& frame) override;
    bool isFlipped() const override { return true; }
    void handleScreenColorHasChanged(const Ref<NSNotification>& notification);
    void drawRect(const NSRect& dirtyRect) override;
    Ref<NSColor> screenColor() const { return m_screenColor; }
    // The size of the resolution outlined, from the view's top-left corner:
    // its edges are drawn where they fall, and those beyond the view (a
    // resolution larger than the screen) are left out. Zero: the bounds.
    NSSize outlinedSize() const { return m_outlinedSize; }
    void setOutlinedSize(NSSize size);

    static void describeClass(NSClassMembers<ScreenView>& m);

private:
    Ref<NSColor> m_screenColor;
    NSSize m_outlinedSize{};
};
