/*
 * Paints the drag view with both images stretched over the bounds: the first at the fade value and
 * the alternate at one minus it, each shifted by a small addend; a new view starts at fade 1.
 */
#include "TBCTabBarControl/TBCTabDragView.h"

#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(TBCTabDragView)

namespace {

// Single-precision addends: neither image ever vanishes entirely.
constexpr float kImageAddend = 0.001f;
constexpr float kAlternateAddend = 1.001f;

void drawWhole(const Ref<NSImage>& image, const NSRect& bounds, CGFloat fraction)
{
    if (!image) return;
    image->drawInRect(bounds, NSMakeRect(0, 0, image->size().width, image->size().height), NSCompositeSourceOver,
                      fraction);
}

}  // namespace

Ref<NSView> TBCTabDragView::initWithFrame(const NSRect& frame)
{
    NSView::initWithFrame(frame);
    m_alpha = 1.0;
    return this;
}

void TBCTabDragView::drawRect(const NSRect&)
{
    // At fade 1 the image draws at 1.001 and the alternate at 0.001.
    drawWhole(m_image, bounds(), m_alpha + double(kImageAddend));
    drawWhole(m_alternateImage, bounds(), double(kAlternateAddend) - m_alpha);
}
