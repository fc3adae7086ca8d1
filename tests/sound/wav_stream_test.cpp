// Music streams in PCM WAV, read by the game's own reader: which files it
// takes (every PCM sample size it reads, plain and extensible; damaged or
// other files are left to FFmpeg), and the samples a stream of each then
// plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "sdl/sdl_audio_stream.h"
#include "sdl/wav_stream.h"
#include "support/temp_dir.h"
#include "tools/lib/pcm_wav.h"

namespace {

using platform::ReadWavLayout;
using platform::WavSampleKind;

struct Format {
    uint16_t tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible
    uint16_t bits = 16;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t subformat = 1;  // of an extensible one
};

// A WAV file as a writer lays it out: "fmt ", then any `extra` chunk (an odd
// length is padded), then "data" holding `samples`.
std::vector<uint8_t> Wav(const Format& f, const std::vector<uint8_t>& samples, size_t extra = 0) {
    std::vector<uint8_t> body;
    PutTag(body, "WAVE");
    PutTag(body, "fmt ");
    Put32(body, f.tag == 0xFFFE ? 40 : 16);
    Put16(body, f.tag);
    Put16(body, f.channels);
    Put32(body, f.rate);
    const uint16_t align = uint16_t(f.channels * (f.bits / 8));
    Put32(body, f.rate * align);
    Put16(body, align);
    Put16(body, f.bits);
    if (f.tag == 0xFFFE) {
        Put16(body, 22);
        Put16(body, f.bits);
        Put32(body, 0);
        Put16(body, f.subformat);
        const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        body.insert(body.end(), tail, tail + 14);
    }
    if (extra > 0) {
        PutTag(body, "LIST");
        Put32(body, uint32_t(extra));
        body.insert(body.end(), extra + (extra & 1), 0x20);
    }
    PutTag(body, "data");
    Put32(body, uint32_t(samples.size()));
    body.insert(body.end(), samples.begin(), samples.end());
    std::vector<uint8_t> file;
    PutTag(file, "RIFF");
    Put32(file, uint32_t(body.size()));
    for (const uint8_t b : body) file.push_back(b);
    return file;
}

std::optional<platform::WavLayout> Layout(const std::vector<uint8_t>& file) {
    return ReadWavLayout(file.data(), file.size(), file.size());
}

TEST(WavStreamTest, ReadsEveryPcmSampleSizePlainAndExtensible) {
    struct Case {
        Format format;
        WavSampleKind kind;
    };
    const Case cases[] = {
        {{1, 8, 1, 22050}, WavSampleKind::Unsigned8},     {{1, 16, 2, 44100}, WavSampleKind::Signed16},
        {{1, 24, 2, 48000}, WavSampleKind::Signed24},     {{1, 32, 1, 8000}, WavSampleKind::Signed32},
        {{3, 32, 2, 22050}, WavSampleKind::Float32},      {{0xFFFE, 16, 6, 48000, 1}, WavSampleKind::Signed16},
        {{0xFFFE, 24, 8, 96000, 1}, WavSampleKind::Signed24}, {{0xFFFE, 32, 2, 44100, 3}, WavSampleKind::Float32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.format.tag << ", " << c.format.bits << " bits, "
                                        << c.format.channels << " channels");
        const int align = c.format.channels * c.format.bits / 8;
        // And a stray byte of a frame cut short.
        const std::vector<uint8_t> samples(size_t(align) * 10 + (align > 1 ? 1 : 0), 0x11);
        const std::vector<uint8_t> file = Wav(c.format, samples, 3);
        const auto layout = Layout(file);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->kind, c.kind);
        EXPECT_EQ(layout->channels, c.format.channels);
        EXPECT_EQ(layout->sampleRate, int(c.format.rate));
        EXPECT_EQ(layout->blockAlign, align);
        EXPECT_EQ(layout->dataOffset, file.size() - samples.size());
        EXPECT_EQ(layout->dataLength, uint64_t(align) * 10);
    }
}

TEST(WavStreamTest, LeavesOtherEncodingsAndDamagedHeadersToFfmpeg) {
    const std::vector<uint8_t> samples(64, 0);
    const std::vector<uint8_t> good = Wav({}, samples);
    ASSERT_TRUE(Layout(good));
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases = {
        {"IMA-ADPCM", Wav({0x11, 4, 1, 22050}, samples)},
        {"12-bit", Wav({1, 12, 1, 22050}, samples)},
        {"64-bit float", Wav({3, 64, 1, 22050}, samples)},
        {"16-bit float", Wav({3, 16, 1, 22050}, samples)},
        {"extensible of another subformat", Wav({0xFFFE, 16, 2, 22050, 2}, samples)},
        {"nine channels", Wav({1, 16, 9, 22050}, samples)},
        {"no channel", Wav({1, 16, 0, 22050}, samples)},
        {"rate 0", Wav({1, 16, 1, 0}, samples)},
        {"rate past 768 kHz", Wav({1, 16, 1, 768001}, samples)},
        {"no whole frame", Wav({1, 16, 2, 22050}, {1, 2, 3})},
        {"garbage", std::vector<uint8_t>(200, 0x5A)},
        {"empty", {}},
    };
    std::vector<uint8_t> riff = good;
    std::memcpy(riff.data(), "RIFX", 4);
    cases.push_back({"not RIFF", riff});
    std::vector<uint8_t> align = good;
    align[32] = 4;  // block align of a stereo file in a mono one
    cases.push_back({"block align of another layout", align});
    std::vector<uint8_t> huge = good;
    huge[16] = 0xFF, huge[17] = 0xFF, huge[18] = 0xFF, huge[19] = 0x7F;  // the format chunk runs past the file
    cases.push_back({"format chunk past the end", huge});
    std::vector<uint8_t> guid = Wav({0xFFFE, 16, 2, 22050, 1}, samples);
    ASSERT_TRUE(Layout(guid));
    guid[12 + 8 + 26 + 5] ^= 1;  // a PCM code in a GUID not of the WAVE formats
    cases.push_back({"extensible of another GUID", guid});
    // The data before the format.
    std::vector<uint8_t> swapped(good.begin(), good.begin() + 12);
    swapped.insert(swapped.end(), good.begin() + 36, good.end());
    swapped.insert(swapped.end(), good.begin() + 12, good.begin() + 36);
    cases.push_back({"data before the format", swapped});
    // Every cut short of the first sample.
    for (size_t n = 0; n < 45; ++n) cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + n)});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", " << c.file.size() << " bytes");
        EXPECT_FALSE(Layout(c.file));
    }
}

TEST(WavStreamTest, DataClaimedPastTheEndIsReadToTheLastWholeFrame) {
    std::vector<uint8_t> file = Wav({1, 16, 2, 22050}, std::vector<uint8_t>(4 * 100, 0));
    file.resize(file.size() - 2);  // cut inside the last frame
    const auto layout = Layout(file);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->dataLength, 4u * 99);
}

// A stream of each sample size plays the same tone as its 16-bit twin, to
// the precision of the size (8-bit samples are 256 times coarser) and of
// SDL's converter (which goes through float, a step of 1 either way).
TEST(WavStreamTest, AStreamOfEachSizePlaysItsSamples) {
    TempDir dir;
    constexpr int kFrames = 3000;
    std::vector<int16_t> tone(kFrames);
    for (int i = 0; i < kFrames; ++i) tone[size_t(i)] = int16_t(std::lround(20000.0 * std::sin(i * 0.05)));
    struct Case {
        Format format;
        int tolerance;
    };
    for (const Case c : {Case{{1, 16, 1, 22050}, 1}, Case{{1, 8, 1, 22050}, 260}, Case{{1, 24, 1, 22050}, 1},
                         Case{{1, 32, 1, 22050}, 1}, Case{{3, 32, 1, 22050}, 1},
                         Case{{0xFFFE, 24, 1, 22050, 1}, 1}}) {
        SCOPED_TRACE(testing::Message() << "tag " << c.format.tag << ", " << c.format.bits << " bits");
        std::vector<uint8_t> samples;
        for (const int16_t s : tone) {
            switch (c.format.bits + c.format.tag * 100) {
                case 108: samples.push_back(uint8_t((s >> 8) + 128)); break;
                case 116: Put16(samples, uint16_t(s)); break;
                case 124:
                case 0xFFFE * 100 + 24:
                    samples.push_back(0x00);
                    Put16(samples, uint16_t(s));
                    break;
                case 132: Put32(samples, uint32_t(int32_t(s) * 65536)); break;
                case 332: {
                    const float f = float(s) / 32768.0f;
                    uint32_t bits;
                    std::memcpy(&bits, &f, 4);
                    Put32(samples, bits);
                    break;
                }
            }
        }
        const std::string path = (dir.path() / "tone.wav").string();
        const std::vector<uint8_t> file = Wav(c.format, samples);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        auto stream = platform::StreamDecoder::Open(path, 22050, 2);
        ASSERT_TRUE(stream);
        std::vector<int16_t> out(size_t(kFrames) * 2);
        stream->Fill(reinterpret_cast<uint8_t*>(out.data()), int(out.size() * 2));
        int worst = 0;
        for (int i = 0; i < kFrames; ++i) {
            ASSERT_EQ(out[size_t(2 * i)], out[size_t(2 * i + 1)]) << "frame " << i;
            worst = std::max(worst, std::abs(out[size_t(2 * i)] - tone[size_t(i)]));
        }
        EXPECT_LE(worst, c.tolerance);
        // After its end the stream starts again from the first sample.
        std::vector<int16_t> again(2);
        stream->Fill(reinterpret_cast<uint8_t*>(again.data()), 4);
        EXPECT_LE(std::abs(again[0] - tone[0]), c.tolerance);
    }
}

}  // namespace
