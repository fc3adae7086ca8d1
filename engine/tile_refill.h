// A picture's tile written into its texture again after the device lost it:
// the picture is decoded from the content once more, so the device keeps no
// copy of the texels it shows.
#pragma once

#include "platform/device.h"

// The refill of `texture`, which holds the tile at (column, row) of the
// picture at `path` cut into tiles of `tile` texels a side.
platform::TextureRefill TileRefill(const char* path, platform::TextureId texture, int column, int row, int tile);
