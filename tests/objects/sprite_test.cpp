// Sprites on the recording device: tiling against the device maximum, the
// geometry of scaled, rolled, tinted and additive draws, endless scrolling,
// the hit tests and pictures that do not load.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_cache.h"
#include "engine/sprite.h"
#include "support/archive_builder.h"
#include "object_fixture.h"

namespace {

using platform::BlendMode;
using platform::Vertex;

// Each test writes its own pictures to disk, sets the device's texture limit where tiling matters,
// and builds a sprite through Create, the step that decodes the picture and fills the tiles. Draw
// then leaves its calls on the recording device, and TakeDraws hands them over and empties the
// record, so a call made only to drop older draws comes before some checks. The helpers here turn
// such a call into corners that can be compared, and write a picture whose texels betray any
// misplaced tile.
class SpriteTest : public objtest::ObjectTest {
protected:
    // The four corners of a tile draw (two triangles: 0 1 2, 2 1 3).
    struct Quad {
        // QuadOf fills this by position, so the order of the fields has to match the order of the
        // vertices it picks.
        Vertex topLeft, topRight, bottomLeft, bottomRight;
    };
    // Vertices 3 and 4 repeat 2 and 1 along the shared diagonal, so only the first three and the
    // last are distinct corners.
    Quad QuadOf(const fake::DrawCall& call) const {
        const auto v = VerticesOf(call);
        EXPECT_EQ(v.size(), 6u);
        return {v[0], v[1], v[2], v[5]};
    }
    // The tolerance is needed because sine and cosine of a float angle do not land exactly on
    // whole pixels.
    static void ExpectAt(const Vertex& v, float x, float y) {
        EXPECT_NEAR(v.x, x, 1e-3f);
        EXPECT_NEAR(v.y, y, 1e-3f);
    }
    // A 100 x 70 picture whose every pixel tells where it is: x in blue, y
    // in green.
    void WriteGrid(const std::string& path) {
        std::vector<uint32_t> pixels(size_t(100) * 70);
        // Both coordinates fit in a byte of their own, so no two pixels are alike: the last one,
        // (99, 69), is 0xFF004563.
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 100; ++x)
                pixels[size_t(y) * 100 + size_t(x)] = 0xFF000000u | uint32_t(y << 8) | uint32_t(x);
        WritePicture(path, 100, 70, true, pixels);
    }
};

// The first row of fields is the input, picture size and device limit; the second is the expected
// tile side and the grid it leads to.
struct TileCase {
    int width, height, max;
    int tile, columns, rows;
};

TEST_F(SpriteTest, TileTableAgainstTheDeviceMaximum) {
    // The larger side is rounded up to a power of two of at least 32 and then capped by the
    // device, so 33 gives 64, while a limit of 16 wins even over the minimum. The grid rounds up:
    // 800 x 600 in tiles of 32 is 25 columns and 18.75, hence 19, rows.
    const TileCase cases[] = {
        {1, 1, 1024, 32, 1, 1},       {33, 1, 1024, 64, 1, 1},    {1000, 300, 512, 512, 2, 1},
        {800, 600, 1024, 1024, 1, 1}, {64, 64, 1024, 64, 1, 1},   {128, 64, 64, 64, 2, 1},
        {300, 200, 256, 256, 2, 1},   {800, 600, 32, 32, 25, 19}, {40, 40, 16, 16, 3, 3},
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " max " << c.max);
        EXPECT_EQ(ChooseTileSize(c.width, c.height, c.max, c.max), c.tile);
        // The limit must be in place before Create, which cuts the picture by it.
        SetMaxTexture(c.max);
        WritePicture("pic.png", c.width, c.height, true, 0xFF102030u);
        CSprite sprite;
        ASSERT_TRUE(sprite.Create("pic.png"));
        ASSERT_NE(sprite.tileSet, nullptr);
        EXPECT_EQ(sprite.tileSize, c.tile);
        EXPECT_EQ(sprite.tileSet->columns, c.columns);
        EXPECT_EQ(sprite.tileSet->rows, c.rows);
        EXPECT_EQ(sprite.tileSet->tileCount, c.columns * c.rows);
        EXPECT_EQ(sprite.imageWidth, c.width);
        EXPECT_EQ(sprite.height, c.height);

        // Every tile is drawn, however many the picture needs.
        sprite.Show();
        TakeDraws();
        sprite.Draw();
        EXPECT_EQ(TakeDraws().size(), size_t(c.columns * c.rows));
    }
    // Unequal maxima: the smaller one caps the tile.
    EXPECT_EQ(ChooseTileSize(1000, 1000, 2048, 256), 256);
}

// The power of two is strictly above the part, so that a clear texel stays beyond the picture's
// edge: 31 gives 32, but 32 already needs 64. The tile's own side is the upper bound, and a part
// of 0 or one larger than the tile gives the whole tile.
TEST(TileTextureSide, ThePowerOfTwoAboveThePartOrTheWholeTile) {
    struct Case { int part, tile, side; };
    const Case cases[] = {{1, 32, 2},     {6, 64, 8},      {31, 64, 32},   {32, 64, 64},     {36, 64, 64},
                          {63, 64, 64},   {64, 64, 64},    {456, 1024, 512}, {512, 1024, 1024}, {800, 1024, 1024},
                          {100, 2048, 128}, {0, 256, 256}, {300, 256, 256}};
    for (const Case& c : cases)
        EXPECT_EQ(TileTextureSide(c.part, c.tile), c.side) << c.part << " in " << c.tile;
}

TEST_F(SpriteTest, LastColumnAndRowHoldTheRemainderAndTransparency) {
    // A limit of 64 cuts the 100 x 70 grid into two columns and two rows, with 36 and 6 pixels
    // left for the last of each.
    SetMaxTexture(64);
    WriteGrid("grid.png");
    CSprite sprite;
    ASSERT_TRUE(sprite.Create("grid.png"));
    ASSERT_EQ(sprite.tileSet->tileCount, 4);
    std::vector<uint32_t> texels;
    int w = 0, h = 0;
    // The bottom-right tile: 36 x 6 pixels from (64, 64), the rest clear.
    ASSERT_TRUE(device.ReadTexture(sprite.tileSet->tiles[3], texels, w, h));
    EXPECT_EQ(w, 64);
    // Texel 0 of this tile is picture pixel (64, 64), so y shows in green and x in blue.
    EXPECT_EQ(texels[0], 0xFF000000u | (64u << 8) | 64u);
    // The last texel with picture in it is (35, 5) within the tile, which is (64 + 35, 64 + 5) =
    // (99, 69) in the picture.
    EXPECT_EQ(texels[5 * 64 + 35], 0xFF000000u | (69u << 8) | 99u);
    // One step to the right of the picture, and on the next line one row below it, the texels must
    // be zero, or the sprite would show a border there.
    EXPECT_EQ(texels[5 * 64 + 36], 0u);
    EXPECT_EQ(texels[6 * 64], 0u);
    EXPECT_EQ(device.textures.LiveCount(platform::TexturePool::Managed), 4);
    sprite.ReleaseImage();
    EXPECT_EQ(device.textures.LiveCount(), 0);
}

// Every tile (and particle picture) can be written again from the content:
// after a loss the reset clears it and its refill decodes the picture anew.
TEST_F(SpriteTest, EveryTileIsWrittenAgainFromThePictureAfterALoss) {
    SetMaxTexture(64);
    WriteGrid("grid.png");
    CSprite sprite;
    ASSERT_TRUE(sprite.Create("grid.png"));
    ASSERT_EQ(sprite.tileSet->tileCount, 4);
    // The texels are fetched anew through the sprite on each call, so the same lambda serves
    // before and after the reset.
    auto tiles = [&] {
        std::vector<std::vector<uint32_t>> all;
        for (platform::TextureId t : sprite.tileSet->tiles) {
            std::vector<uint32_t> texels;
            int w = 0, h = 0;
            EXPECT_TRUE(device.ReadTexture(t, texels, w, h));
            all.push_back(texels);
        }
        return all;
    };
    const auto before = tiles();
    device.LoseDevice();
    device.Present();
    ASSERT_EQ(device.Reset(device.params), platform::DeviceResult::Ok);
    // One refill for each of the four tiles: none is skipped and none is written twice.
    EXPECT_EQ(device.textures.refills, 4);
    EXPECT_EQ(tiles(), before);
    // The sprite was never shown, so the last argument, which would demand visibility, is false.
    // With four tiles the pixel test does not apply and only the rectangle decides.
    EXPECT_TRUE(sprite.HitTest(10, 10, true, false));
    EXPECT_EQ(device.textures.misuse, 0);
}

// Pictures are decoded in the order the device keeps its textures in and
// handed over saying so: whatever that order, the texture holds the picture.
TEST_F(SpriteTest, PicturesAreDecodedAndUploadedInTheDevicesOwnOrder) {
    // Pure red and half transparent blue would change places if the order were misread, and the
    // last pixel has a different value in each channel.
    const std::vector<uint32_t> pixels = {0xFFFF0000u, 0x800000FFu, 0x00000000u, 0xFF123456u};
    WritePicture("rb.png", 2, 2, true, pixels);
    for (platform::TexelOrder order : {platform::TexelOrder::Bgra, platform::TexelOrder::Rgba}) {
        SCOPED_TRACE(int(order));
        // The order is set before Create because the decoder is asked for it while the picture
        // loads.
        device.SetTexelOrder(order);
        CSprite sprite;
        ASSERT_TRUE(sprite.Create("rb.png"));
        EXPECT_EQ(decoder.lastOrder, order);
        std::vector<uint32_t> texels;
        int w = 0, h = 0;
        // ReadTexture answers in ARGB for both orders, which is why one set of expected pixels
        // serves both rounds.
        ASSERT_TRUE(device.ReadTexture(sprite.tileSet->tiles[0], texels, w, h));
        ASSERT_GE(w, 2);
        EXPECT_EQ(texels[0], pixels[0]);
        EXPECT_EQ(texels[1], pixels[1]);
        // The second picture row starts one texture width on, not two texels on, since the texture
        // is wider than this 2 x 2 picture.
        EXPECT_EQ(texels[size_t(w)], pixels[2]);
        EXPECT_EQ(texels[size_t(w) + 1], pixels[3]);
    }
}

TEST_F(SpriteTest, PlainDrawPlacesTheTileAtThePosition) {
    WritePicture("a.png", 64, 64, true, 0xFFFFFFFFu);
    CSprite sprite;
    ASSERT_TRUE(sprite.Create("a.png"));
    sprite.position = {100, 50, 3};
    sprite.Draw();
    EXPECT_TRUE(TakeDraws().empty()) << "invisible sprites draw nothing";
    sprite.Show();
    sprite.Draw();
    const auto calls = TakeDraws();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].blend, BlendMode::Alpha);
    EXPECT_EQ(calls[0].texture, sprite.tileSet->tiles[0]);
    const Quad q = QuadOf(calls[0]);
    ExpectAt(q.topLeft, 100, 50);
    ExpectAt(q.topRight, 164, 50);
    ExpectAt(q.bottomLeft, 100, 114);
    ExpectAt(q.bottomRight, 164, 114);
    EXPECT_EQ(q.topLeft.u, 0.0f);
    // The picture fills its 64 x 64 texture completely, so the coordinates run all the way to 1; a
    // smaller part would stop short of it.
    EXPECT_EQ(q.bottomRight.v, 1.0f);
    EXPECT_EQ(q.topLeft.argb, 0xFFFFFFFFu);
}

// A tile of the last column or row draws only the part that holds picture,
// texel for texel as the whole tile would: the rest is transparent.
TEST_F(SpriteTest, EdgeTilesDrawOnlyThePictureTheyHold) {
    SetMaxTexture(64);
    WritePicture("grid.png", 100, 70, true, 0xFFFFFFFFu);
    CSprite sprite;
    ASSERT_TRUE(sprite.Create("grid.png"));
    sprite.Show();
    sprite.position = {10, 20, 0};
    sprite.scale = {0.5f, 0.5f, 1.0f};
    sprite.Draw();
    const auto calls = TakeDraws();
    ASSERT_EQ(calls.size(), 4u);
    struct Part {
        float left, top, width, height;
        // With the sprite at (10, 20) the first tile starts at 10 + 25 = 35 and 20 + 17.5 = 37.5;
        // the second column and row lie a full 64 further on, at 99 and 101.5.
        int textureWidth, textureHeight;  // the power of two above the part, or the tile
    };
    // Origin shifted by 50 - 25 and 35 - 17.5; tiles keep their unscaled spacing.
    const Part parts[4] = {{35, 37.5f, 64, 64, 64, 64},
                           {99, 37.5f, 36, 64, 64, 64},
                           {35, 101.5f, 64, 6, 64, 8},
                           {99, 101.5f, 36, 6, 64, 8}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Tiles are drawn row by row from the top left, the same order in which the tile set
        // stores them.
        EXPECT_EQ(calls[i].texture, sprite.tileSet->tiles[i]);
        std::vector<uint32_t> texels;
        int w = 0, h = 0;
        ASSERT_TRUE(gDevice->ReadTexture(calls[i].texture, texels, w, h));
        EXPECT_EQ(w, parts[i].textureWidth);
        EXPECT_EQ(h, parts[i].textureHeight);
        const Quad q = QuadOf(calls[i]);
        ExpectAt(q.topLeft, parts[i].left, parts[i].top);
        // Only the part's size is scaled, not its start: the last tile ends at 99 + 18 = 117 and
        // 101.5 + 3 = 104.5.
        ExpectAt(q.bottomRight, parts[i].left + parts[i].width * 0.5f, parts[i].top + parts[i].height * 0.5f);
        EXPECT_EQ(q.topLeft.u, 0.0f);
        EXPECT_EQ(q.topLeft.v, 0.0f);
        // Coordinates are relative to the texture, not the tile: the last tile reaches 36 / 64 =
        // 0.5625 across and 6 / 8 = 0.75 down.
        EXPECT_FLOAT_EQ(q.bottomRight.u, parts[i].width / float(parts[i].textureWidth));
        EXPECT_FLOAT_EQ(q.bottomRight.v, parts[i].height / float(parts[i].textureHeight));
    }
}

TEST_F(SpriteTest, ScaleHalfIsCentredOnTheUnscaledPicture) {
    WritePicture("a.png", 64, 64, true, 0xFFFFFFFFu);
    CSprite sprite;
    ASSERT_TRUE(sprite.Create("a.png"));
    sprite.Show();
    sprite.position = {100, 100, 0};
    sprite.scale = {0.5f, 0.5f, 1.0f};
    sprite.Draw();
    const auto calls = TakeDraws();
    ASSERT_EQ(calls.size(), 1u);
    const Quad q = QuadOf(calls[0]);
    // The scaled side is 32, so half of the lost 32 pixels goes to each side: 100 + 16 = 116 up to
    // 148.
    ExpectAt(q.topLeft, 116, 116);
    ExpectAt(q.bottomRight, 148, 148);
}

TEST_F(SpriteTest, RollTurnsAboutTheRotationCentreAndColourCarriesTintAndAlpha) {
    WritePicture("a.png", 64, 64, true, 0xFFFFFFFFu);
    CSprite sprite;
    ASSERT_TRUE(sprite.Create("a.png"));
    sprite.Show();
    sprite.position = {100, 100, 0};
    // The centre is relative to the sprite's position, so the turn is about (132, 132).
    sprite.rotationCentre = {32, 32, 0};
    sprite.rotation.roll = float(M_PI / 2);
    sprite.alpha = 128;
    sprite.material.diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    sprite.Draw();
    auto calls = TakeDraws();
    ASSERT_EQ(calls.size(), 1u);
    Quad q = QuadOf(calls[0]);
    // A quarter turn clockwise on screen about (132, 132).
    ExpectAt(q.topLeft, 164, 100);
    // Relative to the centre a quarter turn takes (x, y) to (-y, x): the top right corner at (32,
    // -32) goes to (32, 32), which is (164, 164) on screen.
    ExpectAt(q.topRight, 164, 164);
    ExpectAt(q.bottomRight, 100, 164);
    ExpectAt(q.bottomLeft, 100, 100);
    // Colour parts are cut off, not rounded: 0.5 x 255 = 127.5 becomes 0x7F and 0.25 x 255 = 63.75
    // becomes 0x3F. The alpha byte is the sprite's 128, or 0x80.
    EXPECT_EQ(q.topLeft.argb, 0x80FF7F3Fu);

    // DrawAt turns by degrees about the same centre and restores the roll.
    sprite.rotation.roll = 0.0f;
    // Position, alpha and angle come from the arguments for this one draw. Drawn at the origin,
    // the centre is (32, 32), so half a turn swaps corners (0, 0) and (64, 64).
    sprite.DrawAt(0, 0, 0, 255, 180.0f);
    calls = TakeDraws();
    ASSERT_EQ(calls.size(), 1u);
    q = QuadOf(calls[0]);
    ExpectAt(q.topLeft, 64, 64);
    ExpectAt(q.bottomRight, 0, 0);
    EXPECT_EQ(q.topLeft.argb >> 24, 255u);
    EXPECT_EQ(sprite.rotation.roll, 0.0f);
    // The draw used an alpha of 255, yet the sprite still has its own 128 for the next plain Draw.
    EXPECT_EQ(sprite.alpha, 128);
}

TEST_F(SpriteTest, AdditiveSpritesDrawWithTheAdditiveBlendAndSampleLinearly) {
    WritePicture("glow.png", 32, 32, true, 0x80FFFFFFu);
    CSprite sprite;
    ASSERT_TRUE(sprite.Create("glow.png"));
    sprite.Show();
    sprite.scale = {0.5f, 0.5f, 1.0f};
    sprite.Draw();
    // The flag is read at draw time, so changing it between two draws is enough and the picture
    // need not be loaded again.
    sprite.additive = 1;
    sprite.Draw();
    const auto calls = TakeDraws();
    ASSERT_EQ(calls.size(), 2u);
    // Every other sprite takes the nearest texel.
    EXPECT_EQ(calls[0].blend, BlendMode::Alpha);
    EXPECT_EQ(calls[0].sampling, platform::Sampling::Nearest);
    EXPECT_EQ(calls[1].blend, BlendMode::Additive);
    EXPECT_EQ(calls[1].sampling, platform::Sampling::Linear);
}

TEST_F(SpriteTest, TilesOfAScaledPictureKeepTheirUnscaledSpacing) {
    SetMaxTexture(32);
    WritePicture("wide.png", 64, 32, true, 0xFFFFFFFFu);
    CSprite sprite;
    ASSERT_TRUE(sprite.Create("wide.png"));
    sprite.Show();
    sprite.scale = {0.5f, 0.5f, 1.0f};
    sprite.Draw();
    const auto calls = TakeDraws();
    ASSERT_EQ(calls.size(), 2u);
    // origin shifted by 32 - 16 = 16 and 16 - 8 = 8; each tile half size.
    ExpectAt(QuadOf(calls[0]).topLeft, 16, 8);
    ExpectAt(QuadOf(calls[0]).bottomRight, 32, 24);
    // The second tile starts at 16 + 32 = 48 although the first ends at 32, so the scaled tiles
    // stand 16 pixels apart.
    ExpectAt(QuadOf(calls[1]).topLeft, 48, 8);
}

TEST_F(SpriteTest, ScrollingMovesWholePixelsAndWraps) {
    WritePicture("sky.png", 800, 10, false, 0xFF0000FFu);
    CSprite sprite;
    ASSERT_TRUE(sprite.Create("sky.png"));
    sprite.Show();
    sprite.scrollMode = 1;
    sprite.ResetScroll(0, 0);
    // At the default speed 0.01 seconds is worth half a pixel. The fraction waits in
    // scrollAccumulator until a whole pixel is due, which is why the next update moves by one and
    // leaves nothing over.
    sprite.Update(0.01f);
    EXPECT_EQ(sprite.scrollOrigin.x, 0.0f) << "half a pixel moves nothing";
    sprite.Update(0.01f);
    EXPECT_EQ(sprite.scrollOrigin.x, -1.0f);
    EXPECT_EQ(sprite.scrollAccumulator, 0.0f);

    // The copy one picture width to the right fills the gap.
    TakeDraws();
    sprite.Draw();
    auto calls = TakeDraws();
    ASSERT_EQ(calls.size(), 2u);
    ExpectAt(QuadOf(calls[0]).topLeft, -1, 0);
    ExpectAt(QuadOf(calls[1]).topLeft, 799, 0);

    // 1596 updates of half a pixel are 798 pixels, taking the origin from -1 to -799. The two
    // updates after that complete the pixel that reaches -800.
    for (int frame = 0; frame < 1596; ++frame) sprite.Update(0.01f);
    EXPECT_EQ(sprite.scrollOrigin.x, -799.0f);
    sprite.Update(0.01f);
    sprite.Update(0.01f);
    EXPECT_EQ(sprite.scrollOrigin.x, 0.0f) << "wrapped at -800";

    struct Case {
        int16_t mode;
        float startX, startY, endX, endY;
    };
    // Each start lies one pixel short of its limit, so that the next move reaches it. In the last
    // case the limit is the bottom of the screen at 600, and going back by the height of 10 gives
    // 590.
    const Case wraps[] = {
        {2, 799, 0, 0, 0},  // reaching the screen's right edge goes back a width
        {3, 0, -9, 0, 0},    // up: wraps at minus the height
        {4, 0, 599, 0, 590},
    };
    // Far off the screen, the origin comes back in one update.
    sprite.scrollMode = 1;
    // At this size a float cannot register a change of 800: -1e30f + 800 is still -1e30f. Stepping
    // back one width at a time would therefore never arrive.
    sprite.scrollOrigin = {-1e30f, 0, 0};
    sprite.Update(0.02f);
    EXPECT_GT(sprite.scrollOrigin.x, -800.0f);
    EXPECT_LE(sprite.scrollOrigin.x, 0.0f);
    // The same must hold when the distance moved in a single update is enormous, not just the
    // starting point.
    sprite.scrollSpeed = 1e30f;
    sprite.Update(0.02f);
    EXPECT_GT(sprite.scrollOrigin.x, -800.0f);

    sprite.scrollSpeed = 1000.0f;
    for (const Case& c : wraps) {
        SCOPED_TRACE(c.mode);
        sprite.scrollMode = c.mode;
        sprite.scrollOrigin = {c.startX, c.startY, 0};
        // A fraction left over from the previous round would otherwise add to this one's movement.
        sprite.scrollAccumulator = 0.0f;
        sprite.Update(0.02f);
        EXPECT_EQ(sprite.scrollOrigin.x, c.endX);
        EXPECT_EQ(sprite.scrollOrigin.y, c.endY);
    }
}

TEST_F(SpriteTest, HitTable) {
    // Left half opaque, right half clear.
    std::vector<uint32_t> half(size_t(64) * 64, 0);
    // The opaque half spans columns 0 to 31, so with the sprite at x = 100 it covers screen
    // columns 100 to 131 when neither scaled nor turned.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x) half[size_t(y) * 64 + size_t(x)] = 0xFF00FF00u;
    WritePicture("half.png", 64, 64, true, half);
    // The texels are the same as in the PNG but the picture is marked as having no alpha, so a
    // different answer at the same point can come only from that mark.
    WritePicture("half.jpg", 64, 64, false, half);
    // Every texel is clear, so a hit on this picture proves that the pixel test was not consulted.
    WritePicture("wide.png", 100, 40, true, 0u);

    struct Case {
        const char* what;
        const char* picture;
        int max;
        float scale, roll;
        int16_t scroll;
        int16_t x, y;
        bool pixelTest, hit;
    };
    // Scaled by half, point (120, 105) looks up texel (20 / 0.5, 5 / 0.5) = (40, 10), in the clear
    // half. Rolled half a turn about (132, 132), point (150, 110) goes back to (114, 154), texel
    // (14, 54), in the opaque half. The right edge is exclusive: x = 164 is already outside.
    const Case cases[] = {
        {"opaque texel", "half.png", 1024, 1, 0, 0, 110, 110, true, true},
        {"transparent texel with the pixel test", "half.png", 1024, 1, 0, 0, 150, 110, true, false},
        {"transparent texel without it", "half.png", 1024, 1, 0, 0, 150, 110, false, true},
        {"outside", "half.png", 1024, 1, 0, 0, 164, 110, false, false},
        {"a picture without alpha is never pixel-tested", "half.jpg", 1024, 1, 0, 0, 150, 110, true, true},
        {"scaled: the rectangle keeps the unscaled corner", "half.png", 1024, 0.5f, 0, 0, 105, 105, true, true},
        {"scaled: beyond the scaled rectangle", "half.png", 1024, 0.5f, 0, 0, 140, 140, false, false},
        {"scaled: texel looked up at (x - left) / scale", "half.png", 1024, 0.5f, 0, 0, 120, 105, true, false},
        {"multi-tile pictures skip the pixel test", "wide.png", 64, 1, 0, 0, 110, 110, true, true},
        {"rolled half a turn: the right side shows the opaque half", "half.png", 1024, 1, float(M_PI), 0, 150, 110,
         true, true},
        {"rolled half a turn: the left side is clear", "half.png", 1024, 1, float(M_PI), 0, 110, 110, true, false},
        {"scrolling sprites skip the pixel test", "half.png", 1024, 1, 0, 1, 150, 110, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMaxTexture(c.max);
        CSprite sprite;
        ASSERT_TRUE(sprite.Create(c.picture));
        sprite.position = {100, 100, 0};
        sprite.scale = {c.scale, c.scale, 1};
        sprite.rotation.roll = c.roll;
        sprite.rotationCentre = {32, 32, 0};
        sprite.scrollMode = c.scroll;
        // Asked before Show, so that even the points which hit below must miss while visibility is
        // demanded.
        EXPECT_FALSE(sprite.HitTest(c.x, c.y, c.pixelTest, true)) << "invisible";
        sprite.Show();
        EXPECT_EQ(sprite.HitTest(c.x, c.y, c.pixelTest, true), c.hit);
    }
}

// Sprites that show the same picture at the same time share its tiles: it
// is decoded and uploaded once, whatever the case of its name. Nothing is
// kept once the last of them lets go.
TEST_F(SpriteTest, SpritesShowingOnePictureShareItsTiles) {
    SetMaxTexture(32);
    WritePicture("pics/wide.png", 64, 16, true, 0xFF336699u);
    WritePicture("pics/other.png", 8, 8, true, 0xFF000000u);
    // Held by pointer so that it can be destroyed while the second sprite is still using the
    // tiles.
    auto first = std::make_unique<CSprite>();
    ASSERT_TRUE(first->Create("pics\\wide.png"));
    EXPECT_EQ(device.textures.LiveCount(), 2);
    CSprite second, other;
    ASSERT_TRUE(second.Create("PICS\\Wide.png"));
    EXPECT_EQ(device.textures.LiveCount(), 2) << "shared, not made again";
    EXPECT_EQ(second.tileSet->tiles, first->tileSet->tiles);
    // The second sprite takes part in no decoding of its own, so the size, tile side and format
    // have to reach it along with the shared tiles.
    EXPECT_EQ(second.imageWidth, 64);
    EXPECT_EQ(second.imageHeight, 16);
    EXPECT_EQ(second.tileSize, 32);
    EXPECT_EQ(second.sourceFormat, platform::fmt::A8R8G8B8);
    ASSERT_TRUE(other.Create("pics\\other.png"));
    EXPECT_EQ(device.textures.LiveCount(), 3) << "another picture is its own";

    // The first one going leaves the tiles to the second.
    first.reset();
    EXPECT_EQ(device.textures.LiveCount(), 3);
    second.Show();
    second.Draw();
    EXPECT_EQ(TakeDraws().size(), 2u);
    second.ReleaseImage();
    // Only the tile of the other picture is left, since the second sprite was the last one holding
    // the shared pair.
    EXPECT_EQ(device.textures.LiveCount(), 1);
    CSprite again;
    ASSERT_TRUE(again.Create("pics\\wide.png"));
    EXPECT_EQ(device.textures.LiveCount(), 3) << "loaded anew";
}

TEST_F(SpriteTest, MissingOrBrokenPictureFailsAndDrawsNothing) {
    dir.Write("broken.png", "not a picture");
    for (const char* path : {"missing.png", "broken.png", "", "../outside.png"}) {
        SCOPED_TRACE(path);
        CSprite sprite;
        EXPECT_FALSE(sprite.Create(path));
        // The name is stored even when the load fails, while the sizes stay zero.
        EXPECT_STREQ(sprite.name, path);
        EXPECT_EQ(sprite.imageWidth, 0);
        EXPECT_EQ(sprite.width, 0);
        sprite.Show();
        sprite.Draw();
        EXPECT_TRUE(TakeDraws().empty());
        // Visibility is not demanded here, so the miss is due to the sprite having no area.
        EXPECT_FALSE(sprite.HitTest(0, 0, false, false));
    }
    EXPECT_EQ(device.textures.LiveCount(), 0);

    // A load that cannot make all its textures keeps the tiles it made.
    SetMaxTexture(32);
    WritePicture("big.png", 96, 32, true, 0xFFFFFFFFu);
    // The picture needs 96 / 32 = 3 tiles, so the third texture is refused. Create still succeeds,
    // and tileCount counts the tiles that exist, which keeps Draw from reaching for the missing
    // one.
    device.textures.createBudget = 2;
    CSprite partial;
    EXPECT_TRUE(partial.Create("big.png"));
    EXPECT_EQ(partial.tileSet->tileCount, 2);
    partial.Show();
    partial.Draw();
    EXPECT_EQ(TakeDraws().size(), 2u);
}

// Decodes into the rows it is given, then fails: a picture damaged past its
// header.
class FailingOnceDecoded : public fake::FakeImageDecoder {
public:
    bool DecodeInto(const uint8_t* data, size_t size, platform::ImageType type, platform::TexelOrder order,
                    const platform::RowsFor& rowsFor, platform::ImageInfo& info) override {
        // The header goes into a local, so the caller's info stays untouched and a failed decode
        // reports no size.
        platform::ImageInfo picture;
        if (!ReadInfo(data, size, type, picture)) return false;
        (void)order;
        (void)info;
        // Asking for the rows makes the caller provide the destination, so the failure comes when
        // there is already something to clean up.
        const platform::PixelRows rows = rowsFor(picture);
        // There may be no rows to write to. Where there are, one texel is written, so that the
        // destination is left half done and not merely unused.
        if (rows.pixels != nullptr) rows.pixels[0] = 0xFF123456u;
        return false;
    }
};

// A picture of one tile is decoded straight into its texture's kept copy;
// one of several tiles into a buffer and copied into each.
TEST_F(SpriteTest, OneTilePicturesAreDecodedStraightIntoTheirTexture) {
    std::vector<uint32_t> pixels(size_t(40) * 20);
    // Scrambling the index gives neighbouring pixels unrelated colours, so a shifted row or a
    // wrong tile offset shows up.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    WritePicture("p.png", 40, 20, true, pixels);
    // Compares every texel of every tile with the picture and expects zero wherever the tile
    // reaches past it. It works for one tile or several, as it takes the layout from the sprite.
    auto holds = [&](const CSprite& sprite) {
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        for (int row = 0; row < sprite.tileSet->rows; ++row)
            for (int column = 0; column < sprite.tileSet->columns; ++column) {
                std::vector<uint32_t> texels;
                int w = 0, h = 0;
                if (!device.ReadTexture(sprite.tileSet->tiles[size_t(row * sprite.tileSet->columns + column)], texels, w,
                                        h))
                    return ::testing::AssertionFailure() << "no texture";
                const int tile = sprite.tileSize;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const int px = column * tile + x, py = row * tile + y;
                        // With tiles of 32, texel 7 of the second column is picture column 39, the
                        // last; texel 8 would be column 40 and must be clear. The bounds are
                        // tested first, so the picture is never indexed outside its 40 x 20
                        // pixels.
                        const uint32_t want = x < tile && y < tile && px < 40 && py < 20 ? pixels[size_t(py * 40 + px)] : 0u;
                        if (texels[size_t(y * w + x)] != want)
                            return ::testing::AssertionFailure() << "texel " << px << "," << py;
                    }
            }
        return result;
    };
    {
        // The counters run on for the life of the device, so the checks below compare against
        // their values from before the load.
        const int locks = device.textures.locks, made = device.textures.created;
        CSprite sprite;
        ASSERT_TRUE(sprite.Create("p.png"));
        // The single lock is the decoder writing into the texture's own memory.
        EXPECT_EQ(device.textures.locks, locks + 1);
        EXPECT_EQ(device.textures.created, made + 1);
        EXPECT_TRUE(holds(sprite));
    }
    {
        SetMaxTexture(32);
        const int locks = device.textures.locks;
        // The earlier sprite ended with its block. Were it still alive, this one would share its
        // single tile and the new limit would have no effect.
        CSprite sprite;
        ASSERT_TRUE(sprite.Create("p.png"));
        EXPECT_EQ(sprite.tileSet->tileCount, 2);
        // No lock at all: the pieces are copied in from the buffer by another route.
        EXPECT_EQ(device.textures.locks, locks);
        EXPECT_TRUE(holds(sprite));
        SetMaxTexture(1024);
    }
    EXPECT_EQ(device.textures.LiveCount(), 0);

    // Damaged past its header: the texture made for it goes, the size stays unknown.
    FailingOnceDecoded failing;
    {
        // The failing decoder is in force only until this block ends; the load after it uses the
        // usual one again.
        const platform::ScopedServices withFailing{platform::InstalledServicesWith(&failing)};
        CSprite sprite;
        EXPECT_FALSE(sprite.Create("p.png"));
        EXPECT_EQ(sprite.imageWidth, 0);
        EXPECT_EQ(device.textures.LiveCount(), 0);
    }
    // No texture to be had: the picture's size is known, nothing is drawn.
    device.textures.createBudget = 0;
    CSprite sprite;
    EXPECT_FALSE(sprite.Create("p.png"));
    // Unlike a failed decode, a refused texture leaves the size set, because the header had been
    // read by then.
    EXPECT_EQ(sprite.imageWidth, 40);
    EXPECT_EQ(sprite.imageHeight, 20);
    EXPECT_EQ(device.textures.LiveCount(), 0);
    device.textures.createBudget = -1;
}

TEST_F(SpriteTest, LoosePicturesNeverComeFromOutsideTheContentFolder) {
    WritePicture("outside.png", 8, 8, true, 0xFFFFFFFFu);
    dir.MakeFolder("content");
    const auto home = std::filesystem::current_path();
    // The content folder is the current one, so moving into the subfolder puts the picture just
    // outside it. The setting belongs to the whole process and has to be put back.
    std::filesystem::current_path(dir.path() / "content");
    CSprite sprite;
    EXPECT_FALSE(sprite.Create("..\\outside.png"));
    EXPECT_FALSE(sprite.Create("../outside.png"));
    // An absolute path is refused as well, not only the two spellings that climb to the parent
    // folder.
    EXPECT_FALSE(sprite.Create((dir.path() / "outside.png").c_str()));
    std::filesystem::current_path(home);
    // The same file loads once its own folder is the content folder, so the refusals above were
    // due to the place and not to the picture.
    EXPECT_TRUE(sprite.Create("outside.png"));
}

TEST_F(SpriteTest, TilesSurviveADeviceReset) {
    WritePicture("a.png", 64, 64, true, 0xFFFFFFFFu);
    CSprite sprite;
    ASSERT_TRUE(sprite.Create("a.png"));
    sprite.Show();
    device.LoseDevice();
    device.Present();
    // The sprite hears of the loss before the device is reset and of the recovery after it; the
    // draw that follows must find its tiles usable.
    sprite.OnLostDevice();
    ASSERT_EQ(device.Reset({}), platform::DeviceResult::Ok);
    sprite.OnResetDevice();
    TakeDraws();
    sprite.Draw();
    const auto calls = TakeDraws();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].drawn);
    EXPECT_EQ(device.textures.misuse, 0);
}

TEST_F(SpriteTest, CreateReplacesThePictureAndPicturesComeFromArchivesFirst) {
    // The archived picture is 16 x 8 and the loose one 40 x 40, so the width alone tells which
    // copy was loaded.
    const auto inArchive = fake::EncodeFakeImage(16, 8, true, 0xFF112233u);
    dir.Write("data/pictures.dat", PackedArchive({{"pictures\\logo.png", std::string(inArchive.begin(), inArchive.end())}}));
    WritePicture("pictures/logo.png", 40, 40, true, 0xFF445566u);
    WritePicture("pictures/other.png", 20, 10, true, 0xFF445566u);
    CFileCache cache;

    CSprite sprite;
    ASSERT_TRUE(sprite.Create("pictures\\logo.png"));
    EXPECT_EQ(sprite.imageWidth, 16) << "the archive's copy wins over the loose file";
    ASSERT_TRUE(sprite.Create("Pictures\\OTHER.png"));
    EXPECT_EQ(sprite.imageWidth, 20) << "loose files resolve without regard to case";
    EXPECT_EQ(device.textures.LiveCount(), 1) << "the old picture was released";

    // A ".tga" the archive lacks comes as its ".png", decoded as one; the
    // sprite keeps the name it was given.
    ASSERT_TRUE(sprite.Create("pictures\\logo.tga"));
    // A width of 16 and not 40 shows that the substitute also came from the archive, ahead of the
    // loose file.
    EXPECT_EQ(sprite.imageWidth, 16);
    EXPECT_EQ(decoder.lastType, platform::ImageType::Png);
    EXPECT_STREQ(sprite.name, "pictures\\logo.tga");
}

}  // namespace
