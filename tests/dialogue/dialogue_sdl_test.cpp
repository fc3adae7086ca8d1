// A voiced conversation on the real SDL_mixer output, headless (the dummy
// audio driver): the row's voice plays from the archive and the next row
// follows when it ends, without a click.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "dialogue_fixture.h"
#include "platform/sdl_platform.h"

namespace dialogue_test {
namespace {

using Clock = std::chrono::steady_clock;

// Runs the dialogue, the main loop and the sound manager against the system audio and the real
// clock instead of simulated frames. Its RunUntil sleeps and passes on the time that really went
// by, so the tests allow for margins rather than exact moments.
class DialogueSdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only line A1 gets a voice, 300 ms long; A2 has none, so one conversation covers both
        // ways of moving on.
        WriteArchive("sounds", {{"sounds\\VO\\spoken_A1.wav", WavOfMs(300)}});
        // The last argument 0 keeps a driver already set in the environment. The variable must be
        // in place before the audio is created below.
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // headless unless told otherwise
        audio = platform::CreateSystemAudio();
        services.emplace(platform::InstalledServicesWith(audio.get()));
        cache = std::make_unique<CFileCache>();
        state = std::make_unique<CGameState>();
        state->options.soundVolume = 10;
        sound = std::make_unique<CSoundManager>();
        // A failed assertion in SetUp skips the test body but not TearDown, which copes because
        // resetting an empty pointer does nothing.
        ASSERT_TRUE(sound->soundOk) << "the dummy driver must open";
        ClearNode();
        loop = std::make_unique<RecordingLoop>();
        dialogue = std::make_unique<CDialogue>();
    }
    void TearDown() override {
        // The dialogue points into the node's rows, so it goes before ClearNode frees them. The
        // audio goes last because services holds a plain pointer to it.
        dialogue.reset();
        loop.reset();
        ClearNode();
        sound.reset();
        state.reset();
        cache.reset();
        services.reset();
        audio.reset();
    }

    void AddRow(const char* lineId, const char* text) {
        auto row = std::make_unique<DialogueRow>();
        CopyCut(row->conversation, sizeof row->conversation, "spoken");
        CopyCut(row->lineId, sizeof row->lineId, lineId);
        CopyCut(row->speaker, sizeof row->speaker, "anna");
        row->text = text;
        // Read before the push, so only the first row added is marked as the start.
        row->startsConversation = gNodeDialogue.empty();
        gNodeDialogue.push_back(std::move(row));
    }

    // Frames of 10 ms of real time, in the shell's order, until `done`.
    template <typename Done>
    bool RunUntil(Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        const auto end = Clock::now() + limit;
        auto last = Clock::now();
        while (Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto now = Clock::now();
            // A sleep may last longer than asked, so the measured time is passed on, not a fixed
            // 10 ms.
            const float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            dialogue->Update(dt);
            loop->Update(dt);
            sound->Update(dt);
            if (done()) return true;
        }
        return false;
    }
    std::string CurrentLine() const { return dialogue->currentRow ? dialogue->currentRow->lineId : ""; }

    TempDir dir;
    std::unique_ptr<platform::Audio> audio;
    std::optional<platform::ScopedServices> services;
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CGameState> state;
    std::unique_ptr<CSoundManager> sound;
    std::unique_ptr<RecordingLoop> loop;
    std::unique_ptr<CDialogue> dialogue;
};

TEST_F(DialogueSdlTest, AVoicedRowPlaysItsVoiceAndMovesOnWhenItEnds) {
    AddRow("A1", "Listen.");
    AddRow("A2", "That was all.");
    loop->RunScript("conv spoken", nullptr);
    // Taken before the first update can start the voice, so the measured span covers all of it.
    // The bound of 250 leaves 50 ms of slack below the voice's length.
    const auto start = Clock::now();
    ASSERT_TRUE(RunUntil([&] { return dialogue->shown; }));
    EXPECT_STREQ(dialogue->voicePath, "sounds\\VO\\spoken_A1.wav");
    EXPECT_TRUE(sound->IsPlaying("sounds\\VO\\spoken_A1.wav"));
    ASSERT_TRUE(RunUntil([&] { return CurrentLine() == "A2"; })) << "the row never moved on by itself";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_GE(took.count(), 250) << "moved on long before its 300 ms voice ended";
    EXPECT_FALSE(sound->IsPlaying("sounds\\VO\\spoken_A1.wav"));
    EXPECT_STREQ(dialogue->voicePath, "") << "the second row has no voice file";

    // The unvoiced row waits for a click.
    ASSERT_TRUE(RunUntil([&] { return dialogue->currentState == CDialogue::kShown; }));
    // Here the time limit is the expected result: half a second passes and the row is still A2.
    EXPECT_FALSE(RunUntil([&] { return CurrentLine() != "A2"; }, std::chrono::milliseconds(500)));
    gMouseX = gMouseY = 10.0f;
    loop->OnClick(10, 10);
    ASSERT_TRUE(RunUntil([&] { return !dialogue->shown; }));
    EXPECT_EQ(GetConvStatus("spoken"), 1);
}

}  // namespace
}  // namespace dialogue_test
