#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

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
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(w) * size_t(info.input_components));
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < w; ++x) {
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

int channel(uint32_t p, int shift) { return int((p >> shift) & 0xff); }

}

TEST(JPEG, DecodesWhatLibjpegWroteAndRefusesDamage)
{
    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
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
