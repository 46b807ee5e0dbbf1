#pragma once
// The renderer's sampled copies of pictures (bordered, reduced to the size
// shown, colours shifted), kept from frame to frame within a budget of bytes.
// A copy belongs to its source image, size and offsets, not to a layer, so
// layers showing one image alike (a picture and its reflection) share it.
// Over the budget the least recently drawn copies go first; a picture that
// comes back is copied again, to the same pixels. Used by the thread that
// draws.
#include <pixman.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "CoreGraphics/CGImage.h"

struct SampledCopy {
    Weak<CGImage> source;          // the image copied; a copy of a dead image is never found again
    const CGImage* key = nullptr;  // its address, under which the cache files the copy
    int width = 0, height = 0;     // without the border
    double offsets[4] = {0, 0, 0, 0};
    pixman_image_t* image = nullptr;
    uint64_t lastDrawn = 0;

    SampledCopy() = default;
    SampledCopy(const SampledCopy&) = delete;
    SampledCopy& operator=(const SampledCopy&) = delete;
    ~SampledCopy();
    size_t bytes() const;
};

class SampledCopyCache {
public:
    // Copies of one image kept at most: an image whose layer's size animates
    // would otherwise leave a copy for every size it passed through.
    static constexpr size_t kCopiesPerImage = 4;

    explicit SampledCopyCache(size_t budget)
        : m_budget(budget)
    { }
    SampledCopyCache(const SampledCopyCache&) = delete;
    SampledCopyCache& operator=(const SampledCopyCache&) = delete;

    // The kept copy of the image at that size and those offsets, now the most
    // recently drawn; null when there is none.
    std::shared_ptr<SampledCopy> find(const CGImage* source, int width, int height, const double offsets[4]);
    // Keeps a new copy as the most recently drawn, then drops copies of dead
    // images and, over the budget, the least recently drawn (never this one).
    void keep(const std::shared_ptr<SampledCopy>& copy, const CGImage* source);

    size_t bytes() const { return m_bytes; }
    size_t budget() const { return m_budget; }
    // Drops the least recently drawn down to the new budget.
    void setBudget(size_t budget);
    size_t count() const { return m_recent.size(); }

private:
    using Order = std::list<std::shared_ptr<SampledCopy>>;  // most recently drawn first
    void drop(Order::iterator at);
    // Drops the least recently drawn while over the budget, sparing the
    // `spared` most recent.
    void trim(size_t spared);

    Order m_recent;
    std::unordered_multimap<const CGImage*, Order::iterator> m_bySource;
    size_t m_bytes = 0;
    size_t m_budget;
    uint64_t m_clock = 0;
};
