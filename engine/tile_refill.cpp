/*
 * Builds a callback that decodes a picture again and writes one tile of it into an existing
 * texture. It returns false when the decoder, device, bytes or tile position fail it.
 */
#include "engine/tile_refill.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/display_device.h"
#include "engine/object_record.h"
#include "engine/picture_bytes.h"
#include "platform/image.h"
#include "platform/services.h"

platform::TextureRefill TileRefill(const char* path, platform::TextureId texture, int column, int row, int tile) {
    // The path is copied because the callback can outlive the caller's pointer; decoder and device
    // are looked up when it runs.
    return [name = std::string(path), texture, column, row, tile] {
        platform::ImageDecoder* decoder = platform::GetServices().images;
        if (!decoder || !gDevice || tile <= 0) return false;
        char buffer[kObjectNameSize];
        std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
        const PictureBytes bytes(buffer);
        if (bytes.Empty()) return false;
        platform::Image image;
        image.order = gDevice->GetCaps().texelOrder;
        if (!decoder->Decode(bytes.Data(), bytes.Size(), platform::ImageTypeFromPath(buffer), image)) return false;
        const int width = image.info.width, height = image.info.height;
        const int left = column * tile, top = row * tile;
        if (left >= width || top >= height || image.pixels.size() != size_t(width) * size_t(height)) return false;
        // For a 100 x 70 picture with 32-texel tiles, column 3, row 2 starts at 64 * 100 + 96 =
        // 6496 and only 4 x 6 texels are written. The row step stays the full picture width.
        const uint32_t* from = image.pixels.data() + size_t(top) * size_t(width) + size_t(left);
        return gDevice->UpdateTexture(texture, 0, 0, std::min(tile, width - left), std::min(tile, height - top), from,
                                      width, image.order);
    };
}
