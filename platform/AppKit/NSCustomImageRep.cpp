#include "AppKit/NSCustomImageRep.h"

#include "AppKit/NSGraphicsContext.h"
#include "Foundation/NSClass.h"

NS_CLASS_DEFINE(NSCustomImageRep)

Ref<NSCustomImageRep> NSCustomImageRep::initWithSize(NSSize size, bool flipped, Handler handler)
{
    auto rep = alloc<NSCustomImageRep>();
    rep->m_size = size;
    rep->m_flipped = flipped;
    rep->m_handler = std::move(handler);
    return rep;
}

Ref<NSCustomImageRep> NSCustomImageRep::initWithDrawSelector(const SEL& selector, const Id& delegate)
{
    auto rep = alloc<NSCustomImageRep>();
    rep->m_selector = selector;
    rep->m_delegate = delegate;
    return rep;
}

void NSCustomImageRep::drawContent() const
{
    if (m_handler) {
        m_handler({NSZeroPoint, m_size});
        return;
    }
    if (auto delegate = m_delegate.get()) delegate->performSelector(m_selector, const_cast<NSCustomImageRep*>(this));
}

Ref<::CGImage> NSCustomImageRep::imageForDrawing(NSInteger pixelsWide, NSInteger pixelsHigh) const
{
    if (pixelsWide <= 0 || pixelsHigh <= 0) return nullptr;
    // Icons and glyph-like images are drawn again and again at one size;
    // larger renderings are not worth the memory.
    constexpr NSInteger kLargestKept = 256 * 256;
    const bool keep = m_handler && pixelsWide * pixelsHigh <= kLargestKept;
    if (keep) {
        std::lock_guard lock(m_renderingLock);
        if (m_rendering && static_cast<NSInteger>(m_rendering->width()) == pixelsWide &&
            static_cast<NSInteger>(m_rendering->height()) == pixelsHigh && NSEqualSizes(m_renderedSize, m_size))
            return m_rendering;
    }
    auto image =
        NSGraphicsContext::imageByDrawing(pixelsWide, pixelsHigh, m_size, m_flipped, [this] { drawContent(); });
    if (keep && image) {
        std::lock_guard lock(m_renderingLock);
        m_rendering = image;
        m_renderedSize = m_size;
    }
    return image;
}

void NSCustomImageRep::recache() const
{
    std::lock_guard lock(m_renderingLock);
    m_rendering = nullptr;
}
