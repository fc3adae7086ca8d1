// Fuzzes loading the options and save files: the input is split into an
// options file and a save file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "support/fuzz_folder.h"

namespace {
constexpr const char* kTitle = "Fuzz";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The save folder lives in a folder of the fuzzer's own.
    ::setenv("XDG_DATA_HOME", FuzzFolder("gamestate").c_str(), 1);
    CGameState state(kTitle);
    state.LoadOptions();  // makes the save folder
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte says where the options file ends.
    const size_t split = size == 0 ? 0 : std::min<size_t>(data[0], size - 1);
    const std::string folder = CGameState(kTitle).SaveFolder();
    WriteFuzzFile(folder + "/options.vlm", data + (size ? 1 : 0), split);
    const uint8_t* rest = data + (size ? 1 + split : 0);
    const size_t restSize = size == 0 ? 0 : size - 1 - split;

    CInterface interface;
    CGameState state(kTitle);
    state.LoadOptions();
    if (state.OptionsInvalid()) std::abort();
    WriteFuzzFile(state.ProfilePath(state.options.currentProfile), rest, restSize);
    const int16_t result = state.LoadProfile();
    if (result == 0 && state.ProfileInvalid()) std::abort();
    if (result != 0 && state.ProfileName(state.options.currentProfile).size() != 0) std::abort();
    if (state.ProfileName(state.options.currentProfile).size() > 32) std::abort();
    char location[64];
    state.GetLastLocation(location, sizeof location);
    if (std::strlen(location) > 16) std::abort();
    return 0;
}
