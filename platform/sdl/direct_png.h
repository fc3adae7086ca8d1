// True-colour PNGs of 8 bits a channel without a transparency chunk, most of
// the game's pictures, decoded by libpng straight into a picture's pixels in
// the order it asks for: no surface in between and no pass to convert it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image.h"

namespace platform {

enum class DirectPng { Decoded, Failed, NotHandled };

// `data` holds a whole PNG file; the texels go in `order` into the rows
// `rowsFor` gives. NotHandled (and nothing asked or written) for every other
// kind of PNG, and where the machine's byte order does not give the texel
// orders from bytes; Failed for a damaged file, one whose sides are 0, above
// `maxSide` or of more than `maxPixels` texels, or when no rows were given.
DirectPng DecodePngDirect(const uint8_t* data, size_t size, int maxSide, int64_t maxPixels, TexelOrder order,
                          const RowsFor& rowsFor, ImageInfo& info);

}  // namespace platform
