// The IMA-ADPCM codec and the PCM WAV reader and writer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/adpcm.h"
#include "sound_test_support.h"

namespace {

double SnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded, size_t count) {
    double signal = 0, noise = 0;
    for (size_t i = 0; i < count; ++i) {
        signal += double(reference[i]) * reference[i];
        const double d = double(decoded[i]) - reference[i];
        noise += d * d;
    }
    return noise == 0 ? 200.0 : 10 * std::log10(signal / noise);
}

struct Shape {
    int frames;
    int channels;
};

class AdpcmRoundTrip : public ::testing::TestWithParam<Shape> {};

TEST_P(AdpcmRoundTrip, DecodesCloseToTheInput) {
    const Shape shape = GetParam();
    PcmSound pcm;
    pcm.channels = shape.channels;
    pcm.sampleRate = 22050;
    pcm.samples = soundtest::Tone(shape.frames, shape.channels, 22050);

    const std::vector<uint8_t> file = EncodeImaAdpcmWav(pcm);
    ASSERT_GE(file.size(), 60u);
    EXPECT_EQ(file.size() % 2, 0u);
    PcmSound decoded;
    ASSERT_TRUE(DecodeImaAdpcmWav(file.data(), file.size(), &decoded));
    EXPECT_EQ(decoded.channels, shape.channels);
    EXPECT_EQ(decoded.sampleRate, 22050);
    // Every frame comes back, and no more: the filled-up end is cut.
    ASSERT_EQ(decoded.Frames(), size_t(shape.frames));
    // Whole blocks only: decoders drop a short last block.
    const size_t blockAlign = file[32] | file[33] << 8;
    const size_t dataBytes = file[56] | file[57] << 8 | file[58] << 16 | size_t(file[59]) << 24;
    EXPECT_EQ(blockAlign, 512u * size_t(shape.channels));
    EXPECT_EQ(dataBytes % blockAlign, 0u);
    if (shape.frames > 100) {
        EXPECT_GT(SnrDb(pcm.samples, decoded.samples, pcm.samples.size()), 20.0);
    }
    // The first frame of each block is stored verbatim.
    if (shape.frames > 0) {
        EXPECT_EQ(decoded.samples[0], pcm.samples[0]);
    }

    // What was encoded is no longer PCM to the reader.
    PcmSound again;
    EXPECT_EQ(ReadPcmWav(file.data(), file.size(), &again), WavReadResult::NotPcm16);
}

INSTANTIATE_TEST_SUITE_P(Shapes, AdpcmRoundTrip,
                         ::testing::Values(Shape{0, 1}, Shape{1, 1}, Shape{2, 2}, Shape{9, 1}, Shape{1017, 1},
                                           Shape{1018, 1}, Shape{1017, 2}, Shape{2034, 2}, Shape{22050, 1},
                                           Shape{22050, 2}),
                         [](const ::testing::TestParamInfo<Shape>& shape) {
                             return std::to_string(shape.param.frames) + "FramesOf" +
                                    std::to_string(shape.param.channels);
                         });

TEST(AdpcmEncoder, FollowsAStepAndClampsAtFullScale) {
    PcmSound pcm;
    pcm.channels = 1;
    pcm.sampleRate = 22050;
    for (int i = 0; i < 3000; ++i) pcm.samples.push_back(i % 600 < 300 ? 32767 : -32768);
    const std::vector<uint8_t> file = EncodeImaAdpcmWav(pcm);
    PcmSound decoded;
    ASSERT_TRUE(DecodeImaAdpcmWav(file.data(), file.size(), &decoded));
    // After the step adapts, the square wave is followed closely.
    EXPECT_GT(decoded.samples[250], 30000);
    EXPECT_LT(decoded.samples[550], -30000);
}

TEST(PcmWavWriter, WritesTheCanonicalHeaderAndReadsBack) {
    const PcmSound stereo{2, 11025, {1, -2, 3, -4, 32767, -32768}};
    const std::vector<uint8_t> wav = EncodePcmWav(stereo);
    ASSERT_EQ(wav.size(), 44u + 12u);
    const auto le32 = [&](size_t at) {
        return uint32_t(wav[at]) | uint32_t(wav[at + 1]) << 8 | uint32_t(wav[at + 2]) << 16 |
               uint32_t(wav[at + 3]) << 24;
    };
    const auto le16 = [&](size_t at) { return uint32_t(wav[at]) | uint32_t(wav[at + 1]) << 8; };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(le32(4), 36u + 12u);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(16), 16u);
    EXPECT_EQ(le16(20), 1u) << "PCM";
    EXPECT_EQ(le16(22), 2u);
    EXPECT_EQ(le32(24), 11025u);
    EXPECT_EQ(le32(28), 11025u * 4) << "bytes per second";
    EXPECT_EQ(le16(32), 4u) << "bytes per frame";
    EXPECT_EQ(le16(34), 16u);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(le32(40), 12u);
    PcmSound back;
    ASSERT_EQ(ReadPcmWav(wav.data(), wav.size(), &back), WavReadResult::Ok);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.sampleRate, 11025);
    EXPECT_EQ(back.samples, stereo.samples);
}

TEST(PcmWavReader, ReadsChunksAroundTheData) {
    std::vector<uint8_t> wav = soundtest::PcmWav({1, -2, 3, -4}, 2, 11025);
    // An odd-sized chunk before the data is skipped with its pad byte.
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    wav.insert(wav.begin() + 36, list.begin(), list.end());
    PcmSound pcm;
    ASSERT_EQ(ReadPcmWav(wav.data(), wav.size(), &pcm), WavReadResult::Ok);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.sampleRate, 11025);
    EXPECT_EQ(pcm.samples, (std::vector<int16_t>{1, -2, 3, -4}));
}

TEST(PcmWavReader, RejectsWhatItCannotReencode) {
    const std::vector<uint8_t> good = soundtest::PcmWav({1, 2, 3, 4}, 1, 22050);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        WavReadResult expected;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, WavReadResult::NotWav});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12), WavReadResult::NotWav});
    std::vector<uint8_t> cut(good.begin(), good.end() - 2);
    cases.push_back({"data chunk longer than the file", cut, WavReadResult::NotWav});
    auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> changes) {
        std::vector<uint8_t> data = good;
        for (const auto& [at, value] : changes) data.at(at) = value;
        return data;
    };
    const std::vector<uint8_t> noRiff = with({{0, 'X'}});
    cases.push_back({"not RIFF", noRiff, WavReadResult::NotWav});
    const std::vector<uint8_t> huge = with({{16, 0xFF}, {17, 0xFF}, {18, 0xFF}, {19, 0x7F}});
    cases.push_back({"format chunk past the end", huge, WavReadResult::NotWav});
    const std::vector<uint8_t> eightBit = with({{34, 8}, {32, 1}});
    cases.push_back({"8-bit", eightBit, WavReadResult::NotPcm16});
    const std::vector<uint8_t> floatWav = with({{20, 3}});
    cases.push_back({"float", floatWav, WavReadResult::NotPcm16});
    const std::vector<uint8_t> manyChannels = with({{22, 6}});
    cases.push_back({"six channels", manyChannels, WavReadResult::NotPcm16});
    for (const Case& c : cases) {
        PcmSound pcm;
        EXPECT_EQ(ReadPcmWav(c.data.data(), c.data.size(), &pcm), c.expected) << c.what;
    }
}

}  // namespace
