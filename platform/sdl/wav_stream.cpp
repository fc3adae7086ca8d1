/*
 * Finds the sample data of a RIFF/WAVE file and streams it out in blocks. Open measures the file,
 * gives its first kWavHeadSize bytes to ReadWavLayout and keeps the layout that comes back, then
 * Rewind moves the file from the end of that head to the first sample. After that each Read
 * continues where the last one stopped. read_ has to stay in step with the file position, because
 * it alone tells Read how much data is left.
 */
#include "wav_stream.h"

#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr int kMaxChannels = 8;
constexpr uint32_t kMaxSampleRate = 768000;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The GUID's bytes after its first two, the same for PCM and float.
constexpr uint8_t kSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The sample kind of a format chunk's body; none for any other encoding.
std::optional<WavSampleKind> KindOf(const uint8_t* body, uint32_t length) {
    if (length < 16) return std::nullopt;
    uint16_t tag = Le16(body);
    const uint16_t bits = Le16(body + 14);
    // The extensible form keeps the real tag in the first two bytes of the GUID at offset 24, so
    // the chunk needs 40 bytes and a stated extension of at least 22. That tag counts only when
    // the GUID's other 14 bytes match.
    if (tag == kFormatExtensible) {
        if (length < 40 || Le16(body + 16) < 22) return std::nullopt;
        if (std::memcmp(body + 26, kSubformatTail, sizeof kSubformatTail) != 0) return std::nullopt;
        tag = Le16(body + 24);
    }
    if (tag == kFormatFloat) return bits == 32 ? std::optional(WavSampleKind::Float32) : std::nullopt;
    if (tag != kFormatPcm) return std::nullopt;
    switch (bits) {
        case 8: return WavSampleKind::Unsigned8;
        case 16: return WavSampleKind::Signed16;
        case 24: return WavSampleKind::Signed24;
        case 32: return WavSampleKind::Signed32;
        default: return std::nullopt;
    }
}

int BytesOf(WavSampleKind kind) {
    switch (kind) {
        case WavSampleKind::Unsigned8: return 1;
        case WavSampleKind::Signed16: return 2;
        case WavSampleKind::Signed24: return 3;
        default: return 4;
    }
}

}  // namespace

std::optional<WavLayout> ReadWavLayout(const uint8_t* head, size_t size, uint64_t fileSize) {
    if (size < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::optional<WavLayout> layout;
    // Chunks of other names are skipped by their length. The walk gives none if it leaves the head
    // before meeting a data chunk.
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t length = Le32(head + at + 4);
        const uint8_t* body = head + at + 8;
        const size_t bodyAt = at + 8;
        if (std::memcmp(head + at, "fmt ", 4) == 0) {
            if (layout || length > size - bodyAt) return std::nullopt;
            const std::optional<WavSampleKind> kind = KindOf(body, length);
            if (!kind) return std::nullopt;
            layout = WavLayout{};
            layout->kind = *kind;
            layout->channels = Le16(body + 2);
            const uint32_t rate = Le32(body + 4);
            layout->blockAlign = layout->channels * BytesOf(*kind);
            // Past this check blockAlign is at least 1, which the modulo on the data length needs.
            // Stereo 24-bit must state 6 bytes a frame; a file that pads each sample to 4 bytes
            // states 8 and is refused.
            if (layout->channels < 1 || layout->channels > kMaxChannels || rate < 1 || rate > kMaxSampleRate ||
                Le16(body + 12) != layout->blockAlign)
                return std::nullopt;
            layout->sampleRate = int(rate);
        } else if (std::memcmp(head + at, "data", 4) == 0) {
            if (!layout) return std::nullopt;
            layout->dataOffset = bodyAt;
            // The stated length may run past the end of the file, so it is cut to the bytes there
            // and then to whole frames: 1003 bytes at 4 a frame leave 1000.
            const uint64_t there = fileSize > bodyAt ? fileSize - bodyAt : 0;
            const uint64_t bytes = length < there ? length : there;
            layout->dataLength = bytes - bytes % uint64_t(layout->blockAlign);
            if (layout->dataLength == 0) return std::nullopt;
            return layout;
        }
        // Chunks are padded to an even length.
        at = bodyAt + length + (length & 1u);
        // Where size_t has 32 bits a huge length can wrap the sum, and the walk would go back over
        // earlier chunks.
        if (at < bodyAt) return std::nullopt;
    }
    return std::nullopt;
}

std::unique_ptr<WavStream> WavStream::Open(const std::string& path) {
    std::unique_ptr<WavStream> stream(new WavStream);
    stream->file_ = std::fopen(path.c_str(), "rb");
    // Each early return destroys the stream, whose destructor closes the file if it was opened.
    if (stream->file_ == nullptr || std::fseek(stream->file_, 0, SEEK_END) != 0) return nullptr;
    const long fileSize = std::ftell(stream->file_);
    if (fileSize < 0 || std::fseek(stream->file_, 0, SEEK_SET) != 0) return nullptr;
    std::vector<uint8_t> head(kWavHeadSize);
    const size_t got = std::fread(head.data(), 1, head.size(), stream->file_);
    const std::optional<WavLayout> layout = ReadWavLayout(head.data(), got, uint64_t(fileSize));
    if (!layout) return nullptr;
    stream->layout_ = *layout;
    if (!stream->Rewind()) return nullptr;
    return stream;
}

WavStream::~WavStream() {
    if (file_ != nullptr) std::fclose(file_);
}

bool WavStream::Rewind() {
    read_ = 0;
    return std::fseek(file_, long(layout_.dataOffset), SEEK_SET) == 0;
}

int WavStream::Read(uint8_t* out) {
    const uint64_t left = layout_.dataLength - read_;
    // Whole frames: a frame is at most 32 bytes.
    size_t want = kBlock - kBlock % size_t(layout_.blockAlign);
    // Stereo 24-bit has 6-byte frames, so a full block is 4092 bytes. The last block is shorter
    // but still whole frames, because dataLength is.
    if (want > left) want = size_t(left);
    if (want == 0) return 0;
    uint8_t* into = layout_.kind == WavSampleKind::Signed24 ? raw_ : out;
    if (std::fread(into, 1, want, file_) != want) return -1;
    read_ += want;
    if (layout_.kind != WavSampleKind::Signed24) return int(want);
    // Little-endian 24-bit into the top of native 32-bit.
    const size_t samples = want / 3;
    // The stored bytes 56 34 12 (hex) become 0x12345600, so the sign bit lands in the top bit and
    // the low byte is zero.
    for (size_t i = 0; i < samples; ++i) {
        const uint32_t v = uint32_t(raw_[3 * i]) << 8 | uint32_t(raw_[3 * i + 1]) << 16 | uint32_t(raw_[3 * i + 2]) << 24;
        std::memcpy(out + 4 * i, &v, 4);
    }
    return int(samples * 4);
}

}  // namespace platform
