// Textures and triangles on the real SDL renderer, headless: frames read back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "sdl/sdl_device.h"
#include "platform/sdl_platform.h"
#include "sdl_test_support.h"

namespace velmora_test {
namespace {

using platform::BlendMode;
using platform::DeviceResult;
using platform::Sampling;
using platform::TextureId;
using platform::TexturePool;
using platform::Vertex;

::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 2) {
    return ColourNear(got, want, tolerance);
}

// The renderer named by the hint for the devices made in the test.
class RendererChoice {
public:
    explicit RendererChoice(const char* name) {
        if (const char* old = SDL_GetHint(SDL_HINT_RENDER_DRIVER)) old_ = old;
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, name, SDL_HINT_OVERRIDE);
    }
    ~RendererChoice() {
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        if (!old_.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, old_.c_str());
    }

private:
    std::string old_;
};

// Each test picks its renderer before it makes the device.
class SdlDrawingTest : public DeviceFixture {
protected:
    SdlDrawingTest() : DeviceFixture(false) {}
    std::string RendererName() {
        SDL_RendererInfo info{};
        SDL_Renderer* r = SDL_GetRenderer(window);
        return r && SDL_GetRendererInfo(r, &info) == 0 ? info.name : "";
    }
    // A fresh device on the named renderer, which stays chosen for the rest
    // of the test; false where the machine lacks it (only OpenGL may be missing).
    bool MakeDeviceOn(const char* renderer, const platform::PresentParams& params = HeadlessParams()) {
        choice_.reset();
        choice_.emplace(renderer);
        MakeDevice(params);
        if (RendererName() == renderer) return true;
        EXPECT_STRNE(renderer, "software") << "the software renderer is always there";
        GTEST_LOG_(WARNING) << "no " << renderer << " renderer here";
        return false;
    }
    // A fresh window of the given size (the offscreen driver's OpenGL
    // surface keeps the size its window had when the first OpenGL renderer
    // was made on it) and a device on the named renderer in it; false where
    // the machine lacks the renderer or cannot make the window that size.
    bool MakeDeviceInWindow(const char* renderer, int width, int height) {
        device.reset();
        graphics.reset();
        HostFixture::TearDown();
        HostFixture::SetUp();
        if (HasFatalFailure()) return false;
        graphics = host->CreateGraphics();
        SDL_SetWindowSize(window, width, height);
        if (!MakeDeviceOn(renderer)) return false;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(SDL_GetRenderer(window), &w, &h);
        if (w == width && h == height) return true;
        GTEST_LOG_(WARNING) << "no " << width << " x " << height << " window here";
        return false;
    }
    // What the window shows after the present, bars and all, at its own size.
    std::vector<uint32_t> ReadWindow(int& width, int& height) {
        SDL_Renderer* r = SDL_GetRenderer(window);
        SDL_GetRendererOutputSize(r, &width, &height);
        std::vector<uint32_t> px(size_t(width) * size_t(height), 0u);
        // The logical size limits reading to the logical screen: off while reading.
        int lw = 0, lh = 0;
        SDL_RenderGetLogicalSize(r, &lw, &lh);
        SDL_Texture* target = SDL_GetRenderTarget(r);
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderSetLogicalSize(r, 0, 0);
        SDL_RenderSetViewport(r, nullptr);
        EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), width * 4), 0)
            << SDL_GetError();
        SDL_RenderSetLogicalSize(r, lw, lh);
        SDL_SetRenderTarget(r, target);
        return px;
    }
    // A texture of one colour.
    TextureId Solid(int w, int h, uint32_t argb, TexturePool pool = TexturePool::Managed) {
        const TextureId t = device->CreateTexture(w, h, pool);
        EXPECT_NE(t, 0u);
        const std::vector<uint32_t> px(size_t(w) * size_t(h), argb);
        EXPECT_TRUE(device->UpdateTexture(t, 0, 0, w, h, px.data(), w));
        return t;
    }
    // The frame after drawing the texture over a side x side square at the
    // top-left of a frame cleared to `background`.
    std::vector<uint32_t> DrawOverClear(TextureId t, uint32_t background, float side, BlendMode blend) {
        device->Clear(background);
        Vertex q[6];
        Rect(q, 0, 0, side, side, 0xFFFFFFFFu);
        device->DrawTriangles(t, q, 6, blend);
        return PresentAndRead();
    }
    // A quad (two triangles) from its four corners, top-left first, clockwise.
    static void Quad(Vertex (&q)[6], const float (&x)[4], const float (&y)[4], uint32_t argb, float u0 = 0,
                     float v0 = 0, float u1 = 1, float v1 = 1) {
        const Vertex c[4] = {{x[0], y[0], u0, v0, argb},
                             {x[1], y[1], u1, v0, argb},
                             {x[2], y[2], u1, v1, argb},
                             {x[3], y[3], u0, v1, argb}};
        q[0] = c[0], q[1] = c[1], q[2] = c[2], q[3] = c[0], q[4] = c[2], q[5] = c[3];
    }
    static void Rect(Vertex (&q)[6], float l, float t, float r, float b, uint32_t argb, float u0 = 0, float v0 = 0,
                     float u1 = 1, float v1 = 1) {
        Quad(q, {l, r, r, l}, {t, t, b, b}, argb, u0, v0, u1, v1);
    }

private:
    std::optional<RendererChoice> choice_;
};

TEST_F(SdlDrawingTest, HeadlessRunsDrawOnOpenGlAndReportThePinnedTextureSize) {
    MakeDevice();
    // The software renderer only when this machine has no OpenGL through EGL.
    const std::string name = RendererName();
    EXPECT_TRUE(name == "opengl" || name == "software") << name;
    if (name != "opengl") GTEST_LOG_(WARNING) << "no OpenGL renderer here: drawing in software";
    EXPECT_EQ(device->GetCaps().maxTextureWidth, 2048);
    EXPECT_EQ(device->GetCaps().maxTextureHeight, 2048);
    EXPECT_NE(device->CreateTexture(2048, 2048, TexturePool::Managed), 0u);
    EXPECT_EQ(device->CreateTexture(2049, 16, TexturePool::Managed), 0u);
    EXPECT_EQ(device->CreateTexture(0, 16, TexturePool::Managed), 0u);
}

TEST_F(SdlDrawingTest, RotatedTintedHalfTransparentQuad) {
    MakeDevice();
    // Left half red, right half green: where the halves land shows the turn.
    const TextureId t = device->CreateTexture(64, 64, TexturePool::Managed);
    std::vector<uint32_t> px(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) px[size_t(y) * 64 + size_t(x)] = x < 32 ? 0xFFFF0000u : 0xFF00FF00u;
    ASSERT_TRUE(device->UpdateTexture(t, 0, 0, 64, 64, px.data(), 64));

    // Turned 90 degrees clockwise about (400, 300), 200 pixels a side,
    // tinted half grey at half alpha.
    const float cx = 400, cy = 300, half = 100;
    auto corner = [&](float dx, float dy, float angle, float& x, float& y) {
        x = cx + dx * std::cos(angle) - dy * std::sin(angle);
        y = cy + dx * std::sin(angle) + dy * std::cos(angle);
    };
    for (float degrees : {90.0f, 45.0f}) {
        SCOPED_TRACE(degrees);
        const float a = degrees * 3.14159265f / 180.0f;
        float x[4], y[4];
        corner(-half, -half, a, x[0], y[0]);
        corner(half, -half, a, x[1], y[1]);
        corner(half, half, a, x[2], y[2]);
        corner(-half, half, a, x[3], y[3]);
        Vertex q[6];
        Quad(q, x, y, 0x80808080u);
        device->Clear(0xFF0000FFu);
        device->DrawTriangles(t, q, 6, BlendMode::Alpha);
        const auto frame = PresentAndRead();
        // Half of (red x 0.5) over blue: (64, 0, 127); green likewise.
        const uint32_t redOverBlue = 0xFF40007Fu, greenOverBlue = 0xFF00407Fu;
        if (degrees == 90.0f) {
            // The texture's left (red) is now on top, its right below.
            EXPECT_TRUE(Near(At(frame, 400, 250), redOverBlue));
            EXPECT_TRUE(Near(At(frame, 400, 350), greenOverBlue));
            EXPECT_TRUE(Near(At(frame, 310, 210), redOverBlue));
            EXPECT_TRUE(Near(At(frame, 520, 300), 0xFF0000FFu));  // outside
        } else {
            // A diamond: the unturned corners are outside, its tips inside.
            EXPECT_TRUE(Near(At(frame, 400 + 130, 300), greenOverBlue));
            EXPECT_TRUE(Near(At(frame, 400 - 130, 300), redOverBlue));
            EXPECT_TRUE(Near(At(frame, 400 + 90, 300 - 90), 0xFF0000FFu));
            EXPECT_TRUE(Near(At(frame, 400 - 90, 300 + 90), 0xFF0000FFu));
        }
    }
}

TEST_F(SdlDrawingTest, AlphaZeroTexelsDrawNothingInEveryMode) {
    MakeDevice();
    // Texel 0: alpha 0 with a bright colour; texel 1: opaque orange.
    const TextureId t = device->CreateTexture(2, 1, TexturePool::Managed);
    const uint32_t px[2] = {0x00FFFFFFu, 0xFFFF8000u};
    ASSERT_TRUE(device->UpdateTexture(t, 0, 0, 2, 1, px, 2));
    struct Row {
        BlendMode blend;
        uint32_t opaqueTexel;  // what texel 1 makes of the grey background
    };
    const Row rows[] = {
        {BlendMode::Opaque, 0xFFFF8000u},
        {BlendMode::Alpha, 0xFFFF8000u},
        {BlendMode::Additive, 0xFFFFFF80u},  // clamped
        {BlendMode::Modulate, 0xFF804000u},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.blend));
        device->Clear(0xFF808080u);
        Vertex q[6];
        Rect(q, 100, 100, 300, 200, 0xFFFFFFFFu);
        device->DrawTriangles(t, q, 6, r.blend);
        const auto frame = PresentAndRead();
        EXPECT_TRUE(Near(At(frame, 150, 150), 0xFF808080u));  // over texel 0
        EXPECT_TRUE(Near(At(frame, 250, 150), r.opaqueTexel));
    }
    // Triangles of vertex alpha 0 draw nothing either, whatever the blend.
    device->Clear(0xFF808080u);
    Vertex q[6];
    Rect(q, 100, 100, 300, 200, 0x00FFFFFFu);
    device->DrawTriangles(t, q, 6, BlendMode::Additive);
    device->DrawTriangles(t, q, 6, BlendMode::Opaque);
    EXPECT_TRUE(Near(At(PresentAndRead(), 250, 150), 0xFF808080u));
}

// A texture is drawn from what it holds however it got there: never updated
// (transparent), a first update of part of it, a later update of a part of
// wider rows, and a later update with coloured alpha-0 texels.
TEST_F(SdlDrawingTest, TexturesDrawWhatTheyHoldAfterEveryKindOfUpdate) {
    MakeDevice();
    const TextureId untouched = device->CreateTexture(4, 4, TexturePool::Managed);
    const TextureId t = device->CreateTexture(4, 4, TexturePool::Managed);
    ASSERT_NE(untouched, 0u);
    ASSERT_NE(t, 0u);
    // The top-left 2 x 2 first, from rows of 3 texels.
    const uint32_t red[6] = {0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u};
    ASSERT_TRUE(device->UpdateTexture(t, 0, 0, 2, 2, red, 3));
    auto draw = [&](BlendMode blend) {
        device->Clear(0xFF808080u);
        Vertex q[6];
        Rect(q, 0, 0, 40, 40, 0xFFFFFFFFu);
        device->DrawTriangles(untouched, q, 6, blend);
        Rect(q, 100, 0, 140, 40, 0xFFFFFFFFu);
        device->DrawTriangles(t, q, 6, blend);
        return PresentAndRead();
    };
    for (BlendMode blend : {BlendMode::Alpha, BlendMode::Additive}) {
        SCOPED_TRACE(int(blend));
        const auto frame = draw(blend);
        EXPECT_TRUE(Near(At(frame, 20, 20), 0xFF808080u));  // the untouched texture adds nothing
        EXPECT_TRUE(Near(At(frame, 105, 5), blend == BlendMode::Alpha ? 0xFFFF0000u : 0xFFFF8080u));
        EXPECT_TRUE(Near(At(frame, 135, 35), 0xFF808080u));  // the rest is transparent
    }
    // Later updates: blue from rows of 3, then alpha-0 white over the red.
    const uint32_t blue[3] = {0xFF0000FFu, 0xFF0000FFu, 0xFFFFFFFFu};
    ASSERT_TRUE(device->UpdateTexture(t, 2, 3, 2, 1, blue, 3));
    const uint32_t clearWhite[2] = {0x00FFFFFFu, 0x00FFFFFFu};
    ASSERT_TRUE(device->UpdateTexture(t, 0, 0, 2, 1, clearWhite, 2));
    const auto frame = draw(BlendMode::Additive);
    EXPECT_TRUE(Near(At(frame, 135, 35), 0xFF8080FFu));
    EXPECT_TRUE(Near(At(frame, 105, 5), 0xFF808080u));  // alpha 0 adds nothing
    EXPECT_TRUE(Near(At(frame, 105, 15), 0xFFFF8080u));
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(device->ReadTexture(t, px, w, h));
    EXPECT_EQ(px[0], 0x00FFFFFFu);  // the kept copy keeps what the game gave
    EXPECT_EQ(px[15], 0xFF0000FFu);
}

// Textures given back are made again for the next ones of their size; a new
// texture must still show nothing but what it was given, on either renderer
// and after a reset.
TEST_F(SdlDrawingTest, ANewTextureShowsNothingOfTheOneBeforeIt) {
    for (const char* renderer : {"opengl", "software"}) {
        SCOPED_TRACE(renderer);
        if (!MakeDeviceOn(renderer)) continue;
        auto draw = [&](TextureId t) {
            device->Clear(0xFF808080u);
            Vertex q[6];
            Rect(q, 0, 0, 40, 40, 0xFFFFFFFFu);
            device->DrawTriangles(t, q, 6, BlendMode::Alpha);
            return PresentAndRead();
        };
        auto giveBackRed = [&] {
            const TextureId old = Solid(4, 4, 0xFFFF0000u);
            ASSERT_TRUE(Near(At(draw(old), 20, 20), 0xFFFF0000u));
            device->DestroyTexture(old);
        };
        giveBackRed();
        const TextureId untouched = device->CreateTexture(4, 4, TexturePool::Managed);
        ASSERT_NE(untouched, 0u);
        EXPECT_TRUE(Near(At(draw(untouched), 20, 20), 0xFF808080u));
        device->DestroyTexture(untouched);

        giveBackRed();
        const TextureId corner = device->CreateTexture(4, 4, TexturePool::Managed);
        const uint32_t green[4] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
        ASSERT_TRUE(device->UpdateTexture(corner, 0, 0, 2, 2, green, 2));
        auto frame = draw(corner);
        EXPECT_TRUE(Near(At(frame, 5, 5), 0xFF00FF00u));
        EXPECT_TRUE(Near(At(frame, 35, 35), 0xFF808080u));
        device->DestroyTexture(corner);

        giveBackRed();
        SDL_Event e{};
        e.type = SDL_RENDER_DEVICE_RESET;
        Push(e);
        Drain(*host);
        ASSERT_EQ(device->Reset(HeadlessParams()), DeviceResult::Ok);
        const TextureId afterReset = device->CreateTexture(4, 4, TexturePool::Managed);
        ASSERT_NE(afterReset, 0u);
        EXPECT_TRUE(Near(At(draw(afterReset), 20, 20), 0xFF808080u));
        device.reset();
    }
}

TEST_F(SdlDrawingTest, AdditiveIsOneOneOnOpenGl) {
    MakeDevice();
    if (RendererName() != "opengl") GTEST_SKIP() << "no OpenGL renderer";
    // Alpha plays no part in ONE/ONE: half alpha adds the full colour.
    const TextureId t = Solid(8, 8, 0x80643219u);
    device->Clear(0xFF0A141Eu);
    Vertex q[6];
    Rect(q, 0, 0, 100, 100, 0xFFFFFFFFu);
    device->DrawTriangles(t, q, 6, BlendMode::Additive);
    // And the vertex colour tints what is added.
    Rect(q, 200, 0, 300, 100, 0xFF808080u);
    device->DrawTriangles(t, q, 6, BlendMode::Additive);
    // Untextured: the vertex colour alone is added.
    Rect(q, 400, 0, 500, 100, 0x80643219u);
    device->DrawTriangles(0, q, 6, BlendMode::Additive);
    const auto frame = PresentAndRead();
    EXPECT_TRUE(Near(At(frame, 50, 50), 0xFF6E4637u));
    EXPECT_TRUE(Near(At(frame, 250, 50), 0xFF3C2D2Bu));
    EXPECT_TRUE(Near(At(frame, 450, 50), 0xFF6E4637u));
}

TEST_F(SdlDrawingTest, AdditiveFallsBackToSdlsAddInSoftware) {
    RendererChoice software("software");
    MakeDevice();
    ASSERT_EQ(RendererName(), "software");
    // SDL's additive mode weighs the colour by alpha: half of it is added.
    const TextureId t = Solid(8, 8, 0x80643219u);
    device->Clear(0xFF0A141Eu);
    Vertex q[6];
    Rect(q, 0, 0, 100, 100, 0xFFFFFFFFu);
    device->DrawTriangles(t, q, 6, BlendMode::Additive);
    const auto frame = PresentAndRead();
    EXPECT_TRUE(Near(At(frame, 50, 50), 0xFF3C2D2Bu, 3));
    // The alpha test holds there too.
    const TextureId clear = Solid(8, 8, 0x00FFFFFFu);
    device->Clear(0xFF0A141Eu);
    device->DrawTriangles(clear, q, 6, BlendMode::Additive);
    device->DrawTriangles(clear, q, 6, BlendMode::Modulate);
    device->DrawTriangles(clear, q, 6, BlendMode::Opaque);
    EXPECT_TRUE(Near(At(PresentAndRead(), 50, 50), 0xFF0A141Eu));
}

// Frames as busy as the game's: a background tile and a video tile larger
// than the screen, a large tile drawn smaller, a crowd of scaled, rotated
// and tinted sprites, scaled additive glows and lines of text, on every
// renderer (the software one is the game's fallback).
TEST_F(SdlDrawingTest, BusyFramesDrawOnEveryRenderer) {
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        if (!MakeDeviceOn(renderer)) continue;
        auto fonts = platform::CreateSdlFontService();
        const platform::FontId font = fonts->CreateFont("DejaVu Sans", 24, false, false);
        ASSERT_NE(font, 0);
        const TextureId background = Solid(1024, 1024, 0xFF203040u);
        const TextureId large = Solid(2048, 2048, 0xFF405060u);
        const TextureId video = device->CreateTexture(1024, 1024, TexturePool::Default);
        ASSERT_NE(video, 0u);
        std::vector<uint32_t> sprite(64 * 64);
        for (int i = 0; i < 64 * 64; ++i) sprite[size_t(i)] = (i % 7 == 0) ? 0u : 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        const TextureId sprites = device->CreateTexture(64, 64, TexturePool::Managed);
        ASSERT_TRUE(device->UpdateTexture(sprites, 0, 0, 64, 64, sprite.data(), 64));
        const TextureId glow = Solid(32, 32, 0xFF302010u);
        std::vector<uint32_t> frame(800 * 600);
        // A tile as sprites send it: corners top-left, top-right, bottom-left,
        // bottom-right, in two triangles sharing the diagonal.
        auto tile = [](Vertex (&q)[6], float l, float t, float r, float b) {
            const Vertex c[4] = {{l, t, 0, 0, 0xFFFFFFFFu}, {r, t, 1, 0, 0xFFFFFFFFu}, {l, b, 0, 1, 0xFFFFFFFFu},
                                 {r, b, 1, 1, 0xFFFFFFFFu}};
            q[0] = c[0], q[1] = c[1], q[2] = c[2], q[3] = c[2], q[4] = c[1], q[5] = c[3];
        };
        for (int f = 0; f < 6; ++f) {
            SCOPED_TRACE(f);
            device->Clear(0xFF000000u);
            Vertex q[6];
            tile(q, 0, 0, 1024, 1024);
            device->DrawTriangles(background, q, 6, BlendMode::Alpha);
            tile(q, 600, 0, 800, 200);
            device->DrawTriangles(large, q, 6, BlendMode::Alpha);
            // A new video frame every frame, drawn where the movie stands.
            const uint32_t videoColour = 0xFF000000u | uint32_t(40 * f) << 16 | 0x8000u | uint32_t(200 - 30 * f);
            std::fill(frame.begin(), frame.end(), videoColour);
            ASSERT_TRUE(device->UpdateTexture(video, 0, 0, 800, 600, frame.data(), 800));
            tile(q, -16, 72, 1008, 1096);
            device->DrawTriangles(video, q, 6, BlendMode::Alpha);
            // The crowd keeps to the lower half and beyond the screen's edges.
            for (int i = 0; i < 300; ++i) {
                const float cx = float((i * 37 + f * 5) % 860) - 30, cy = float(430 + (i * 53) % 200);
                const float half = 16.0f + float(i % 5) * 8.0f, angle = float(i) * 0.3f + float(f) * 0.1f;
                const float c = std::cos(angle) * half, sn = std::sin(angle) * half;
                const uint32_t tint = i % 3 == 0 ? 0x80FF8040u : 0xFFFFFFFFu;
                Quad(q, {cx - c + sn, cx + c + sn, cx + c - sn, cx - c - sn},
                     {cy - sn - c, cy + sn - c, cy + sn + c, cy - sn + c}, tint);
                device->DrawTriangles(sprites, q, 6, BlendMode::Alpha);
                if (i % 10 == 0) {
                    Rect(q, cx - 3 * half, cy - 3 * half, cx + 3 * half, cy + 3 * half, 0xFFFFFFFFu);
                    device->DrawTriangles(glow, q, 6, BlendMode::Additive, Sampling::Linear);
                }
            }
            for (int line = 0; line < 4; ++line) {
                const char text[] = "Long ago the lamp was lit.";
                fonts->DrawText(font, *device, 20, 80 + line * 40, 0xFFFFFFFFu, text, sizeof text - 1);
            }
            device->DrawLine(0, 599, 799, 300, 0xFFFF0000u);
            const auto shown = PresentAndRead();
            ASSERT_EQ(shown.size(), 800u * 600u);
            // What only one picture covers shows that picture's texels.
            EXPECT_TRUE(Near(At(shown, 300, 30), 0xFF203040u));
            EXPECT_TRUE(Near(At(shown, 700, 30), 0xFF405060u));
            for (int y = 74; y < 280; y += 7)
                for (int x = 500; x < 784; x += 7) ASSERT_TRUE(Near(At(shown, x, y), videoColour)) << x << "," << y;
            int text = 0;
            for (int y = 80; y < 240; ++y)
                for (int x = 20; x < 400; ++x) text += Near(At(shown, x, y), 0xFFFFFFFFu, 8) ? 1 : 0;
            EXPECT_GT(text, 500);
        }
        fonts->DestroyFont(font);
        fonts.reset();
        for (TextureId t : {background, large, video, sprites, glow}) device->DestroyTexture(t);
        device.reset();
    }
}

// Pictures drawn as sprites draw their tiles: the part of a tile that holds
// picture, corners top-left, top-right, bottom-left, bottom-right. Unturned
// and 1:1, every renderer shows the picture's texels exactly where they
// belong (the software one copies such quads; its triangle filler leaves
// seams along the diagonal and shifts partial tiles).
TEST_F(SdlDrawingTest, UnturnedTilesLandTexelForTexelOnEveryRenderer) {
    // A busy picture with one-pixel frames in it, as button frames are.
    const int side = 1024, pw = 800, ph = 600;
    std::vector<uint32_t> picture(size_t(side) * side, 0u);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const bool frame = ((x % 97 == 13 || x % 97 == 80) && y % 61 >= 10 && y % 61 <= 50) ||
                               ((y % 61 == 10 || y % 61 == 50) && x % 97 >= 13 && x % 97 <= 80);
            picture[size_t(y) * side + size_t(x)] =
                frame ? 0xFFFFFF00u : 0xFF000000u | (uint32_t(x * 2654435761u + y * 40503u) >> 8 & 0x7F7F7Fu);
        }
    // A small partial tile, and beside its picture a part of one colour.
    const int small = 128, sw = 100, sh = 70;
    std::vector<uint32_t> sprite(size_t(small) * small, 0xFF11AA55u);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            sprite[size_t(y) * small + size_t(x)] = 0xFF000000u | (uint32_t(x * 40503u + y * 2654435761u) >> 8);
    auto tile = [](Vertex (&q)[6], float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                   uint32_t argb) {
        const Vertex c[4] = {{x, y, u0, v0, argb}, {x + w, y, u1, v0, argb}, {x, y + h, u0, v1, argb},
                             {x + w, y + h, u1, v1, argb}};
        q[0] = c[0], q[1] = c[1], q[2] = c[2], q[3] = c[2], q[4] = c[1], q[5] = c[3];
    };
    const float su = float(sw) / small, sv = float(sh) / small;
    // Where each sprite stands, whether it is mirrored, and its tint.
    struct Case { float x, y; bool mirrored; uint32_t tint; };
    const Case cases[] = {{37, 53, false, 0xFFFFFFFFu}, {203.25f, 61.75f, false, 0xFFFFFFFFu},
                          {371.7f, 40.2f, false, 0xFFFFFFFFu}, {520, 300, true, 0xFFFFFFFFu},
                          {40, 400, false, 0xFF808080u}};
    std::vector<std::vector<uint32_t>> shown;
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        if (!MakeDeviceOn(renderer)) continue;
        const TextureId background = device->CreateTexture(side, side, TexturePool::Managed);
        const TextureId sprites = device->CreateTexture(small, small, TexturePool::Managed);
        ASSERT_TRUE(device->UpdateTexture(background, 0, 0, side, side, picture.data(), side));
        ASSERT_TRUE(device->UpdateTexture(sprites, 0, 0, small, small, sprite.data(), small));
        device->Clear(0xFF000000u);
        Vertex q[6];
        tile(q, 0, 0, float(pw), float(ph), 0, 0, float(pw) / side, float(ph) / side, 0xFFFFFFFFu);
        device->DrawTriangles(background, q, 6, BlendMode::Alpha);
        auto frame = PresentAndRead();
        ASSERT_EQ(frame.size(), 800u * 600u);
        int wrong = 0;
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) wrong += At(frame, x, y) != picture[size_t(y) * side + size_t(x)] ? 1 : 0;
        EXPECT_EQ(wrong, 0) << "pixels of the picture drawn 1:1 that are not its texels";

        device->Clear(0xFF000000u);
        for (const Case& c : cases) {
            if (c.mirrored) tile(q, c.x, c.y, float(sw), float(sh), su, 0, 0, sv, c.tint);
            else tile(q, c.x, c.y, float(sw), float(sh), 0, 0, su, sv, c.tint);
            device->DrawTriangles(sprites, q, 6, BlendMode::Alpha);
        }
        // Untinted after a tinted one: turned, from the part of one colour.
        const float cx = 600, cy = 120, half = 20, t0 = 110.0f / small, t1 = 126.0f / small;
        Quad(q, {cx, cx + half, cx, cx - half}, {cy - half, cy, cy + half, cy}, 0xFFFFFFFFu, t0, t0, t1, t1);
        device->DrawTriangles(sprites, q, 6, BlendMode::Alpha);
        // And over it, in the same batch, an unturned bit of the picture.
        tile(q, cx - 5, cy - 5, 10, 10, 0, 0, 10.0f / small, 10.0f / small, 0xFFFFFFFFu);
        device->DrawTriangles(sprites, q, 6, BlendMode::Alpha);
        frame = PresentAndRead();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
            // The pixels whose centres the quad holds.
            const int left = int(std::ceil(c.x - 0.5f)), top = int(std::ceil(c.y - 0.5f));
            int wrongHere = 0;
            for (int y = top - 2; y < top + sh + 2; ++y)
                for (int x = left - 2; x < left + sw + 2; ++x) {
                    const int tx = c.mirrored ? sw - 1 - (x - left) : x - left, ty = y - top;
                    uint32_t want = tx >= 0 && tx < sw && ty >= 0 && ty < sh ? sprite[size_t(ty) * small + size_t(tx)]
                                                                             : 0xFF000000u;
                    if (c.tint != 0xFFFFFFFFu) {
                        // Half of each channel, as the tint multiplies.
                        want = 0xFF000000u | ((want >> 16 & 0xFFu) * 128 / 255) << 16 |
                               ((want >> 8 & 0xFFu) * 128 / 255) << 8 | ((want & 0xFFu) * 128 / 255);
                        wrongHere += Near(At(frame, x, y), want, 8) ? 0 : 1;
                    } else {
                        wrongHere += At(frame, x, y) != want ? 1 : 0;
                    }
                }
            EXPECT_EQ(wrongHere, 0) << "pixels off where the sprite stands";
        }
        EXPECT_EQ(At(frame, int(cx), int(cy) - 15), 0xFF11AA55u);
        EXPECT_EQ(At(frame, int(cx), int(cy)), sprite[5 * small + 5]);
        shown.push_back(std::move(frame));
        device->DestroyTexture(background);
        device->DestroyTexture(sprites);
        device.reset();
    }
    if (shown.size() == 2) {
        // Where OpenGL puts the untinted sprites, the software renderer does.
        int differ = 0;
        for (int y = 0; y < 380; ++y)
            for (int x = 0; x < 800; ++x) differ += At(shown[0], x, y) != At(shown[1], x, y) ? 1 : 0;
        EXPECT_LT(differ, 200) << "only the turned quad's edges may differ";
    }
}

// The windows the scaled tests draw in: the logical screen 1:1, and scaled
// by 1.5 with bars above and below, and by 5/3 with bars at the sides.
struct WindowSize {
    int width, height;
};
constexpr WindowSize kWindowSizes[] = {{800, 600}, {1200, 1000}, {1400, 1000}};

// Where the logical screen lands in a window: scaled to fit, centred.
struct Letterbox {
    int x, y, width, height;
};
Letterbox LetterboxIn(int width, int height) {
    const float scale = std::min(float(width) / 800.0f, float(height) / 600.0f);
    const int w = int(std::floor(800.0f * scale)), h = int(std::floor(600.0f * scale));
    return {(width - w) / 2, (height - h) / 2, w, h};
}

// Window pixels that are not what one linear scale of the 800 x 600 frame
// gives at their centres (as a monitor scales an 800 x 600 mode), the bars
// black, within the rounding of the renderers' filters.
int PixelsOffTheLinearScale(const std::vector<uint32_t>& window, int width, int height,
                            const std::vector<uint32_t>& frame) {
    const Letterbox box = LetterboxIn(width, height);
    // Where each window column and row falls in the frame: the texel before
    // it and the weight of the one after.
    struct Tap {
        int at;
        float weight;
    };
    auto taps = [](int count, int offset, int size, int frameSize) {
        std::vector<Tap> out(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const float f = (float(i - offset) + 0.5f) * float(frameSize) / float(size) - 0.5f;
            const int at = int(std::floor(f));
            out[size_t(i)] = {at, f - float(at)};
        }
        return out;
    };
    const std::vector<Tap> columns = taps(width, box.x, box.width, 800), rows = taps(height, box.y, box.height, 600);
    auto texel = [&](int x, int y) {
        return frame[size_t(std::clamp(y, 0, 599)) * 800 + size_t(std::clamp(x, 0, 799))];
    };
    int off = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t got = window[size_t(y) * size_t(width) + size_t(x)];
            const bool inside = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
            const Tap cx = columns[size_t(x)], cy = rows[size_t(y)];
            const uint32_t p00 = texel(cx.at, cy.at), p10 = texel(cx.at + 1, cy.at);
            const uint32_t p01 = texel(cx.at, cy.at + 1), p11 = texel(cx.at + 1, cy.at + 1);
            bool near = true;
            for (int shift = 0; shift < 24 && near; shift += 8) {
                auto c = [shift](uint32_t p) { return float(p >> shift & 0xFFu); };
                const float top = c(p00) + (c(p10) - c(p00)) * cx.weight;
                const float bottom = c(p01) + (c(p11) - c(p01)) * cx.weight;
                const float want = inside ? top + (bottom - top) * cy.weight : 0.0f;
                near = std::fabs(c(got) - want) <= 8.5f;
            }
            off += near ? 0 : 1;
        }
    return off;
}

// A window larger than the logical screen shows the 800 x 600 frame scaled
// smoothly as one picture: edges blend as one linear scale of the frame
// would, the seams between tiles show nothing, and the bars stay black.
// The frame read back is the logical one, texel for texel.
TEST_F(SdlDrawingTest, AScaledWindowShowsTheFrameAsOneSmoothlyScaledPicture) {
    // Blocks of one to five pixels in four colours: sharp edges everywhere.
    std::vector<uint32_t> picture(800u * 600u);
    const uint32_t colours[4] = {0xFF000000u, 0xFFFFFFFFu, 0xFFC03010u, 0xFF1040E0u};
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const int bw = 1 + (x / 100) % 5, bh = 1 + (y / 100) % 4;
            const uint32_t h = uint32_t(x / bw) * 2654435761u ^ uint32_t(y / bh) * 40503u ^ uint32_t(bw * 7 + bh);
            picture[size_t(y) * 800 + size_t(x)] = colours[(h >> 13) & 3u];
        }
    // Cut into tiles of 512, as a sprite on a device that allows 512 is.
    const int side = 512;
    for (const char* renderer : {"software", "opengl"}) {
        for (const WindowSize& size : kWindowSizes) {
            SCOPED_TRACE(testing::Message() << renderer << " " << size.width << " x " << size.height);
            if (!MakeDeviceInWindow(renderer, size.width, size.height)) continue;
            std::vector<TextureId> tiles;
            device->Clear(0xFF000000u);
            for (int ty = 0; ty < 600; ty += side)
                for (int tx = 0; tx < 800; tx += side) {
                    std::vector<uint32_t> texels(size_t(side) * side, 0u);
                    for (int y = ty; y < std::min(600, ty + side); ++y)
                        for (int x = tx; x < std::min(800, tx + side); ++x)
                            texels[size_t(y - ty) * side + size_t(x - tx)] = picture[size_t(y) * 800 + size_t(x)];
                    tiles.push_back(device->CreateTexture(side, side, TexturePool::Managed));
                    ASSERT_TRUE(device->UpdateTexture(tiles.back(), 0, 0, side, side, texels.data(), side));
                    Vertex q[6];
                    Rect(q, float(tx), float(ty), float(tx + side), float(ty + side), 0xFFFFFFFFu);
                    device->DrawTriangles(tiles.back(), q, 6, BlendMode::Alpha);
                }
            const auto frame = PresentAndRead();
            ASSERT_EQ(frame.size(), picture.size());
            int wrong = 0;
            for (size_t i = 0; i < frame.size(); ++i) wrong += frame[i] != picture[i] ? 1 : 0;
            EXPECT_EQ(wrong, 0) << "pixels of the frame read back that are not the picture's";
            int w = 0, h = 0;
            const auto shown = ReadWindow(w, h);
            EXPECT_EQ(PixelsOffTheLinearScale(shown, w, h, picture), 0)
                << "window pixels that one linear scale of the frame does not give";
            for (TextureId t : tiles) device->DestroyTexture(t);
            device.reset();
        }
    }
}

// The screen fade and the pause dim, one untextured quad from -1 to 801 by
// 601 (cut to the scene band by the viewport or not), darken every pixel
// they cover, at scale 1 and scaled; so do quads cut by the screen's edges
// far out, and one so large that its triangles are cut small to be filled.
TEST_F(SdlDrawingTest, FadesDarkenEveryPixelAtEveryScale) {
    struct Cover {
        float left, top, right, bottom;
        int alpha;
        bool band;
    };
    const Cover covers[] = {{-1, -1, 801, 601, 128, false},
                            {-1, -1, 801, 601, 192, true},
                            {-50.3f, -20.7f, 870.1f, 640.9f, 128, true},
                            {-3000, -2000, 3800, 2600, 192, false}};
    for (const char* renderer : {"software", "opengl"}) {
        for (const WindowSize& size : kWindowSizes) {
            SCOPED_TRACE(testing::Message() << renderer << " " << size.width << " x " << size.height);
            if (!MakeDeviceInWindow(renderer, size.width, size.height)) continue;
            for (const Cover& c : covers) {
                SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " alpha " << c.alpha
                                                << (c.band ? " in the band" : ""));
                device->Clear(0xFFFFFFFFu);
                if (c.band) device->SetViewport(platform::Viewport{0, 72, 800, 456, 0.0f, 1.0f});
                // As the interface draws it.
                const uint32_t colour = uint32_t(c.alpha) << 24;
                const Vertex quad[6] = {{c.left, c.top, 0, 0, colour},     {c.right, c.top, 0, 0, colour},
                                        {c.left, c.bottom, 0, 0, colour},  {c.right, c.top, 0, 0, colour},
                                        {c.right, c.bottom, 0, 0, colour}, {c.left, c.bottom, 0, 0, colour}};
                device->DrawTriangles(0, quad, 6, BlendMode::Alpha);
                device->SetViewport(platform::Viewport{0, 0, 800, 600, 0.0f, 1.0f});
                const auto frame = PresentAndRead();
                ASSERT_EQ(frame.size(), 800u * 600u);
                const uint32_t faded = 0xFF000000u | uint32_t(255 - c.alpha) * 0x010101u;
                int wrong = 0;
                for (int y = 0; y < 600; ++y)
                    for (int x = 0; x < 800; ++x) {
                        const bool covered = !c.band || (y >= 72 && y < 528);
                        wrong += Near(At(frame, x, y), covered ? faded : 0xFFFFFFFFu) ? 0 : 1;
                    }
                EXPECT_EQ(wrong, 0) << "pixels of the frame the fade leaves as they were";
                int w = 0, h = 0;
                const auto shown = ReadWindow(w, h);
                EXPECT_EQ(PixelsOffTheLinearScale(shown, w, h, frame), 0) << "pixels of the window";
            }
            device.reset();
        }
    }
}

// The frame target goes with the device, even mid-frame, and the reset
// makes it again; a fullscreen toggle moves between drawing into the window
// 1:1 and drawing through the target.
TEST_F(SdlDrawingTest, TheFrameTargetComesBackAfterALossAndFollowsTheWindowsScale) {
    // One-pixel stripes: nearest sampling scaled shows them one or two wide.
    std::vector<uint32_t> stripes(64u * 64u);
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i / 64 + i % 64) % 3 ? 0xFFFFFFFFu : 0xFF202020u;
    auto drawFrame = [&](TextureId t) {
        device->Clear(0xFF000000u);
        Vertex q[6];
        for (float x : {100.0f, 300.0f, 700.0f}) {
            Rect(q, x, 250, x + 64, 314, 0xFFFFFFFFu);
            device->DrawTriangles(t, q, 6, BlendMode::Alpha);
        }
    };
    auto expectShown = [&](TextureId t) {
        drawFrame(t);
        const auto frame = PresentAndRead();
        ASSERT_EQ(frame.size(), 800u * 600u);
        EXPECT_EQ(At(frame, 100, 250), stripes[0]);
        EXPECT_EQ(At(frame, 301, 250), stripes[1]);
        int w = 0, h = 0;
        const auto shown = ReadWindow(w, h);
        EXPECT_EQ(PixelsOffTheLinearScale(shown, w, h, frame), 0) << w << " x " << h;
    };
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        if (!MakeDeviceInWindow(renderer, 1200, 1000)) continue;
        const TextureId t = device->CreateTexture(64, 64, TexturePool::Managed);
        ASSERT_TRUE(device->UpdateTexture(t, 0, 0, 64, 64, stripes.data(), 64));
        expectShown(t);
        for (Uint32 type : {Uint32(SDL_RENDER_TARGETS_RESET), Uint32(SDL_RENDER_DEVICE_RESET)}) {
            SCOPED_TRACE(type);
            drawFrame(t);
            SDL_Event e{};
            e.type = type;
            Push(e);
            Drain(*host);
            EXPECT_EQ(device->Present(), DeviceResult::DeviceLost);
            ASSERT_EQ(device->TestCooperativeLevel(), DeviceResult::DeviceNotReset);
            ASSERT_EQ(device->Reset(HeadlessParams()), DeviceResult::Ok);
            expectShown(t);
        }
        device->DestroyTexture(t);
        device.reset();
    }
    // The offscreen driver's OpenGL surface keeps the size its window was
    // made with: the toggle is seen on the software renderer.
    if (!MakeDeviceInWindow("software", 800, 600)) return;
    const TextureId t = device->CreateTexture(64, 64, TexturePool::Managed);
    ASSERT_TRUE(device->UpdateTexture(t, 0, 0, 64, 64, stripes.data(), 64));
    expectShown(t);
    platform::PresentParams fullscreen = HeadlessParams();
    fullscreen.windowed = false;
    fullscreen.swapEffect = platform::SwapEffect::Flip;
    ASSERT_EQ(device->Reset(fullscreen), DeviceResult::Ok);
    Drain(*host);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window), &w, &h);
    if (w == 800 && h == 600) GTEST_LOG_(WARNING) << "the full screen output is not scaled here";
    expectShown(t);
    ASSERT_EQ(device->Reset(HeadlessParams()), DeviceResult::Ok);
    Drain(*host);
    expectShown(t);
    device->DestroyTexture(t);
}

// Partial tiles, unturned, land on the pixels whose centres they hold, as
// OpenGL puts them, partly off the left or top edge too, at every scale.
TEST_F(SdlDrawingTest, PartialTilesLandWhereOpenGlPutsThemAtEveryScale) {
    // Picture in the top-left 100 x 70 of the tile, clear beyond it.
    const int side = 128, pw = 100, ph = 70;
    std::vector<uint32_t> tilePixels(size_t(side) * side, 0u);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) tilePixels[size_t(y) * side + size_t(x)] = 0xFFC08040u;
    const float at[][2] = {{37, 53},        {203.25f, 61.75f}, {371.7f, 40.2f},  {11.4f, 300.6f},
                           {600.1f, 450.9f}, {-10, 200},        {250, -7.6f},     {-37.4f, -12.2f},
                           {-0.45f, 400.55f}, {730.45f, -0.4f}, {-99.4f, 500}};
    // The pixels whose centres some quad holds.
    std::vector<uint32_t> want(800u * 600u, 0xFF000000u);
    for (const auto& p : at) {
        const int left = int(std::ceil(p[0] - 0.5f)), top = int(std::ceil(p[1] - 0.5f));
        for (int y = std::max(top, 0); y < std::min(top + ph, 600); ++y)
            for (int x = std::max(left, 0); x < std::min(left + pw, 800); ++x)
                want[size_t(y) * 800 + size_t(x)] = 0xFFC08040u;
    }
    for (const char* renderer : {"software", "opengl"}) {
        for (const WindowSize& size : kWindowSizes) {
            SCOPED_TRACE(testing::Message() << renderer << " " << size.width << " x " << size.height);
            if (!MakeDeviceInWindow(renderer, size.width, size.height)) continue;
            const TextureId t = device->CreateTexture(side, side, TexturePool::Managed);
            ASSERT_TRUE(device->UpdateTexture(t, 0, 0, side, side, tilePixels.data(), side));
            device->Clear(0xFF000000u);
            for (const auto& p : at) {
                const float x = p[0], y = p[1], u = float(pw) / side, v = float(ph) / side;
                const Vertex c[4] = {{x, y, 0, 0, 0xFFFFFFFFu}, {x + pw, y, u, 0, 0xFFFFFFFFu},
                                     {x, y + ph, 0, v, 0xFFFFFFFFu}, {x + pw, y + ph, u, v, 0xFFFFFFFFu}};
                const Vertex q[6] = {c[0], c[1], c[2], c[2], c[1], c[3]};
                device->DrawTriangles(t, q, 6, BlendMode::Alpha);
            }
            const auto frame = PresentAndRead();
            ASSERT_EQ(frame.size(), want.size());
            int differ = 0;
            for (size_t i = 0; i < want.size(); ++i) differ += frame[i] != want[i] ? 1 : 0;
            EXPECT_EQ(differ, 0) << "pixels off where the tiles stand";
            device->DestroyTexture(t);
            device.reset();
        }
    }
}

TEST_F(SdlDrawingTest, DefaultTexturesAreWrittenInPlaceAndKeepNoCopy) {
    for (const char* renderer : {"opengl", "software"}) {
        SCOPED_TRACE(renderer);
        if (!MakeDeviceOn(renderer)) continue;
        const TextureId kept = Solid(16, 16, 0xFF00FF00u);
        platform::TextureLock lock;
        auto drawn = [&](TextureId t) {
            device->Clear(0xFF102030u);
            Vertex q[6];
            Rect(q, 0, 0, 160, 160, 0xFFFFFFFFu);
            device->DrawTriangles(t, q, 6, BlendMode::Alpha);
            return PresentAndRead();
        };
        for (int round = 0; round < 2; ++round) {
            // The second round gets the first one's texture back from the spares.
            const TextureId video = device->CreateTexture(16, 16, TexturePool::Default);
            ASSERT_NE(video, 0u);
            EXPECT_TRUE(Near(At(drawn(video), 50, 50), 0xFF102030u)) << "a new texture is clear";
            EXPECT_FALSE(device->LockTexture(video, 17, 8, lock));
            ASSERT_TRUE(device->LockTexture(video, 8, 16, lock));
            ASSERT_NE(lock.pixels, nullptr);
            ASSERT_GE(lock.pitch, 8);
            const uint32_t orange = lock.order == platform::TexelOrder::Bgra ? 0xFFFF8000u : 0xFF0080FFu;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 8; ++x) lock.pixels[size_t(y) * size_t(lock.pitch) + size_t(x)] = orange;
            device->UnlockTexture(video);
            const auto frame = drawn(video);
            EXPECT_TRUE(Near(At(frame, 40, 100), 0xFFFF8000u));
            EXPECT_TRUE(Near(At(frame, 120, 100), 0xFF102030u)) << "beyond the locked part";
            std::vector<uint32_t> px;
            int w = 0, h = 0;
            EXPECT_FALSE(device->ReadTexture(video, px, w, h)) << "no copy is kept";
            device->DestroyTexture(video);
        }
        device->DestroyTexture(kept);
        device.reset();
    }
}

// A Managed texture opened in place is written in its kept copy: what the
// writer puts there, told row by row or not at all, is what the texture
// holds and shows after the unlock, the rest of it clear, also in a texture
// that takes over an old one's place, after a second lock and after a reset.
TEST_F(SdlDrawingTest, ManagedTexturesAreWrittenInTheirCopyAndSentAtTheUnlock) {
    for (const char* renderer : {"opengl", "software"}) {
        SCOPED_TRACE(renderer);
        if (!MakeDeviceOn(renderer)) continue;
        const int side = 16, w = 10, h = 12;
        // Opaque texels, a clear one with colour at (3, 2), a clear column at x 9.
        auto texel = [](int x, int y) -> uint32_t {
            if (x == 3 && y == 2) return 0x00FFFFFFu;
            if (x == 9) return 0u;
            return 0xFF000000u | uint32_t((x * 20) << 16 | (y * 20) << 8 | 0x40);
        };
        auto draw = [&](TextureId t, BlendMode blend) { return DrawOverClear(t, 0xFF204060u, 160, blend); };
        auto write = [&](TextureId t, bool toldByRow) {
            platform::TextureLock lock;
            EXPECT_FALSE(device->LockTexture(t, side + 1, h, lock));
            if (!device->LockTexture(t, w, h, lock)) return false;
            EXPECT_GE(lock.pitch, w);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const uint32_t p = texel(x, y);
                    lock.pixels[size_t(y) * size_t(lock.pitch) + size_t(x)] =
                        lock.order == platform::TexelOrder::Bgra ? p : platform::InOtherOrder(p);
                }
                if (toldByRow && lock.rowsWritten && y % 5 == 4) lock.rowsWritten(y + 1);
            }
            device->UnlockTexture(t);
            return true;
        };
        // `beyond`: the texel outside the written part (0: clear).
        auto check = [&](TextureId t, uint32_t beyond) {
            std::vector<uint32_t> px;
            int tw = 0, th = 0;
            ASSERT_TRUE(device->ReadTexture(t, px, tw, th));
            ASSERT_EQ(tw, side);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    ASSERT_EQ(px[size_t(y) * side + size_t(x)], x < w && y < h ? texel(x, y) : beyond) << x << "," << y;
            const uint32_t shownBeyond = beyond != 0 ? beyond : 0xFF204060u;
            const auto alpha = draw(t, BlendMode::Alpha);
            EXPECT_TRUE(Near(At(alpha, 15, 15), texel(1, 1)));
            EXPECT_TRUE(Near(At(alpha, 35, 25), 0xFF204060u)) << "a clear texel shows nothing";
            EXPECT_TRUE(Near(At(alpha, 95, 15), 0xFF204060u));
            EXPECT_TRUE(Near(At(alpha, 120, 150), shownBeyond)) << "beyond the written part";
            // Additive adds nothing for a clear texel, whatever colour it was written with.
            EXPECT_TRUE(Near(At(draw(t, BlendMode::Additive), 35, 25), 0xFF204060u));
            // Drawn opaque, the clear texels still leave the target.
            const auto opaque = draw(t, BlendMode::Opaque);
            EXPECT_TRUE(Near(At(opaque, 35, 25), 0xFF204060u));
            EXPECT_TRUE(Near(At(opaque, 120, 150), shownBeyond));
        };
        for (bool toldByRow : {true, false}) {
            SCOPED_TRACE(toldByRow ? "told by row" : "told at the unlock");
            // An old texture of the same size given back first, holding red.
            const TextureId old = Solid(side, side, 0xFFFF0000u);
            draw(old, BlendMode::Alpha);
            device->DestroyTexture(old);
            const TextureId t = device->CreateTexture(side, side, TexturePool::Managed);
            ASSERT_TRUE(write(t, toldByRow));
            check(t, 0u);
            // Locked again, all of it written opaque: no clear texel is left,
            // so opaque drawing covers everything.
            platform::TextureLock lock;
            ASSERT_TRUE(device->LockTexture(t, side, side, lock));
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) lock.pixels[size_t(y) * size_t(lock.pitch) + size_t(x)] = 0xFF00FF00u;
            device->UnlockTexture(t);
            EXPECT_TRUE(Near(At(draw(t, BlendMode::Opaque), 120, 150), 0xFF00FF00u));
            ASSERT_TRUE(write(t, toldByRow));
            check(t, 0xFF00FF00u);
            device->DestroyTexture(t);
        }
        // Written in place and never read back: a reset sends it again as it is.
        const TextureId kept = device->CreateTexture(side, side, TexturePool::Managed);
        ASSERT_TRUE(write(kept, true));
        SDL_Event e{};
        e.type = SDL_RENDER_DEVICE_RESET;
        Push(e);
        Drain(*host);
        ASSERT_EQ(device->Reset(HeadlessParams()), DeviceResult::Ok);
        check(kept, 0u);
        device.reset();
    }
}

// A texture given back is kept to be used again by the next of its size,
// but only for a while: after a scene switch the spares left over do not
// hold their memory for good.
TEST_F(SdlDrawingTest, TexturesGivenBackAreKeptForAWhileOnly) {
    MakeDevice();
    auto* sdl = dynamic_cast<platform::sdl::SdlDevice*>(device.get());
    ASSERT_NE(sdl, nullptr);
    auto frame = [&] {
        device->Clear(0xFF000000u);
        PresentAndRead();
    };
    // The texture and its kept copy.
    const size_t kept = 2u * 64u * 64u * 4u;
    device->DestroyTexture(Solid(64, 64, 0xFFFF0000u));
    EXPECT_EQ(sdl->SpareBytes(), kept);
    frame();
    EXPECT_EQ(sdl->SpareBytes(), kept) << "kept over a frame";
    const TextureId again = Solid(64, 64, 0xFF00FF00u);
    EXPECT_EQ(sdl->SpareBytes(), 0u) << "taken by the next of its size";
    device->DestroyTexture(again);
    SDL_Delay(2100);
    frame();
    EXPECT_EQ(sdl->SpareBytes(), 0u) << "dropped after a while";
}

// A full pool makes room for a texture given back by letting go of its
// oldest spares, only as many as it must.
TEST_F(SdlDrawingTest, AFullSparePoolDropsOnlyItsOldest) {
    MakeDevice();
    auto* sdl = dynamic_cast<platform::sdl::SdlDevice*>(device.get());
    ASSERT_NE(sdl, nullptr);
    // Each with its kept copy: four fill the pool's 32 MB.
    const size_t each = 2u * 1024u * 1024u * 4u;
    // Made first: a new texture of a spare's size takes it over.
    std::vector<TextureId> textures;
    for (int i = 0; i < 5; ++i) textures.push_back(Solid(1024, 1024, 0xFF0000FFu));
    const TextureId small = Solid(512, 512, 0xFF00FF00u);
    for (int i = 0; i < 4; ++i) device->DestroyTexture(textures[size_t(i)]);
    EXPECT_EQ(sdl->SpareBytes(), 4 * each);
    device->DestroyTexture(textures[4]);
    EXPECT_EQ(sdl->SpareBytes(), 4 * each) << "one oldest out, the new one in";
    device->DestroyTexture(small);
    EXPECT_EQ(sdl->SpareBytes(), 3 * each + each / 4);
}

TEST_F(SdlDrawingTest, TallUploadsArriveWholeRowByRow) {
    // Uploads that are converted on their way (red and blue swapped, or
    // colour dropped from texels of alpha 0) go in strips of rows.
    for (const char* renderer : {"opengl", "software"}) {
        SCOPED_TRACE(renderer);
        if (!MakeDeviceOn(renderer)) continue;
        for (TexturePool pool : {TexturePool::Managed, TexturePool::Default}) {
            const TextureId t = device->CreateTexture(512, 512, pool);
            ASSERT_NE(t, 0u);
            std::vector<uint32_t> px(512 * 512);
            for (int y = 0; y < 512; ++y)
                for (int x = 0; x < 512; ++x)
                    px[size_t(y) * 512 + size_t(x)] = 0xFF000000u | uint32_t(y / 2) << 16 | uint32_t(x / 2) << 8 | 0x40u;
            px[0] = 0x00FFFFFFu;  // coloured but clear: the whole upload is converted
            ASSERT_TRUE(device->UpdateTexture(t, 0, 0, 512, 512, px.data(), 512));
            device->Clear(0xFF000000u);
            Vertex q[6];
            Rect(q, 0, 0, 512, 512, 0xFFFFFFFFu);
            device->DrawTriangles(t, q, 6, BlendMode::Additive);
            const auto frame = PresentAndRead();
            EXPECT_EQ(At(frame, 0, 0), 0xFF000000u) << "a clear texel adds nothing";
            for (int y : {1, 63, 64, 65, 127, 128, 300, 511})
                for (int x : {3, 255, 511})
                    ASSERT_TRUE(Near(At(frame, x, y), 0xFF000000u | uint32_t(y / 2) << 16 | uint32_t(x / 2) << 8 | 0x40u,
                                     renderer[0] == 's' ? 3 : 1))
                        << x << "," << y;
            device->DestroyTexture(t);
        }
        device.reset();
    }
}

// Each renderer samples as told (the software one copies such unturned quads).
TEST_F(SdlDrawingTest, LinearSamplingBlendsAScaledAdditiveTexture) {
    for (const char* renderer : {"opengl", "software"}) {
        SCOPED_TRACE(renderer);
        if (!MakeDeviceOn(renderer)) continue;
        // A 2 x 2 checker of black and white drawn 100 x 100: nearest sampling
        // gives four flat squares, linear sampling greys between them.
        const TextureId t = device->CreateTexture(2, 2, TexturePool::Managed);
        const uint32_t checker[4] = {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu};
        ASSERT_TRUE(device->UpdateTexture(t, 0, 0, 2, 2, checker, 2));
        device->Clear(0xFF000000u);
        Vertex q[6];
        Rect(q, 0, 0, 100, 100, 0xFFFFFFFFu);
        device->DrawTriangles(t, q, 6, BlendMode::Additive, Sampling::Linear);
        Rect(q, 200, 0, 300, 100, 0xFFFFFFFFu);
        device->DrawTriangles(t, q, 6, BlendMode::Additive, Sampling::Nearest);
        const auto frame = PresentAndRead();
        // Linear: the centre is the mean of the four texels; the corners keep theirs.
        EXPECT_TRUE(Near(At(frame, 50, 50), 0xFF808080u, 12));
        EXPECT_TRUE(Near(At(frame, 40, 50), 0xFF808080u, 40));
        EXPECT_TRUE(Near(At(frame, 5, 5), 0xFFFFFFFFu, 12));
        EXPECT_TRUE(Near(At(frame, 95, 5), 0xFF000000u, 12));
        // Nearest: no texel in between.
        for (int x = 200; x < 300; x += 3)
            for (int y = 0; y < 100; y += 3) {
                const uint32_t p = At(frame, x, y) & 0xFFFFFFu;
                ASSERT_TRUE(p == 0u || p == 0xFFFFFFu) << x << "," << y << " " << std::hex << p;
            }
        device->DestroyTexture(t);
        device.reset();
    }
}

TEST_F(SdlDrawingTest, DrawsKeepTheirOrderAcrossBatchesAndTheViewportClips) {
    MakeDevice();
    const TextureId red = Solid(4, 4, 0xFFFF0000u);
    const TextureId green = Solid(4, 4, 0xFF00FF00u);
    device->Clear(0xFF000000u);
    Vertex q[6];
    Rect(q, 0, 0, 100, 100, 0xFFFFFFFFu);
    device->DrawTriangles(red, q, 6, BlendMode::Alpha);
    device->DrawTriangles(green, q, 6, BlendMode::Alpha);
    Rect(q, 50, 50, 150, 150, 0xFFFFFFFFu);
    device->DrawTriangles(red, q, 6, BlendMode::Alpha);
    // Untextured triangles in their vertex colour, then clipped to the viewport.
    Rect(q, 200, 0, 300, 100, 0xFF0000FFu);
    device->DrawTriangles(0, q, 6, BlendMode::Opaque);
    device->SetViewport(platform::Viewport{0, 0, 800, 300, 0.0f, 1.0f});
    Rect(q, 400, 250, 500, 350, 0xFFFFFFFFu);
    device->DrawTriangles(green, q, 6, BlendMode::Opaque);
    device->DrawLine(600, 10, 700, 10, 0xFFFFFF00u);
    // Nothing from an unknown texture, no vertices, or a part of a triangle.
    device->SetViewport(platform::Viewport{0, 0, 800, 600, 0.0f, 1.0f});
    Rect(q, 600, 400, 700, 500, 0xFFFFFFFFu);
    device->DrawTriangles(red + 12345u, q, 6, BlendMode::Opaque);
    device->DrawTriangles(red, nullptr, 6, BlendMode::Opaque);
    device->DrawTriangles(red, q + 4, 2, BlendMode::Opaque);
    const auto frame = PresentAndRead();
    EXPECT_TRUE(Near(At(frame, 690, 410), 0xFF000000u));
    EXPECT_TRUE(Near(At(frame, 25, 25), 0xFF00FF00u));
    EXPECT_TRUE(Near(At(frame, 75, 75), 0xFFFF0000u));
    EXPECT_TRUE(Near(At(frame, 250, 50), 0xFF0000FFu));
    EXPECT_TRUE(Near(At(frame, 450, 280), 0xFF00FF00u));
    EXPECT_TRUE(Near(At(frame, 450, 320), 0xFF000000u));
    EXPECT_TRUE(Near(At(frame, 650, 10), 0xFFFFFF00u));
}

TEST_F(SdlDrawingTest, UpdatesReplaceTexelsAndReadBack) {
    MakeDevice();
    const TextureId t = Solid(4, 4, 0xFFFF0000u);
    const uint32_t blue[2] = {0xFF0000FFu, 0xFF0000FFu};
    ASSERT_TRUE(device->UpdateTexture(t, 2, 3, 2, 1, blue, 2));
    EXPECT_FALSE(device->UpdateTexture(t, 3, 3, 2, 1, blue, 2));
    EXPECT_FALSE(device->UpdateTexture(t, 0, -1, 1, 1, blue, 1));
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(device->ReadTexture(t, px, w, h));
    ASSERT_EQ(px.size(), 16u);
    EXPECT_EQ(px[15], 0xFF0000FFu);
    EXPECT_EQ(px[11], 0xFFFF0000u);
    // The bottom-right texel of the texture, drawn across a whole quad.
    device->Clear(0xFF000000u);
    Vertex q[6];
    Rect(q, 0, 0, 40, 40, 0xFFFFFFFFu);
    device->DrawTriangles(t, q, 6, BlendMode::Opaque);
    const auto frame = PresentAndRead();
    EXPECT_TRUE(Near(At(frame, 35, 35), 0xFF0000FFu));
    EXPECT_TRUE(Near(At(frame, 5, 35), 0xFFFF0000u));

    // A destroyed texture's id stays dead even when its slot is used again.
    device->DestroyTexture(t);
    const TextureId again = Solid(4, 4, 0xFF00FF00u);
    EXPECT_NE(again, t);
    EXPECT_FALSE(device->ReadTexture(t, px, w, h));
    EXPECT_FALSE(device->UpdateTexture(t, 0, 0, 1, 1, blue, 1));
}

// Uploads name the order of their texels: the device's own goes as it
// stands, the other is turned round on the way. Either way the texture
// holds the same picture, read back and drawn, in both pools, whole and in
// part, texels of alpha 0 with colour among them.
TEST_F(SdlDrawingTest, UploadsInEitherOrderHoldTheSamePicture) {
    const int side = 8;
    std::vector<uint32_t> picture(size_t(side) * side);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = i % 7 == 3 ? 0x00FF8040u : 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    std::vector<uint32_t> other(picture.size());
    for (size_t i = 0; i < picture.size(); ++i) other[i] = platform::InOtherOrder(picture[i]);
    const struct { const char* name; platform::TexelOrder own; } renderers[] = {
        {"opengl", platform::TexelOrder::Rgba}, {"software", platform::TexelOrder::Bgra}};
    for (const auto& r : renderers) {
        SCOPED_TRACE(r.name);
        if (!MakeDeviceOn(r.name)) continue;
        EXPECT_EQ(device->GetCaps().texelOrder, r.own);
        for (TexturePool pool : {TexturePool::Managed, TexturePool::Default}) {
            SCOPED_TRACE(pool == TexturePool::Managed ? "managed" : "default");
            const TextureId bgra = device->CreateTexture(side, side, pool);
            const TextureId rgba = device->CreateTexture(side, side, pool);
            ASSERT_TRUE(device->UpdateTexture(bgra, 0, 0, side, side, picture.data(), side));
            ASSERT_TRUE(device->UpdateTexture(rgba, 0, 0, side, side, other.data(), side, platform::TexelOrder::Rgba));
            // And a part written again, in each order, once sent.
            auto draw = [&](TextureId t) {
                device->Clear(0xFF000000u);
                Vertex q[6];
                Rect(q, 0, 0, 80, 80, 0xFFFFFFFFu);
                device->DrawTriangles(t, q, 6, BlendMode::Alpha);
                return PresentAndRead();
            };
            draw(bgra);
            draw(rgba);
            ASSERT_TRUE(device->UpdateTexture(bgra, 2, 1, 3, 4, picture.data() + 9, side));
            ASSERT_TRUE(device->UpdateTexture(rgba, 2, 1, 3, 4, other.data() + 9, side, platform::TexelOrder::Rgba));
            std::vector<uint32_t> written = picture;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 3; ++x) written[size_t(1 + y) * side + size_t(2 + x)] = picture[9 + size_t(y) * side + size_t(x)];
            if (pool == TexturePool::Managed) {
                std::vector<uint32_t> a, b;
                int w = 0, h = 0;
                ASSERT_TRUE(device->ReadTexture(bgra, a, w, h));
                ASSERT_TRUE(device->ReadTexture(rgba, b, w, h));
                EXPECT_EQ(a, written);
                EXPECT_EQ(b, written);
            }
            const auto fromBgra = draw(bgra), fromRgba = draw(rgba);
            ASSERT_EQ(fromBgra.size(), 800u * 600u);
            EXPECT_EQ(fromBgra, fromRgba);
            // Each texel drawn 10 x 10: (4, 5) in its own colours, (5, 5) of
            // alpha 0 not at all.
            EXPECT_TRUE(Near(At(fromBgra, 45, 55), written[5 * side + 4]));
            EXPECT_EQ(written[5 * side + 5] >> 24, 0u);
            EXPECT_EQ(At(fromBgra, 55, 55), 0xFF000000u);
            device->DestroyTexture(bgra);
            device->DestroyTexture(rgba);
        }
        device.reset();
    }
}

TEST_F(SdlDrawingTest, ManagedTexturesSurviveADeviceResetAndDefaultOnesAreLost) {
    MakeDevice();
    const TextureId managed = Solid(4, 4, 0xFFFF0000u);
    const TextureId pooled = Solid(4, 4, 0xFF00FF00u, TexturePool::Default);
    for (Uint32 type : {Uint32(SDL_RENDER_TARGETS_RESET), Uint32(SDL_RENDER_DEVICE_RESET)}) {
        SCOPED_TRACE(type);
        SDL_Event e{};
        e.type = type;
        Push(e);
        Drain(*host);
        EXPECT_EQ(device->TestCooperativeLevel(), DeviceResult::DeviceNotReset);
        const uint32_t px = 0xFFFFFFFFu;
        EXPECT_FALSE(device->UpdateTexture(pooled, 0, 0, 1, 1, &px, 1));
        EXPECT_EQ(device->CreateTexture(4, 4, TexturePool::Default), 0u);
        ASSERT_EQ(device->Reset(HeadlessParams()), DeviceResult::Ok);

        device->Clear(0xFF000000u);
        Vertex q[6];
        Rect(q, 0, 0, 50, 50, 0xFFFFFFFFu);
        device->DrawTriangles(managed, q, 6, BlendMode::Alpha);
        Rect(q, 100, 0, 150, 50, 0xFFFFFFFFu);
        device->DrawTriangles(pooled, q, 6, BlendMode::Alpha);
        const auto frame = PresentAndRead();
        EXPECT_TRUE(Near(At(frame, 25, 25), 0xFFFF0000u));
        EXPECT_TRUE(Near(At(frame, 125, 25), 0xFF000000u));  // lost: nothing
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(device->ReadTexture(managed, pixels, w, h));
        EXPECT_FALSE(device->ReadTexture(pooled, pixels, w, h));
    }
    // Its owner makes it again after the reset.
    device->DestroyTexture(pooled);
    EXPECT_NE(Solid(4, 4, 0xFF00FF00u, TexturePool::Default), 0u);
}

// A texture whose owner can write it again keeps no copy: it shows what was
// written, answers which texels show, and after a loss the reset clears it
// and calls the refill; a reset without a loss keeps it as it is.
TEST_F(SdlDrawingTest, ATextureWithARefillKeepsNoCopyAndIsWrittenAgainAfterALoss) {
    MakeDevice();
    // A 40 x 40 red picture in a 64 x 64 tile, with a clear texel at (5, 5)
    // and one of alpha 0 that carries colour at (10, 10).
    std::vector<uint32_t> picture(40 * 40, 0xFFFF0000u);
    picture[5 * 40 + 5] = 0u;
    picture[10 * 40 + 10] = 0x00FFFFFFu;
    auto update = [&](TextureId t) { return device->UpdateTexture(t, 0, 0, 40, 40, picture.data(), 40); };
    auto lockAndWrite = [&](TextureId t) {
        platform::TextureLock lock;
        if (!device->LockTexture(t, 40, 40, lock)) return false;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const uint32_t p = picture[size_t(y) * 40 + size_t(x)];
                lock.pixels[size_t(y) * size_t(lock.pitch) + size_t(x)] =
                    lock.order == platform::TexelOrder::Bgra ? p : platform::InOtherOrder(p);
            }
            if (lock.rowsWritten) lock.rowsWritten(y + 1);
        }
        device->UnlockTexture(t);
        return true;
    };
    auto expectPicture = [&](TextureId t) {
        device->Clear(0xFF808080u);
        Vertex q[6];
        Rect(q, 0, 0, 64, 64, 0xFFFFFFFFu);
        device->DrawTriangles(t, q, 6, BlendMode::Additive);
        const auto frame = PresentAndRead();
        EXPECT_TRUE(Near(At(frame, 20, 20), 0xFFFF8080u));
        EXPECT_TRUE(Near(At(frame, 5, 5), 0xFF808080u));
        EXPECT_TRUE(Near(At(frame, 10, 10), 0xFF808080u));  // its colour dropped
        EXPECT_TRUE(Near(At(frame, 50, 50), 0xFF808080u));  // the clear rest
        EXPECT_TRUE(device->TexelShows(t, 20, 20));
        EXPECT_FALSE(device->TexelShows(t, 5, 5));
        EXPECT_FALSE(device->TexelShows(t, 10, 10));
        EXPECT_FALSE(device->TexelShows(t, 50, 50));
        EXPECT_FALSE(device->TexelShows(t, 64, 0));
    };
    struct Writer {
        const char* name;
        std::function<bool(TextureId)> write;
    };
    const Writer writers[] = {{"update", update}, {"lock", lockAndWrite}};
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        // A spare of the size, with red texels in it, goes to the texture.
        device->DestroyTexture(Solid(64, 64, 0xFFFF0000u));
        const TextureId t = device->CreateTexture(64, 64, TexturePool::Managed);
        ASSERT_NE(t, 0u);
        int refills = 0;
        device->SetRefill(t, [&, t] {
            ++refills;
            return writer.write(t);
        });
        ASSERT_TRUE(writer.write(t));
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_FALSE(device->ReadTexture(t, pixels, w, h));
        expectPicture(t);
        ASSERT_EQ(device->Reset(HeadlessParams()), DeviceResult::Ok);
        EXPECT_EQ(refills, 0);
        expectPicture(t);
        for (Uint32 type : {Uint32(SDL_RENDER_TARGETS_RESET), Uint32(SDL_RENDER_DEVICE_RESET)}) {
            SCOPED_TRACE(type);
            SDL_Event e{};
            e.type = type;
            Push(e);
            Drain(*host);
            const int before = refills;
            ASSERT_EQ(device->Reset(HeadlessParams()), DeviceResult::Ok);
            EXPECT_EQ(refills, before + 1);
            expectPicture(t);
        }
        device->DestroyTexture(t);
    }
}

// A texture given its refill before anything was written into it sends
// nothing until its first write or draw, and then shows only what was
// written, also where it is a spare that held other texels: drawn before any
// write it is clear; written away from its corner, or locked for a part of
// it, the rest stays clear.
TEST_F(SdlDrawingTest, ARefilledTextureShowsOnlyWhatWasWrittenIntoIt) {
    MakeDevice();
    const std::vector<uint32_t> blue(16 * 16, 0xFF0000FFu);
    struct Write {
        const char* name;
        int x, y;  // where the 16 x 16 blue square goes
        bool lock;
    };
    const Write writes[] = {{"nothing", -1, -1, false}, {"update away from the corner", 30, 20, false},
                            {"update at the corner", 0, 0, false}, {"lock of a part", 0, 0, true}};
    for (const bool spare : {false, true}) {
        for (const Write& write : writes) {
            SCOPED_TRACE(::testing::Message() << write.name << (spare ? ", a spare" : ", a new texture"));
            if (spare) device->DestroyTexture(Solid(64, 64, 0xFFFF0000u));
            const TextureId t = device->CreateTexture(64, 64, TexturePool::Managed);
            ASSERT_NE(t, 0u);
            device->SetRefill(t, [] { return true; });
            if (write.lock) {
                platform::TextureLock lock;
                ASSERT_TRUE(device->LockTexture(t, 16, 16, lock));
                const uint32_t texel =
                    lock.order == platform::TexelOrder::Bgra ? 0xFF0000FFu : platform::InOtherOrder(0xFF0000FFu);
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x) lock.pixels[size_t(y) * size_t(lock.pitch) + size_t(x)] = texel;
                device->UnlockTexture(t);
            } else if (write.x >= 0) {
                const platform::TexelOrder own = device->GetCaps().texelOrder;
                std::vector<uint32_t> texels = blue;
                if (own != platform::TexelOrder::Bgra)
                    for (uint32_t& texel : texels) texel = platform::InOtherOrder(texel);
                ASSERT_TRUE(device->UpdateTexture(t, write.x, write.y, 16, 16, texels.data(), 16, own));
            }
            // Blended or added: a clear texel changes nothing either way.
            for (const BlendMode mode : {BlendMode::Alpha, BlendMode::Additive}) {
                const auto frame = DrawOverClear(t, 0xFF808080u, 64, mode);
                const uint32_t shown = mode == BlendMode::Alpha ? 0xFF0000FFu : 0xFF8080FFu;
                for (int y = 0; y < 64; y += 3) {
                    for (int x = 0; x < 64; x += 3) {
                        const bool written = write.x >= 0 && x >= write.x && x < write.x + 16 && y >= write.y &&
                                             y < write.y + 16;
                        ASSERT_TRUE(Near(At(frame, x, y), written ? shown : 0xFF808080u))
                            << x << ", " << y << " blend " << int(mode);
                    }
                }
            }
            device->DestroyTexture(t);
        }
    }
}

// Wherever a texel lies in an upload (in the middle of a group of four, in
// a row's last few, across a word of the mask of texels that show), its
// alpha counts: a clear one does not show and adds none of its colour, a
// half-transparent one is blended. The same when the texels come from a
// wider picture surveyed beforehand, cut from a column that lies elsewhere
// in its words than the upload's.
TEST_F(SdlDrawingTest, EachTexelOfAnUploadCountsWhereverItLies) {
    MakeDevice();
    struct Upload {
        int x, width;
    };
    const Upload uploads[] = {{0, 7}, {0, 70}, {3, 61}, {61, 9}};
    enum class Way { Plain, Refilled, Surveyed };
    const platform::TexelOrder own = device->GetCaps().texelOrder;
    // Where the surveyed picture's part starts, and what lies around it there:
    // clear beside it, opaque below it.
    constexpr int kCutAt = 67;
    for (const Way way : {Way::Plain, Way::Refilled, Way::Surveyed}) {
        for (const Upload& u : uploads) {
            for (int at = 0; at < u.width; ++at) {
                SCOPED_TRACE(::testing::Message() << "way " << int(way) << ", x " << u.x << ", width " << u.width
                                                  << ", texel " << at);
                // Row 0 opaque red but for a clear green texel, row 1 half blue there.
                const int pictureWidth = way == Way::Surveyed ? kCutAt + u.width + 5 : u.width;
                const int from = way == Way::Surveyed ? kCutAt : 0;
                std::vector<uint32_t> picture(size_t(pictureWidth) * 3, 0u);
                for (int column = 0; column < u.width; ++column) {
                    picture[size_t(from + column)] = 0xFFFF0000u;
                    picture[size_t(pictureWidth + from + column)] = 0xFFFF0000u;
                }
                for (int column = 0; column < pictureWidth; ++column) picture[size_t(2 * pictureWidth + column)] = 0xFFFFFFFFu;
                picture[size_t(from + at)] = 0x0000FF00u;
                picture[size_t(pictureWidth + from + at)] = 0x800000FFu;
                // From x 0 the upload fills the texture, which is then taken as
                // opaque unless a texel says otherwise.
                const int side = u.x + u.width;
                const TextureId t = device->CreateTexture(side, 2, TexturePool::Managed);
                ASSERT_NE(t, 0u);
                if (way != Way::Plain) device->SetRefill(t, [] { return true; });
                // In the device's own order, as pictures are decoded.
                if (own != platform::TexelOrder::Bgra)
                    for (uint32_t& texel : picture) texel = platform::InOtherOrder(texel);
                if (way == Way::Surveyed) {
                    // Surveyed a row lower, so that the part's rows are 1 and 2 of it.
                    picture.insert(picture.begin(), size_t(pictureWidth), 0xFFFFFFFFu);
                    const platform::TexelSurvey survey =
                        platform::SurveyTexels(picture.data(), pictureWidth, 4, pictureWidth);
                    const platform::SurveyedPart part{&survey, from, 1};
                    ASSERT_TRUE(device->UpdateSurveyedTexture(t, u.x, 0, u.width, 2,
                                                              picture.data() + pictureWidth + from, pictureWidth,
                                                              own, part));
                } else {
                    ASSERT_TRUE(device->UpdateTexture(t, u.x, 0, u.width, 2, picture.data(), u.width, own));
                }
                for (int column = 0; column < u.width; ++column)
                    ASSERT_EQ(device->TexelShows(t, u.x + column, 0), column != at) << column;
                device->Clear(0xFF808080u);
                Vertex q[6];
                Rect(q, 0, 0, float(side), 2, 0xFFFFFFFFu);
                device->DrawTriangles(t, q, 6, BlendMode::Additive);
                Rect(q, 0, 4, float(side), 6, 0xFFFFFFFFu);
                device->DrawTriangles(t, q, 6, BlendMode::Alpha);
                const auto frame = PresentAndRead();
                EXPECT_TRUE(Near(At(frame, u.x + at, 0), 0xFF808080u));
                EXPECT_TRUE(Near(At(frame, u.x + at, 5), 0xFF4040C0u));
                device->DestroyTexture(t);
            }
        }
    }
}

TEST_F(SdlDrawingTest, AResetWithoutALossKeepsManagedTexturesAndLosesDefaultOnes) {
    // As a fullscreen toggle does.
    MakeDevice();
    const TextureId managed = Solid(4, 4, 0xFFFF0000u);
    const TextureId pooled = Solid(4, 4, 0xFF00FF00u, TexturePool::Default);
    ASSERT_EQ(device->Reset(HeadlessParams()), DeviceResult::Ok);
    device->Clear(0xFF000000u);
    Vertex q[6];
    Rect(q, 0, 0, 50, 50, 0xFFFFFFFFu);
    device->DrawTriangles(managed, q, 6, BlendMode::Alpha);
    Rect(q, 100, 0, 150, 50, 0xFFFFFFFFu);
    device->DrawTriangles(pooled, q, 6, BlendMode::Alpha);
    const auto frame = PresentAndRead();
    EXPECT_TRUE(Near(At(frame, 25, 25), 0xFFFF0000u));
    EXPECT_TRUE(Near(At(frame, 125, 25), 0xFF000000u));
}

TEST_F(SdlDrawingTest, AlphaDrawsOfOpaqueTexelsCopyOnlyWhereBlendingWouldGiveTheSamePixels) {
    if (!MakeDeviceOn("opengl")) return;
    auto* sdl = dynamic_cast<platform::sdl::SdlDevice*>(device.get());
    ASSERT_NE(sdl, nullptr);
    // A whole texture of opaque texels, and a partial tile: opaque texels in
    // its top-left part, clear beyond.
    const int whole = 32, side = 64, pw = 40, ph = 24;
    auto texel = [](int x, int y) { return 0xFF000000u | (uint32_t(x * 2654435761u + y * 40503u) >> 8); };
    auto writeWhole = [&](TextureId t, bool oneTranslucent) {
        std::vector<uint32_t> px(size_t(whole) * whole);
        for (int y = 0; y < whole; ++y)
            for (int x = 0; x < whole; ++x) px[size_t(y) * whole + size_t(x)] = texel(x, y);
        if (oneTranslucent) px[size_t(5) * whole + 5] &= 0xFEFFFFFFu;
        ASSERT_TRUE(device->UpdateTexture(t, 0, 0, whole, whole, px.data(), whole));
    };
    // Written as pictures are decoded, row by row into the locked copy.
    auto writePart = [&](TextureId t, bool oneTranslucent) {
        platform::TextureLock lock;
        ASSERT_TRUE(device->LockTexture(t, pw, ph, lock));
        for (int y = 0; y < ph; ++y) {
            for (int x = 0; x < pw; ++x) {
                uint32_t p = texel(x, y);
                if (oneTranslucent && x == 5 && y == 5) p &= 0xFEFFFFFFu;
                lock.pixels[size_t(y) * size_t(lock.pitch) + size_t(x)] =
                    lock.order == platform::TexelOrder::Bgra ? p : platform::InOtherOrder(p);
            }
            if (lock.rowsWritten) lock.rowsWritten(y + 1);
        }
        device->UnlockTexture(t);
    };
    const TextureId wholeFast = device->CreateTexture(whole, whole, TexturePool::Managed);
    const TextureId partFast = device->CreateTexture(side, side, TexturePool::Managed);
    writeWhole(wholeFast, false);
    writePart(partFast, false);
    // The same texels in textures that once held a translucent one: the
    // device cannot tell them opaque, so their draws blend.
    const TextureId wholeBlended = device->CreateTexture(whole, whole, TexturePool::Managed);
    const TextureId partBlended = device->CreateTexture(side, side, TexturePool::Managed);
    writeWhole(wholeBlended, true);
    writePart(partBlended, true);
    const uint32_t mended = texel(5, 5);
    ASSERT_TRUE(device->UpdateTexture(wholeBlended, 5, 5, 1, 1, &mended, 1));
    ASSERT_TRUE(device->UpdateTexture(partBlended, 5, 5, 1, 1, &mended, 1));

    const float pu = float(pw) / side, pv = float(ph) / side;
    // A quad turned by `degrees` about its centre, scaled, from texel
    // rectangle (u0, v0)-(u1, v1).
    auto turned = [](Vertex (&q)[6], float cx, float cy, float w, float h, float degrees, uint32_t argb, float u0,
                     float v0, float u1, float v1) {
        const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
        const float corner[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
        float x[4], y[4];
        for (int i = 0; i < 4; ++i) {
            x[i] = cx + corner[i][0] * c - corner[i][1] * s;
            y[i] = cy + corner[i][0] * s + corner[i][1] * c;
        }
        Quad(q, {x[0], x[1], x[2], x[3]}, {y[0], y[1], y[2], y[3]}, argb, u0, v0, u1, v1);
    };
    struct Case {
        const char* what;
        bool part;
        float x, y, w, h, degrees;
        uint32_t argb;
        Sampling sampling;
        bool copies;  // drawn without blending
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // 0, 0, 0, 0: the picture
        uint8_t lastVertexAlpha = 255;
    };
    const Case cases[] = {
        {"part 1:1", true, 100, 100, pw, ph, 0, 0xFFFFFFFFu, Sampling::Nearest, true},
        {"part 1:1, tinted", true, 100, 100, pw, ph, 0, 0xFF80C040u, Sampling::Nearest, true},
        {"part mirrored", true, 100, 100, pw, ph, 0, 0xFFFFFFFFu, Sampling::Nearest, true, pu, pv, 0, 0},
        {"inside the part", true, 100, 100, 20, 16, 0, 0xFFFFFFFFu, Sampling::Nearest, true, 10.0f / side,
         4.0f / side, 30.0f / side, 20.0f / side},
        {"a column past the part", true, 100, 100, pw + 1, ph, 0, 0xFFFFFFFFu, Sampling::Nearest, false, 0, 0,
         float(pw + 1) / side, pv},
        {"part between pixels", true, 100.5f, 100.25f, pw, ph, 0, 0xFFFFFFFFu, Sampling::Nearest, false},
        {"part scaled", true, 100, 100, pw * 1.5f, ph * 1.5f, 0, 0xFFFFFFFFu, Sampling::Nearest, false},
        {"part scaled, linear", true, 100, 100, pw * 2.5f, ph * 2.5f, 0, 0xFFFFFFFFu, Sampling::Linear, false},
        {"part turned", true, 0, 0, pw * 2.0f, ph * 2.0f, 30, 0xFFFFFFFFu, Sampling::Nearest, false},
        {"part 1:1, half transparent", true, 100, 100, pw, ph, 0, 0xC8FFFFFFu, Sampling::Nearest, false},
        {"part 1:1, one corner not opaque", true, 100, 100, pw, ph, 0, 0xFFFFFFFFu, Sampling::Nearest, false, 0, 0,
         0, 0, 254},
        {"whole turned", false, 0, 0, whole * 3.0f, whole * 2.0f, 30, 0xFFFFFFFFu, Sampling::Nearest, true},
        {"whole scaled, linear", false, 100, 100, whole * 2.5f, whole * 3.5f, 0, 0xFF80C0FFu, Sampling::Linear,
         true},
        {"whole turned, linear", false, 0, 0, whole * 3.0f, whole * 2.0f, 20, 0xFFFFFFFFu, Sampling::Linear, true},
        {"whole turned, half transparent", false, 0, 0, whole * 3.0f, whole * 2.0f, 30, 0x80FFFFFFu,
         Sampling::Nearest, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool picture = c.u0 == 0 && c.v0 == 0 && c.u1 == 0 && c.v1 == 0;
        const float u0 = picture ? 0 : c.u0, v0 = picture ? 0 : c.v0;
        const float u1 = picture ? (c.part ? pu : 1.0f) : c.u1, v1 = picture ? (c.part ? pv : 1.0f) : c.v1;
        Vertex q[6];
        if (c.degrees != 0) turned(q, 300, 250, c.w, c.h, c.degrees, c.argb, u0, v0, u1, v1);
        else Rect(q, c.x, c.y, c.x + c.w, c.y + c.h, c.argb, u0, v0, u1, v1);
        if (c.lastVertexAlpha != 255) q[5].argb = (q[5].argb & 0xFFFFFFu) | uint32_t(c.lastVertexAlpha) << 24;
        auto draw = [&](TextureId t) {
            device->Clear(0xFF2050A0u);
            device->DrawTriangles(t, q, 6, BlendMode::Alpha, c.sampling);
            return PresentAndRead();
        };
        auto blendOf = [&](TextureId t) {
            SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
            SDL_GetTextureBlendMode(sdl->SdlTextureOf(t), &mode);
            return mode;
        };
        const TextureId fast = c.part ? partFast : wholeFast, blended = c.part ? partBlended : wholeBlended;
        const auto copied = draw(fast);
        EXPECT_EQ(blendOf(fast), c.copies ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        const auto reference = draw(blended);
        ASSERT_EQ(blendOf(blended), SDL_BLENDMODE_BLEND) << "the reference must blend";
        ASSERT_EQ(copied.size(), reference.size());
        int wrong = 0, first = -1, drawn = 0;
        for (size_t i = 0; i < copied.size(); ++i) {
            if (copied[i] != reference[i] && wrong++ == 0) first = int(i);
            drawn += reference[i] != 0xFF2050A0u ? 1 : 0;
        }
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(wrong, 0) << "first at " << first % 800 << "," << first / 800 << ": " << std::hex
                            << (first >= 0 ? copied[size_t(first)] : 0u) << " for "
                            << (first >= 0 ? reference[size_t(first)] : 0u);
    }
}

}  // namespace
}  // namespace velmora_test
