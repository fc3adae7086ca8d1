// Video clips of the sample game: frames drawn like pictures, encoded with
// the system's ffmpeg program as FFV1 in Matroska (the game's video decoder
// reads it whatever the file is called).
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "picture_drawing.h"

namespace sample {

// Draws every frame of the description and encodes them at its "fps" (12
// when absent). Returns an empty text on success, else what went wrong.
std::string EncodeClip(PictureDrawer& drawer, const nlohmann::json& description, const std::filesystem::path& out);

}  // namespace sample
