// 500 sprites a frame on the headless real renderer (a third scaled, a third
// rotated, a third tinted and half transparent) drawn through CSprite,
// against the same triangles with the same textures drawn straight into the
// window with SDL_RenderGeometry, SDL's own clear and present (each frame
// waited for with glFinish on both sides); BM_SpritesAgainstSdl interleaves
// the two and prints the ratio of their medians. And loading a picture into
// a sprite against SDL2_image decoding the same bytes alone.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display_device.h"
#include "headless_device.h"
#include "engine/sprite.h"
#include "platform/host.h"
#include "platform/image.h"
#include "platform/sdl_platform.h"
#include "platform/services.h"
#include "platform/testing/scoped_services.h"
#include "support/allocation_counter.h"
#include "support/temp_dir.h"

namespace {

// Sets up a scene of sprites, then times whole frames of it by two routes. SceneFixture opens the
// screen, writes the picture and builds the sprites; SpriteFrame draws them through the global
// gDevice. StraightToSdl first has the same sprites draw into a CaptureDevice put in gDevice's
// place, then replays the caught triangles with plain SDL calls, so both routes show the same
// geometry. The order matters: the screen must be open before a sprite is created, and gDevice
// must be the real device again before a frame is timed. The two loading benchmarks need only a
// written picture, not the scene.
constexpr int kSprites = 500;
constexpr int kSide = 64;

// A host, its window, a device on the headless renderer as the engine's
// device, and the SDL2_image decoder as the picture service.
struct Screen : velmora_test::HeadlessDevice {
    std::unique_ptr<platform::ImageDecoder> decoder;
    // Declared after decoder, so the service is taken out before the decoder it points to is
    // destroyed.
    std::optional<platform::ScopedServices> pictures;
    SDL_Renderer* renderer = nullptr;

    bool Open() {
        if (!HeadlessDevice::Open("Velmora sprite benchmark")) return false;
        renderer = Renderer();
        if (!renderer) return false;
        decoder = platform::CreateSdlImageDecoder();
        pictures.emplace(platform::InstalledServicesWith(decoder.get()));
        // Sprites are not handed a device but go through these globals, so they must be set before
        // the first Create.
        gDevice = device.get();
        gMaxTextureWidth = gMaxTextureHeight = 2048;
        return true;
    }
    // The device is destroyed with the base class after this runs, so the global must not keep
    // pointing at it.
    ~Screen() { gDevice = nullptr; }
};

// Every ninth diagonal is fully transparent, the rest an opaque gradient: the pixel at x 1, y 2 is
// 0xFF040840. The pitch is in bytes, hence the division by 4 to step a row in pixels. The caller
// frees the surface.
SDL_Surface* SpriteSurface() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            static_cast<uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)] =
                (x + y) % 9 == 0 ? 0u : 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x40u;
    return s;
}

// Takes the triangles a sprite submits, drawing nothing.
class CaptureDevice : public platform::Device {
public:
    std::vector<platform::Vertex> vertices;
    platform::DeviceCaps GetCaps() override { return {2048, 2048, 1.0f, false}; }
    void Clear(uint32_t) override {}
    bool BeginScene() override { return true; }
    void EndScene() override {}
    platform::DeviceResult Present() override { return platform::DeviceResult::Ok; }
    platform::DeviceResult TestCooperativeLevel() override { return platform::DeviceResult::Ok; }
    platform::DeviceResult Reset(const platform::PresentParams&) override { return platform::DeviceResult::Ok; }
    void SetViewport(const platform::Viewport&) override {}
    platform::Viewport GetViewport() override { return {}; }
    void SetGammaRamp(const platform::GammaRamp&) override {}
    bool ReadFrame(std::vector<uint32_t>&, int&, int&) override { return false; }
    platform::TextureId CreateTexture(int, int, platform::TexturePool) override { return 0; }
    bool UpdateTexture(platform::TextureId, int, int, int, int, const uint32_t*, int, platform::TexelOrder) override {
        return false;
    }
    bool ReadTexture(platform::TextureId, std::vector<uint32_t>&, int&, int&) override { return false; }
    void DestroyTexture(platform::TextureId) override {}
    bool LockTexture(platform::TextureId, int, int, platform::TextureLock&) override { return false; }
    void UnlockTexture(platform::TextureId) override {}
    void DrawTriangles(platform::TextureId, const platform::Vertex* v, int count, platform::BlendMode,
                       platform::Sampling) override {
        vertices.insert(vertices.end(), v, v + count);
    }
    void DrawLine(float, float, float, float, uint32_t) override {}
};

// The 500 sprites of the scene, each with its own texture as scene objects
// have; null when the picture does not load.
std::vector<std::unique_ptr<CSprite>> MakeScene(const char* path) {
    std::vector<std::unique_ptr<CSprite>> sprites;
    for (int i = 0; i < kSprites; ++i) {
        auto s = std::make_unique<CSprite>();
        if (!s->Create(path)) return {};
        // Steps of 37 and 53 scatter the centres over x 40 to 759 and y 40 to 559. For sprite 20,
        // 740 modulo 720 and 1060 modulo 520 are both 20, so its centre is at 60,60.
        const float cx = float(40 + (i * 37) % 720), cy = float(40 + (i * 53) % 520);
        s->position = {cx - kSide / 2.0f, cy - kSide / 2.0f, 0};
        s->rotationCentre = {kSide / 2.0f, kSide / 2.0f, 0};
        if (i % 3 == 0) s->scale = {0.5f + float(i % 7) * 0.1f, 0.5f + float(i % 7) * 0.1f, 1};
        if (i % 3 == 1) s->rotation.roll = float(i) * 0.1f;
        if (i % 3 == 2) {
            s->alpha = 128;
            s->material.diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
        }
        s->Show();
        sprites.push_back(std::move(s));
    }
    return sprites;
}

struct SceneFixture {
    Screen screen;
    TempDir dir;
    // Declared last, so the sprites are destroyed first, while the screen's device still exists.
    std::vector<std::unique_ptr<CSprite>> sprites;

    // The picture has to be on disk before MakeScene, which loads it once for each sprite. After
    // false the scene is incomplete and must not be drawn.
    bool Open() {
        if (!screen.Open()) return false;
        SDL_Surface* s = SpriteSurface();
        const bool saved = IMG_SavePNG(s, (dir.path() / "sprite.png").c_str()) == 0;
        SDL_FreeSurface(s);
        if (!saved) return false;
        sprites = MakeScene("sprite.png");
        return !sprites.empty();
    }
};

void SpriteFrame(SceneFixture& scene) {
    platform::Device& device = *scene.screen.device;
    device.Clear(0xFF000000u);
    for (auto& sprite : scene.sprites) sprite->Draw();
    benchmark::DoNotOptimize(device.Present());
}

void BM_SpritesThroughCSprite(benchmark::State& state) {
    SceneFixture scene;
    if (!scene.Open()) return state.SkipWithError("no device or picture");
    state.SetLabel(scene.screen.RendererName());
    SpriteFrame(scene);  // warm: the batch has its size
    // Read after the warm frame, so what the first frame allocates does not count towards the
    // average.
    const long long before = AllocationCount();
    for (auto _ : state) {
        SpriteFrame(scene);
        // Without the wait only the handing over of the commands would be timed, not the drawing.
        scene.screen.WaitForFrame();
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(double(AllocationCount() - before) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SpritesThroughCSprite)->Unit(benchmark::kMicrosecond);

// The triangles the sprites submit, and one SDL texture per sprite, drawn
// with nothing of the engine in between.
struct StraightToSdl {
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Vertex> triangles;
    std::vector<SDL_Texture*> textures;

    bool Make(SceneFixture& scene) {
        renderer = scene.screen.renderer;
        CaptureDevice capture;
        gDevice = &capture;
        for (auto& sprite : scene.sprites) sprite->Draw();
        // Put back before the size check can return, because capture is gone when Make ends.
        gDevice = scene.screen.device.get();
        // SDL wants the colour as separate red, green, blue and alpha bytes: 0x80FF8040 becomes
        // FF, 80, 40 and 80.
        for (const platform::Vertex& v : capture.vertices)
            triangles.push_back(SDL_Vertex{
                {v.x, v.y}, {Uint8(v.argb >> 16), Uint8(v.argb >> 8), Uint8(v.argb), Uint8(v.argb >> 24)}, {v.u, v.v}});
        // Two triangles a sprite: 500 times 6 is 3000 vertices. Frame takes sprite i's vertices
        // from i times 6 on, so with another number it could pair textures with the wrong
        // triangles or read past the end.
        if (triangles.size() != size_t(kSprites) * 6) return false;
        SDL_Surface* pixels = SpriteSurface();
        for (int i = 0; i < kSprites; ++i) {
            // One texture for each sprite although the pixels are the same, so that SDL too is
            // given a different texture with every draw.
            SDL_Texture* t =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
            SDL_UpdateTexture(t, nullptr, pixels->pixels, pixels->pitch);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            textures.push_back(t);
        }
        SDL_FreeSurface(pixels);
        return true;
    }
    // The textures belong to the scene's renderer, so this object must go before the scene; the
    // benchmarks get that by declaring it after the scene.
    ~StraightToSdl() {
        for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    }
    void Frame() const {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < kSprites; ++i)
            SDL_RenderGeometry(renderer, textures[size_t(i)], &triangles[size_t(i) * 6], 6, nullptr, 0);
        SDL_RenderPresent(renderer);
    }
};

void BM_SpriteTrianglesStraightToSdl(benchmark::State& state) {
    SceneFixture scene;
    if (!scene.Open()) return state.SkipWithError("no device or picture");
    state.SetLabel(scene.screen.RendererName());
    StraightToSdl sdl;
    if (!sdl.Make(scene)) return state.SkipWithError("unexpected triangles");
    for (auto _ : state) {
        sdl.Frame();
        scene.screen.WaitForFrame();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SpriteTrianglesStraightToSdl)->Unit(benchmark::kMicrosecond);

// Rounds of frames through CSprite and straight to SDL in turn; "ratio" is
// the median frame through CSprite over the median straight to SDL.
void BM_SpritesAgainstSdl(benchmark::State& state) {
    SceneFixture scene;
    if (!scene.Open()) return state.SkipWithError("no device or picture");
    state.SetLabel(scene.screen.RendererName());
    StraightToSdl sdl;
    if (!sdl.Make(scene)) return state.SkipWithError("unexpected triangles");
    constexpr int kFrames = 10;
    // Runs ten frames and returns the mean for one in microseconds. Waiting inside the loop keeps
    // the finishing of a frame within the time measured.
    auto time = [&](auto&& frame) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) {
            frame();
            scene.screen.WaitForFrame();
        }
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kFrames;
    };
    time([&] { SpriteFrame(scene); });  // warm: batches and caches have their size
    time([&] { sdl.Frame(); });
    std::vector<double> engine, straight;
    // The two routes alternate within each round, so a machine that slows down or speeds up during
    // the run affects both alike.
    for (auto _ : state) {
        engine.push_back(time([&] { SpriteFrame(scene); }));
        straight.push_back(time([&] { sdl.Frame(); }));
    }
    // The median keeps a few disturbed rounds from moving the result. With 300 against 200
    // microseconds the ratio is 1.5.
    const double e = velmora_test::Median(engine), b = velmora_test::Median(straight);
    state.counters["engine_us"] = e;
    state.counters["sdl_us"] = b;
    state.counters["ratio"] = b > 0 ? e / b : 0.0;
}
BENCHMARK(BM_SpritesAgainstSdl)->Iterations(40)->Unit(benchmark::kMillisecond);

// An 800 x 600 picture, as PNG (alpha) or JPEG, written as a content file.
std::string WritePicture(const TempDir& dir, bool jpeg) {
    // Colours and alpha change from pixel to pixel, so the file is not one flat area that would
    // decode unusually fast. JPEG has no alpha, so there only the colours survive.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            static_cast<uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)] =
                uint32_t((x * y) & 0xFF) << 24 | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 |
                uint32_t((x ^ y) & 0xFF);
    const std::string name = jpeg ? "picture.jpg" : "picture.png";
    const std::string full = (dir.path() / name).string();
    if (jpeg)
        IMG_SaveJPG(s, full.c_str(), 90);
    else
        IMG_SavePNG(s, full.c_str());
    SDL_FreeSurface(s);
    return name;
}

void BM_LoadPictureIntoSprite(benchmark::State& state) {
    Screen screen;
    if (!screen.Open()) return state.SkipWithError("no device");
    TempDir dir;
    const std::string name = WritePicture(dir, state.range(0) != 0);
    CSprite sprite;
    for (auto _ : state) benchmark::DoNotOptimize(sprite.Create(name.c_str()));
    sprite.ReleaseImage();
}
// Argument: 0 PNG with alpha, 1 JPEG.
BENCHMARK(BM_LoadPictureIntoSprite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The baseline: reading and decoding the file only, with no window, device or texture. The bare
// file name is looked up in the current directory, which therefore has to be the one the picture
// was written to.
void BM_LoadPictureWithSdlImageAlone(benchmark::State& state) {
    TempDir dir;
    const std::string name = WritePicture(dir, state.range(0) != 0);
    for (auto _ : state) {
        SDL_Surface* s = IMG_Load(name.c_str());
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
}
BENCHMARK(BM_LoadPictureWithSdlImageAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
