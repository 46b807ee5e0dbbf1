/*
 * Keeps copies in one list, most recently drawn first, and a multimap from source address to list
 * positions; find moves a hit to the front, keep evicts then inserts, and drop alone removes a
 * copy from both structures and its bytes from the total, keeping the three in step.
 */
#include "QuartzCore/SampledCopyCache.h"

#include <algorithm>

SampledCopy::~SampledCopy()
{
    // Each copy holds one reference to its pixman image.
    if (image) pixman_image_unref(image);
}

size_t SampledCopy::bytes() const
{
    // Counts whole rows, padding included; zero without an image.
    return image ? size_t(pixman_image_get_stride(image)) * size_t(pixman_image_get_height(image)) : 0;
}

std::shared_ptr<SampledCopy> SampledCopyCache::find(const CGImage* source, int width, int height,
                                                    const double offsets[4])
{
    auto [first, last] = m_bySource.equal_range(source);
    for (auto it = first; it != last; ++it) {
        SampledCopy& c = **it->second;
        // An address may be a new image's, once the old one died.
        if (c.width != width || c.height != height || !std::equal(offsets, offsets + 4, c.offsets) ||
            !c.source.refersTo(source))
            continue;
        c.lastDrawn = ++m_clock;
        // Splicing moves the node without invalidating the iterator the multimap holds for it.
        m_recent.splice(m_recent.begin(), m_recent, it->second);
        return m_recent.front();
    }
    return nullptr;
}

void SampledCopyCache::keep(const std::shared_ptr<SampledCopy>& copy, const CGImage* source)
{
    // A miss costs a reduction, far more than this look over the copies:
    // those of images that died (replaced contents, a redrawn picture) go
    // first, as nothing can find them.
    for (auto it = m_recent.begin(); it != m_recent.end();) {
        const auto next = std::next(it);
        // The next position is taken first because drop erases this one.
        if (!(*it)->source) drop(it);
        it = next;
    }
    auto [first, last] = m_bySource.equal_range(source);
    // At the limit, the copy with the smallest lastDrawn is dropped before the new one is added.
    if (size_t(std::distance(first, last)) >= kCopiesPerImage) {
        auto oldest = first;
        for (auto it = first; it != last; ++it)
            if ((*it->second)->lastDrawn < (*oldest->second)->lastDrawn) oldest = it;
        drop(oldest->second);
    }
    copy->key = source;
    copy->lastDrawn = ++m_clock;
    m_recent.push_front(copy);
    m_bySource.emplace(source, m_recent.begin());
    m_bytes += copy->bytes();
    // Sparing one keeps the new copy at the front, even when it alone exceeds the budget.
    trim(1);
}

void SampledCopyCache::setBudget(size_t budget)
{
    m_budget = budget;
    trim(0);
}

void SampledCopyCache::trim(size_t spared)
{
    while (m_bytes > m_budget && m_recent.size() > spared) drop(std::prev(m_recent.end()));
}

void SampledCopyCache::drop(Order::iterator at)
{
    // Only the entry for this position goes; other copies filed under the same address stay.
    auto [first, last] = m_bySource.equal_range((*at)->key);
    for (auto it = first; it != last; ++it)
        if (it->second == at) {
            m_bySource.erase(it);
            break;
        }
    m_bytes -= (*at)->bytes();
    m_recent.erase(at);
}
