// The fake picture format and the picture type taken from a path.
#include <gtest/gtest.h>

#include <vector>

#include "fake/fake_image.h"

namespace {

// Checks the fake picture format in both directions, and the choice of a picture type from a file
// name. EncodeFakeImage builds the bytes from a list of pixels or from one fill colour, ReadInfo
// gives back size and alpha, and Decode gives the pixels as well. Damaged input must fail in both
// readers.
TEST(FakeImageDecoderTest, RoundTripsPixelsAndAlpha) {
    fake::FakeImageDecoder decoder;
    const std::vector<uint32_t> px = {0x00112233u, 0x80445566u, 0xFF778899u, 0x01AABBCCu, 0xFFFFFFFFu, 0u};
    const auto bytes = fake::EncodeFakeImage(3, 2, true, px);
    platform::ImageInfo info;
    ASSERT_TRUE(decoder.ReadInfo(bytes.data(), bytes.size(), platform::ImageType::Png, info));
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_TRUE(info.hasAlpha);
    platform::Image image;
    // Named Tga here and Png above for the same bytes: the type does not change the result and is
    // kept in lastType.
    ASSERT_TRUE(decoder.Decode(bytes.data(), bytes.size(), platform::ImageType::Tga, image));
    EXPECT_EQ(image.pixels, px);
    EXPECT_EQ(decoder.lastType, platform::ImageType::Tga);
}

TEST(FakeImageDecoderTest, PicturesWithoutAlphaAreOpaque) {
    fake::FakeImageDecoder decoder;
    // The fill colour has alpha 0, but a picture marked as having no alpha decodes as opaque:
    // 0x00123456 comes back as 0xFF123456.
    const auto bytes = fake::EncodeFakeImage(2, 1, false, 0x00123456u);
    platform::Image image;
    ASSERT_TRUE(decoder.Decode(bytes.data(), bytes.size(), platform::ImageType::Jpeg, image));
    EXPECT_FALSE(image.info.hasAlpha);
    EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF123456u, 0xFF123456u}));
}

TEST(FakeImageDecoderTest, DamagedBytesFail) {
    fake::FakeImageDecoder decoder;
    const auto good = fake::EncodeFakeImage(2, 2, true, 0xFF000000u);
    auto truncated = good;
    // A single missing byte at the end is enough for both Decode and ReadInfo to refuse.
    truncated.resize(good.size() - 1);
    auto badMagic = good;
    badMagic[0] = 'X';
    auto empty = fake::EncodeFakeImage(0, 5, true, std::vector<uint32_t>{});
    for (const std::vector<uint8_t>* bytes : {&truncated, &badMagic, &empty}) {
        platform::Image image;
        platform::ImageInfo info;
        EXPECT_FALSE(decoder.Decode(bytes->data(), bytes->size(), platform::ImageType::Auto, image));
        EXPECT_FALSE(decoder.ReadInfo(bytes->data(), bytes->size(), platform::ImageType::Auto, info));
    }
    platform::Image image;
    EXPECT_FALSE(decoder.Decode(nullptr, 0, platform::ImageType::Auto, image));
    // The switch makes even the intact bytes fail, so a test can provoke a decoding failure
    // without damaging its data.
    decoder.decodeFails = true;
    EXPECT_FALSE(decoder.Decode(good.data(), good.size(), platform::ImageType::Auto, image));
}

TEST(ImageTypeFromPathTest, ByExtensionIgnoringCase) {
    struct Row {
        const char* path;
        platform::ImageType type;
    };
    // The extension needs its dot, so plain "tga" gives Auto, as do an unlisted extension, an
    // empty path and a null one.
    const Row rows[] = {
        {"pics\\bg.TGA", platform::ImageType::Tga},  {"a.jpg", platform::ImageType::Jpeg},
        {"a.JPEG", platform::ImageType::Jpeg},       {"a.Png", platform::ImageType::Png},
        {"a.bmp", platform::ImageType::Auto},        {"tga", platform::ImageType::Auto},
        {"", platform::ImageType::Auto},             {nullptr, platform::ImageType::Auto},
    };
    for (const Row& r : rows) EXPECT_EQ(platform::ImageTypeFromPath(r.path), r.type) << (r.path ? r.path : "null");
}

}  // namespace
