// The sound manager on the real SDL_mixer output, headless (the tests run
// with the dummy audio driver): samples from an archive, MP3, streams side
// by side, pause and resume.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/file_cache.h"
#include "engine/sound_manager.h"
#include "platform/audio.h"
#include "platform/sdl_platform.h"
#include "platform/testing/scoped_services.h"
#include "runtime/game_state.h"
#include "recording_sink.h"
#include "sdl/sdl_audio_stream.h"
#include "sound_test_support.h"
#include "support/temp_dir.h"
#include "tools/lib/mp3_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
using soundtest::WavOfMs;

// Runs the manager on the real mixer, where sound advances in real time on its own. Tests
// therefore wait with UpdateUntil and use wide limits instead of exact times.
class SdlSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        soundtest::WriteArchive("sounds", {
                                              {"sounds\\click.wav", WavOfMs(200)},
                                              {"sounds\\stereo.wav", WavOfMs(300, 2, 44100)},
                                              {"sounds\\long.wav", WavOfMs(800)},
                                          });
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // headless unless told otherwise
        audio = platform::CreateSystemAudio();
        services.emplace(platform::InstalledServicesWith(audio.get()));
        cache = std::make_unique<CFileCache>();
        sound = std::make_unique<CSoundManager>();
        // A fatal failure here skips the test body, which could not work without an output.
        // TearDown still runs.
        ASSERT_TRUE(sound->soundOk) << "the dummy driver must open";
    }
    // Each goes before what it uses: the manager before the installed services, and these before
    // the output they point to. The file cache outlives the manager and dies with the fixture.
    void TearDown() override {
        sound.reset();
        services.reset();
        audio.reset();
    }

    // Updates every 10 ms until `done` holds or the time is up.
    template <typename Done>
    bool UpdateUntil(Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        // The condition is checked after each update, since reports arrive from within Update.
        // False means the time ran out, which some tests expect. A condition that is never true
        // turns this into a plain run for the given time.
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            sound->Update(0.01f);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    TempDir dir;
    std::unique_ptr<platform::Audio> audio;
    std::optional<platform::ScopedServices> services;
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CSoundManager> sound;
    std::vector<const CEventSink*> reports;
    soundtest::RecordingSink loopA{reports}, loopB{reports};
};

TEST_F(SdlSoundTest, SampleFromTheArchiveReportsItsEnd) {
    const auto start = Clock::now();
    ASSERT_TRUE(sound->Play("sounds\\click.wav", 0, -1, &loopA));
    EXPECT_TRUE(sound->IsPlaying("sounds\\click.wav"));
    ASSERT_TRUE(UpdateUntil([&] { return !reports.empty(); }));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // Half the length is the lower bound, because playback on a real mixer does not match the wall
    // clock to the millisecond.
    EXPECT_GE(took.count(), 100) << "ended long before its 200 ms";
    EXPECT_EQ(reports, std::vector<const CEventSink*>{&loopA});
    EXPECT_TRUE(sound->PlayingSounds().empty());
    // Keeps updating a little longer to catch a second report.
    UpdateUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(SdlSoundTest, ManyOverlappingCopiesEachReportOnce) {
    // More copies than the mixer's first channels: the layer adds its own.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(sound->Play(i % 2 ? "sounds\\click.wav" : "sounds\\stereo.wav", 0, -1,
                                i % 2 ? &loopA : &loopB));
    ASSERT_TRUE(UpdateUntil([&] { return reports.size() >= 40; }));
    // Odd turns played the click for loopA and even ones the stereo sample for loopB, 20 each. A
    // lost or doubled report shows in these counts.
    EXPECT_EQ(std::count(reports.begin(), reports.end(), &loopA), 20);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), &loopB), 20);
    EXPECT_EQ(sound->LoadedSamples().size(), 2u);
}

TEST_F(SdlSoundTest, PauseHoldsACopyAndResumeFinishesIt) {
    ASSERT_TRUE(sound->Play("sounds\\long.wav", 0, -1, &loopA));
    // No updates are needed here: the mixer plays on by itself while this thread sleeps.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sound->PauseAll();
    // PauseAll notes how far the copy had got, in milliseconds. It must lie inside the 800 ms
    // sample, as this is where the resume continues.
    const int32_t at = sound->PlayingSounds()[0]->position;
    EXPECT_GT(at, 0);
    EXPECT_LT(at, 800);
    // 1200 ms is longer than the whole sample, so a copy that went on playing would have ended and
    // reported by now.
    EXPECT_FALSE(UpdateUntil([&] { return !reports.empty(); }, std::chrono::milliseconds(1200)))
        << "a halted copy was taken for finished";
    sound->ResumeAll();
    EXPECT_TRUE(sound->IsPlaying("sounds\\long.wav"));
    ASSERT_TRUE(UpdateUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, std::vector<const CEventSink*>{&loopA});
}

TEST_F(SdlSoundTest, LoopingCopyKeepsPlayingAcrossAPause) {
    ASSERT_TRUE(sound->Play("sounds\\click.wav", 1, -1, &loopA));
    // 300 ms runs past the end of the 200 ms click, so it has wrapped at least once before the
    // pause. The same wait after the resume shows that it still loops.
    UpdateUntil([] { return false; }, std::chrono::milliseconds(300));
    sound->PauseAll();
    sound->ResumeAll();
    UpdateUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(sound->IsPlaying("sounds\\click.wav"));
    sound->Stop("click");
    EXPECT_TRUE(sound->PlayingSounds().empty());
}

TEST_F(SdlSoundTest, MusicAndAmbiencePlayTogether) {
    ASSERT_TRUE(WriteMp3File("theme.mp3", soundtest::Tone(22050, 2, 22050), 22050, 2));
    dir.MakeFolder("sounds/music");
    std::filesystem::rename("theme.mp3", "sounds/music/theme.mp3");
    // Mono at 11025 Hz, so this stream has to be converted before it can be mixed with the stereo
    // theme.
    soundtest::WriteFile("sounds/ambient/sea.wav", WavOfMs(300, 1, 11025));
    ASSERT_TRUE(sound->Play("sounds\\music\\theme.mp3", 0, -1, nullptr));
    ASSERT_TRUE(sound->Play("sounds\\ambient\\sea.mp3", 0, -1, nullptr));  // falls back to .wav
    ASSERT_TRUE(sound->Play("sounds\\click.wav", 0, -1, &loopA));
    EXPECT_TRUE(sound->IsPlaying("sounds\\music\\theme.mp3"));
    EXPECT_TRUE(sound->IsPlaying("sounds\\ambient\\sea.mp3"));
    // Both loop past their ends while a sample plays and ends beside them.
    ASSERT_TRUE(UpdateUntil([&] { return !reports.empty(); }));
    // Longer than the one second theme and four times the 300 ms ambience, so both have to wrap.
    UpdateUntil([] { return false; }, std::chrono::milliseconds(1200));
    sound->PauseAll();
    sound->ResumeAll();
    sound->SetMusicVolume(0.5f);
    EXPECT_EQ(sound->Streams().size(), 2u);
    EXPECT_FALSE(sound->Play("sounds\\music\\missing.mp3", 0, -1, nullptr));
    // The file exists but holds no known format. Play must fail as it does for a missing file and
    // add no stream.
    soundtest::WriteFile("sounds/music/garbage.mp3", std::vector<uint8_t>(4000, 0x5A));
    EXPECT_FALSE(sound->Play("sounds\\music\\garbage.mp3", 0, -1, nullptr));
    sound->Stop("theme");
    sound->Stop("sea");
    EXPECT_TRUE(sound->Streams().empty());
}

// A stream whose header claims a rate no recording has (or more channels
// than the mixer takes) plays as silence instead of sizing the converter
// from it.
TEST_F(SdlSoundTest, AStreamAtAnImpossibleRateOrChannelCountPlaysAsSilence) {
    struct Case {
        int channels;
        int rate;
    };
    for (const Case c : {Case{1, 16394001}, Case{2, 2000000000}, Case{9, 22050}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
        ASSERT_TRUE(soundtest::WriteFile("odd.wav", soundtest::PcmWav(soundtest::Tone(64, c.channels, c.rate), c.channels, c.rate)));
        auto stream = platform::StreamDecoder::Open("odd.wav", 22050, 2);
        // Refusing such a file is as good as playing it silently.
        if (!stream) continue;
        // Filled with a value other than zero, so that zeros afterwards prove Fill wrote the whole
        // buffer and did not leave it as it was.
        std::vector<uint8_t> out(4096, 0x55);
        stream->Fill(out.data(), int(out.size()));
        EXPECT_EQ(std::count(out.begin(), out.end(), uint8_t(0)), std::ptrdiff_t(out.size()));
    }
}

TEST_F(SdlSoundTest, Mp3AndAdpcmSamplesDecodeFromMemory) {
    const std::vector<int16_t> tone = soundtest::Tone(11025, 1, 22050);
    ASSERT_TRUE(WriteMp3File("tone.mp3", tone, 22050, 1));
    const std::vector<uint8_t> mp3 = soundtest::ReadFile("tone.mp3");
    std::vector<int16_t> pcm;
    ASSERT_TRUE(audio->DecodeSample(mp3.data(), mp3.size(), &pcm));
    // Half a second in stereo frames, give or take the encoder's padding.
    const double frames = double(pcm.size()) / audio->OutputChannels();
    // The tone has 11025 frames; 2500 more or fewer is about 113 ms at 22050 Hz.
    EXPECT_NEAR(frames, 11025.0, 2500.0);
    const platform::SampleId id = audio->LoadSample(mp3.data(), mp3.size());
    EXPECT_NE(id, 0u);
    audio->UnloadSample(id);

    // Data in no known format must give 0, the id that stands for no sample.
    const std::vector<uint8_t> junk(512, 0x41);
    EXPECT_EQ(audio->LoadSample(junk.data(), junk.size()), 0u);
}

}  // namespace

namespace {

// The disk driver writes what the mixer outputs to a file: streams must be
// heard, not just opened.
TEST(SdlSoundOutputTest, StreamsAreHeardTogetherOnTheOutput) {
    TempDir dir;
    const std::string out = (dir.path() / "output.raw").string();
    // Overwrites what the environment says, unlike the fixture above, because the test needs the
    // file this driver writes. Both variables must be set before the output opens.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    auto audio = platform::CreateSystemAudio();
    {
        platform::ScopedServices services(platform::InstalledServicesWith(audio.get()));
        ASSERT_TRUE(WriteMp3File("theme.mp3", soundtest::Tone(4410, 2, 22050, 300.0), 22050, 2));
        dir.MakeFolder("sounds/music");
        std::filesystem::rename("theme.mp3", "sounds/music/theme.mp3");
        soundtest::WriteFile("sounds/ambient/sea.wav",
                             soundtest::PcmWav(soundtest::Tone(2205, 1, 11025, 1000.0), 1, 11025));
        // Declared after the services, so it is destroyed before them at the end of the block. No
        // file cache is needed, as streams are loose files.
        CSoundManager sound;
        ASSERT_TRUE(sound.soundOk);
        ASSERT_TRUE(sound.Play("sounds\\music\\theme.mp3", 0, -1, nullptr));
        ASSERT_TRUE(sound.Play("sounds\\ambient\\sea.wav", 0, -1, nullptr));
        // The manager is never updated here; the mixer has to pull the streams' data by itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    // Destroys the output before its file is read.
    audio.reset();
    // Later tests set the driver without overwriting, so "disk" would stay in force for them.
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    const std::vector<uint8_t> raw = soundtest::ReadFile(out);
    ASSERT_GT(raw.size(), 22050u);  // at least a quarter second of stereo frames
    // Both tones loop (200 ms each), so the output holds the 300 Hz and the
    // 1000 Hz tone throughout: measure each with a Goertzel filter.
    std::vector<double> left;
    // A frame is four bytes, left sample first, low byte first. The cast restores the sign: the
    // bytes FF FF give 65535, which becomes -1. An incomplete last frame is dropped.
    for (size_t i = 0; i + 3 < raw.size(); i += 4) left.push_back(int16_t(raw[i] | raw[i + 1] << 8));
    // Windows of 100 ms, so the phase jump where a tone loops does not cancel.
    auto power = [&](double hz) {
        // The filter's one coefficient, twice the cosine of the tone's phase step per sample.
        const double k = 2 * std::cos(2 * M_PI * hz / 22050.0);
        double total = 0;
        size_t windows = 0;
        // 2205 samples hold whole cycles of all three frequencies: 30 at 300 Hz, 100 at 1000 Hz
        // and 230 at 2300 Hz. So a steady tone adds almost nothing to the reading at another
        // frequency.
        for (size_t w = 0; w + 2205 <= left.size(); w += 2205, ++windows) {
            double s1 = 0, s2 = 0;
            for (size_t i = w; i < w + 2205; ++i) {
                const double s = left[i] + k * s1 - s2;
                s2 = s1;
                s1 = s;
            }
            // Divided by the squared window length, a tone of amplitude A gives about A * A / 4
            // whatever the window size.
            total += (s1 * s1 + s2 * s2 - k * s1 * s2) / (2205.0 * 2205.0);
        }
        // The size check above leaves at least 5512 frames, which is two full windows, so this
        // does not divide by zero.
        return total / double(windows);
    };
    // 2300 Hz is a multiple of neither tone, so overtones do not fall on it and it serves as the
    // noise floor.
    const double music = power(300.0), ambience = power(1000.0), neither = power(2300.0);
    EXPECT_GT(music, 100 * neither);
    EXPECT_GT(ambience, 100 * neither);
}

}  // namespace
