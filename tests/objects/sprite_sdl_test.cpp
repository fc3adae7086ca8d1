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

}  // namespace
