// Opening and decoding videos from memory must survive any bytes.
#include <cstddef>
#include <cstdint>

#include "fake/fake_audio.h"
#include "fake/fake_host.h"
#include "fuzz_video_steps.h"
#include "platform/movie.h"
#include "platform/sdl_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Takes the sound track, so its decoding is fuzzed too.
    static platform::FakeAudio audio;
    static std::unique_ptr<platform::MovieService> movies = [] {
        auto service = platform::CreateSystemMovies([] { return uint64_t(0); });
        service->SetSoundOutput(&audio);
        return service;
    }();
    static fake::FakeDevice device(nullptr, {}, {1024, 1024, 64.0f, false});
    static const platform::TextureId tile = device.CreateTexture(64, 64, platform::TexturePool::Managed);
    auto video = movies->OpenMemory(data, size, {});
    if (!video) return 0;
    WorkFuzzedVideo(*video, device, tile, audio);
    return 0;
}
