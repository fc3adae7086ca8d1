// The textures of one picture: square tiles of one size in row-major order
// from the top-left. A tile holds its part of the picture in its top-left
// corner; in the last column and row the rest of the tile is transparent.
// A set holds as many tiles as the picture needs. A tile's texture is only
// as large as its part needs (TileTextureSide); where the picture's size is
// not known, it is the whole tile.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/device.h"

struct TileSet {
    TileSet() = default;
    ~TileSet() { Release(); }
    TileSet(const TileSet&) = delete;
    TileSet& operator=(const TileSet&) = delete;
    // Takes the other set's tiles and layout, releasing its own; the other
    // is left without tiles.
    TileSet& operator=(TileSet&& other) noexcept;

    // Destroys every texture (on the device that is current now).
    void Release();

    std::vector<platform::TextureId> tiles;
    int16_t tileCount = 0;
    int16_t columns = 0;
    int16_t rows = 0;
    int16_t tileSize = 32;
    // The picture's size when it is known (0: not), so that drawing can
    // leave out the transparent rest of the last column and row.
    int16_t pictureWidth = 0;
    int16_t pictureHeight = 0;
    // The picture carries alpha (what a sprite sharing the set reports).
    bool hasAlpha = false;

    // The size of the texture of the tile in `column` / `row`.
    int TextureWidth(int column) const;
    int TextureHeight(int row) const;
};

// The side of the texture that holds a tile's part of the picture along one
// axis: the smallest power of two above the part, or the tile's side when
// the part fills the tile. A transparent texel still follows the part, as in
// the whole tile, and texture coordinates change only by a power of two, so
// every pixel drawn from it, filtered or not, is the one the whole tile gives.
int TileTextureSide(int part, int tileSize);

// The side of the square tiles for a picture: from 32, doubled while smaller
// than the picture and the device maxima; capped at the smaller maximum.
int16_t ChooseTileSize(int width, int height, int maxWidth, int maxHeight);
