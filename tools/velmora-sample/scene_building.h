// Scene files of the sample game from their JSON descriptions. Coordinates in
// the descriptions are screen pixels; the file holds content coordinates,
// which the game shifts by (-16, +72) when it reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sample {

// The scene's file name inside the content folder, "scenes/<group>/<name>.vlm"
// (the group is the name up to its first '_', or the whole name without one).
std::string SceneFilePath(const nlohmann::json& scene);

// The whole scene file; throws std::runtime_error naming what is wrong.
std::vector<uint8_t> BuildSceneFile(const nlohmann::json& scene);

// The anim flag bits of a list of flag words ("click", "continuous", ...) or
// of a number.
uint32_t AnimFlags(const nlohmann::json& flags);

}  // namespace sample
