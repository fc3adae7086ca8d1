/*
 * Judges a sound held in memory by its headers alone and gives the number of bytes to decode.
 * RIFF/WAVE data goes through a chunk walk that must meet an accepted format before the samples;
 * other data must show an MP3 frame header at its start or right after an ID3 tag.
 */
#include "sdl_audio_formats.h"

#include <cstring>

namespace platform {
namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint16_t kPcm = 1;
constexpr uint16_t kImaAdpcm = 0x11;

bool FormatAccepted(const uint8_t* f, size_t length) {
    if (length < 16) return false;
    const uint16_t tag = Le16(f);
    const uint16_t channels = Le16(f + 2);
    const uint32_t rate = Le32(f + 4);
    const uint16_t blockAlign = Le16(f + 12);
    const uint16_t bits = Le16(f + 14);
    if (channels < 1 || channels > 2 || rate < 1000 || rate > 192000) return false;
    if (tag == kPcm) return (bits == 8 || bits == 16) && blockAlign == channels * bits / 8;
    if (tag == kImaAdpcm) {
        // The 20 bytes cover the field read at offset 18, and the minimum block size keeps the
        // subtraction below positive.
        if (bits != 4 || length < 20 || blockAlign < 8 * channels || blockAlign % (4 * channels) != 0)
            return false;
        const uint32_t perBlock = Le16(f + 18);
        // Each channel's 4-byte header holds one sample and every later byte two: a mono block of
        // 256 bytes must declare (256 - 4) * 8 / 4 + 1 = 505.
        return perBlock == uint32_t((blockAlign - 4 * channels) * 8 / (4 * channels) + 1);
    }
    return false;
}

size_t WavLength(const uint8_t* data, size_t size) {
    size_t end = size_t(Le32(data + 4)) + 8;
    if (end > size) end = size;
    bool formatOk = false;
    size_t pos = 12;
    while (pos + 8 <= end) {
        const uint8_t* chunk = data + pos;
        const size_t length = Le32(chunk + 4);
        // The loop condition keeps this subtraction from wrapping, and passing it means the
        // chunk's body may be read.
        if (length > end - pos - 8) return 0;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (!FormatAccepted(chunk + 8, length)) return 0;
            formatOk = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            return formatOk && length > 0 ? end : 0;
        }
        // Chunks start on even offsets: a length of 5 moves on by 14.
        pos += 8 + length + (length & 1);
    }
    return 0;
}

// An MPEG audio layer III frame header.
bool Mp3FrameAt(const uint8_t* data, size_t size, size_t pos) {
    if (pos + 4 > size) return false;
    const uint8_t* h = data + pos;
    const int version = (h[1] >> 3) & 3;
    const int layer = (h[1] >> 1) & 3;
    const int bitrate = h[2] >> 4;
    const int rate = (h[2] >> 2) & 3;
    return h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && version != 1 && layer == 1 && bitrate != 0 &&
           bitrate != 15 && rate != 3;
}

}  // namespace

size_t AcceptedSoundLength(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 12 || size > size_t(INT32_MAX)) return 0;
    if (std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        return WavLength(data, size);
    size_t start = 0;
    if (std::memcmp(data, "ID3", 3) == 0) {
        if (data[6] & 0x80 || data[7] & 0x80 || data[8] & 0x80 || data[9] & 0x80) return 0;
        // Seven bits count in each size byte, so 0, 0, 2, 1 means 257 and the frame is looked for
        // at 267.
        start = 10 + (size_t(data[6]) << 21 | size_t(data[7]) << 14 | size_t(data[8]) << 7 | data[9]);
        if (data[5] & 0x10) start += 10;
    }
    return Mp3FrameAt(data, size, start) ? size : 0;
}

}  // namespace platform
