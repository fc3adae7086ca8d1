// Pictures that several objects show at once (a background two scenes of a
// group draw, the particle pictures every scene's emitters use) are decoded
// and made into textures once: while one holder keeps a picture's tile set,
// the others that ask for the same picture share it. Nothing is kept once
// the last holder lets go.
#pragma once

#include <memory>

#include "engine/tile_set.h"

// Sprites cut a picture into tiles; a particle texture is the picture whole.
enum class PictureUse { Tiles, Particle };

// The tile set of `path` that something holds now on the current device, or
// null.
std::shared_ptr<TileSet> SharedPicture(PictureUse use, const char* path);
// Offers a loaded set to later askers of the same picture.
void SharePicture(PictureUse use, const char* path, const std::shared_ptr<TileSet>& set);
