#pragma once
// The content of a tab drag window: the dragged tab's image cross-faded with
// an alternate image (a miniature of the tab's window). The fade value is the
// weight of the first image; the alternate takes the rest.
#include "AppKit/NSImage.h"
#include "AppKit/NSView.h"

class TBCTabDragView : public NSView {
    NS_OBJECT(TBCTabDragView, NSView)
protected:
    TBCTabDragView() = default;

public:
    Ref<NSView> initWithFrame(const NSRect& frame) override;

    Ref<NSImage> image() const { return m_image; }
    void setImage(const Ref<NSImage>& image) { m_image = image; }
    Ref<NSImage> alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const Ref<NSImage>& image) { m_alternateImage = image; }
    double fadeValue() const { return m_alpha; }
    void setFadeValue(double value) { m_alpha = value; }

    void drawRect(const NSRect& dirtyRect) override;

private:
    Ref<NSImage> m_image;
    Ref<NSImage> m_alternateImage;
    double m_alpha = 1.0;
};
