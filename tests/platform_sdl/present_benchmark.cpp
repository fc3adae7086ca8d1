// One frame of the headless real device: Clear, Begin, End, Present.
#include <benchmark/benchmark.h>

#include "headless_device.h"

namespace {

void BM_PresentFrame(benchmark::State& state) {
    const bool windowed = state.range(0) != 0;
    platform::PresentParams params =
        velmora_test::HeadlessParams(windowed ? platform::PresentInterval::Default : platform::PresentInterval::Immediate);
    params.windowed = windowed;
    velmora_test::HeadlessDevice screen;
    if (!screen.Open("Velmora benchmark", params)) {
        state.SkipWithError("no device");
        return;
    }
    platform::Host* host = screen.host.get();
    platform::Device* device = screen.device.get();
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
