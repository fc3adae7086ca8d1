// Decoding and uploading an 800 x 600 clip, one decoding thread, into the
// tiles of the recording device (a copy in memory) or of the headless real
// renderer. The "realtime" counter is how many times faster than the clip's
// own duration it runs. BM_VideoAgainstFfmpeg, on one core, interleaves the
// clip decoded into the game's tile on the real renderer with FFmpeg alone
// decoding it and converting each frame to B, G, R, A, and prints the ratio
// of their medians.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "fake/fake_host.h"
#include "headless_device.h"
#include "platform/host.h"
#include "platform/movie.h"
#include "platform/sdl_platform.h"
#include "support/temp_dir.h"
#include "video_clips.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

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

// FFmpeg alone: every frame of the file decoded on one thread and converted
// to B, G, R, A in a buffer of its own.
class FfmpegAlone {
public:
    explicit FfmpegAlone(const std::string& path) : path_(path) {}
    ~FfmpegAlone() { Close(); }

    // Frames decoded; 0 when the file does not decode.
    int DecodeAll() {
        Close();
        if (avformat_open_input(&format_, path_.c_str(), nullptr, nullptr) != 0) return 0;
        if (avformat_find_stream_info(format_, nullptr) < 0) return 0;
        const AVCodec* codec = nullptr;
        const int stream = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream < 0) return 0;
        codec_ = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(codec_, format_->streams[stream]->codecpar);
        codec_->thread_count = 1;
        if (avcodec_open2(codec_, codec, nullptr) < 0) return 0;
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        int frames = 0;
        auto drain = [&] {
            while (avcodec_receive_frame(codec_, frame) == 0) {
                sws_ = sws_getCachedContext(sws_, frame->width, frame->height, AVPixelFormat(frame->format),
                                            frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                            nullptr);
                picture_.resize(size_t(frame->width) * size_t(frame->height));
                uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(picture_.data()), nullptr, nullptr, nullptr};
                int pitches[4] = {frame->width * 4, 0, 0, 0};
                sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, planes, pitches);
                ++frames;
            }
        };
        while (av_read_frame(format_, packet) >= 0) {
            if (packet->stream_index == stream) avcodec_send_packet(codec_, packet);
            av_packet_unref(packet);
            drain();
        }
        avcodec_send_packet(codec_, nullptr);
        drain();
        av_frame_free(&frame);
        av_packet_free(&packet);
        return frames;
    }

private:
    void Close() {
        avcodec_free_context(&codec_);
        if (format_ != nullptr) avformat_close_input(&format_);
    }
    std::string path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwsContext* sws_ = nullptr;
    std::vector<uint32_t> picture_;
};

// Argument: 0 FFV1 (the sample game's clips), 1 MPEG-4 part 2.
void BM_VideoAgainstFfmpeg(benchmark::State& state) {
    // One core for both sides.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    const std::filesystem::path folder = MakeTempFolder();
    const std::string path = (folder / "bench.bik").string();
    const std::string codec = state.range(0) ? "-pix_fmt yuv420p -c:v mpeg4 -q:v 4" : "-pix_fmt bgr0 -c:v ffv1";
    const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'testsrc2=s=800x600:r=15' -frames:v 30 " +
                            codec + " -f matroska '" + path + "'";
    if (std::system(cmd.c_str()) != 0) return state.SkipWithError("ffmpeg could not make the clip");
    RealScreen screen;
    platform::Device* device = screen.Open();
    if (device == nullptr) return state.SkipWithError("no device on the headless renderer");
    state.SetLabel(screen.RendererName());
    auto movies = platform::CreateSystemMovies([] { return uint64_t(0); });
    auto video = movies->Open(path, {});
    if (!video) return state.SkipWithError("the clip does not open");
    // The tile a video object makes for 800 x 600 on this device: one of 1024.
    const platform::TextureId tile = device->CreateTexture(1024, 1024, platform::TexturePool::Default);
    FfmpegAlone alone(path);
    using Clock = std::chrono::steady_clock;
    auto throughGame = [&] {
        const auto start = Clock::now();
        video->GoToFirstFrame();
        for (int f = 0; f < video->FrameCount(); ++f) {
            video->DecodeFrame();
            video->CopyRect(*device, tile, 0, 0, 1024, 1024);
            video->NextFrame();
        }
        screen.WaitForFrame();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    auto ffmpegAlone = [&] {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(alone.DecodeAll());
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    throughGame();
    ffmpegAlone();
    std::vector<double> game, library;
    for (auto _ : state) {
        game.push_back(throughGame());
        library.push_back(ffmpegAlone());
    }
    device->DestroyTexture(tile);
    std::filesystem::remove_all(folder);
    const double g = velmora_test::Median(game), l = velmora_test::Median(library);
    state.counters["game_ms"] = g;
    state.counters["ffmpeg_ms"] = l;
    state.counters["ratio"] = l > 0 ? g / l : 0.0;
}
BENCHMARK(BM_VideoAgainstFfmpeg)->Arg(0)->Arg(1)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
