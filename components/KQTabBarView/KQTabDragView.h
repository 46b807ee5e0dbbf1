#pragma once
// The content of a tab drag window: the dragged tab's image cross-faded
// with an alternate image (a miniature of the tab's window). The fade value
// is the image's share: 1 shows the image alone, 0 the alternate alone.
#include "AppKit/NSImage.h"
#include "AppKit/NSView.h"

class KQTabDragView : public NSView {
    NS_OBJECT(KQTabDragView, NSView)
protected:
    KQTabDragView() = default;

public:
    Ref<NSImage> image() const { return m_image; }
    void setImage(const Ref<NSImage>& image);
    Ref<NSImage> alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const Ref<NSImage>& image);
    CGFloat fadeValue() const { return m_fadeValue; }
    void setFadeValue(CGFloat value);

    void drawRect(const NSRect& dirtyRect) override;

private:
    Ref<NSImage> m_image;
    Ref<NSImage> m_alternateImage;
    CGFloat m_fadeValue = 1;
};
