// Sizes beyond the image limit are refused before any pixel is allocated.
#include "CoreGraphics/CGImageJPEG.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "Foundation/NSData.h"
#include "Foundation/NSLog.h"

namespace {

constexpr JDIMENSION kLargestSide = 16384;

struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void failed(j_common_ptr info)
{
    auto* error = reinterpret_cast<ErrorExit*>(info->err);
    std::longjmp(error->jump, 1);
}

void silent(j_common_ptr) { }

// Warnings (level -1) mean corrupt or missing data: no partial pictures.
void warned(j_common_ptr info, int level)
{
    if (level < 0) failed(info);
}

}

namespace {

bool isJPEG(const Ref<NSData>& data)
{
    return data && data->length() >= 3 && data->bytes()[0] == 0xff && data->bytes()[1] == 0xd8 &&
           data->bytes()[2] == 0xff;
}

// libjpeg's memory for a file of that many pixels: a progressive file keeps
// two bytes for each coefficient of every component (four of CMYK), plus
// room for its tables and rows.
size_t memoryFor(uint64_t pixels)
{
    const double bytes = double(pixels) * 8 + (16 << 20);
    return bytes >= double(SIZE_MAX / 2) ? SIZE_MAX / 2 : size_t(bytes);
}

bool refuse(std::string* whyNot, const std::string& reason, bool log)
{
    if (log) NSLog("Image refused: %s", reason);
    if (whyNot) *whyNot = reason;
    return false;
}

// Whether a file of that size may be decoded.
bool withinLimits(uint64_t width, uint64_t height, const CGImageDecodeLimits& limits, std::string* whyNot)
{
    if (width == 0 || height == 0) return refuse(whyNot, "the picture is empty", false);
    if (width > kLargestSide || height > kLargestSide || width * height > limits.largestPixelCount)
        return refuse(whyNot,
                      "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels is over the limit of " + std::to_string(limits.largestPixelCount) + " pixels and " +
                          std::to_string(kLargestSide) + " a side",
                      true);
    return true;
}

// The smallest scale in eighths at which the picture still covers the size
// wanted; 8 (whole) when none is.
unsigned eighthsFor(JDIMENSION width, JDIMENSION height, CGSize wanted)
{
    if (!(wanted.width > 0) || !(wanted.height > 0)) return 8;
    for (unsigned eighths = 1; eighths < 8; ++eighths)
        if (std::ceil(double(width) * eighths / 8) >= wanted.width &&
            std::ceil(double(height) * eighths / 8) >= wanted.height)
            return eighths;
    return 8;
}

// A PNG file's size, from its header chunk.
bool pngSize(const Ref<NSData>& data, uint64_t& width, uint64_t& height)
{
    static const uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (data->length() < 24 || !std::equal(kStart, kStart + 16, data->bytes())) return false;
    const uint8_t* b = data->bytes();
    auto be32 = [b](size_t at) {
        return uint64_t(b[at]) << 24 | uint64_t(b[at + 1]) << 16 | b[at + 2] << 8 | b[at + 3];
    };
    width = be32(16);
    height = be32(20);
    return true;
}

}

Ref<CGImage> CGImageCreateWithJPEGData(const Ref<NSData>& data, const CGImageDecodeLimits& limits, std::string* whyNot)
{
    if (!isJPEG(data)) {
        refuse(whyNot, "not a JPEG file", false);
        return nullptr;
    }
    jpeg_decompress_struct info{};
    ErrorExit error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = failed;
    error.manager.output_message = silent;
    error.manager.emit_message = warned;
    // Everything set after the jump point and read after a longjmp lives
    // outside this frame's registers.
    Ref<CGImage> image;
    std::vector<uint8_t> row;
    if (setjmp(error.jump)) {
        char message[JMSG_LENGTH_MAX] = {};
        error.manager.format_message(reinterpret_cast<j_common_ptr>(&info), message);
        refuse(whyNot, std::string("damaged JPEG data: ") + message, false);
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    // Without a backing store, going over this fails the decode.
    info.mem->max_memory_to_use = long(std::min<size_t>(memoryFor(limits.largestPixelCount), LONG_MAX));
    jpeg_mem_src(&info, data->bytes(), static_cast<unsigned long>(data->length()));
    jpeg_read_header(&info, TRUE);
    if (!withinLimits(info.image_width, info.image_height, limits, whyNot)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    info.out_color_space = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? JCS_CMYK : JCS_RGB;
    info.scale_num = eighthsFor(info.image_width, info.image_height, limits.largestSizeWanted);
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    image = CGImage::create(info.output_width, info.output_height);
    row.resize(size_t(info.output_width) * size_t(info.output_components));
    auto* pixels = image->data();
    const size_t stride = image->bytesPerRow();
    const bool cmyk = info.out_color_space == JCS_CMYK;
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        const JDIMENSION y = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        auto* out = reinterpret_cast<uint32_t*>(pixels + size_t(y) * stride);
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            const uint8_t* p = row.data() + size_t(x) * size_t(info.output_components);
            uint32_t r = p[0], g = p[1], b = p[2];
            if (cmyk) {  // Adobe's inverted CMYK
                r = uint32_t(p[0]) * p[3] / 255;
                g = uint32_t(p[1]) * p[3] / 255;
                b = uint32_t(p[2]) * p[3] / 255;
            }
            out[x] = 0xff000000u | r << 16 | g << 8 | b;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    image->markDirty();
    return image;
}

Ref<CGImage> CGImageCreateWithImageData(const Ref<NSData>& data, const CGImageDecodeLimits& limits, std::string* whyNot)
{
    if (isJPEG(data)) return CGImageCreateWithJPEGData(data, limits, whyNot);
    uint64_t width = 0, height = 0;
    if (data && pngSize(data, width, height) && !withinLimits(width, height, limits, whyNot)) return nullptr;
    auto image = CGImage::createWithPNGData(data);
    if (!image) refuse(whyNot, "neither a PNG nor a JPEG picture that can be read", false);
    return image;
}
