/*
 * Reads and writes 16-bit PCM WAV files held in memory. Reading lists the chunks, takes the format
 * fields and the data chunk from them, and checks the encoding before any bytes become samples.
 * Writing lays out a fixed 44-byte header and then the samples. Numbers are taken apart and put
 * together byte by byte in both directions, so the host's byte order does not matter.
 */
#include "tools/lib/pcm_wav.h"

#include <cstring>
#include <string>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    uint16_t subFormat = 0;  // first two bytes of the extensible sub-format
};

// The format and the data chunk of a RIFF WAVE; false when either is missing
// or a chunk before the data runs past the end.
bool FindChunks(const uint8_t* data, size_t size, Format* format, const uint8_t** body, size_t* length) {
    bool haveFormat = false;
    for (const WavChunk& chunk : ListWavChunks(data, size)) {
        if (chunk.tag == "fmt ") {
            if (chunk.length < 16) return false;
            const uint8_t* f = data + chunk.offset;
            format->tag = Le16(f);
            format->channels = Le16(f + 2);
            format->rate = Le32(f + 4);
            format->blockAlign = Le16(f + 12);
            format->bits = Le16(f + 14);
            // In the extensible format the tag itself only says "extensible"; the real encoding is
            // at the start of the sub-format, 24 bytes into the body. Shorter bodies leave
            // subFormat at 0, which ReadPcmWav does not take for PCM.
            if (chunk.length >= 26) format->subFormat = Le16(f + 24);
            haveFormat = true;
        } else if (chunk.tag == "data") {
            // The data cannot be interpreted without a format, so a data chunk that comes first is
            // refused.
            if (!haveFormat) return false;
            *body = data + chunk.offset;
            *length = chunk.length;
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<WavChunk> ListWavChunks(const uint8_t* data, size_t size) {
    std::vector<WavChunk> chunks;
    // The 12 bytes are "RIFF", a size and "WAVE". The stored size is not consulted; the bounds
    // come from `size` alone.
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return chunks;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const size_t length = Le32(data + pos + 4);
        const size_t start = pos + 8;
        // The loop condition keeps `start` within `size`, so the subtraction cannot wrap, while
        // adding a huge length to `start` could on a 32-bit size_t.
        if (length > size - start) break;
        chunks.push_back({std::string(reinterpret_cast<const char*>(data + pos), 4), start, length});
        // A 5-byte body at offset 20 puts the next header at 26, not 25.
        pos = start + length + (length & 1);  // odd chunks carry a pad byte
    }
    return chunks;
}

// `out` is changed only once every check has passed, so on any other result it keeps its old
// contents.
WavReadResult ReadPcmWav(const uint8_t* data, size_t size, PcmSound* out) {
    Format format;
    const uint8_t* body = nullptr;
    size_t length = 0;
    if (!FindChunks(data, size, &format, &body, &length)) return WavReadResult::NotWav;
    const bool pcm = format.tag == kFormatPcm ||
                     (format.tag == kFormatExtensible && format.subFormat == kFormatPcm);
    // The block size check also guards the code below: it rules out a division by zero and ties
    // the frame size to two bytes per channel.
    if (!pcm || format.bits != 16 || format.channels < 1 || format.channels > 2 ||
        format.rate == 0 || format.blockAlign != 2 * format.channels)
        return WavReadResult::NotPcm16;
    out->channels = format.channels;
    out->sampleRate = int(format.rate);
    // The division drops an incomplete last frame: 10 data bytes in stereo give 2 frames, and the
    // last 2 bytes are ignored.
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
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. With 100 samples it is 236, in a file of 244 bytes.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, kFormatPcm);
    Put16(out, channels);
    Put32(out, rate);
    // Bytes per second: 44100 Hz in stereo gives 176400.
    Put32(out, rate * channels * 2);
    Put16(out, channels * 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t s : pcm.samples) Put16(out, uint16_t(s));
    return out;
}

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
