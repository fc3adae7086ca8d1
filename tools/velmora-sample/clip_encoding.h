// Video clips of the sample game: frames drawn like pictures, encoded with
// the system's ffmpeg program as FFV1 in Matroska (the game's video decoder
// reads it whatever the file is called).
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "picture_drawing.h"
#include "tools/lib/pcm_wav.h"

namespace sample {

// Seconds the clip of a description lasts: its frames at its "fps".
double ClipSeconds(const nlohmann::json& description);

// Draws every frame of the description and encodes them at its "fps" (12
// when absent), with the sound track when one is given (16-bit PCM beside
// the video). Returns an empty text on success, else what went wrong.
std::string EncodeClip(PictureDrawer& drawer, const nlohmann::json& description, const std::filesystem::path& out,
                       const PcmSound* track = nullptr);

}  // namespace sample
