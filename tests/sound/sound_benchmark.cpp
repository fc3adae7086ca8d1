// Per-frame cost of the sound manager and the cost of starting a stream, on
// the real SDL_mixer output (dummy driver).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "engine/file_cache.h"
#include "engine/sound_manager.h"
#include "platform/audio.h"
#include "platform/sdl_platform.h"
#include "platform/testing/scoped_services.h"
#include "sound_test_support.h"
#include "support/temp_dir.h"
#include "tools/lib/mp3_writer.h"

namespace {

// One content folder and output for the whole run.
struct World {
    World() {
        // The final 0 keeps a driver already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        soundtest::WriteArchive("sounds", {{"sounds\\step.wav", soundtest::WavOfMs(400)}});
        // Three minutes, as a music track would be.
        const std::vector<int16_t> track = soundtest::Tone(22050 * 180, 2, 22050);
        dir.MakeFolder("sounds/music");
        if (!WriteMp3File("sounds/music/track.mp3", track, 22050, 2)) std::abort();
        soundtest::WriteFile("sounds/music/wavtrack.wav", soundtest::PcmWav(track, 2, 22050));
        audio = platform::CreateSystemAudio();
        services.emplace(platform::InstalledServicesWith(audio.get()));
        cache = std::make_unique<CFileCache>();
        // Built last, since the manager opens its output while it is constructed and needs the
        // services installed by then.
        sound = std::make_unique<CSoundManager>();
        if (!sound->soundOk) std::abort();
    }
    ~World() {
        // The manager has to go while its output is still installed. The remaining members then
        // die in reverse order, so audio outlives the services that hold its raw pointer.
        sound.reset();
        services.reset();
    }
    TempDir dir;
    std::unique_ptr<platform::Audio> audio;
    std::optional<platform::ScopedServices> services;
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CSoundManager> sound;
};

// Built on first use and shared, so the encoding of the long track is paid once and outside the
// timed loops.
World& TheWorld() {
    static World world;
    return world;
}

void BM_UpdateWith32PlayingCopies(benchmark::State& state) {
    CSoundManager& sound = *TheWorld().sound;
    // The 1 makes each copy loop; a 400 ms step played once would end during the run and leave
    // fewer than 32 to update.
    for (int i = 0; i < 32; ++i) sound.Play("sounds\\step.wav", 1, -1, nullptr);
    for (auto _ : state) sound.Update(0.016f);
    state.counters["copies"] = double(sound.PlayingSounds().size());
    // The benchmark library may call this function several times; without the stop, copies of
    // earlier calls would add to the 32.
    sound.StopUnusedLoops(true, nullptr);
}
BENCHMARK(BM_UpdateWith32PlayingCopies);

void StartStream(benchmark::State& state, const char* name) {
    CSoundManager& sound = *TheWorld().sound;
    for (auto _ : state) {
        if (!sound.Play(name, 0, -1, nullptr)) state.SkipWithError("the stream did not start");
        // Stopping is left out of the timing, yet needed: otherwise each iteration would leave one
        // more open stream.
        state.PauseTiming();
        sound.Stop(name);
        state.ResumeTiming();
    }
}

void BM_StartThreeMinuteMp3Stream(benchmark::State& state) { StartStream(state, "sounds\\music\\track.mp3"); }
BENCHMARK(BM_StartThreeMinuteMp3Stream)->Unit(benchmark::kMillisecond);

void BM_StartThreeMinuteWavStream(benchmark::State& state) { StartStream(state, "sounds\\music\\wavtrack.wav"); }
BENCHMARK(BM_StartThreeMinuteWavStream)->Unit(benchmark::kMillisecond);

// What the stream design avoids: decoding the whole track into memory first.
void BM_DecodeWholeThreeMinuteMp3(benchmark::State& state) {
    platform::Audio& audio = *TheWorld().audio;
    // Read before the loop, so that disk access is not measured; unloading the sample is.
    const std::vector<uint8_t> mp3 = soundtest::ReadFile("sounds/music/track.mp3");
    for (auto _ : state) {
        const platform::SampleId sample = audio.LoadSample(mp3.data(), mp3.size());
        if (sample == 0) state.SkipWithError("the track did not decode");
        audio.UnloadSample(sample);
    }
}
BENCHMARK(BM_DecodeWholeThreeMinuteMp3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
