// Steady frames of the real program standing in the sample game's hall, as
// the playthroughs play it there (a first name, "New game", the tutorial
// panel closed): the scene, its bars, the pointer, every draw of the frame,
// on the headless real renderer with frames not waiting for the display.
// Against a bare SDL program replaying the very draw calls of one of those
// frames (frame_replay.h). Both wait for every frame to be drawn and take
// turns in the same run; the harness's own pause at each frame, measured in
// the same run, is not counted as the game's. `ratio` is the replay's median
// frame time over the game's (1: the game draws as fast as the driver draws
// its frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "engine/display_device.h"
#include "frame_replay.h"
#include "headless_device.h"
#include "display_options.h"
#include "playthrough_harness.h"
#include "sample_steps.h"
#include "sdl/sdl_device.h"

using namespace playthrough;

namespace {

// As playthrough_harness.cpp pauses.
constexpr std::chrono::microseconds kHarnessPause{500};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void WaitForFrame(SDL_Renderer* renderer) {
    const SDL_Rect one{0, 0, 1, 1};
    Uint32 pixel = 0;
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

// Argument: 1 windowed (the window shows the frame 1:1), 0 fullscreen on the
// headless desktop (1024 x 768: the frame goes through the device's frame
// target, scaled smoothly into the window; the replay draws scaled straight).
void BM_SteadyFrameOfTheHallAgainstReplay(benchmark::State& state) {
    const bool windowedGame = state.range(0) == 1;
    constexpr int kRounds = 15, kFrames = 40;
    std::vector<double> gameTimes, replayTimes;
    size_t batches = 0, triangles = 0;
    int outputWidth = 0, outputHeight = 0;
    int result = 1;
    for (auto _ : state) {
        Game game;
        StartWindowed(game, windowedGame);
        Script script;
        ToTheHall(script, "Ada");
        platform::Device* real = nullptr;
        std::optional<velmora_test::RecordingDevice> recorder;
        std::optional<velmora_test::Replay> replay;
        SDL_Renderer* renderer = nullptr;
        script.Frames(300)
            .Do("record the frames from here", [&] {
                real = gDevice;
                recorder.emplace(*real);
                recorder->recording = true;
                gDevice = &*recorder;
            })
            .Frames(2)
            .Do("stop recording: the last frame is the replay's", [&] {
                gDevice = real;
                auto* sdl = dynamic_cast<platform::sdl::SdlDevice*>(real);
                if (!sdl) return;
                renderer = sdl->Renderer();
                SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
                replay.emplace(renderer, *sdl, recorder->batches);
                batches = recorder->batches.size();
                for (const velmora_test::Batch& b : recorder->batches) triangles += b.vertices.size() / 3;
            });
        std::vector<std::chrono::steady_clock::time_point> marks;
        for (int round = 0; round < kRounds; ++round) {
            script
                .Do("start the game's frames", [&] { marks.assign(1, std::chrono::steady_clock::now()); })
                .Until("the game's frames",
                       [&] {
                           marks.push_back(std::chrono::steady_clock::now());
                           return int(marks.size()) > kFrames;
                       },
                       kFrames + 2)
                .Do("time the game's frames and the replay's", [&] {
                    // The harness pauses at every frame a step waits for
                    // (sounds play in real time): that pause is not the game's.
                    const auto pauses = std::chrono::steady_clock::now();
                    for (int i = 0; i < kFrames; ++i) std::this_thread::sleep_for(kHarnessPause);
                    const double pause = Seconds(std::chrono::steady_clock::now() - pauses) / kFrames;
                    gameTimes.push_back(Seconds(marks.back() - marks.front()) / kFrames - pause);
                    if (!replay) return;
                    const auto start = std::chrono::steady_clock::now();
                    for (int i = 0; i < kFrames; ++i) {
                        replay->Frame();
                        WaitForFrame(renderer);
                    }
                    replayTimes.push_back(Seconds(std::chrono::steady_clock::now() - start) / kFrames);
                });
        }
        script.Do("let go of the replay", [&] { replay.reset(); });
        result = game.Play(script);
    }
    if (result != 0 || replayTimes.empty()) return state.SkipWithError("the hall was not reached");
    const double gameTime = velmora_test::Median(gameTimes), replayTime = velmora_test::Median(replayTimes);
    state.counters["game_fps"] = gameTime > 0 ? 1.0 / gameTime : 0.0;
    state.counters["replay_fps"] = replayTime > 0 ? 1.0 / replayTime : 0.0;
    state.counters["ratio"] = gameTime > 0 ? replayTime / gameTime : 0.0;
    state.counters["batches"] = double(batches);
    state.counters["triangles"] = double(triangles);
    state.counters["window_width"] = outputWidth;
    state.counters["window_height"] = outputHeight;
}
BENCHMARK(BM_SteadyFrameOfTheHallAgainstReplay)
    ->ArgName("windowed")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
