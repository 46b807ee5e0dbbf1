// The handle row's own blending against the drawing library's: what a drag
// step makes of kept pixels must be what drawing them gives.
#include <gtest/gtest.h>

#include "CoreGraphics/CGCairoContext.h"
#include "CoreGraphics/CGImage.h"
#include "GuidelineHandleRow.h"

#include <random>

namespace {

// A premultiplied pixel: no channel above its alpha.
uint32_t premultiplied(std::mt19937& random)
{
    const uint32_t alpha = random() % 4 == 0 ? (random() % 2) * 255 : random() % 256;
    uint32_t pixel = alpha << 24;
    for (int shift : {0, 8, 16}) pixel |= (alpha ? random() % (alpha + 1) : 0) << shift;
    return pixel;
}

TEST(GuidelineHandleRow, OverBlendsAsTheDrawingLibraryDoes)
{
    constexpr size_t kSide = 256;
    std::mt19937 random(7);
    auto source = CGImage::create(kSide, kSide), destination = CGImage::create(kSide, kSide);
    std::vector<uint32_t> expected(kSide * kSide);
    for (size_t y = 0; y < kSide; ++y) {
        auto* s = reinterpret_cast<uint32_t*>(source->data() + y * source->bytesPerRow());
        auto* d = reinterpret_cast<uint32_t*>(destination->data() + y * destination->bytesPerRow());
        for (size_t x = 0; x < kSide; ++x) {
            // The edges: clear and opaque pixels over every kind of pixel.
            s[x] = y == 0 ? 0 : y == 1 ? 0xff000000u | static_cast<uint32_t>(x) : premultiplied(random);
            d[x] = premultiplied(random);
            expected[y * kSide + x] = GuidelineHandleRow::over(s[x], d[x]);
        }
    }
    source->markDirty();
    destination->markDirty();
    auto context = CGCairoContext::createForImage(destination);
    ASSERT_TRUE(context);
    context->drawImage(source, CGRectMake(0, 0, kSide, kSide), CGAffineTransformIdentity, 1);
    context->flush();
    size_t differing = 0;
    for (size_t y = 0; y < kSide; ++y)
        for (size_t x = 0; x < kSide; ++x) differing += destination->pixel(x, y) != expected[y * kSide + x];
    EXPECT_EQ(differing, 0u);
}

}  // namespace
