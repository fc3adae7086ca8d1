// The cost of the shell itself: one frame's fan-out and drawing order over
// stand-in components on the fake device, with allocations counted.
#include <benchmark/benchmark.h>

#include "engine/display_device.h"
#include "engine/shell.h"
#include "engine/sound_manager.h"
#include "fake/fake_audio.h"
#include "fake/fake_host.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/loader.h"
#include "runtime/pause_menu.h"
#include "support/allocation_counter.h"

static void BM_ShellFrame(benchmark::State& state) {
    fake::FakeHost host;
    platform::FakeAudio audio;
    platform::SetHost(&host);
    platform::SetAudio(&audio);
    new CGameState();
    gGameState->options.fullscreen = 0;
    CreateD3D();
    new CInventory();
    new CInterface();
    new CLoader();
    new CDialogue();
    new CPauseMenu();
    new CEventLoop();
    new CSoundManager();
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

    delete gEventLoop;
    delete gPauseMenu;
    delete gInterface;
    delete gInventory;
    delete gDialogue;
    delete gLoader;
    delete gSoundManager;
    ReleaseD3D();
    delete gGameState;
    platform::SetAudio(nullptr);
    platform::SetHost(nullptr);
}
BENCHMARK(BM_ShellFrame);

BENCHMARK_MAIN();
