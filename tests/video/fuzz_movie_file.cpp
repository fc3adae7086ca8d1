// Movies and clips opened from a file on disk (the way "Movies\..." files and
// video objects' loose files open) must survive any bytes. The file lives in
// a folder of the fuzzer's own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fake/fake_audio.h"
#include "fake/fake_host.h"
#include "fuzz_video_steps.h"
#include "platform/movie.h"
#include "platform/sdl_platform.h"
#include "support/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::FakeAudio audio;
    static std::unique_ptr<platform::MovieService> movies = [] {
        auto service = platform::CreateSystemMovies([] { return uint64_t(0); });
        service->SetSoundOutput(&audio);
        return service;
    }();
    static fake::FakeDevice device(nullptr, {}, {1024, 1024, 64.0f, false});
    static const platform::TextureId tile = device.CreateTexture(64, 64, platform::TexturePool::Managed);
    static const std::string path = (FuzzFolder("movie") / "clip.bik").string();

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) std::abort();
    if (size != 0) std::fwrite(data, 1, size, out);
    std::fclose(out);

    auto video = movies->Open(path, {});
    if (!video) return 0;
    WorkFuzzedVideo(*video, device, tile, audio);
    return 0;
}
