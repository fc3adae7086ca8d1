// Picture decoding from memory (libpng straight into the rows for most PNGs,
// SDL2_image for the rest). The first byte picks the type the caller names
// (Auto, Png, Jpeg, Tga); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/image.h"
#include "platform/sdl_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static std::unique_ptr<platform::ImageDecoder> decoder = platform::CreateSdlImageDecoder();
    const auto type = static_cast<platform::ImageType>(data[0] % 4);
    platform::ImageInfo info;
    const bool known = decoder->ReadInfo(data + 1, size - 1, type, info);
    platform::Image image;
    if (!decoder->Decode(data + 1, size - 1, type, image)) return 0;
    if (image.info.width <= 0 || image.info.height <= 0 ||
        image.pixels.size() != size_t(image.info.width) * size_t(image.info.height))
        std::abort();
    // What the header said is what decoding gave.
    if (known && (info.width != image.info.width || info.height != image.info.height)) std::abort();
    // Into rows wider than the picture, in the other order: the same texels,
    // nothing written beyond each row's picture, rows told from the top.
    const size_t w = size_t(image.info.width), h = size_t(image.info.height), pitch = w + 3;
    std::vector<uint32_t> rows(pitch * h, 0xA5A5A5A5u);
    int told = 0;
    platform::ImageInfo into;
    const bool decoded = decoder->DecodeInto(
        data + 1, size - 1, type, platform::TexelOrder::Rgba,
        [&](const platform::ImageInfo& picture) {
            if (size_t(picture.width) != w || size_t(picture.height) != h) std::abort();
            return platform::PixelRows{rows.data(), int(pitch), [&told, h](int done) {
                                           if (done < told || size_t(done) > h) std::abort();
                                           told = done;
                                       }};
        },
        into);
    if (!decoded || size_t(told) != h) std::abort();
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < pitch; ++x) {
            const uint32_t got = rows[y * pitch + x];
            if (x >= w ? got != 0xA5A5A5A5u : got != platform::InOtherOrder(image.pixels[y * w + x])) std::abort();
        }
    return 0;
}
