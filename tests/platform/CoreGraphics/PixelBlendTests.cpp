// The pixel blending code that composes pixels itself relies on, against
// what the image context leaves when it draws the same pixels.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGPixelBlend.h"

namespace {

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// A premultiplied pixel: no channel above its alpha.
uint32_t premultiplied(std::mt19937& random)
{
    const uint32_t alpha = random() % 4 == 0 ? (random() % 2) * 255 : random() % 256;
    uint32_t pixel = alpha << 24;
    for (int shift : {0, 8, 16}) pixel |= (alpha ? random() % (alpha + 1) : 0) << shift;
    return pixel;
}

TEST(PixelBlend, SourceOverGivesWhatTheContextDrawsForEveryAlphaAndChannel)
{
    constexpr uint32_t kSide = 256;
    std::mt19937 random(7);
    struct Case {
        const char* name;
        // The source and destination pixels at (x, y) of a 256 x 256 sweep.
        std::function<std::pair<uint32_t, uint32_t>(uint32_t x, uint32_t y)> pixels;
    } cases[] = {
        // Every source alpha (row) over every channel value of an opaque
        // destination (column), the source's channels from none to full.
        {"over opaque",
         [](uint32_t x, uint32_t y) {
             return std::pair{argb(y, y * x / 255, y, 0), argb(255, x, 255 - x, x * 7 % 256)};
         }},
        // Every source alpha over every alpha of a translucent destination.
        {"over translucent",
         [](uint32_t x, uint32_t y) {
             return std::pair{argb(y, y / 3, y * (255 - x) / 255, y), argb(x, x, x / 2, x * y / 255)};
         }},
        // Clear and opaque sources, then random pairs.
        {"random",
         [&random](uint32_t x, uint32_t y) {
             const uint32_t source = y == 0 ? 0 : y == 1 ? argb(255, 0, 0, x) : premultiplied(random);
             return std::pair{source, premultiplied(random)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = CGImage::create(kSide, kSide), destination = CGImage::create(kSide, kSide);
        std::vector<uint32_t> expected(kSide * kSide);
        for (uint32_t y = 0; y < kSide; ++y) {
            auto* s = reinterpret_cast<uint32_t*>(source->data() + y * source->bytesPerRow());
            auto* d = reinterpret_cast<uint32_t*>(destination->data() + y * destination->bytesPerRow());
            for (uint32_t x = 0; x < kSide; ++x) {
                std::tie(s[x], d[x]) = c.pixels(x, y);
                expected[y * kSide + x] = CGPixelBlendSourceOver(s[x], d[x]);
            }
        }
        source->markDirty();
        destination->markDirty();
        auto context = CGCairoContext::createForImage(destination);
        ASSERT_TRUE(context);
        context->drawImage(source, CGRectMake(0, 0, kSide, kSide), CGAffineTransformIdentity, 1);
        context->flush();
        size_t differing = 0;
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x) {
                const uint32_t drawn = destination->pixel(x, y);
                if (drawn == expected[y * kSide + x]) continue;
                if (differing++ == 0)
                    ADD_FAILURE() << "at " << x << "," << y << " drawn " << std::hex << drawn << " blended "
                                  << expected[y * kSide + x];
            }
        EXPECT_EQ(differing, 0u);
    }
}

}  // namespace
