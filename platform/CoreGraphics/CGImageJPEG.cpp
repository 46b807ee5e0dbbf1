// Sizes beyond the image limit are refused before any pixel is allocated.
#include "CoreGraphics/CGImageJPEG.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "Foundation/NSData.h"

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

}

Ref<CGImage> CGImageCreateWithJPEGData(const Ref<NSData>& data)
{
    if (!isJPEG(data)) return nullptr;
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
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data->bytes(), static_cast<unsigned long>(data->length()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kLargestSide ||
        info.image_height > kLargestSide) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    info.out_color_space = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? JCS_CMYK : JCS_RGB;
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

Ref<CGImage> CGImageCreateWithImageData(const Ref<NSData>& data)
{
    return isJPEG(data) ? CGImageCreateWithJPEGData(data) : CGImage::createWithPNGData(data);
}
