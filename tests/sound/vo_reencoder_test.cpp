// The voice-over re-encoder: PCM in, IMA-ADPCM out that SDL_mixer decodes
// back close to the input; other files untouched; failures keep the original.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/files.h"
#include "platform/testing/write_faults.h"
#include "platform/sdl_platform.h"
#include "sound_test_support.h"
#include "support/temp_dir.h"
#include "tools/lib/ima_adpcm_wav.h"
#include "tools/lib/pcm_wav.h"
#include "tools/lib/vo_reencoder.h"

namespace {

namespace fs = std::filesystem;

// These tests run ReencodeVoiceOvers over WAV files written to Sounds/VO and judge it by its
// VoReport counts and by the bytes left on disk. The fixture makes that folder before each test,
// and its TearDown clears write faults even when a failed ASSERT has ended the test early, so no
// armed fault reaches the next one. The first test also plays the encoded files back through the
// platform's audio decoder and compares them with the tones they came from.
class VoReencoderTest : public ::testing::Test {
protected:
    void SetUp() override { dir.MakeFolder("Sounds/VO"); }
    void TearDown() override { platform::ClearWriteFaults(); }
    TempDir dir;
};

TEST_F(VoReencoderTest, PcmBecomesAdpcmThatSdlMixerDecodesCloseToTheInput) {
    struct Input {
        const char* name;
        int channels;
    };
    // One mono and one stereo file; the upper-case name makes sure that the extension is matched
    // whatever its case.
    const Input inputs[] = {{"Sounds/VO/anna_1.wav", 1}, {"Sounds/VO/BEN_2.WAV", 2}};
    std::vector<std::vector<int16_t>> tones;
    for (const Input& input : inputs) {
        tones.push_back(soundtest::Tone(22050 * 3 / 4, input.channels, 22050));
        ASSERT_TRUE(soundtest::WriteFile(input.name, soundtest::PcmWav(tones.back(), input.channels, 22050)));
    }
    VoReport report;
    ASSERT_TRUE(ReencodeVoiceOvers(&report));
    EXPECT_EQ(report.encoded, 2);
    EXPECT_EQ(report.failed, 0);

    // The last argument of 0 keeps a driver already set in the environment; otherwise the dummy
    // one needs no sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<platform::Audio> audio = platform::CreateSystemAudio();
    ASSERT_TRUE(audio->OpenOutput());
    // Output at the recordings' own rate lets the samples be compared index by index below.
    ASSERT_EQ(audio->OutputRate(), 22050);
    ASSERT_EQ(audio->OutputChannels(), 2);
    for (size_t n = 0; n < 2; ++n) {
        const Input& input = inputs[n];
        const std::vector<uint8_t> file = soundtest::ReadFile(input.name);
        ASSERT_GT(file.size(), 40u);
        // The format tag is little-endian at byte 20, after the 12-byte RIFF header and the 8-byte
        // "fmt " chunk header.
        EXPECT_EQ(file[20] | file[21] << 8, 0x11) << input.name << " is IMA-ADPCM";
        // The mono tone has 16537 samples, 33074 bytes, so the limit is 11024 where a bare quarter
        // would be 8268.
        EXPECT_LT(file.size(), tones[n].size() * 2 / 3) << "a quarter of the PCM size, plus headers";

        std::vector<int16_t> played;
        ASSERT_TRUE(audio->DecodeSample(file.data(), file.size(), &played)) << input.name;
        const size_t frames = tones[n].size() / size_t(input.channels);
        EXPECT_EQ(played.size() / 2, frames) << input.name << " is as long as the recording";
        // The EXPECT above lets the test go on, so this stops it before the loop could read past a
        // short result.
        ASSERT_GE(played.size() / 2, frames) << input.name;
        double signal = 0, noise = 0;
        for (size_t i = 0; i < frames; ++i)
            for (int c = 0; c < 2; ++c) {
                // Output is stereo: a mono input is compared with both sides, a stereo one channel
                // by channel.
                const double in = tones[n][i * size_t(input.channels) + size_t(c % input.channels)];
                const double out = played[i * 2 + size_t(c)];
                signal += in * in;
                noise += (out - in) * (out - in);
            }
        // 20 dB means the signal's energy is over 100 times that of the error.
        EXPECT_GT(10 * std::log10(signal / noise), 20.0) << input.name;
    }

    // A second run finds nothing left to encode.
    VoReport again;
    ASSERT_TRUE(ReencodeVoiceOvers(&again));
    EXPECT_EQ(again.encoded, 0);
    EXPECT_EQ(again.skipped, 2);
}

TEST_F(VoReencoderTest, LeavesEverythingButPcmAlone) {
    std::vector<uint8_t> eightBit = soundtest::PcmWav({1, 2, 3, 4}, 1, 22050);
    // Patches the header's bits per sample, then its block align, to describe 8-bit mono.
    eightBit[34] = 8;
    eightBit[32] = 1;
    std::vector<uint8_t> adpcm;
    ASSERT_TRUE(EncodeImaAdpcmWav(PcmSound{1, 22050, soundtest::Tone(2000, 1, 22050)}, &adpcm));
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"Sounds/VO/adpcm.wav", adpcm},
        {"Sounds/VO/eight.wav", eightBit},
        {"Sounds/VO/junk.wav", std::vector<uint8_t>(100, 0x33)},
        {"Sounds/VO/empty.wav", soundtest::PcmWav({}, 1, 22050)},
        {"Sounds/VO/notes.txt", soundtest::PcmWav({1, 2}, 1, 22050)},
    };
    for (const auto& [name, data] : files) ASSERT_TRUE(soundtest::WriteFile(name, data));
    dir.MakeFolder("Sounds/VO/folder.wav");
    VoReport report;
    ASSERT_TRUE(ReencodeVoiceOvers(&report));
    EXPECT_EQ(report.encoded, 0);
    // The four are the .wav files; notes.txt, though PCM inside, and the folder named like a WAV
    // are not counted.
    EXPECT_EQ(report.skipped, 4);
    EXPECT_EQ(report.failed, 0);
    for (const auto& [name, data] : files) EXPECT_EQ(soundtest::ReadFile(name), data) << name;
}

TEST_F(VoReencoderTest, AFailedWriteKeepsTheRecording) {
    const std::vector<uint8_t> original = soundtest::PcmWav(soundtest::Tone(5000, 1, 22050), 1, 22050);
    ASSERT_TRUE(soundtest::WriteFile("Sounds/VO/anna_1.wav", original));
    for (platform::WriteStep step : {platform::WriteStep::Write, platform::WriteStep::Rename}) {
        // A failed Rename comes after the new data is written, so it also tests the clean-up of a
        // finished temporary file.
        platform::FailNthWriteStep(step, 1);
        VoReport report;
        // A file that fails shows only in the report; the run itself still returns true.
        ASSERT_TRUE(ReencodeVoiceOvers(&report));
        EXPECT_EQ(report.failed, 1);
        EXPECT_EQ(soundtest::ReadFile("Sounds/VO/anna_1.wav"), original);
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator("Sounds/VO")) ++entries;
        EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
    }
}

TEST_F(VoReencoderTest, NoVoiceOverFolderIsReported) {
    fs::remove_all("Sounds");
    VoReport report;
    EXPECT_FALSE(ReencodeVoiceOvers(&report));
}

}  // namespace
