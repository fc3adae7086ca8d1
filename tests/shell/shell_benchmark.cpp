// The cost of the shell itself: one frame's fan-out and drawing order over
// stand-in components on the fake device, with allocations counted.
#include <benchmark/benchmark.h>

#include "engine/display_device.h"
#include "engine/shell.h"
#include "fake/fake_audio.h"
#include "fake/fake_host.h"
#include "platform/testing/scoped_services.h"
#include "runtime/game_state.h"
#include "support/allocation_counter.h"

static void BM_ShellFrame(benchmark::State& state) {
    fake::FakeHost host;
    platform::FakeAudio audio;
    platform::ScopedServices services({.host = &host, .audio = &audio});
    new CGameState();
    gGameState->options.fullscreen = 0;
    CreateD3D();
    CreateRuntimeComponents();
    host.device->record = false;  // the fake's own bookkeeping is not the shell's cost

    long long frames = 0;
    const long long before = AllocationCount();
    for (auto _ : state) {
        AppUpdate(0.016f);
        AppRender();
        benchmark::DoNotOptimize(gDevice->Present());
        ++frames;
    }
    const long long allocations = AllocationCount() - before;
    state.counters["allocations_per_frame"] = double(allocations) / double(frames ? frames : 1);

    AppShutDown();  // deletes the game state too
    ReleaseD3D();
}
BENCHMARK(BM_ShellFrame);

BENCHMARK_MAIN();
