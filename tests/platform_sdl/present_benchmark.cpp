// One frame of the headless real device: Clear, Begin, End, Present.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/host.h"
#include "platform/sdl_platform.h"

namespace {

int64_t IgnoreMessages(const platform::Message&) { return 0; }

void BM_PresentFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto host = platform::CreateSdlHost();
    platform::WindowDesc desc;
    desc.title = "Velmora benchmark";
    if (!host->RegisterWindowClass("VelmoraClass", &IgnoreMessages, 117) || !host->CreateMainWindow(desc)) {
        state.SkipWithError("no window");
        return;
    }
    auto graphics = host->CreateGraphics();
    platform::PresentParams params;
    params.backBufferWidth = 800;
    params.backBufferHeight = 600;
    params.windowed = state.range(0) != 0;
    params.presentationInterval =
        params.windowed ? platform::PresentInterval::Default : platform::PresentInterval::Immediate;
    platform::DeviceResult result = platform::DeviceResult::OtherError;
    auto device = graphics ? graphics->CreateDevice(params, result) : nullptr;
    if (!device) {
        state.SkipWithError("no device");
        return;
    }
    device->SetViewport(platform::Viewport{0, 72, 800, 456, 0.0f, 1.0f});
    platform::Message msg;
    uint32_t colour = 0;
    for (auto _ : state) {
        while (host->PeekMessage(msg)) host->DispatchMessage(msg);
        device->Clear(0xFF000000u | (colour++ & 0xFFu));
        device->BeginScene();
        device->EndScene();
        benchmark::DoNotOptimize(device->Present());
    }
    state.SetItemsProcessed(state.iterations());
}
// Argument: 1 windowed (waits for vertical sync when the driver has one), 0 fullscreen.
BENCHMARK(BM_PresentFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
