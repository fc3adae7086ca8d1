// IMA-ADPCM WAV files as the re-encoder makes them, decoded by SDL_mixer,
// and the PCM WAV reader and writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/sdl_platform.h"
#include "sound_test_support.h"
#include "tools/lib/ima_adpcm_wav.h"
#include "tools/lib/pcm_wav.h"

namespace {

// Reads four bytes, lowest first: 22 56 00 00 in hex gives 0x5622, which is 22050. Each byte is
// widened before the shift, as a high byte of 0x80 or more would not fit a signed int. The index
// is not checked, so the caller must know that the bytes exist.
uint32_t Le32(const std::vector<uint8_t>& file, size_t at) {
    return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
           uint32_t(file[at + 3]) << 24;
}
uint32_t Le16(const std::vector<uint8_t>& file, size_t at) { return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8; }

// The chunks of a RIFF WAVE by name: where each one's body starts and how long it is.
std::map<std::string, std::pair<size_t, size_t>> Chunks(const std::vector<uint8_t>& file) {
    // If a tag occurs twice, the later chunk replaces the earlier one.
    std::map<std::string, std::pair<size_t, size_t>> chunks;
    for (const WavChunk& chunk : ListWavChunks(file.data(), file.size()))
        chunks[chunk.tag] = {chunk.offset, chunk.length};
    return chunks;
}

// The sound as SDL_mixer plays it: 22050 Hz stereo.
class AdpcmTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver that is already set in the environment. It has to be
        // set before the audio is created and opened, so that no sound hardware is needed.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        audio = platform::CreateSystemAudio();
        ASSERT_TRUE(audio->OpenOutput());
        // The tests compare output with input sample by sample, which works only if nothing is
        // resampled, and they count two output samples for each frame.
        ASSERT_EQ(audio->OutputRate(), 22050);
        ASSERT_EQ(audio->OutputChannels(), 2);
    }
    // Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. After a
    // failed decode the result may be too short, so callers check its size before they index it.
    std::vector<int16_t> Played(const std::vector<uint8_t>& file) {
        std::vector<int16_t> played;
        EXPECT_TRUE(audio->DecodeSample(file.data(), file.size(), &played));
        return played;
    }
    std::unique_ptr<platform::Audio> audio;
};

// A frame is one sample for each channel, so a stereo sound has twice as many samples as frames.
struct Shape {
    int frames;
    int channels;
};

class AdpcmRoundTrip : public AdpcmTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(AdpcmRoundTrip, WholeBlocksTheTrueLengthAndCloseToTheInput) {
    const Shape shape = GetParam();
    PcmSound pcm;
    pcm.channels = shape.channels;
    pcm.sampleRate = 22050;
    pcm.samples = soundtest::Tone(shape.frames, shape.channels, 22050);

    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(EncodeImaAdpcmWav(pcm, &file, &error)) << error;
    EXPECT_EQ(file.size() % 2, 0u);
    auto chunks = Chunks(file);
    // Checked before the lookups below, because operator[] on a missing tag would quietly add an
    // entry with offset 0.
    ASSERT_TRUE(chunks.count("fmt ") && chunks.count("fact") && chunks.count("data"));
    const size_t fmt = chunks["fmt "].first;
    EXPECT_EQ(Le16(file, fmt), 0x11u) << "IMA-ADPCM";
    EXPECT_EQ(Le16(file, fmt + 2), uint32_t(shape.channels));
    EXPECT_EQ(Le32(file, fmt + 4), 22050u);
    EXPECT_EQ(Le16(file, fmt + 14), 4u) << "bits per sample";
    // Whole blocks only: decoders drop a short last block, and the "fact"
    // chunk holds the true length.
    const size_t blockAlign = Le16(file, fmt + 12);
    EXPECT_EQ(blockAlign, 512u * size_t(shape.channels));
    // Each channel has 512 bytes per block. Four of them are a header that holds the first sample,
    // and the other 508 hold two 4-bit codes each: 1 + 508 * 2 = 1017.
    EXPECT_EQ(Le16(file, fmt + 18), 1017u) << "frames per block";
    EXPECT_EQ(chunks["data"].second % blockAlign, 0u);
    // Division rounded up: 1017 frames give 2033 / 1017 = 1 block, and 1018 frames give 2034 /
    // 1017 = 2.
    EXPECT_EQ(chunks["data"].second / blockAlign, size_t(shape.frames + 1016) / 1017);
    EXPECT_EQ(Le32(file, chunks["fact"].first), uint32_t(shape.frames));

    // Every frame comes back, and no more: the filled-up end is cut.
    const std::vector<int16_t> played = Played(file);
    ASSERT_EQ(played.size() / 2, size_t(shape.frames));
    // The shapes of 1, 2 and 9 frames skip the noise check; for them the length and the first
    // sample are what is tested.
    if (shape.frames > 100) {
        double signal = 0, noise = 0;
        for (size_t i = 0; i < size_t(shape.frames); ++i)
            for (size_t c = 0; c < 2; ++c) {
                // For mono input c % 1 is 0, so both output channels are compared with the one
                // input channel. For stereo each is compared with its own.
                const double in = pcm.samples[i * size_t(shape.channels) + c % size_t(shape.channels)];
                const double out = played[i * 2 + c];
                signal += in * in;
                noise += (out - in) * (out - in);
            }
        // 20 dB means that the summed squared error is less than a hundredth of the signal's own
        // sum of squares.
        EXPECT_GT(10 * std::log10(signal / noise), 20.0);
    }
    // The first frame of each block is stored verbatim.
    EXPECT_EQ(played[0], pcm.samples[0]);

    // What was encoded is no longer PCM to the reader.
    PcmSound again;
    // The format tag 0x11 makes the reader report a different encoding rather than a broken file.
    EXPECT_EQ(ReadPcmWav(file.data(), file.size(), &again), WavReadResult::NotPcm16);
}

// The lengths sit around the block size: 1017 fills one block exactly, 1018 needs a second block
// for a single frame, and 2034 fills two.
INSTANTIATE_TEST_SUITE_P(Shapes, AdpcmRoundTrip,
                         ::testing::Values(Shape{1, 1}, Shape{2, 2}, Shape{9, 1}, Shape{1017, 1}, Shape{1018, 1},
                                           Shape{1017, 2}, Shape{2034, 2}, Shape{22050, 1}, Shape{22050, 2}),
                         [](const ::testing::TestParamInfo<Shape>& shape) {
                             // gtest needs unique names without spaces or punctuation; Shape{1018,
                             // 1} becomes 1018FramesOf1.
                             return std::to_string(shape.param.frames) + "FramesOf" +
                                    std::to_string(shape.param.channels);
                         });

TEST_F(AdpcmTest, FollowsAStepAtFullScale) {
    PcmSound pcm;
    pcm.channels = 1;
    pcm.sampleRate = 22050;
    // A square wave with a period of 600 frames, 300 at the highest value and 300 at the lowest.
    // Each edge is the largest jump that 16 bits allow, far more than one small 4-bit step can
    // follow.
    for (int i = 0; i < 3000; ++i) pcm.samples.push_back(i % 600 < 300 ? 32767 : -32768);
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeImaAdpcmWav(pcm, &file));
    const std::vector<int16_t> played = Played(file);
    // The mono input comes out as stereo, hence two samples per frame and the factor 2 in the
    // indices below.
    ASSERT_EQ(played.size(), 2u * 3000u);
    // After the step adapts, the square wave is followed closely.
    EXPECT_GT(played[250 * 2], 30000);
    // Frame 550 is 250 frames into the low half, as frame 250 is into the high half, so the
    // decoder has had time to settle after the edge.
    EXPECT_LT(played[550 * 2], -30000);
}

TEST(AdpcmEncoder, RefusesWhatItCannotEncode) {
    // Filled beforehand so that the last check can tell whether a refused call wrote to it.
    std::vector<uint8_t> file = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(EncodeImaAdpcmWav(PcmSound{1, 22050, {}}, &file, &error)) << "nothing to encode";
    EXPECT_FALSE(error.empty());
    // Three channels are refused here, and a sample rate of 0 on the next line. Both calls leave
    // out the error text, which is optional.
    EXPECT_FALSE(EncodeImaAdpcmWav(PcmSound{3, 22050, {1, 2, 3}}, &file));
    EXPECT_FALSE(EncodeImaAdpcmWav(PcmSound{1, 0, {1, 2, 3}}, &file));
    EXPECT_EQ(file, (std::vector<uint8_t>{1, 2, 3})) << "the output is only replaced on success";
}

TEST(PcmWavWriter, WritesTheCanonicalHeaderAndReadsBack) {
    // Three stereo frames, with both ends of the 16-bit range among them to show that signs
    // survive the round trip.
    const PcmSound stereo{2, 11025, {1, -2, 3, -4, 32767, -32768}};
    const std::vector<uint8_t> wav = EncodePcmWav(stereo);
    ASSERT_EQ(wav.size(), 44u + 12u);
    const auto le32 = [&](size_t at) {
        return uint32_t(wav[at]) | uint32_t(wav[at + 1]) << 8 | uint32_t(wav[at + 2]) << 16 |
               uint32_t(wav[at + 3]) << 24;
    };
    const auto le16 = [&](size_t at) { return uint32_t(wav[at]) | uint32_t(wav[at + 1]) << 8; };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out its own tag and size field: 56 bytes in the file less 8 is 48.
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
    // Offset 36 is where the data chunk starts: 12 bytes of RIFF header, 8 of chunk header and 16
    // of format. The inserted chunk states 3 bytes but takes up 4, so a reader that forgot the pad
    // byte would look for the next tag one byte too early.
    wav.insert(wav.begin() + 36, list.begin(), list.end());
    PcmSound pcm;
    ASSERT_EQ(ReadPcmWav(wav.data(), wav.size(), &pcm), WavReadResult::Ok);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.sampleRate, 11025);
    EXPECT_EQ(pcm.samples, (std::vector<int16_t>{1, -2, 3, -4}));
}

// Two kinds of refusal are kept apart: NotWav for a damaged or foreign file, and NotPcm16 for a
// well-formed one whose format is not supported.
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
    // Drops the last sample but not its share of the stated length: the data chunk still claims 8
    // bytes and only 6 are left.
    std::vector<uint8_t> cut(good.begin(), good.end() - 2);
    cases.push_back({"data chunk longer than the file", cut, WavReadResult::NotWav});
    // Copies the good file and overwrites single bytes by offset, so each case differs from a
    // readable file only in what it names. at() throws if an offset lies outside the file.
    auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> changes) {
        std::vector<uint8_t> data = good;
        for (const auto& [at, value] : changes) data.at(at) = value;
        return data;
    };
    const std::vector<uint8_t> noRiff = with({{0, 'X'}});
    cases.push_back({"not RIFF", noRiff, WavReadResult::NotWav});
    // The four bytes make a format chunk length of 0x7FFFFFFF, far past the end of the file;
    // adding it to an offset must not wrap round.
    const std::vector<uint8_t> huge = with({{16, 0xFF}, {17, 0xFF}, {18, 0xFF}, {19, 0x7F}});
    cases.push_back({"format chunk past the end", huge, WavReadResult::NotWav});
    // The bytes per frame at offset 32 are lowered along with the bits per sample, because 8-bit
    // mono takes one byte per frame.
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
