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
#include "frame_replay.h"
#include "sdl/sdl_device.h"
#include "support/temp_dir.h"
#include "support/sample_game.h"

namespace {

using velmora_test::Batch;
using velmora_test::RecordingDevice;
using velmora_test::Replay;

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
    if (!MakeSampleGame(dir.path() / "game")) return state.SkipWithError("velmora-sample failed");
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
BENCHMARK(BM_SteadyFrameAgainstReplay)
    ->ArgName("garden")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
