// The sample game's content folder, made by its own tool into `folder`, for
// the tests and benchmarks that play or measure the real content. The
// including target defines VELMORA_BINARY_DIR and VELMORA_SOURCE_DIR.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline bool MakeSampleGame(const std::filesystem::path& folder) {
    const std::string make = "'" VELMORA_BINARY_DIR "/velmora-sample' '" VELMORA_SOURCE_DIR "/sample' '" +
                             folder.string() + "' > /dev/null";
    return std::system(make.c_str()) == 0;
}
