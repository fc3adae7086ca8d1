// Opening and decoding videos from memory must survive any bytes.
#include <cstddef>
#include <cstdint>

#include "fake/fake_audio.h"
#include "fake/fake_host.h"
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
    // A few frames, a wrap and a return to the start are enough to reach
    // every path; a hostile stream must not make the run long.
    for (int i = 0; i < 6; ++i) {
        video->DecodeFrame();
        video->CopyRect(device, tile, 0, 0, 64, 64);
        video->CopyRect(device, tile, video->Width() / 2, video->Height() / 2, 64, 64);
        video->NextFrame();
    }
    video->GoToFirstFrame();
    video->DecodeFrame();
    video->Pause(true);
    video->Wait();
    for (auto& [id, stream] : audio.streams) {
        int16_t out[512];
        if (stream.feed != nullptr) stream.feed->Fill(out, 512);
    }
    return 0;
}
