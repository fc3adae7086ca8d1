// Picture decoding from memory on SDL2_image. The first byte picks the type
// the caller names (Auto, Png, Jpeg, Tga); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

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
    return 0;
}
