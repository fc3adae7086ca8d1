// A picture decoder for tests. It reads a small uncompressed format instead of
// PNG/JPEG/TGA, so object tests need no real pictures:
//   "FIMG", uint16 LE width, uint16 LE height, uint8 hasAlpha,
//   then width * height uint32 LE 0xAARRGGBB pixels, top row first.
// The ImageType asked for is ignored: every type decodes this format.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/image.h"

namespace fake {

// The bytes of a fake picture (pixels.size() must be width * height).
std::vector<uint8_t> EncodeFakeImage(int width, int height, bool hasAlpha, const std::vector<uint32_t>& pixels);
// A picture of one colour.
std::vector<uint8_t> EncodeFakeImage(int width, int height, bool hasAlpha, uint32_t argb);

class FakeImageDecoder : public platform::ImageDecoder {
public:
    bool ReadInfo(const uint8_t* data, size_t size, platform::ImageType type, platform::ImageInfo& info) override;
    bool Decode(const uint8_t* data, size_t size, platform::ImageType type, platform::Image& image) override;
    bool DecodesOnAnyThread() const override { return anyThread; }

    // --- records ---------------------------------------------------------
    int infoCalls = 0;
    std::atomic<int> decodeCalls{0};  // read while workers decode
    platform::ImageType lastType = platform::ImageType::Auto;
    platform::TexelOrder lastOrder = platform::TexelOrder::Bgra;  // asked by the last decode
    // Scripting: every decode fails (ReadInfo still answers).
    bool decodeFails = false;
    // Scripting: whether it lets scenes decode on worker threads.
    bool anyThread = true;

private:
    std::mutex recording_;  // the records, from any thread
};

}  // namespace fake
