// Music and ambience streams in RIFF/WAVE PCM, read without FFmpeg: 8, 16,
// 24 and 32-bit integer and 32-bit float samples, plain or in
// WAVE_FORMAT_EXTENSIBLE. Anything else (compressed, odd sizes, a format
// chunk after the data) is left to FFmpeg.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace platform {

enum class WavSampleKind { Unsigned8, Signed16, Signed24, Signed32, Float32 };

struct WavLayout {
    WavSampleKind kind = WavSampleKind::Signed16;
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;       // bytes of one frame, every channel
    uint64_t dataOffset = 0;  // of the first sample in the file
    uint64_t dataLength = 0;  // whole frames, within the file
};

// The layout of a WAV file whose first `size` bytes are `head` (its format
// chunk and the start of its data chunk among them) and whose length is
// `fileSize`; none when it is not PCM of the kinds above, holds no whole
// frame, or has more than 8 channels or a rate past 768 kHz.
std::optional<WavLayout> ReadWavLayout(const uint8_t* head, size_t size, uint64_t fileSize);

// How many bytes of the file's start ReadWavLayout is given.
constexpr size_t kWavHeadSize = 65536;

// Reads the data chunk in blocks, as FFmpeg's demuxer does (4096 bytes,
// whole frames), so the converter gets the same pieces.
class WavStream {
public:
    static std::unique_ptr<WavStream> Open(const std::string& path);
    ~WavStream();
    WavStream(const WavStream&) = delete;
    WavStream& operator=(const WavStream&) = delete;

    const WavLayout& Layout() const { return layout_; }
    // The next block's samples into `out` (room for kMaxBlock bytes), 24-bit
    // ones widened to 32 bits as FFmpeg decodes them; the bytes given, 0 at
    // the end of the data, -1 when the file cannot be read.
    int Read(uint8_t* out);
    // Back to the first sample.
    bool Rewind();

    static constexpr int kBlock = 4096;
    static constexpr int kMaxBlock = kBlock / 3 * 4 + 4;

private:
    WavStream() = default;
    std::FILE* file_ = nullptr;
    WavLayout layout_;
    uint64_t read_ = 0;  // bytes of the data chunk read since the start
    uint8_t raw_[kBlock] = {};
};

}  // namespace platform
