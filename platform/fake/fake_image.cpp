/*
 * Turns pixels into a small uncompressed byte format and back, and notes each request so tests can
 * check what was asked. Both decoder methods accept or refuse data through the same header check,
 * though Decode can also be scripted to fail. The notes are taken under a mutex that is released
 * before the pixel work, so decodes on several threads can overlap.
 */
#include "fake/fake_image.h"

#include <cstring>

namespace fake {
namespace {

constexpr size_t kHeaderSize = 9;

// Low byte first. Only 16 bits are kept: 65536 is written as 0, a size ParseHeader refuses.
void PutU16(std::vector<uint8_t>& out, int v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

bool ParseHeader(const uint8_t* data, size_t size, platform::ImageInfo& info) {
    if (!data || size < kHeaderSize || std::memcmp(data, "FIMG", 4) != 0) return false;
    const int w = data[4] | (data[5] << 8);
    const int h = data[6] | (data[7] << 8);
    if (w == 0 || h == 0) return false;
    // Counts whole pixels after the header. A 2 x 2 picture needs 4: 25 bytes give (25 - 9) / 4 =
    // 4 and pass, 24 give 3 and fail. Surplus bytes are accepted.
    if ((size - kHeaderSize) / 4 < size_t(w) * size_t(h)) return false;  // truncated
    info.width = w;
    info.height = h;
    info.hasAlpha = data[8] != 0;
    return true;
}

}  // namespace

std::vector<uint8_t> EncodeFakeImage(int width, int height, bool hasAlpha, const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> out{'F', 'I', 'M', 'G'};
    PutU16(out, width);
    PutU16(out, height);
    out.push_back(hasAlpha ? 1 : 0);
    for (uint32_t p : pixels)
        for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(p >> shift));
    return out;
}

std::vector<uint8_t> EncodeFakeImage(int width, int height, bool hasAlpha, uint32_t argb) {
    return EncodeFakeImage(width, height, hasAlpha, std::vector<uint32_t>(size_t(width) * size_t(height), argb));
}

bool FakeImageDecoder::ReadInfo(const uint8_t* data, size_t size, platform::ImageType type,
                                platform::ImageInfo& info) {
    const std::lock_guard lock(recording_);
    ++infoCalls;
    lastType = type;
    return ParseHeader(data, size, info);
}

bool FakeImageDecoder::Decode(const uint8_t* data, size_t size, platform::ImageType type, platform::Image& image) {
    {
        const std::lock_guard lock(recording_);
        ++decodeCalls;
        lastType = type;
        lastOrder = image.order;
    }
    platform::ImageInfo info;
    // A refused decode leaves the image untouched, but it has already been counted.
    if (decodeFails || !ParseHeader(data, size, info)) return false;
    image.info = info;
    image.pixels.resize(size_t(info.width) * size_t(info.height));
    const uint8_t* p = data + kHeaderSize;
    for (uint32_t& px : image.pixels) {
        px = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
    }
    // Pictures without alpha are opaque whatever their top bytes say.
    if (!info.hasAlpha)
        for (uint32_t& px : image.pixels) px |= 0xFF000000u;
    if (image.order == platform::TexelOrder::Rgba)
        for (uint32_t& px : image.pixels) px = platform::InOtherOrder(px);
    return true;
}

}  // namespace fake
