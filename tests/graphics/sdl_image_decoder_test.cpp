// Pictures decoded with SDL2_image: PNG with alpha, JPEG without, TGA by
// type, all written by the test itself; damaged bytes fail cleanly.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/sdl_platform.h"
#include "platform/services.h"

namespace {

using platform::Image;
using platform::ImageInfo;
using platform::ImageType;

// The real decoder in the services' `images` slot for one test.
class SdlImageDecoderTest : public ::testing::Test {
protected:
    // Copies the installed table and changes only its images pointer, so the other services stay
    // as they were. The decoder already exists here, because the fixture's members are initialised
    // before SetUp runs.
    void SetUp() override {
        saved_ = platform::GetServices();
        platform::Services services = saved_;
        services.images = decoder_.get();
        platform::detail::InstallServices(services);
    }
    // Puts the whole saved table back. GoogleTest runs this before it destroys the fixture, so the
    // installed pointer is gone before decoder_ deletes what it points to.
    void TearDown() override { platform::detail::InstallServices(saved_); }
    platform::ImageDecoder& Images() { return *platform::GetServices().images; }

    // A w x h picture: pixel (x, y) = Pattern(x, y).
    static uint32_t Pattern(int x, int y) {
        // Each channel grows at its own rate, so swapped axes or channels show up: (4, 2) gives
        // 0xFFA07878. The products stay within a byte for the 5 x 3 pictures. From x = 7 or y = 5
        // on they spill into the next higher channel, which matters only to a test that compares
        // texels of larger pictures with hand-made values.
        return 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | uint32_t((x + y) * 20);
    }
    // The caller owns the surface through the returned pointer, whose deleter is SDL_FreeSurface.
    // It must stay alive while a raw pointer from get() is being saved.
    static std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> Surface(int w, int h, bool alpha) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t p = Pattern(x, y);
                // Alpha replaces the pattern's 0xFF and rises by 50 a column: 0, 50, 100, 150, 200
                // over five columns. From x = 6 on the shift drops the high bits, so 300 becomes
                // 44.
                if (alpha) p = (p & 0x00FFFFFFu) | uint32_t(x * 50) << 24;  // column 0 fully clear
                // The pitch is in bytes and may include padding, so it is divided by 4 to step in
                // 32-bit texels rather than assuming that a row is w texels long.
                static_cast<uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)] = p;
            }
        // SDL turns blending on by default for a surface with an alpha channel. With it off, a
        // conversion made while saving copies the texels as they are.
        if (!alpha) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        return {s, SDL_FreeSurface};
    }
    // Saves through SDL_image into memory.
    template <typename Save>
    static std::vector<uint8_t> Saved(SDL_Surface* s, Save save) {
        // The memory stream writes into this fixed 1 MiB and can't grow it, so a picture whose
        // file is larger would make the save fail.
        std::vector<uint8_t> buffer(1 << 20);
        SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
        EXPECT_EQ(save(s, rw), 0) << IMG_GetError();
        // The stream's position after the save is the length of the file. It has to be read before
        // the stream is closed, which is why the save callbacks pass 0 for the argument that would
        // have SDL2_image close it.
        buffer.resize(size_t(SDL_RWtell(rw)));
        SDL_RWclose(rw);
        return buffer;
    }
    // An uncompressed true-colour TGA, 24 or 32 bits, top or bottom row first.
    static std::vector<uint8_t> Tga(int w, int h, int bits, bool topFirst) {
        // The 18 header bytes start as zero, which means no identification text and no colour map,
        // so the texels follow the header at once. Width and height go in low byte first.
        std::vector<uint8_t> out(18, 0);
        out[2] = 2;
        out[12] = uint8_t(w), out[13] = uint8_t(w >> 8);
        out[14] = uint8_t(h), out[15] = uint8_t(h >> 8);
        out[16] = uint8_t(bits);
        // The low bits give the number of alpha bits and 0x20 says that the top row comes first: a
        // 32-bit picture with the top row first gets 0x28, a 24-bit one with the bottom row first
        // gets 0.
        out[17] = uint8_t((bits == 32 ? 8 : 0) | (topFirst ? 0x20 : 0));
        for (int row = 0; row < h; ++row) {
            // With h = 3 and the bottom row first, the rows are written as y = 2, 1, 0. The
            // picture is the same either way, so the tests can expect the same texels for both.
            const int y = topFirst ? row : h - 1 - row;
            for (int x = 0; x < w; ++x) {
                const uint32_t p = Pattern(x, y);
                // TGA stores blue, green, red and then alpha, which is the pattern's value from
                // its low byte upwards.
                out.push_back(uint8_t(p));
                out.push_back(uint8_t(p >> 8));
                out.push_back(uint8_t(p >> 16));
                if (bits == 32) out.push_back(uint8_t(x * 50));
            }
        }
        return out;
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so a caller goes on to
    // its own checks even when ReadInfo refuses the bytes.
    void ExpectInfo(const std::vector<uint8_t>& bytes, ImageType type, int w, int h, bool alpha) {
        ImageInfo info;
        ASSERT_TRUE(Images().ReadInfo(bytes.data(), bytes.size(), type, info));
        EXPECT_EQ(info.width, w);
        EXPECT_EQ(info.height, h);
        EXPECT_EQ(info.hasAlpha, alpha);
    }

private:
    // Each test gets a fresh decoder, since GoogleTest builds a new fixture object for each one.
    // The services table holds only the raw pointer.
    std::unique_ptr<platform::ImageDecoder> decoder_ = platform::CreateSdlImageDecoder();
    platform::Services saved_;
};

TEST_F(SdlImageDecoderTest, PngWithAlphaKeepsEveryTexel) {
    auto surface = Surface(5, 3, true);
    const auto png = Saved(surface.get(), [](SDL_Surface* s, SDL_RWops* rw) { return IMG_SavePNG_RW(s, rw, 0); });
    ExpectInfo(png, ImageType::Png, 5, 3, true);
    Image image;
    // The name does not matter to a picture with a signature.
    ASSERT_TRUE(Images().Decode(png.data(), png.size(), ImageType::Tga, image));
    EXPECT_TRUE(image.info.hasAlpha);
    // Asserted, not merely expected, because the loop below indexes 5 x 3 texels and would run
    // past a shorter vector.
    ASSERT_EQ(image.pixels.size(), 15u);
    // Column 0 has alpha 0 and yet its colour must survive, so a decoder that multiplies colour by
    // alpha would fail here. Texel (4, 2) must be 0xC8A07878: alpha 200 over the pattern's colour.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(image.pixels[size_t(y) * 5 + size_t(x)], (Pattern(x, y) & 0x00FFFFFFu) | uint32_t(x * 50) << 24)
                << x << "," << y;
}

TEST_F(SdlImageDecoderTest, PngWithoutAlphaIsOpaque) {
    // A 24-bit surface has no alpha channel to save, so the PNG has none either and the decoder
    // must fill in 0xFF by itself.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 10, 20, 30));
    const auto png = Saved(rgb, [](SDL_Surface* s, SDL_RWops* rw) { return IMG_SavePNG_RW(s, rw, 0); });
    SDL_FreeSurface(rgb);
    ExpectInfo(png, ImageType::Auto, 4, 2, false);
    Image image;
    ASSERT_TRUE(Images().Decode(png.data(), png.size(), ImageType::Png, image));
    EXPECT_FALSE(image.info.hasAlpha);
    // Index 7 is the last texel of the 4 x 2 picture. 10, 20, 30 are 0x0A, 0x14, 0x1E, with the
    // opaque byte on top.
    EXPECT_EQ(image.pixels[7], 0xFF0A141Eu);
}

TEST_F(SdlImageDecoderTest, JpegHasNoAlpha) {
    // Flat colour blocks survive JPEG nearly unchanged.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFF204080u);
    const auto jpg = Saved(s, [](SDL_Surface* in, SDL_RWops* rw) { return IMG_SaveJPG_RW(in, rw, 0, 100); });
    SDL_FreeSurface(s);
    ExpectInfo(jpg, ImageType::Jpeg, 32, 16, false);
    Image image;
    ASSERT_TRUE(Images().Decode(jpg.data(), jpg.size(), ImageType::Auto, image));
    EXPECT_FALSE(image.info.hasAlpha);
    ASSERT_EQ(image.pixels.size(), 32u * 16u);
    // Index 100 is row 3, column 4 of the 32-wide picture. The colour channels get a tolerance of
    // 3 because JPEG is lossy, while alpha, which isn't stored in the file, must be exactly 0xFF.
    const uint32_t p = image.pixels[100];
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 0x20, 3);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 0x40, 3);
    EXPECT_NEAR(int(p & 0xFF), 0x80, 3);
}

TEST_F(SdlImageDecoderTest, TgaIsDecodedByType) {
    struct Row {
        int bits;
        bool topFirst;
    };
    // Both depths are crossed with both row orders, so a picture turned upside down or a misread
    // alpha byte shows in one of the four.
    for (const Row& r : {Row{32, true}, Row{32, false}, Row{24, true}, Row{24, false}}) {
        SCOPED_TRACE(::testing::Message() << r.bits << (r.topFirst ? " top first" : " bottom first"));
        const auto tga = Tga(5, 3, r.bits, r.topFirst);
        ExpectInfo(tga, ImageType::Tga, 5, 3, r.bits == 32);
        Image image;
        ASSERT_TRUE(Images().Decode(tga.data(), tga.size(), ImageType::Tga, image));
        ASSERT_EQ(image.pixels.size(), 15u);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // A 24-bit file carries no alpha, so its texels are expected opaque, while a
                // 32-bit one must give back x * 50.
                const uint32_t alpha = r.bits == 32 ? uint32_t(x * 50) << 24 : 0xFF000000u;
                EXPECT_EQ(image.pixels[size_t(y) * 5 + size_t(x)], (Pattern(x, y) & 0x00FFFFFFu) | alpha)
                    << x << "," << y;
            }
        // Without the type, nothing tells the bytes are a picture.
        EXPECT_FALSE(Images().Decode(tga.data(), tga.size(), ImageType::Auto, image));
    }
}

TEST_F(SdlImageDecoderTest, DamagedBytesFailCleanly) {
    auto surface = Surface(16, 16, true);
    const auto png = Saved(surface.get(), [](SDL_Surface* s, SDL_RWops* rw) { return IMG_SavePNG_RW(s, rw, 0); });
    std::vector<uint8_t> truncated(png.begin(), png.begin() + long(png.size() / 2));
    std::vector<uint8_t> huge = png;  // IHDR claims 100000 x 16
    // The width follows the 8-byte signature, the chunk's 4-byte length and its 4-byte type, so it
    // sits at offset 16, high byte first: 0x000186A0 is 100000.
    huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;
    std::vector<uint8_t> hugeTga = Tga(2, 2, 32, true);
    // Width and height both become 65535, while only the 16 bytes of a 2 x 2 picture follow the
    // header.
    hugeTga[12] = 0xFF, hugeTga[13] = 0xFF, hugeTga[14] = 0xFF, hugeTga[15] = 0xFF;
    // Twenty bytes, so there is enough for a full 18-byte TGA header: the refusal can't come from
    // the length of the header alone.
    const std::vector<uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    // The start marker and the opening of the next segment, cut in the middle of that segment's
    // two-byte length.
    const std::vector<uint8_t> jpegStart = {0xFF, 0xD8, 0xFF, 0xE0, 0x00};
    struct Row {
        const char* what;
        const std::vector<uint8_t>* bytes;
        ImageType type;
    };
    const Row rows[] = {
        {"truncated png", &truncated, ImageType::Png}, {"huge png", &huge, ImageType::Png},
        {"huge tga", &hugeTga, ImageType::Tga},        {"garbage as tga", &garbage, ImageType::Tga},
        {"garbage", &garbage, ImageType::Auto},        {"jpeg start", &jpegStart, ImageType::Jpeg},
    };
    for (const Row& r : rows) {
        Image image;
        EXPECT_FALSE(Images().Decode(r.bytes->data(), r.bytes->size(), r.type, image)) << r.what;
    }
    ImageInfo info;
    // The header read must refuse the oversized picture too, so that a caller asking only for the
    // size isn't handed 100000 x 16.
    EXPECT_FALSE(Images().ReadInfo(huge.data(), huge.size(), ImageType::Png, info));
    EXPECT_FALSE(Images().ReadInfo(garbage.data(), garbage.size(), ImageType::Auto, info));
    Image image;
    EXPECT_FALSE(Images().Decode(nullptr, 0, ImageType::Png, image));
}

// Stray bytes before a JPEG's frame header are skipped by libjpeg, so the
// header read must find the same frame header: a huge one is refused before
// anything is decoded, a sane one reads as it decodes.
TEST_F(SdlImageDecoderTest, AJpegFrameHeaderAfterStrayBytesIsStillTheOneChecked) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFF204080u);
    const auto jpg = Saved(s, [](SDL_Surface* in, SDL_RWops* rw) { return IMG_SaveJPG_RW(in, rw, 0, 90); });
    SDL_FreeSurface(s);
    // The search begins after the two-byte start marker and stops at 0xFF 0xC0, the frame header
    // of a baseline JPEG.
    size_t sof = 2;
    while (sof + 1 < jpg.size() && !(jpg[sof] == 0xFF && jpg[sof + 1] == 0xC0)) ++sof;
    // Guards the fixed offsets used below: the last size byte lies 8 past the marker, and the
    // three inserted bytes move the marker and the end of the data alike.
    ASSERT_LT(sof + 9, jpg.size());
    std::vector<uint8_t> stray = jpg;
    stray.insert(stray.begin() + long(sof), {0x28, 0x28, 0x28});
    ExpectInfo(stray, ImageType::Jpeg, 32, 16, false);
    Image image;
    ASSERT_TRUE(Images().Decode(stray.data(), stray.size(), ImageType::Jpeg, image));
    EXPECT_EQ(image.pixels.size(), 32u * 16u);

    std::vector<uint8_t> huge = stray;  // 32776 x 32776
    // The stray bytes move the marker to sof + 3. After it come two marker bytes, two length bytes
    // and one precision byte, so the height is at 5 and 6 and the width at 7 and 8. 0x8008 is
    // 32776.
    huge[sof + 3 + 5] = 0x80, huge[sof + 3 + 6] = 0x08, huge[sof + 3 + 7] = 0x80, huge[sof + 3 + 8] = 0x08;
    ImageInfo info;
    EXPECT_FALSE(Images().ReadInfo(huge.data(), huge.size(), ImageType::Jpeg, info));
    EXPECT_FALSE(Images().Decode(huge.data(), huge.size(), ImageType::Jpeg, image));
}

// PNG chunks by hand: a 1 x 1 palette picture whose one colour is clear.
uint32_t Crc32(const uint8_t* p, size_t n) {
    // The CRC-32 that PNG uses, one bit at a time from the low end. The factor 0u - (c & 1u) is
    // all ones or zero, so the polynomial is mixed in only when the bit shifted out is set. For
    // the four bytes "IEND" the result is 0xAE426082.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Appends length, type, body and checksum. The type must have at least four characters, because
// exactly four are copied. A 13-byte IHDR body therefore takes 25 bytes.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(body.size() >> shift));
    // Marks where the type begins: the checksum covers type and body but not the length, while the
    // length counts the body alone.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    const uint32_t crc = Crc32(&out[start], out.size() - start);
    for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(crc >> shift));
}

TEST_F(SdlImageDecoderTest, PngCutOffAfterAChunkFailsInsteadOfHanging) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 3, 0, 0, 0});
    PutChunk(png, "PLTE", {255, 0, 0});
    PutChunk(png, "tRNS", {0});
    // The cut falls on a chunk boundary, at byte 61: 8 of signature, 25 of IHDR, 15 of PLTE and 13
    // of tRNS. Everything before it is well formed, and no pixel data has begun.
    const size_t cut = png.size();
    // Filter 0 and index 0, in a stored deflate block.
    PutChunk(png, "IDAT", {0x78, 0x01, 0x01, 0x02, 0x00, 0xFD, 0xFF, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01});
    PutChunk(png, "IEND", {});
    Image whole;
    // Shows first that the uncut file is good, so the failures below can only come from the
    // missing bytes.
    ASSERT_TRUE(Images().Decode(png.data(), png.size(), ImageType::Png, whole));
    EXPECT_TRUE(whole.info.hasAlpha);
    ExpectInfo(png, ImageType::Png, 1, 1, true);
    EXPECT_EQ(whole.pixels[0] >> 24, 0u);
    // SDL2_image reads on past the end of the bytes without noticing, and
    // libpng meets the last chunk again and again: such files are refused.
    for (size_t end : {cut, cut + 3, png.size() - 1}) {
        const std::vector<uint8_t> truncated(png.begin(), png.begin() + long(end));
        Image image;
        EXPECT_FALSE(Images().Decode(truncated.data(), truncated.size(), ImageType::Png, image)) << end;
    }
}

// Asked for the other order, every kind of picture comes out with red and
// blue changed round and nothing else changed.
TEST_F(SdlImageDecoderTest, EveryKindDecodesInEitherOrder) {
    auto alpha = Surface(5, 3, true), opaque = Surface(5, 3, false);
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 10, 20, 30));
    // A 2 x 1 palette picture: a colour, then the clear one.
    std::vector<uint8_t> indexed = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Two pixels wide and one high, 8 bits deep, colour type 3, which means palette indices. Entry
    // 0 is (200, 10, 30) and opaque, entry 1 is black with alpha 0.
    PutChunk(indexed, "IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, 3, 0, 0, 0});
    PutChunk(indexed, "PLTE", {200, 10, 30, 0, 0, 0});
    PutChunk(indexed, "tRNS", {255, 0});
    // Filter 0, indices 0 and 1, in a stored deflate block.
    PutChunk(indexed, "IDAT", {0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x02});
    PutChunk(indexed, "IEND", {});
    auto png = [](SDL_Surface* s, SDL_RWops* rw) { return IMG_SavePNG_RW(s, rw, 0); };
    auto jpg = [](SDL_Surface* s, SDL_RWops* rw) { return IMG_SaveJPG_RW(s, rw, 0, 90); };
    struct Kind {
        const char* what;
        std::vector<uint8_t> bytes;
        ImageType type;
    };
    const Kind kinds[] = {{"png with alpha", Saved(alpha.get(), png), ImageType::Png},
                          {"png without", Saved(rgb, png), ImageType::Png},
                          {"palette png", indexed, ImageType::Png},
                          {"jpeg", Saved(opaque.get(), jpg), ImageType::Jpeg},
                          {"tga", Tga(5, 3, 32, true), ImageType::Tga}};
    // Saved returned copies of the file bytes, so the surface is no longer needed once the table
    // is filled.
    SDL_FreeSurface(rgb);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        Image bgra, rgba;
        // The order is an input: it is set on the image before Decode, and the check after
        // decoding makes sure that it is still what was asked for. The other image keeps its
        // default order.
        rgba.order = platform::TexelOrder::Rgba;
        ASSERT_TRUE(Images().Decode(k.bytes.data(), k.bytes.size(), k.type, bgra));
        ASSERT_TRUE(Images().Decode(k.bytes.data(), k.bytes.size(), k.type, rgba));
        EXPECT_EQ(rgba.order, platform::TexelOrder::Rgba);
        EXPECT_EQ(rgba.info.hasAlpha, bgra.info.hasAlpha);
        ASSERT_EQ(rgba.pixels.size(), bgra.pixels.size());
        for (size_t i = 0; i < bgra.pixels.size(); ++i)
            EXPECT_EQ(rgba.pixels[i], platform::InOtherOrder(bgra.pixels[i])) << i;
        if (std::string(k.what) == "palette png") {
            EXPECT_TRUE(bgra.info.hasAlpha);
            // 200, 10, 30 are 0xC8, 0x0A, 0x1E. For the clear texel only the alpha is checked, so
            // its colour is left open.
            EXPECT_EQ(bgra.pixels[0], 0xFFC80A1Eu);
            EXPECT_EQ(bgra.pixels[1] >> 24, 0u);
        }
    }
}

// A PNG written by libpng: w x h of the pattern, in the colour type, bit
// depth and interlacing asked for; with `key`, a transparency chunk making
// the colour of pixel (0, 0) clear.
std::vector<uint8_t> LibpngWritten(int w, int h, int colourType, int depth, bool interlaced, bool key) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands each piece of output to this callback, which appends it to the vector passed as
    // the io pointer. That vector has to outlive the write struct.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : colourType == PNG_COLOR_TYPE_RGBA ? 4
                         : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    // One or two bytes a sample. Depths below 8 would give 0, so callers must keep to 8 or 16.
    const int bytesPer = depth / 8;
    // Gives one channel of a pixel: grey pictures take the pattern's green byte, and alpha is x *
    // 50. Alpha may exceed a byte here and is cut down when stored. That does no harm, since the
    // expected texels are read back from the finished file.
    auto sample = [&](int x, int y, int c) {
        const uint32_t p = 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | uint32_t((x + y) * 20);
        const int shifts[4] = {16, 8, 0, 24};
        if (channels <= 2) return c == 0 ? int((p >> 8) & 0xFF) : x * 50;
        return c == 3 ? x * 50 : int((p >> shifts[c]) & 0xFF);
    };
    // PNG allows this chunk only without an alpha channel, hence the two cases. The clear value is
    // 0 in each channel. In the 37 x 23 grey picture it matches the first 13 texels of the top
    // row: at x = 13 the blue term reaches 260 and spills a bit into green.
    if (key) {
        if (channels == 3) {
            png_color_16 clear{};
            clear.red = png_uint_16(sample(0, 0, 0));
            clear.green = png_uint_16(sample(0, 0, 1));
            clear.blue = png_uint_16(sample(0, 0, 2));
            png_set_tRNS(png, info, nullptr, 0, &clear);
        } else if (channels == 1) {
            png_color_16 clear{};
            clear.gray = png_uint_16(sample(0, 0, 0));
            png_set_tRNS(png, info, nullptr, 0, &clear);
        }
    }
    png_write_info(png, info);
    std::vector<std::vector<png_byte>> rows(size_t(h), std::vector<png_byte>(size_t(w * channels * bytesPer)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const int v = sample(x, y, c);
                png_byte* at = &rows[size_t(y)][size_t((x * channels + c) * bytesPer)];
                at[0] = png_byte(v);
                // Sixteen-bit samples are stored high byte first. The low byte is made different
                // from the high one, 0x28 becoming 0x2872, so bytes read in the wrong order would
                // give other texels.
                if (bytesPer == 2) at[1] = png_byte(v ^ 0x5A);
            }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // png_write_image takes whole rows and makes the interlacing passes itself, so the same rows
    // serve both kinds. The pointers refer into rows, which must not change before this call is
    // done.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What SDL2_image alone makes of the bytes, as 0xAARRGGBB texels, and
// whether they carry alpha.
std::vector<uint32_t> SdlImageTexels(const std::vector<uint8_t>& bytes, bool& alpha) {
    // The final 1 makes SDL2_image close the stream, whether or not the load succeeds. On failure
    // the result is empty and alpha keeps the caller's value.
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (loaded == nullptr) return {};
    // Must be asked of the loaded surface, because the converted one has an alpha channel whatever
    // the file held. A colour key counts as alpha, since one clear colour can arrive that way.
    alpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    std::vector<uint32_t> texels(size_t(argb->w) * size_t(argb->h));
    // Copied row by row because the surface's pitch may be larger than w * 4 bytes.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(&texels[size_t(y) * size_t(argb->w)], static_cast<uint8_t*>(argb->pixels) + y * argb->pitch,
                    size_t(argb->w) * 4);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
    return texels;
}

// Most PNGs are decoded by libpng straight into the caller's rows, the rest
// through SDL2_image: every kind comes out texel for texel as SDL2_image
// alone decodes it, in either order, into rows wider than the picture
// (whose texels beyond it stay as they were), told from the top down.
TEST_F(SdlImageDecoderTest, EveryPngDecodesIntoTheCallersRowsAsSdlImageDecodesIt) {
    struct Kind {
        const char* what;
        int colourType, depth;
        bool interlaced, key;
    };
    const Kind kinds[] = {
        {"rgba", PNG_COLOR_TYPE_RGBA, 8, false, false},        {"rgb", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"interlaced rgba", PNG_COLOR_TYPE_RGBA, 8, true, false}, {"interlaced rgb", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"rgb with a clear colour", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"16-bit rgba", PNG_COLOR_TYPE_RGBA, 16, false, false}, {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey with a clear level", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
    };
    // The pitch is in texels, so each row has three spare ones after the picture. Neither 37 nor
    // 23 is a multiple of 8, so the interlaced kinds end in incomplete 8 x 8 blocks.
    const int w = 37, h = 23, pitch = 40;
    const uint32_t untouched = 0x12345678u;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        const std::vector<uint8_t> png = LibpngWritten(w, h, k.colourType, k.depth, k.interlaced, k.key);
        bool alpha = false;
        const std::vector<uint32_t> want = SdlImageTexels(png, alpha);
        ASSERT_EQ(want.size(), size_t(w) * h);
        for (platform::TexelOrder order : {platform::TexelOrder::Bgra, platform::TexelOrder::Rgba}) {
            SCOPED_TRACE(int(order));
            // Refilled for each order, so texels left by the previous decode can't pass for new
            // ones.
            std::vector<uint32_t> rows(size_t(pitch) * h, untouched);
            std::vector<int> told;
            ImageInfo info;
            // The callback is handed the picture's size and answers with the place to write to, so
            // the size must be known before any texel is stored.
            ASSERT_TRUE(Images().DecodeInto(
                png.data(), png.size(), ImageType::Png, order,
                [&](const ImageInfo& picture) {
                    EXPECT_EQ(picture.width, w);
                    EXPECT_EQ(picture.height, h);
                    return platform::PixelRows{rows.data(), pitch, [&told](int done) { told.push_back(done); }};
                },
                info));
            EXPECT_EQ(info.width, w);
            EXPECT_EQ(info.height, h);
            EXPECT_EQ(info.hasAlpha, alpha);
            ASSERT_FALSE(told.empty());
            EXPECT_EQ(told.back(), h);
            // The row counts may repeat but not fall, and the last one must be the full height.
            for (size_t i = 1; i < told.size(); ++i) EXPECT_LE(told[i - 1], told[i]);
            // Mismatches are counted and reported once, since a wrong decode could otherwise print
            // a message for each of 920 texels.
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < pitch; ++x) {
                    const uint32_t got = rows[size_t(y) * pitch + size_t(x)];
                    // Columns 37 to 39 must still hold the filler. Inside the picture the
                    // reference is in Bgra order, so it is swapped for the Rgba run.
                    const uint32_t expected = x >= w ? untouched
                                              : order == platform::TexelOrder::Bgra
                                                  ? want[size_t(y) * w + size_t(x)]
                                                  : platform::InOtherOrder(want[size_t(y) * w + size_t(x)]);
                    wrong += got != expected ? 1 : 0;
                }
            EXPECT_EQ(wrong, 0) << "texels unlike SDL2_image's";
        }
        // No rows to be had: no picture.
        ImageInfo info;
        EXPECT_FALSE(Images().DecodeInto(
            png.data(), png.size(), ImageType::Png, platform::TexelOrder::Bgra,
            [](const ImageInfo&) { return platform::PixelRows{}; }, info));
    }
    // Damaged in its pixel data (the chunk's check fails): no picture.
    std::vector<uint8_t> damaged = LibpngWritten(w, h, PNG_COLOR_TYPE_RGBA, 8, false, false);
    for (size_t at = 8; at + 8 < damaged.size(); ++at)
        if (std::memcmp(&damaged[at], "IDAT", 4) == 0) {
            // The match is at the chunk's type, so its body starts at + 4 and this flips one bit
            // in the body's seventh byte. The chunk's checksum is left alone and no longer agrees.
            damaged[at + 10] ^= 0x40;
            break;
        }
    std::vector<uint32_t> rows(size_t(w) * h);
    ImageInfo info;
    EXPECT_FALSE(Images().DecodeInto(
        damaged.data(), damaged.size(), ImageType::Png, platform::TexelOrder::Bgra,
        [&](const ImageInfo&) { return platform::PixelRows{rows.data(), w, {}}; }, info));
    // Only the inflated rows' own checksum wrong, under a right chunk check
    // (as a faulty writer makes them): the chunk check is the one that
    // guards the bytes, and the picture comes out whole.
    std::vector<uint8_t> misSummed = LibpngWritten(w, h, PNG_COLOR_TYPE_RGBA, 8, false, false);
    // The reference is taken before the bytes are changed below, so it shows the intact picture.
    bool alpha = false;
    const std::vector<uint32_t> want = SdlImageTexels(misSummed, alpha);
    // Stops at the chunk's length field, four bytes before its type: the body starts at idat + 8
    // and its checksum at idat + 8 + length.
    size_t idat = 0;
    while (idat + 8 < misSummed.size() && std::memcmp(&misSummed[idat + 4], "IDAT", 4) != 0) ++idat;
    ASSERT_LT(idat + 8, misSummed.size());
    const size_t length = size_t(misSummed[idat]) << 24 | size_t(misSummed[idat + 1]) << 16 |
                          size_t(misSummed[idat + 2]) << 8 | size_t(misSummed[idat + 3]);
    // The stream's checksum ends this chunk's body only if no second IDAT follows, so the next
    // chunk, past the 4-byte check and its own 4-byte length, must be IEND.
    ASSERT_EQ(std::memcmp(&misSummed[idat + 8 + length + 4 + 4], "IEND", 4), 0) << "one IDAT chunk";
    misSummed[idat + 8 + length - 1] ^= 0x01;  // the stream's last byte: its checksum
    // Worked out again after the change, over type and body, hence length + 4, and stored high
    // byte first like the one it replaces.
    const uint32_t crc = Crc32(&misSummed[idat + 4], length + 4);
    for (int k = 0; k < 4; ++k) misSummed[idat + 8 + length + size_t(k)] = uint8_t(crc >> (24 - 8 * k));
    ASSERT_TRUE(Images().DecodeInto(
        misSummed.data(), misSummed.size(), ImageType::Png, platform::TexelOrder::Bgra,
        [&](const ImageInfo&) { return platform::PixelRows{rows.data(), w, {}}; }, info));
    // The buffer was also offered to the damaged decode above, so the match shows that this run
    // wrote the picture in full.
    EXPECT_EQ(rows, want);
}

}  // namespace
