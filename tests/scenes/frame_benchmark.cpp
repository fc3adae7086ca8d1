// A steady frame of the sample game's hall (the chest's particles running)
// or garden (its fountain clip) on the headless real renderer, frames not
// waiting for the display, against a bare SDL program replaying the very
// draw calls of one of those frames: the same triangles, from textures of
// the same sizes and texels made the plain way (SDL's own texel format, its
// alpha and additive blends), one SDL_RenderGeometry per batch the device
// drew. Both sides wait for every frame to be drawn; they take turns in the
// same run. `ratio` is the replay's median frame time over the game's (1:
// the game draws as fast as the driver draws its frame).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display_device.h"
#include "engine/emitter_kinds.h"
#include "engine/file_cache.h"
#include "headless_device.h"
#include "platform/device.h"
#include "platform/image.h"
#include "platform/sdl_platform.h"
#include "platform/services.h"
#include "platform/testing/scoped_services.h"
#include "runtime/loader.h"
#include "runtime/scene.h"
#include "sdl/sdl_device.h"
#include "support/temp_dir.h"

namespace {

// One batch as the device draws it: consecutive triangles of one texture,
// blend and sampling.
struct Batch {
    platform::TextureId texture = 0;
    platform::BlendMode blend = platform::BlendMode::Alpha;
    platform::Sampling sampling = platform::Sampling::Nearest;
    std::vector<SDL_Vertex> vertices;
};

// The engine's device, passed through, noting the draws of a frame when asked.
class RecordingDevice final : public platform::Device {
public:
    explicit RecordingDevice(platform::Device& inner) : inner_(inner) {}
    bool recording = false;
    std::vector<Batch> batches;
    int clears = 0;

    platform::DeviceCaps GetCaps() override { return inner_.GetCaps(); }
    void Clear(uint32_t argb) override {
        if (recording) ++clears;
        inner_.Clear(argb);
    }
    bool BeginScene() override { return inner_.BeginScene(); }
    void EndScene() override { inner_.EndScene(); }
    platform::DeviceResult Present() override { return inner_.Present(); }
    platform::DeviceResult TestCooperativeLevel() override { return inner_.TestCooperativeLevel(); }
    platform::DeviceResult Reset(const platform::PresentParams& p) override { return inner_.Reset(p); }
    void SetViewport(const platform::Viewport& vp) override { inner_.SetViewport(vp); }
    platform::Viewport GetViewport() override { return inner_.GetViewport(); }
    void SetGammaRamp(const platform::GammaRamp& ramp) override { inner_.SetGammaRamp(ramp); }
    bool ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) override {
        return inner_.ReadFrame(pixels, width, height);
    }
    platform::TextureId CreateTexture(int width, int height, platform::TexturePool pool) override {
        return inner_.CreateTexture(width, height, pool);
    }
    bool UpdateTexture(platform::TextureId texture, int x, int y, int width, int height, const uint32_t* pixels,
                       int pitch, platform::TexelOrder order) override {
        return inner_.UpdateTexture(texture, x, y, width, height, pixels, pitch, order);
    }
    bool ReadTexture(platform::TextureId texture, std::vector<uint32_t>& pixels, int& width, int& height) override {
        return inner_.ReadTexture(texture, pixels, width, height);
    }
    bool TexelShows(platform::TextureId texture, int x, int y) override { return inner_.TexelShows(texture, x, y); }
    void SetRefill(platform::TextureId texture, platform::TextureRefill refill) override {
        inner_.SetRefill(texture, std::move(refill));
    }
    void DestroyTexture(platform::TextureId texture) override { inner_.DestroyTexture(texture); }
    bool LockTexture(platform::TextureId texture, int width, int height, platform::TextureLock& lock) override {
        return inner_.LockTexture(texture, width, height, lock);
    }
    void UnlockTexture(platform::TextureId texture) override { inner_.UnlockTexture(texture); }
    void DrawTriangles(platform::TextureId texture, const platform::Vertex* vertices, int count,
                       platform::BlendMode blend, platform::Sampling sampling) override {
        if (recording) Note(texture, vertices, count, blend, sampling);
        inner_.DrawTriangles(texture, vertices, count, blend, sampling);
    }
    void DrawLine(float x1, float y1, float x2, float y2, uint32_t argb) override {
        inner_.DrawLine(x1, y1, x2, y2, argb);
    }

private:
    void Note(platform::TextureId texture, const platform::Vertex* vertices, int count, platform::BlendMode blend,
              platform::Sampling sampling) {
        if (texture == 0) sampling = platform::Sampling::Nearest;
        if (batches.empty() || batches.back().texture != texture || batches.back().blend != blend ||
            batches.back().sampling != sampling)
            batches.push_back({texture, blend, sampling, {}});
        for (int i = 0; i + 2 < count; i += 3) {
            const platform::Vertex* t = vertices + i;
            // As the device: a triangle of alpha 0 throughout is not drawn.
            if (((t[0].argb | t[1].argb | t[2].argb) >> 24) == 0) continue;
            for (int k = 0; k < 3; ++k) {
                const uint32_t c = t[k].argb;
                batches.back().vertices.push_back(
                    {{t[k].x, t[k].y}, {Uint8(c >> 16), Uint8(c >> 8), Uint8(c), Uint8(c >> 24)}, {t[k].u, t[k].v}});
            }
        }
    }
    platform::Device& inner_;
};

// A copy of an SDL texture made the plain way: its texels read back through
// a target, then a static texture of SDL's own format.
SDL_Texture* PlainCopy(SDL_Renderer* renderer, SDL_Texture* source) {
    int w = 0, h = 0;
    if (SDL_QueryTexture(source, nullptr, nullptr, &w, &h) != 0) return nullptr;
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return nullptr;
    SDL_Texture* bound = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, target);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_RenderClear(renderer);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(source, &mode);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(source, &r, &g, &b);
    SDL_GetTextureAlphaMod(source, &a);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_RenderCopy(renderer, source, nullptr, nullptr);
    std::vector<uint32_t> texels(size_t(w) * size_t(h));
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, texels.data(), w * 4);
    SDL_SetTextureBlendMode(source, mode);
    SDL_SetTextureColorMod(source, r, g, b);
    SDL_SetTextureAlphaMod(source, a);
    SDL_SetRenderTarget(renderer, bound);
    SDL_DestroyTexture(target);
    SDL_Texture* copy = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (copy) SDL_UpdateTexture(copy, nullptr, texels.data(), w * 4);
    return copy;
}

// The recorded frame drawn by plain SDL calls.
class Replay {
public:
    Replay(SDL_Renderer* renderer, platform::sdl::SdlDevice& device, const std::vector<Batch>& batches)
        : renderer_(renderer), batches_(batches) {
        for (const Batch& batch : batches_) {
            if (batch.texture == 0 || copies_.count(batch.texture)) continue;
            copies_[batch.texture] = PlainCopy(renderer, device.SdlTextureOf(batch.texture));
        }
    }
    ~Replay() {
        for (auto& [id, texture] : copies_) SDL_DestroyTexture(texture);
    }
    void Frame() {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        for (const Batch& batch : batches_) {
            SDL_Texture* texture = batch.texture ? copies_[batch.texture] : nullptr;
            const SDL_BlendMode mode = batch.blend == platform::BlendMode::Additive ? SDL_BLENDMODE_ADD
                                       : batch.blend == platform::BlendMode::Opaque ? SDL_BLENDMODE_NONE
                                                                                     : SDL_BLENDMODE_BLEND;
            if (texture) {
                SDL_SetTextureBlendMode(texture, mode);
                SDL_SetTextureScaleMode(texture, batch.sampling == platform::Sampling::Linear ? SDL_ScaleModeLinear
                                                                                                : SDL_ScaleModeNearest);
            } else {
                SDL_SetRenderDrawBlendMode(renderer_, mode);
            }
            SDL_RenderGeometry(renderer_, texture, batch.vertices.data(), int(batch.vertices.size()), nullptr, 0);
        }
        SDL_RenderPresent(renderer_);
    }

private:
    SDL_Renderer* renderer_;
    const std::vector<Batch>& batches_;
    std::map<platform::TextureId, SDL_Texture*> copies_;
};

struct Screen : velmora_test::HeadlessDevice {
    std::unique_ptr<platform::ImageDecoder> decoder = platform::CreateSdlImageDecoder();
    std::optional<platform::ScopedServices> installed;
    std::optional<RecordingDevice> recorder;

    bool Open() {
        if (!HeadlessDevice::Open("Velmora frame benchmark")) return false;
        platform::Services services = platform::GetServices();
        services.host = host.get();
        services.images = decoder.get();
        installed.emplace(services);
        recorder.emplace(*device);
        gDevice = &*recorder;
        gMaxTextureWidth = gMaxTextureHeight = 2048;
        return true;
    }
    ~Screen() { gDevice = nullptr; }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Argument: 0 the hall, 1 the garden.
void BM_SteadyFrameAgainstReplay(benchmark::State& state) {
    const bool garden = state.range(0) == 1;
    state.SetLabel(garden ? "garden" : "hall");
    Screen screen;
    if (!screen.Open()) return state.SkipWithError("no device");
    auto* sdl = dynamic_cast<platform::sdl::SdlDevice*>(screen.device.get());
    if (!sdl) return state.SkipWithError("not the SDL device");
    TempDir dir;
    const std::string make = "'" VELMORA_BINARY_DIR "/velmora-sample' '" VELMORA_SOURCE_DIR "/sample' '" +
                             dir.path().string() + "/game' > /dev/null";
    if (std::system(make.c_str()) != 0) return state.SkipWithError("velmora-sample failed");
    std::filesystem::current_path(dir.path() / "game");
    {
        CFileCache cache;
        CLoader loader;
        loader.SwitchScene(garden ? "node1_garden" : "node1_hall", 1);
        for (int i = 0; i < 200 && loader.loadState != 0; ++i) loader.Update(0.016f);
        if (gCurrentScene == nullptr) return state.SkipWithError("no scene");
        if (!garden && gCurrentScene->flare) gCurrentScene->flare->SetEmitting(true);
        auto gameFrame = [&] {
            loader.Update(0.016f);
            // As the shell draws a scene: within the band between the bars.
            gDevice->Clear(0x01000000u);
            gDevice->SetViewport({0, 72, 800, 456, 0.0f, 1.0f});
            loader.RenderScenes();
            gDevice->SetViewport({0, 0, 800, 600, 0.0f, 1.0f});
            gDevice->Present();
            screen.WaitForFrame();
        };
        // Warm: the particles reach their full count, the buffers their sizes.
        for (int i = 0; i < 600; ++i) gameFrame();
        screen.recorder->recording = true;
        gameFrame();
        screen.recorder->recording = false;
        const std::vector<Batch> batches = screen.recorder->batches;
        Replay replay(screen.Renderer(), *sdl, batches);
        auto replayFrame = [&] {
            replay.Frame();
            screen.WaitForFrame();
        };
        for (int i = 0; i < 100; ++i) replayFrame();
        constexpr int kFrames = 40;
        std::vector<double> gameTimes, replayTimes;
        for (auto _ : state) {
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kFrames; ++i) gameFrame();
            gameTimes.push_back(Seconds(std::chrono::steady_clock::now() - start) / kFrames);
            start = std::chrono::steady_clock::now();
            for (int i = 0; i < kFrames; ++i) replayFrame();
            replayTimes.push_back(Seconds(std::chrono::steady_clock::now() - start) / kFrames);
        }
        size_t triangles = 0;
        for (const Batch& b : batches) triangles += b.vertices.size() / 3;
        const double game = velmora_test::Median(gameTimes), bare = velmora_test::Median(replayTimes);
        state.counters["game_fps"] = game > 0 ? 1.0 / game : 0.0;
        state.counters["replay_fps"] = bare > 0 ? 1.0 / bare : 0.0;
        state.counters["ratio"] = game > 0 ? bare / game : 0.0;
        state.counters["batches"] = double(batches.size());
        state.counters["triangles"] = double(triangles);
    }
    std::filesystem::current_path(dir.path());
}
BENCHMARK(BM_SteadyFrameAgainstReplay)->ArgName("garden")->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
