// Conversations on the fakes: a sounds archive with voice-over samples, the
// fake sound output on a scripted clock, a game state, an inventory, the main
// loop recording the commands it starts, and dialogue rows put in place as
// the node reader makes them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_cache.h"
#include "engine/names.h"
#include "engine/sound_manager.h"
#include "engine/window_proc.h"
#include "fake/fake_audio.h"
#include "platform/testing/random_source.h"
#include "platform/testing/scoped_services.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/inventory.h"
#include "runtime/node_data.h"
#include "support/archive_builder.h"
#include "support/node_tags.h"
#include "support/temp_dir.h"
#include "tools/lib/pcm_wav.h"

namespace dialogue_test {

// A 16-bit mono PCM WAV lasting `ms` milliseconds.
inline std::string WavOfMs(int ms) {
    PcmSound sound{1, 22050, std::vector<int16_t>(size_t(22050 * ms / 1000), 1000)};
    const auto bytes = EncodePcmWav(sound);
    return std::string(bytes.begin(), bytes.end());
}

// The main loop, noting each command it starts with the frame it started in.
class RecordingLoop : public CEventLoop {
public:
    struct Started {
        int frame;
        std::string command;
    };
    std::vector<Started> started;
    int* frame = nullptr;

    bool StartedCommand(const std::string& command) const {
        for (const auto& s : started)
            if (s.command == command) return true;
        return false;
    }
    int FrameOf(const std::string& command) const {
        for (const auto& s : started)
            if (s.command == command) return s.frame;
        return -1;
    }

protected:
    void CarryOutCommand(const EventRecord& record) override {
        std::string text = record.word;
        for (const char* field : {record.first, record.second})
            if (field[0] != '\0') text += std::string(" ") + field;
        started.push_back({frame ? *frame : 0, text});
        CEventLoop::CarryOutCommand(record);
    }
};

class DialogueFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    // Extra archive files a test wants besides the usual ones.
    virtual std::map<std::string, std::string> MoreSounds() { return {}; }

    void SetUp() override {
        ArchiveFiles files = {
            {"sounds\\dlg_box.wav", WavOfMs(100)},
            {"sounds\\dlg_click.wav", WavOfMs(100)},
            {"sounds\\dlg_over.wav", WavOfMs(100)},
            {"sounds\\VO\\voiced_A1.wav", WavOfMs(600)},
            {"sounds\\VO\\voiced_A2.wav", WavOfMs(600)},
            {"sounds\\VO\\ask_A1.wav", WavOfMs(400)},
            {"sounds\\VO\\ask_C1.wav", WavOfMs(400)},
        };
        for (const auto& [name, data] : MoreSounds()) files.emplace_back(name, data);
        WriteArchive("sounds", files);
        services.emplace(platform::InstalledServicesWith(&audio));
        cache = std::make_unique<CFileCache>();
        state = std::make_unique<CGameState>();
        state->options.soundVolume = 7;
        inventory = std::make_unique<CInventory>();
        sound = std::make_unique<CSoundManager>();
        ClearNode();
        loop = std::make_unique<RecordingLoop>();
        loop->frame = &frame;
        ASSERT_EQ(gEventLoop, loop.get());
        dialogue = std::make_unique<CDialogue>();
        ASSERT_EQ(gDialogue, dialogue.get());
        gMouseX = gMouseY = 0.0f;
    }

    void TearDown() override {
        platform::SetRandomSource({});
        dialogue.reset();
        loop.reset();
        ClearNode();
        sound.reset();
        inventory.reset();
        state.reset();
        cache.reset();
        services.reset();
    }

    // A dialogue row as the node reader makes it; the first row of a new
    // conversation takes the next profile index.
    DialogueRow* AddRow(const char* conversation, const char* lineId, const char* text,
                        const char* script = nullptr, const char* speaker = "anna", float start = 0.0f,
                        float end = 0.0f) {
        auto row = std::make_unique<DialogueRow>();
        CopyCut(row->conversation, sizeof row->conversation, conversation);
        CopyCut(row->lineId, sizeof row->lineId, lineId);
        CopyCut(row->speaker, sizeof row->speaker, speaker);
        row->text = text;
        if (script != nullptr) row->script = std::string(script);
        row->start = start;
        row->end = end;
        if (gNodeDialogue.empty() || !NamesEqual(gNodeDialogue.back()->conversation, row->conversation)) {
            row->startsConversation = true;
            row->index = int16_t(conversations_++);
        }
        gNodeDialogue.push_back(std::move(row));
        return gNodeDialogue.back().get();
    }

    // One frame of the game in the shell's order: dialogue, event loop,
    // sound manager; the sound clock runs with it.
    void Frame(float dt = kFrame) {
        ++frame;
        audio.Advance(int64_t(dt * 1000.0f + 0.5f));
        dialogue->Update(dt);
        loop->Update(dt);
        sound->Update(dt);
    }
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) Frame();
    }
    // Frames until `done` holds; false when `seconds` pass first.
    // `eachFrame` runs before every frame.
    bool RunUntil(const std::function<bool()>& done, float seconds = 10.0f,
                  const std::function<void()>& eachFrame = {}) {
        for (float t = 0.0f; t < seconds; t += kFrame) {
            if (done()) return true;
            if (eachFrame) eachFrame();
            Frame();
        }
        return done();
    }

    // A left click at a point, as the interface forwards it to the main loop.
    void ClickAt(float x, float y) {
        gMouseX = x;
        gMouseY = y;
        loop->OnClick(int16_t(x), int16_t(y));
    }
    void Click() { ClickAt(10.0f, 10.0f); }

    std::string CurrentLine() const { return dialogue->currentRow ? dialogue->currentRow->lineId : ""; }
    bool TextShown() const { return dialogue->currentState == CDialogue::kShown; }
    // Waits for the current text to stand fully shown.
    void UntilShown() { ASSERT_TRUE(RunUntil([&] { return TextShown(); })); }

    bool VoicePlaying(const std::string& path) const { return sound->IsPlaying(path.c_str()); }
    // Every sample played since the start stays loaded in the manager.
    bool EverPlayed(const std::string& path) const {
        for (const auto& sample : sound->LoadedSamples())
            if (NamesEqual(sample->name.c_str(), path.c_str())) return true;
        return false;
    }

    int frame = 0;
    TempDir dir;
    platform::FakeAudio audio;
    std::optional<platform::ScopedServices> services;
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CGameState> state;
    std::unique_ptr<CInventory> inventory;
    std::unique_ptr<CSoundManager> sound;
    std::unique_ptr<RecordingLoop> loop;
    std::unique_ptr<CDialogue> dialogue;

private:
    int conversations_ = 0;
};

}  // namespace dialogue_test
