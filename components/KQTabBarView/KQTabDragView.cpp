/*
 * Keeps the drag window's two images and its fade value, asks for a redraw on each change, and
 * draws both images over the bounds at opacities that add to one.
 */
#include "KQTabBarView/KQTabDragView.h"

#include <algorithm>

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(KQTabDragView)

void KQTabDragView::setImage(const Ref<NSImage>& image)
{
    m_image = image;
    setNeedsDisplay(true);
}

void KQTabDragView::setAlternateImage(const Ref<NSImage>& image)
{
    m_alternateImage = image;
    setNeedsDisplay(true);
}

void KQTabDragView::setFadeValue(CGFloat value)
{
    // Clamped so both opacities stay within 0 to 1; for example, 1.4 becomes 1.
    m_fadeValue = std::clamp<CGFloat>(value, 0, 1);
    setNeedsDisplay(true);
}

void KQTabDragView::drawRect(const NSRect&)
{
    // The image is drawn first and the alternate over it. At 0.3, the image draws at 0.3 and the
    // alternate at 0.7.
    if (m_image && m_fadeValue > 0) m_image->drawInRect(bounds(), NSZeroRect, NSCompositeSourceOver, m_fadeValue);
    if (m_alternateImage && m_fadeValue < 1)
        m_alternateImage->drawInRect(bounds(), NSZeroRect, NSCompositeSourceOver, 1 - m_fadeValue);
}
