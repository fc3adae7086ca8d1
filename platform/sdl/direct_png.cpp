#include "direct_png.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>

namespace platform {
namespace {

// Rows decoded between the calls that tell the caller of them.
constexpr size_t kRowsTold = 8;

struct Source {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->size - source->at) png_error(png, "cut off");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

// libpng's errors end the decode; nothing is printed.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

// Everything between libpng's jump point and its errors: no object here
// needs destroying when an error jumps back out.
DirectPng Read(png_structp png, png_infop info, int maxSide, int64_t maxPixels, TexelOrder order,
               const RowsFor& rowsFor, PixelRows& rows, ImageInfo& picture) {
    if (setjmp(png_jmpbuf(png))) return DirectPng::Failed;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (depth != 8 || (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGB_ALPHA) ||
        png_get_valid(png, info, PNG_INFO_tRNS) != 0)
        return DirectPng::NotHandled;
    if (width == 0 || height == 0 || width > png_uint_32(maxSide) || height > png_uint_32(maxSide) ||
        int64_t(width) * int64_t(height) > maxPixels)
        return DirectPng::Failed;
    // Bytes B, G, R, A are 0xAARRGGBB on a little-endian machine; R, G, B,
    // A are its Rgba order.
    if (order == TexelOrder::Bgra) png_set_bgr(png);
    if (colour == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * sizeof(uint32_t)) return DirectPng::Failed;
    picture.width = int(width);
    picture.height = int(height);
    picture.hasAlpha = colour == PNG_COLOR_TYPE_RGB_ALPHA;
    // (A throw from here would pass no libpng frame: the rows are asked for
    // between its calls. They are kept by the caller, out of the jump's way.)
    rows = rowsFor(picture);
    if (rows.pixels == nullptr || rows.pitch < picture.width) return DirectPng::Failed;
    // An interlaced picture's rows are final only after the last pass.
    for (int pass = 0; pass < passes; ++pass)
        for (size_t y = 0; y < size_t(height); ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(rows.pixels + y * size_t(rows.pitch)), nullptr);
            if (passes == 1 && rows.rowsDone && (y % kRowsTold == kRowsTold - 1)) rows.rowsDone(int(y + 1));
        }
    if (rows.rowsDone) rows.rowsDone(int(height));
    return DirectPng::Decoded;
}

}  // namespace

DirectPng DecodePngDirect(const uint8_t* data, size_t size, int maxSide, int64_t maxPixels, TexelOrder order,
                          const RowsFor& rowsFor, ImageInfo& info) {
    if constexpr (std::endian::native != std::endian::little) return DirectPng::NotHandled;
    if (data == nullptr || size == 0) return DirectPng::Failed;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
    png_infop pngInfo = png != nullptr ? png_create_info_struct(png) : nullptr;
    struct Free {
        png_structp& png;
        png_infop& info;
        ~Free() {
            png_destroy_read_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr, nullptr);
        }
    } free{png, pngInfo};
    if (pngInfo == nullptr) return DirectPng::NotHandled;
    Source source{data, size, 0};
    png_set_read_fn(png, &source, ReadBytes);
    // Every chunk's bytes are still checked against its CRC; the checksum of
    // the inflated rows on top of that costs a sixth of the decode.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    PixelRows rows;
    return Read(png, pngInfo, maxSide, maxPixels, order, rowsFor, rows, info);
}

}  // namespace platform
