// 2,000 live particles simulated and drawn every frame; "allocs" must stay
// at 0 per frame once the emitters run.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/display_device.h"
#include "engine/emitter_kinds.h"
#include "engine/emitter_list.h"
#include "engine/file_cache.h"
#include "fake/fake_host.h"
#include "fake/fake_image.h"
#include "support/archive_builder.h"
#include "platform/services.h"
#include "platform/testing/scoped_services.h"
#include "support/allocation_counter.h"
#include "support/temp_dir.h"

namespace {

// Measures one update and render of four circle emitters on a fake device that does not record.
// The picture archive, the decoder and the two globals are set up before the emitters are created,
// and the list is warmed up before timing starts. The allocation count is read after that, so
// setup costs stay out of the result.
void BM_TwoThousandParticles(benchmark::State& state) {
    TempDir dir;
    const auto picture = fake::EncodeFakeImage(16, 16, true, 0xFFFFFFFFu);
    dir.Write("data/interface.dat",
              PackedArchive({{"interface\\spark.png", std::string(picture.begin(), picture.end())}}));
    fake::FakeImageDecoder decoder;
    platform::ScopedServices withImages{platform::InstalledServicesWith(&decoder)};
    fake::FakeDevice device(nullptr, {}, {1024, 1024, 1.0f, false});
    device.record = false;
    gDevice = &device;
    CFileCache cache;
    gFileCache = &cache;

    CEmitterList list;
    for (int i = 0; i < 4; ++i) {
        // Each keeps 500 alive: a steady stream of births and deaths.
        auto* ring = new CCircleEmitter(200.0f + 100.0f * float(i), 300.0f, 80.0f);
        ring->Create("interface\\spark.png", 500, 0.016f, 8, 2);
        ring->SetLife(1.5f, 0.2f);
        ring->SetSize(12.0f, true, false, false, false);
        ring->SetFade(true, true);
        ring->SetSpin(2.0f, true);
        ring->SetGravity(0.0f, -20.0f, 0.0f);
        ring->SetEmitting(true);
        ring->Advance(0.5f, true);
        list.Add(ring);
    }
    auto frame = [&] {
        list.Update(0.016f);
        list.Render();
        device.draws.Clear();
    };
    // 200 frames of 0.016 s are 3.2 s, about twice the 1.5 given to SetLife, so births and deaths
    // overlap by then.
    for (int i = 0; i < 200; ++i) frame();  // reach the steady state
    long long live = 0;
    for (size_t i = 0; i < list.Count(); ++i) live += list.At(i)->LiveCount();
    const long long before = AllocationCount();
    for (auto _ : state) frame();
    // Averaged over the iterations: 1,000 allocations in 500 frames would show as 2.
    state.counters["allocs"] =
        benchmark::Counter(double(AllocationCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["live"] = double(live);
    // The emitters go while the device and cache still exist; the globals are then cleared because
    // they point at locals of this function.
    list.Clear();
    gFileCache = nullptr;
    gDevice = nullptr;
}
BENCHMARK(BM_TwoThousandParticles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
