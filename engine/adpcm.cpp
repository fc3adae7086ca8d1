/*
 * Turns 16-bit PCM into WAV bytes and back, either plain or as IMA-ADPCM, which stores each sample
 * as a 4-bit code for its distance from a running guess. Both readers start at FindChunks, which
 * yields the format fields and a pointer into the caller's bytes. The encoder runs each channel
 * through EncodeSample and the decoder through DecodeNibble; the two update ChannelState by the
 * same arithmetic, and the sound drifts if one changes alone. Every block opens with each
 * channel's full state, so decoding can start afresh there.
 */
#include "engine/adpcm.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatImaAdpcm = 0x11;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// 512 bytes per channel: the usual block for 22 kHz speech.
constexpr int kBlockBytesPerChannel = 512;

// Step sizes, picked by ChannelState::index. There are 89 entries, which is why the index is
// clamped to 0..88 and why the decoder refuses a larger one.
constexpr int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// How far a code moves the step index, looked up by its three magnitude bits without the sign.
// Codes 0 to 3 shrink the step by one place; larger ones grow it by 2 to 8 places, so it catches
// up with a loud passage.
constexpr int kIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    uint16_t samplesPerBlock = 0;
    uint16_t subFormat = 0;  // first two bytes of the extensible sub-format
    bool haveFact = false;
    uint32_t factFrames = 0;  // the true length of a compressed file
};

// The format and the data chunk of a RIFF WAVE; false when either is missing
// or a chunk runs past the end.
bool FindChunks(const uint8_t* data, size_t size, Format* format, const uint8_t** body, size_t* length) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        const size_t chunkLength = Le32(chunk + 4);
        const size_t start = pos + 8;
        // The loop condition guarantees start <= size, so this subtraction cannot wrap, whatever
        // length the chunk claims.
        if (chunkLength > size - start) return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkLength < 16) return false;
            const uint8_t* f = data + start;
            format->tag = Le16(f);
            format->channels = Le16(f + 2);
            format->rate = Le32(f + 4);
            format->blockAlign = Le16(f + 12);
            format->bits = Le16(f + 14);
            if (chunkLength >= 20) format->samplesPerBlock = Le16(f + 18);
            if (chunkLength >= 26) format->subFormat = Le16(f + 24);
            haveFormat = true;
        } else if (std::memcmp(chunk, "fact", 4) == 0 && chunkLength >= 4) {
            format->haveFact = true;
            format->factFrames = Le32(data + start);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The scan ends at the first data chunk, so "fmt " has to come before it, and a "fact"
            // chunk after it goes unseen.
            if (!haveFormat) return false;
            *body = data + start;
            *length = chunkLength;
            return true;
        }
        // Chunks start on even offsets: a 5-byte chunk is followed by one pad byte that its length
        // does not count, so pos moves 6 past start.
        pos = start + chunkLength + (chunkLength & 1);
    }
    return false;
}

struct ChannelState {
    int predictor = 0;
    int index = 0;
};

// Picks the code by asking whether the distance holds a whole step, then a half, then a quarter.
// The predictor moves by the delta the decoder will compute, not to the true sample, so rounding
// errors do not add up. From predictor 0 and index 0 (step 7), sample 10 takes 7, then 3: code 6,
// delta 10, predictor 10, index 6.
uint8_t EncodeSample(ChannelState& state, int sample) {
    int step = kStepTable[state.index];
    int diff = sample - state.predictor;
    uint8_t code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    int delta = step >> 3;
    if (diff >= step) {
        code |= 4;
        diff -= step;
        delta += step;
    }
    step >>= 1;
    if (diff >= step) {
        code |= 2;
        diff -= step;
        delta += step;
    }
    step >>= 1;
    if (diff >= step) {
        code |= 1;
        delta += step;
    }
    state.predictor += (code & 8) ? -delta : delta;
    state.predictor = std::clamp(state.predictor, -32768, 32767);
    state.index = std::clamp(state.index + kIndexTable[code & 7], 0, 88);
    return code;
}

// The mirror of EncodeSample: bits 4, 2 and 1 add a whole, half and quarter step, and bit 8 turns
// the sign. Each part is shifted separately, because each shift must cut off its fraction just as
// the encoder does.
int16_t DecodeNibble(ChannelState& state, uint8_t code) {
    const int step = kStepTable[state.index];
    int delta = step >> 3;
    if (code & 4) delta += step;
    if (code & 2) delta += step >> 1;
    if (code & 1) delta += step >> 2;
    state.predictor = std::clamp(state.predictor + ((code & 8) ? -delta : delta), -32768, 32767);
    state.index = std::clamp(state.index + kIndexTable[code & 7], 0, 88);
    return int16_t(state.predictor);
}

// Frames in one block: after 4 header bytes per channel each byte holds two codes, and the header
// itself carries one more frame. With 512 bytes per channel that is 508 * 2 + 1 = 1017, mono or
// stereo.
int SamplesPerBlock(int channels, int blockAlign) {
    return (blockAlign - 4 * channels) * 8 / (4 * channels) + 1;
}

}  // namespace

WavReadResult ReadPcmWav(const uint8_t* data, size_t size, PcmSound* out) {
    Format format;
    const uint8_t* body = nullptr;
    size_t length = 0;
    if (!FindChunks(data, size, &format, &body, &length)) return WavReadResult::NotWav;
    const bool pcm = format.tag == kFormatPcm ||
                     (format.tag == kFormatExtensible && format.subFormat == kFormatPcm);
    // Matching blockAlign to the channel count also keeps the division below from meeting 0. A
    // refusal here leaves *out untouched.
    if (!pcm || format.bits != 16 || format.channels < 1 || format.channels > 2 ||
        format.rate == 0 || format.blockAlign != 2 * format.channels)
        return WavReadResult::NotPcm16;
    out->channels = format.channels;
    out->sampleRate = int(format.rate);
    const size_t frames = length / format.blockAlign;
    out->samples.resize(frames * format.channels);
    for (size_t i = 0; i < out->samples.size(); ++i) out->samples[i] = int16_t(Le16(body + 2 * i));
    return WavReadResult::Ok;
}

std::vector<uint8_t> EncodePcmWav(const PcmSound& pcm) {
    std::vector<uint8_t> out;
    const uint32_t dataBytes = uint32_t(pcm.samples.size() * 2);
    const uint32_t channels = uint32_t(pcm.channels);
    const uint32_t rate = uint32_t(pcm.sampleRate);
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, kFormatPcm);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * 2);
    Put16(out, channels * 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t s : pcm.samples) Put16(out, uint16_t(s));
    return out;
}

// Needs 1 or 2 channels, as state has two slots and SamplesPerBlock divides by the count. Without
// any frames the result is just the 60 header bytes.
std::vector<uint8_t> EncodeImaAdpcmWav(const PcmSound& pcm) {
    const int channels = pcm.channels;
    const int blockAlign = kBlockBytesPerChannel * channels;
    const int perBlock = SamplesPerBlock(channels, blockAlign);
    const size_t frames = pcm.Frames();

    std::vector<uint8_t> blocks;
    // Kept across blocks: the predictor is replaced at each block start, but the step index runs
    // on, so a new block begins with a step that already suits the sound.
    ChannelState state[2];
    std::vector<uint8_t> codes;  // one nibble per sample of one channel
    for (size_t first = 0; first < frames; first += size_t(perBlock)) {
        const size_t count = std::min(frames - first, size_t(perBlock));
        // Header: the block's first frame verbatim and each channel's step.
        for (int c = 0; c < channels; ++c) {
            const int16_t sample = pcm.samples[first * channels + c];
            state[c].predictor = sample;
            Put16(blocks, uint16_t(sample));
            blocks.push_back(uint8_t(state[c].index));
            blocks.push_back(0);
        }
        // Then groups of eight samples per channel, four bytes each, the
        // channels taking turns. The last block is filled up holding the last
        // level (decoders drop a short block; "fact" gives the true length).
        const size_t coded = count - 1;
        const size_t groups = size_t(perBlock - 1) / 8;
        for (size_t g = 0; g < groups; ++g) {
            for (int c = 0; c < channels; ++c) {
                codes.clear();
                for (size_t k = 0; k < 8; ++k) {
                    const size_t frame = first + 1 + g * 8 + k;
                    // Fill samples aim at the predictor itself, so the difference and the code are
                    // 0. Each such code lowers the step index, and at index 0 an eighth of step 7
                    // rounds to 0, so the level comes to rest. The condition also keeps the read
                    // inside pcm.samples.
                    const int sample = (g * 8 + k < coded) ? pcm.samples[frame * channels + c]
                                                           : state[c].predictor;
                    codes.push_back(EncodeSample(state[c], sample));
                }
                for (size_t k = 0; k < 8; k += 2) blocks.push_back(uint8_t(codes[k] | codes[k + 1] << 4));
            }
        }
    }

    std::vector<uint8_t> out;
    out.reserve(60 + blocks.size());
    const uint32_t byteRate = uint32_t(uint64_t(pcm.sampleRate) * blockAlign / perBlock);
    PutTag(out, "RIFF");
    Put32(out, 0);  // filled below
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 20);
    Put16(out, kFormatImaAdpcm);
    Put16(out, uint16_t(channels));
    Put32(out, uint32_t(pcm.sampleRate));
    Put32(out, byteRate);
    Put16(out, uint16_t(blockAlign));
    Put16(out, 4);
    Put16(out, 2);
    Put16(out, uint16_t(perBlock));
    PutTag(out, "fact");
    Put32(out, 4);
    Put32(out, uint32_t(frames));
    PutTag(out, "data");
    Put32(out, uint32_t(blocks.size()));
    for (uint8_t byte : blocks) out.push_back(byte);
    if (blocks.size() & 1) out.push_back(0);
    const uint32_t riff = uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(riff >> (8 * i));
    return out;
}

bool DecodeImaAdpcmWav(const uint8_t* data, size_t size, PcmSound* out) {
    Format format;
    const uint8_t* body = nullptr;
    size_t length = 0;
    if (!FindChunks(data, size, &format, &body, &length)) return false;
    const int channels = format.channels;
    if (format.tag != kFormatImaAdpcm || format.bits != 4 || channels < 1 || channels > 2 ||
        format.blockAlign < 4 * channels + 4 * channels || format.blockAlign % (4 * channels) != 0)
        return false;
    const int perBlock = SamplesPerBlock(channels, format.blockAlign);
    out->channels = channels;
    out->sampleRate = int(format.rate);
    out->samples.clear();

    ChannelState state[2];
    // A tail too short for the headers is ignored, while a last block cut off later still yields
    // the groups it holds in full.
    for (size_t pos = 0; pos + size_t(4 * channels) <= length; pos += format.blockAlign) {
        const size_t blockLength = std::min(size_t(format.blockAlign), length - pos);
        const uint8_t* block = body + pos;
        for (int c = 0; c < channels; ++c) {
            state[c].predictor = int16_t(Le16(block + 4 * c));
            state[c].index = block[4 * c + 2];
            if (state[c].index > 88) return false;
            out->samples.push_back(int16_t(state[c].predictor));
        }
        const size_t groups = (blockLength - 4 * channels) / (4 * channels);
        std::vector<int16_t> decoded(groups * 8 * channels);
        for (size_t g = 0; g < groups; ++g) {
            for (int c = 0; c < channels; ++c) {
                // Groups alternate between channels. In stereo, g = 1, c = 1, k = 3 reads the high
                // nibble of block byte 8 + 3 * 4 + 1 = 21 and writes decoded[(8 + 3) * 2 + 1],
                // which is 23.
                const uint8_t* bytes = block + 4 * channels + (g * channels + c) * 4;
                for (int k = 0; k < 8; ++k) {
                    const uint8_t code = (k & 1) ? bytes[k / 2] >> 4 : bytes[k / 2] & 0x0F;
                    decoded[(g * 8 + k) * channels + c] = DecodeNibble(state[c], code);
                }
            }
        }
        const size_t frames = std::min(groups * 8, size_t(perBlock - 1));
        out->samples.insert(out->samples.end(), decoded.begin(), decoded.begin() + frames * channels);
    }
    // Cuts off the encoder's fill: 1018 frames take two blocks, which decode to 2034 and come back
    // as 1018. A count larger than what was decoded adds nothing.
    if (format.haveFact && format.factFrames < out->Frames()) out->samples.resize(size_t(format.factFrames) * channels);
    return true;
}
