// The options file a game starts with, written before it starts: windowed
// (the window shows the frame 1:1) or fullscreen (on the headless desktop,
// larger than 800 x 600, the frame is scaled), the other options as a first
// start leaves them.
#pragma once

#include <filesystem>
#include <fstream>

#include "playthrough_harness.h"
#include "runtime/game_state.h"

namespace playthrough {

inline void StartWindowed(const Game& game, bool windowed = true) {
    const OptionsRecord options = {0, 5, 7, uint8_t(windowed ? 0 : 1), 5, 1, {}};
    std::filesystem::create_directories(game.SaveFolder());
    std::ofstream(game.SaveFolder() / "options.vlm", std::ios::binary)
        .write(reinterpret_cast<const char*>(&options), sizeof options);
}

}  // namespace playthrough
