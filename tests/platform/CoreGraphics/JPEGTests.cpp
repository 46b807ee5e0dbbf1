/*
 * Checks the image decoder against JPEG data that libjpeg itself writes in memory. encoded()
 * paints a known gradient, so decoded pixels can be compared with the formula that wrote them. The
 * tests cover sizes and values for colour and grey pictures, refusal of damaged or foreign data,
 * and refusal of JPEG and PNG files whose pixel count exceeds the default or a caller's limit,
 * with the dimensions named in the reason. They also check that asking for a smaller size decodes
 * the picture scaled down by eighths.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <cairo.h>

#include <jpeglib.h>

#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGImageJPEG.h"
#include "Foundation/NSData.h"

namespace {

// A smooth picture written by libjpeg itself at the given quality.
Ref<NSData> encoded(int w, int h, int quality, bool grey = false)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // With libjpeg's standard error manager, any error while encoding ends the process instead of
    // returning here.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates out and sets size when compression finishes. The bytes are copied into
    // NSData and the buffer is released with std::free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults must follow setting in_color_space, because the defaults it picks depend
    // on that colour space.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(w) * size_t(info.input_components));
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < w; ++x) {
            // Red (or grey) is 2x, green is 2y and blue is 128. The unsigned char cast keeps only
            // the low byte, so coordinates of 128 or more wrap around; every point checked below
            // stays under 128.
            if (grey) row[size_t(x)] = (unsigned char)(x * 2);
            else {
                row[size_t(x) * 3] = (unsigned char)(x * 2);
                row[size_t(x) * 3 + 1] = (unsigned char)(y * 2);
                row[size_t(x) * 3 + 2] = 128;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    auto data = NSData::dataWithBytes(out, size);
    std::free(out);
    return data;
}

// Extracts the 8-bit channel at the given shift: 24 for alpha, 16 for red, 8 for green.
int channel(uint32_t p, int shift) { return int((p >> shift) & 0xff); }

}

TEST(JPEG, DecodesWhatLibjpegWroteAndRefusesDamage)
{
    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        // Quality 100 keeps compression error small, so a tolerance of 3 suffices. The grey
        // picture carries 2x in red too, so it can be checked through channel 16.
        auto image = CGImageCreateWithImageData(encoded(100, 60, 100, grey));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 100u);
        EXPECT_EQ(image->height(), 60u);
        for (const auto& [x, y] : {std::pair{10, 10}, {50, 30}, {90, 55}}) {
            const uint32_t p = image->pixel(size_t(x), size_t(y));
            EXPECT_EQ(p >> 24, 0xffu);
            EXPECT_NEAR(channel(p, 16), x * 2, 3);
            if (!grey) {
                EXPECT_NEAR(channel(p, 8), y * 2, 3);
            }
        }
    }
    // A valid 64 x 64 file whose bytes are cut down or replaced to make each damaged input.
    auto whole = encoded(64, 64, 90);
    const std::vector<uint8_t> bytes(whole->bytes(), whole->bytes() + whole->length());
    const struct {
        const char* what;
        Ref<NSData> data;
    } bad[] = {
        {"truncated", NSData::dataWithBytes(bytes.data(), bytes.size() / 2)},
        {"signature only", NSData::dataWithBytes(bytes.data(), 3)},
        {"empty", NSData::data()},
        {"not a JPEG", NSData::dataWithBytes("GIF89a....", 10)},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(CGImageCreateWithJPEGData(c.data));
    }
}

// A flat grey picture of 16384 x 16384, progressive and arithmetic-coded, in
// 206 bytes: decoded whole it takes gigabytes and half a minute.
const uint8_t kHugeFlatPicture[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
    0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09, 0x09, 0x08,
    0x0a, 0x0c, 0x14, 0x0d, 0x0c, 0x0b, 0x0b, 0x0c, 0x19, 0x12, 0x13, 0x0f, 0x14, 0x1d, 0x1a, 0x1f, 0x1e, 0x1d, 0x1a,
    0x1c, 0x1c, 0x20, 0x24, 0x2e, 0x27, 0x20, 0x22, 0x2c, 0x23, 0x1c, 0x1c, 0x28, 0x37, 0x29, 0x2c, 0x30, 0x31, 0x34,
    0x34, 0x34, 0x1f, 0x27, 0x39, 0x3d, 0x38, 0x32, 0x3c, 0x2e, 0x33, 0x34, 0x32, 0xff, 0xca, 0x00, 0x0b, 0x08, 0x40,
    0x00, 0x40, 0x00, 0x01, 0x01, 0x11, 0x00, 0xff, 0xcc, 0x00, 0x04, 0x00, 0x10, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01,
    0x00, 0x00, 0x00, 0x01, 0x4b, 0xc6, 0xff, 0xcc, 0x00, 0x04, 0x10, 0x05, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00,
    0x01, 0x05, 0x02, 0xa5, 0xe3, 0xff, 0xcc, 0x00, 0x04, 0x10, 0x05, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x06,
    0x3f, 0x02, 0xa5, 0xe3, 0xff, 0xcc, 0x00, 0x04, 0x10, 0x05, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3f,
    0x21, 0xa5, 0xe3, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x10, 0x4b, 0xc6, 0xff, 0xcc, 0x00, 0x04,
    0x10, 0x05, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3f, 0x10, 0xa5, 0xe3, 0xff, 0xd9,
};

TEST(JPEG, FilesOfMorePixelsThanAllowedAreRefusedBeforeDecoding)
{
    std::string why;
    EXPECT_FALSE(
        CGImageCreateWithImageData(NSData::dataWithBytes(kHugeFlatPicture, sizeof kHugeFlatPicture), {}, &why));
    // The default limits, passed as {}, refuse 16384 x 16384 = 268,435,456 pixels.
    EXPECT_NE(why.find("16384 x 16384"), std::string::npos) << why;
    // A caller sets its own limit.
    auto small = encoded(300, 200, 90);
    CGImageDecodeLimits limits;
    // 300 x 200 is exactly 60000 pixels. The limit refuses at 59999 and accepts at 60000, so a
    // picture whose pixel count equals the limit passes.
    limits.largestPixelCount = 59999;
    EXPECT_FALSE(CGImageCreateWithJPEGData(small, limits, &why));
    EXPECT_NE(why.find("300 x 200"), std::string::npos) << why;
    limits.largestPixelCount = 60000;
    EXPECT_TRUE(CGImageCreateWithJPEGData(small, limits));
    // PNG files alike: a flat one-bit picture of 16384 x 6200 (101,580,800
    // pixels) packs into a few kilobytes.
    cairo_surface_t* bits = cairo_image_surface_create(CAIRO_FORMAT_A1, 16384, 6200);
    std::string png;
    cairo_surface_write_to_png_stream(
        bits,
        [](void* out, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(bits);
    // A PNG's 8-byte signature plus the IHDR chunk's length, type, width and height take 24 bytes.
    // More than that means the dimensions were written.
    ASSERT_GT(png.size(), 24u);
    // Goes through the generic entry point, which must recognise PNG and apply the default limit.
    // That limit is therefore below 101,580,800 pixels.
    EXPECT_FALSE(CGImageCreateWithImageData(NSData::dataWithBytes(png.data(), png.size()), {}, &why));
    EXPECT_NE(why.find("16384 x 6200"), std::string::npos) << why;
}

// A picture shown small is decoded at the smallest eighth of its size that
// still covers what is shown.
TEST(JPEG, APictureWantedSmallerIsDecodedScaledDown)
{
    // For an 800 x 600 picture the decodable sizes are n/8 of it: 100 x 75, 200 x 150, and so on.
    // Wanting 150 x 100 or 100 x 140 gives 200 x 150, since 1/8 is too small in one dimension.
    // Wanting 1 x 1 gives 100 x 75. 801 wide exceeds the picture, so it decodes whole, and 0 x 0
    // also gives the full size.
    const struct {
        CGSize wanted;
        size_t width, height;
    } cases[] = {
        {{150, 100}, 200, 150}, {{100, 140}, 200, 150}, {{1, 1}, 100, 75}, {{801, 10}, 800, 600}, {{0, 0}, 800, 600}};
    auto data = encoded(800, 600, 95);
    for (const auto& c : cases) {
        CGImageDecodeLimits limits;
        limits.largestSizeWanted = c.wanted;
        auto image = CGImageCreateWithJPEGData(data, limits);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.width) << c.wanted.width;
        EXPECT_EQ(image->height(), c.height) << c.wanted.width;
        // The gradient of the whole picture, at the scale decoded: a pixel
        // averages the rows it covers.
        const size_t x = c.width / 20, y = c.height / 10;
        // Maps the centre of decoded row y back to a source row. For a height of 150, y = 15 gives
        // 15.5 * 4 - 0.5 = 61.5, so green should be near 123.
        const double row = (double(y) + 0.5) * 600 / double(c.height) - 0.5;
        EXPECT_NEAR(channel(image->pixel(x, y), 8), row * 2, 3) << c.wanted.width;
    }
}
