// A sprite on the real SDL renderer, headless: a PNG decoded by SDL2_image,
// cut into tiles, turned about its rotation centre, tinted and half
// transparent, read back from the presented frame.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_device.h"
#include "engine/sprite.h"
#include "platform/services.h"
#include "sdl_test_support.h"
#include "support/temp_dir.h"

namespace {

using platform::DeviceResult;

::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 3) {
    return velmora_test::ColourNear(got, want, tolerance);
}

class SpriteSdlTest : public velmora_test::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        if (HasFatalFailure()) return;
        UsePictureDecoder();
        gMaxTextureWidth = gMaxTextureHeight = 2048;
    }

    // Left half red, right half green, saved as a PNG content file.
    void WriteHalves(const char* path, int side) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                static_cast<uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)] =
                    x < side / 2 ? 0xFFFF0000u : 0xFF00FF00u;
        ASSERT_EQ(IMG_SavePNG(s, (dir.path() / path).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }

    TempDir dir;
};

TEST_F(SpriteSdlTest, RotatedTintedHalfTransparentSprite) {
    WriteHalves("halves.png", 200);
    CSprite sprite;
    ASSERT_TRUE(sprite.Create("halves.png"));
    EXPECT_EQ(sprite.tileSize, 256) << "the picture sits in the corner of one tile";
    sprite.Show();
    sprite.position = {300, 200, 0};
    sprite.rotationCentre = {100, 100, 0};
    sprite.alpha = 128;
    sprite.material.diffuse = {0.5f, 0.5f, 0.5f, 1.0f};

    // Half of (red x 0.5) over blue: (64, 0, 127); green likewise.
    const uint32_t blue = 0xFF0000FFu, redOverBlue = 0xFF40007Fu, greenOverBlue = 0xFF00407Fu;
    for (float degrees : {0.0f, 90.0f, 45.0f}) {
        SCOPED_TRACE(degrees);
        sprite.rotation.roll = degrees * float(M_PI) / 180.0f;
        device->Clear(blue);
        sprite.Draw();
        const auto frame = PresentAndRead();
        if (degrees == 0.0f) {
            EXPECT_TRUE(Near(At(frame, 350, 300), redOverBlue));
            EXPECT_TRUE(Near(At(frame, 450, 300), greenOverBlue));
            EXPECT_TRUE(Near(At(frame, 520, 300), blue)) << "the tile's clear part draws nothing";
        } else if (degrees == 90.0f) {
            // Turned clockwise about the middle: red on top, green below.
            EXPECT_TRUE(Near(At(frame, 400, 250), redOverBlue));
            EXPECT_TRUE(Near(At(frame, 400, 350), greenOverBlue));
            EXPECT_TRUE(Near(At(frame, 520, 300), blue));
        } else {
            EXPECT_TRUE(Near(At(frame, 400 + 130, 300), greenOverBlue));
            EXPECT_TRUE(Near(At(frame, 400 - 130, 300), redOverBlue));
            EXPECT_TRUE(Near(At(frame, 400 + 90, 300 - 90), blue));
        }
    }
    // The pixel test reads the same tile back.
    sprite.rotation.roll = 0.0f;
    EXPECT_TRUE(sprite.HitTest(350, 300, true, true));
    EXPECT_FALSE(sprite.HitTest(520, 300, true, true));
}

// The device keeps no copy of a sprite's tiles: after a loss the reset has
// them decoded again from the content, in one tile or in several.
TEST_F(SpriteSdlTest, TilesAreDecodedAgainAfterADeviceLoss) {
    WriteHalves("halves.png", 200);
    for (int maxSide : {2048, 128}) {
        SCOPED_TRACE(maxSide);
        gMaxTextureWidth = gMaxTextureHeight = maxSide;
        CSprite sprite;
        ASSERT_TRUE(sprite.Create("halves.png"));
        EXPECT_EQ(sprite.tileSet->tileCount, maxSide == 128 ? 4 : 1);
        sprite.Show();
        sprite.position = {300, 200, 0};
        auto expectDrawn = [&] {
            device->Clear(0xFF0000FFu);
            sprite.Draw();
            const auto frame = PresentAndRead();
            EXPECT_TRUE(Near(At(frame, 310, 210), 0xFFFF0000u));
            EXPECT_TRUE(Near(At(frame, 350, 390), 0xFFFF0000u));
            EXPECT_TRUE(Near(At(frame, 490, 210), 0xFF00FF00u));
            EXPECT_TRUE(Near(At(frame, 490, 390), 0xFF00FF00u));
            EXPECT_TRUE(Near(At(frame, 510, 300), 0xFF0000FFu));
        };
        expectDrawn();
        SDL_Event e{};
        e.type = SDL_RENDER_DEVICE_RESET;
        Push(e);
        velmora_test::Drain(*host);
        ASSERT_EQ(device->TestCooperativeLevel(), DeviceResult::DeviceNotReset);
        ASSERT_EQ(device->Reset(velmora_test::HeadlessParams()), DeviceResult::Ok);
        expectDrawn();
        if (maxSide == 2048) {
            EXPECT_TRUE(sprite.HitTest(350, 300, true, true));
            EXPECT_FALSE(sprite.HitTest(520, 300, true, true));
        }
    }
    gMaxTextureWidth = gMaxTextureHeight = 2048;
}

}  // namespace

namespace {

// The device made on a named renderer; SDL's hint is put back afterwards.
class TileTextureSdlTest : public velmora_test::DeviceFixture {
protected:
    TileTextureSdlTest() : DeviceFixture(false) {}
    void TearDown() override {
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        DeviceFixture::TearDown();
    }
    bool MakeDeviceOn(const char* renderer) {
        device.reset();
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, renderer, SDL_HINT_OVERRIDE);
        MakeDevice();
        SDL_RendererInfo info{};
        SDL_Renderer* r = SDL_GetRenderer(window);
        return r && SDL_GetRendererInfo(r, &info) == 0 && std::string(info.name) == renderer;
    }
};

// A tile's texture is only as large as its part of the picture needs: drawn
// from it, every pixel is the one the whole tile gives, sampled nearest or
// filtered, moved by fractions of a pixel, scaled and turned, on OpenGL and
// in software. (A texture of the part's own size would not be: OpenGL then
// samples other texels at fractional positions and blends the edge with
// itself instead of with the clear texel beyond it.)
TEST_F(TileTextureSdlTest, ATrimmedTileDrawsEveryPixelTheWholeTileDraws) {
    struct Picture { int width, height, tile; };
    // A part of a power-of-two side (64) still gets a clear texel beyond it.
    const Picture cases[] = {{200, 70, 256}, {100, 64, 256}, {37, 5, 64}};
    struct Placing { float x, scale, turn; bool filtered; };
    std::vector<Placing> placings;
    for (float x : {40.0f, 40.5f, 43.7f})
        for (float scale : {1.0f, 0.5f, 0.37f, 1.7f})
            for (float turn : {0.0f, 0.3f})
                for (bool filtered : {false, true}) placings.push_back({x, scale, turn, filtered});
    int renderers = 0;
    for (const char* renderer : {"opengl", "software"}) {
        SCOPED_TRACE(renderer);
        if (!MakeDeviceOn(renderer)) continue;
        ++renderers;
        for (const Picture& p : cases) {
            SCOPED_TRACE(::testing::Message() << p.width << "x" << p.height << " in " << p.tile);
            std::vector<uint32_t> texels(size_t(p.width) * size_t(p.height));
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    texels[size_t(y) * size_t(p.width) + size_t(x)] =
                        0xFF000000u | (uint32_t(x * 40503u + y * 2654435761u) >> 8);
            const int trimmedWidth = TileTextureSide(p.width, p.tile), trimmedHeight = TileTextureSide(p.height, p.tile);
            ASSERT_LT(size_t(trimmedWidth) * size_t(trimmedHeight), size_t(p.tile) * size_t(p.tile));
            auto make = [&](int w, int h) {
                const platform::TextureId t = device->CreateTexture(w, h, platform::TexturePool::Managed);
                EXPECT_TRUE(device->UpdateTexture(t, 0, 0, p.width, p.height, texels.data(), p.width));
                return t;
            };
            const platform::TextureId whole = make(p.tile, p.tile), trimmed = make(trimmedWidth, trimmedHeight);
            auto shot = [&](platform::TextureId texture, int w, int h, const Placing& at) {
                const float u = float(p.width) / float(w), v = float(p.height) / float(h);
                const float c = std::cos(at.turn), s = std::sin(at.turn);
                const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
                platform::Vertex q[4];
                for (int i = 0; i < 4; ++i) {
                    const float px = corners[i][0] * float(p.width) * at.scale;
                    const float py = corners[i][1] * float(p.height) * at.scale;
                    q[i] = {px * c - py * s + at.x + 250.0f, px * s + py * c + 200.5f, corners[i][0] * u,
                            corners[i][1] * v, 0xFFFFFFFFu};
                }
                const platform::Vertex triangles[6] = {q[0], q[1], q[2], q[2], q[1], q[3]};
                device->Clear(0xFF000000u);
                device->DrawTriangles(texture, triangles, 6,
                                      at.filtered ? platform::BlendMode::Additive : platform::BlendMode::Alpha,
                                      at.filtered ? platform::Sampling::Linear : platform::Sampling::Nearest);
                return PresentAndRead();
            };
            for (const Placing& at : placings) {
                const auto fromWhole = shot(whole, p.tile, p.tile, at);
                const auto fromTrimmed = shot(trimmed, trimmedWidth, trimmedHeight, at);
                ASSERT_EQ(fromWhole.size(), 800u * 600u);
                ASSERT_EQ(fromTrimmed.size(), fromWhole.size());
                int differ = 0;
                for (size_t i = 0; i < fromWhole.size(); ++i) differ += fromWhole[i] != fromTrimmed[i] ? 1 : 0;
                EXPECT_EQ(differ, 0) << "at x " << at.x << ", scale " << at.scale << ", turn " << at.turn
                                     << (at.filtered ? ", filtered" : "");
            }
            device->DestroyTexture(whole);
            device->DestroyTexture(trimmed);
        }
        device.reset();
    }
    EXPECT_GT(renderers, 0);
}

}  // namespace
