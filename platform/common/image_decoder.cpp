/*
 * Decodes into an image of its own, then copies the rows to memory the caller supplies once the
 * size is known; info is written only on success.
 */
#include <algorithm>

#include "platform/image.h"

namespace platform {

bool ImageDecoder::DecodeInto(const uint8_t* data, size_t size, ImageType type, TexelOrder order,
                              const RowsFor& rowsFor, ImageInfo& info) {
    Image image;
    image.order = order;
    if (!Decode(data, size, type, image)) return false;
    const PixelRows rows = rowsFor(image.info);
    const size_t w = size_t(image.info.width);
    // pitch counts pixels, not bytes; null pixels let the caller turn the picture down.
    if (rows.pixels == nullptr || rows.pitch < image.info.width) return false;
    for (size_t y = 0; y < size_t(image.info.height); ++y)
        std::copy_n(image.pixels.data() + y * w, w, rows.pixels + y * size_t(rows.pitch));
    if (rows.rowsDone) rows.rowsDone(image.info.height);
    info = image.info;
    return true;
}

}  // namespace platform
