// A game state whose save folder lives in a temporary XDG_DATA_HOME.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/testing/read_faults.h"
#include "platform/testing/write_faults.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "support/temp_data_home.h"

class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dataHome.path();
        state = std::make_unique<CGameState>(kTitle);
        folder = root / "Corvalde Entertainment" / "Velmora Test";
    }

    void TearDown() override {
        platform::ClearWriteFaults();
        platform::ClearReadFaults();
        state.reset();
        interface.reset();
    }

    static constexpr const char* kTitle = "Velmora Test";

    void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) std::fwrite(bytes.data(), bytes.size(), 1, f);
        std::fclose(f);
    }

    static std::string ReadFile(const std::filesystem::path& path) {
        std::string bytes;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) return "<missing>";
        char chunk[512];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
        std::fclose(f);
        return bytes;
    }

    std::filesystem::path SlotPath(int index) const { return folder / ("slot" + std::to_string(index) + ".vlm"); }
    std::filesystem::path OptionsPath() const { return folder / "options.vlm"; }

    // Files in the save folder other than the options and slot files.
    int StrayFiles() const {
        int stray = 0;
        if (!std::filesystem::exists(folder)) return 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name != "options.vlm" && !(name.rfind("slot", 0) == 0 && name.size() == 9)) ++stray;
        }
        return stray;
    }

    TempDataHome dataHome;
    std::filesystem::path root;
    std::filesystem::path folder;
    std::unique_ptr<CGameState> state;
    std::unique_ptr<CInterface> interface;
};
