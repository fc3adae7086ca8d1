// The sample game played on the fake host: its content is made and packed
// with the real tools, then the whole game runs frame by frame. Each step
// plays what has been built so far; later steps add to the script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_cache.h"
#include "engine/shell.h"
#include "engine/sound_manager.h"
#include "fake/fake_audio.h"
#include "fake/fake_host.h"
#include "platform/testing/scoped_services.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/node_data.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using platform::Msg;

namespace {

class Playthrough : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string bin = VELMORA_BINARY_DIR;
        const std::string src = VELMORA_SOURCE_DIR;
        game_ = dir_.path() / "game";
        const std::string make = "'" + bin + "/velmora-sample' '" + src + "/sample' '" + game_.string() +
                                 "' > /dev/null && cd '" + game_.string() + "' && '" + bin +
                                 "/velmora-pack' > /dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
        fs::current_path(game_);
        dataHome_.Set((dir_.path() / "userdata").string());
        runtimeDir_.Set(dir_.path().string());
        services_.emplace(platform::InstalledServicesWith(&audio_));
    }
    void TearDown() override {
        services_.reset();
        gAppStartUpHook = nullptr;
    }

    // Below the temporary folder: XDG_DATA_HOME is its "userdata".
    static constexpr const char* kSaveFolder = "userdata/Corvalde Entertainment/Velmora Sample";
    fs::path SaveFolder() const { return dir_.path() / kSaveFolder; }

    std::vector<uint8_t> ReadSlot(int slot) const {
        const std::string bytes = dir_.Read(std::string(kSaveFolder) + "/slot" + std::to_string(slot) + ".vlm");
        return {bytes.begin(), bytes.end()};
    }

    // Runs the game; `step` is called once per frame with the frame number
    // and returns false to close the window.
    int Play(fake::FakeHost& host, const std::function<bool(int)>& step) {
        platform::ScopedServices scoped(platform::InstalledServicesWith(&host));
        int frame = 0;
        host.onIdle = [&](fake::FakeHost& h) {
            if (!gActive) {
                h.Post(Msg::ActivateApp, 1);
                return;
            }
            h.now += 16;
            audio_.Advance(16);
            if (!step(++frame)) h.Post(Msg::Close);
        };
        return WinMain();
    }

    // Frames until the main loop has nothing left to do.
    static bool Idle() { return gEventLoop && !gEventLoop->IsBusy(); }

    TempDir dir_;
    ScopedEnv dataHome_{"XDG_DATA_HOME"};
    ScopedEnv runtimeDir_{"XDG_RUNTIME_DIR"};
    fs::path game_;
    platform::FakeAudio audio_;
    std::optional<platform::ScopedServices> services_;
};

}  // namespace

TEST_F(Playthrough, NewGameRunsTheStartEventAndSavesTheProfile) {
    fake::FakeHost host;
    host.desktop = {1920, 1080};
    std::string title;
    bool firstScriptDrained = false;
    bool chimeStarted = false;
    bool musicPlaying = false;
    int startedAt = 0;

    const int result = Play(host, [&](int frame) {
        if (frame == 1) title = gWindowTitle;
        if (frame == 40) {
            // The first script ("scene splash_screen, fade in") has run out:
            // the fade from black takes 32 frames.
            firstScriptDrained = Idle();
            // What the main menu's new-game button will do: name the first
            // profile and start node 1.
            std::snprintf(gGameState->profiles[0].name, sizeof gGameState->profiles[0].name, "Ada");
            StartNode(1);
            startedAt = frame;
        }
        if (frame == 41) {
            chimeStarted = gSoundManager->Play("sounds\\chime.wav", 0, -1, nullptr);
            // Only the ".wav" stream exists on disk: the ".mp3" name still plays.
            gSoundManager->Play("sounds\\music\\theme.mp3", 1, -1, nullptr);
            musicPlaying = gSoundManager->IsPlaying("sounds\\music\\theme.mp3");
        }
        return frame < startedAt + 40 || !Idle();
    });

    EXPECT_EQ(result, 0);
    EXPECT_EQ(title, "Velmora Sample");
    EXPECT_TRUE(firstScriptDrained);
    EXPECT_TRUE(chimeStarted);
    EXPECT_TRUE(musicPlaying);

    // "start": tag visited, wait .25, event greet, then two gated commands
    // whose conditions were false when the script was queued.
    const std::vector<uint8_t> slot = ReadSlot(0);
    ASSERT_EQ(slot.size(), 166u);
    EXPECT_STREQ(reinterpret_cast<const char*>(slot.data()), "Ada");
    EXPECT_EQ(slot[48 + 0], 1);  // visited
    EXPECT_EQ(slot[48 + 1], 2);  // greeted +2
    EXPECT_EQ(slot[48 + 2], 0);  // lamp_lit: gated off at queue time
    EXPECT_EQ(slot[48 + 3], 0);  // never
    EXPECT_EQ(slot[160], 1);     // node
    // No other slot was written: an unnamed profile is never saved.
    EXPECT_FALSE(fs::exists(SaveFolder() / "slot1.vlm"));
}

TEST_F(Playthrough, ContinueRestoresTheSavedTags) {
    {
        fake::FakeHost host;
        Play(host, [&](int frame) {
            if (frame == 2) {
                std::snprintf(gGameState->profiles[0].name, sizeof gGameState->profiles[0].name, "Ada");
                StartNode(1);
            }
            return frame < 40 || !Idle();
        });
    }
    fake::FakeHost host;
    int16_t loaded = -1, visited = -1, greeted = -1;
    Play(host, [&](int frame) {
        if (frame == 2) {
            loaded = gGameState->LoadProfile();
            StartNode(-1);  // continue
            visited = GetNodeTag("visited");
            greeted = GetNodeTag("GREETED");
        }
        return frame < 10;
    });
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(greeted, 2);
}
