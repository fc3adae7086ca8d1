// Decoding and uploading an 800 x 600 clip, one decoding thread, into the
// tiles of the recording device (a copy in memory) or of the headless real
// renderer. The "realtime" counter is how many times faster than the clip's
// own duration it runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "fake/fake_host.h"
#include "headless_device.h"
#include "platform/host.h"
#include "platform/movie.h"
#include "platform/sdl_platform.h"
#include "support/temp_dir.h"
#include "video_clips.h"

namespace {

constexpr int kTile = 256;

// A window and a device on the headless real renderer.
struct RealScreen : velmora_test::HeadlessDevice {
    platform::Device* Open() { return HeadlessDevice::Open("Velmora video benchmark") ? device.get() : nullptr; }
};

void DecodeAndUpload(benchmark::State& state, const char* codec, bool realDevice) {
    const std::filesystem::path folder = MakeTempFolder();
    const std::string path = (folder / "bench.bik").string();
    ClipShape shape;
    shape.width = 800;
    shape.height = 600;
    shape.fps = 15;
    shape.frames = 30;
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'testsrc2=s=800x600:r=15' -frames:v 30 " +
                            std::string(codec) + " -f matroska '" + path + "'";
    if (std::system(cmd.c_str()) != 0) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::filesystem::remove_all(folder);
    auto movies = platform::CreateSystemMovies([] { return uint64_t(0); });
    fake::FakeDevice fakeDevice(nullptr, {}, {2048, 2048, 64.0f, false});
    fakeDevice.record = false;
    RealScreen screen;
    platform::Device* target = &fakeDevice;
    if (realDevice && (target = screen.Open()) == nullptr) {
        state.SkipWithError("no device on the headless renderer");
        return;
    }
    platform::Device& device = *target;
    std::vector<platform::TextureId> tiles;
    const int columns = (shape.width + kTile - 1) / kTile;
    const int rows = (shape.height + kTile - 1) / kTile;
    for (int i = 0; i < columns * rows; ++i) tiles.push_back(device.CreateTexture(kTile, kTile, platform::TexturePool::Default));
    auto video = movies->OpenMemory(bytes.data(), bytes.size(), {});
    if (!video) {
        state.SkipWithError("the clip does not open");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        for (int f = 0; f < video->FrameCount(); ++f) {
            video->DecodeFrame();
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    video->CopyRect(device, tiles[size_t(r * columns + c)], c * kTile, r * kTile, kTile, kTile);
            video->NextFrame();
            ++frames;
        }
    }
    for (platform::TextureId tile : tiles) device.DestroyTexture(tile);
    const double clipSeconds = double(video->FrameCount()) / shape.fps;
    state.counters["realtime"] =
        benchmark::Counter(clipSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

// Argument: 0 the recording device, 1 the headless real renderer.
void BM_DecodeUploadFfv1(benchmark::State& state) {
    DecodeAndUpload(state, "-pix_fmt bgr0 -c:v ffv1", state.range(0) != 0);
}
void BM_DecodeUploadMpeg4(benchmark::State& state) {
    DecodeAndUpload(state, "-pix_fmt yuv420p -c:v mpeg4 -q:v 4", state.range(0) != 0);
}
BENCHMARK(BM_DecodeUploadFfv1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeUploadMpeg4)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
