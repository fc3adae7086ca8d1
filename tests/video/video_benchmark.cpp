// Decoding and uploading an 800 x 600 clip, one decoding thread, into the
// tiles of the recording device (a copy in memory) or of the headless real
// renderer. The "realtime" counter is how many times faster than the clip's
// own duration it runs. BM_VideoAgainstFfmpeg, on one core, interleaves the
// clip decoded into the game's tile on the real renderer with FFmpeg alone
// decoding the file it opened once, converting each frame straight into a
// locked streaming texture as the engine does (`ratio`) and into memory only
// (`decode_ratio`), and prints the ratios of their medians.
#include <SDL.h>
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

// FFmpeg alone, on one thread, the file opened and its decoder made once:
// each pass seeks back to the start, as the engine's rewind does, and
// decodes every frame, converting it to 32-bit texels either into a buffer
// of its own or, as the engine does, straight into a locked streaming SDL
// texture of the engine's tile size and texel order.
class FfmpegAlone {
public:
    explicit FfmpegAlone(const std::string& path) { opened_ = Open(path); }
    ~FfmpegAlone() {
        sws_freeContext(sws_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        if (format_ != nullptr) avformat_close_input(&format_);
    }
    bool Opened() const { return opened_; }

    // Frames decoded; 0 when the file does not decode. With a texture, each
    // frame goes into it (`rgba`: in R, G, B, A order), else into a buffer.
    int DecodeAll(SDL_Texture* texture, bool rgba) {
        if (!opened_ || av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BACKWARD) < 0) return 0;
        avcodec_flush_buffers(codec_);
        const AVPixelFormat target = rgba ? AV_PIX_FMT_RGBA : AV_PIX_FMT_BGRA;
        int frames = 0;
        auto drain = [&] {
            while (avcodec_receive_frame(codec_, frame_) == 0) {
                sws_ = sws_getCachedContext(sws_, frame_->width, frame_->height, AVPixelFormat(frame_->format),
                                            frame_->width, frame_->height, target, SWS_POINT, nullptr, nullptr,
                                            nullptr);
                uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};
                int pitches[4] = {0, 0, 0, 0};
                void* locked = nullptr;
                const SDL_Rect rect{0, 0, frame_->width, frame_->height};
                if (texture != nullptr && SDL_LockTexture(texture, &rect, &locked, &pitches[0]) == 0) {
                    planes[0] = static_cast<uint8_t*>(locked);
                } else {
                    picture_.resize(size_t(frame_->width) * size_t(frame_->height));
                    planes[0] = reinterpret_cast<uint8_t*>(picture_.data());
                    pitches[0] = frame_->width * 4;
                    locked = nullptr;
                }
                sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, planes, pitches);
                if (locked != nullptr) SDL_UnlockTexture(texture);
                ++frames;
            }
        };
        while (av_read_frame(format_, packet_) >= 0) {
            if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);
            av_packet_unref(packet_);
            drain();
        }
        avcodec_send_packet(codec_, nullptr);
        drain();
        return frames;
    }

private:
    bool Open(const std::string& path) {
        if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) != 0) return false;
        if (avformat_find_stream_info(format_, nullptr) < 0) return false;
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream_ < 0) return false;
        codec_ = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar);
        codec_->thread_count = 1;
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        return avcodec_open2(codec_, codec, nullptr) >= 0 && packet_ != nullptr && frame_ != nullptr;
    }
    bool opened_ = false;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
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
    // The engine's texel order, from a lock of its tile; FFmpeg's texture the same.
    platform::TextureLock lock;
    const bool rgba = device->LockTexture(tile, 1, 1, lock) && lock.order == platform::TexelOrder::Rgba;
    device->UnlockTexture(tile);
    SDL_Texture* streaming =
        SDL_CreateTexture(screen.Renderer(), rgba ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888,
                          SDL_TEXTUREACCESS_STREAMING, 1024, 1024);
    FfmpegAlone alone(path);
    if (streaming == nullptr || !alone.Opened()) return state.SkipWithError("FFmpeg alone cannot decode the clip");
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
    auto ffmpegAlone = [&](SDL_Texture* into) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(alone.DecodeAll(into, rgba));
        if (into != nullptr) screen.WaitForFrame();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    throughGame();
    ffmpegAlone(streaming);
    ffmpegAlone(nullptr);
    std::vector<double> game, uploaded, decoded;
    for (auto _ : state) {
        game.push_back(throughGame());
        uploaded.push_back(ffmpegAlone(streaming));
        decoded.push_back(ffmpegAlone(nullptr));
    }
    SDL_DestroyTexture(streaming);
    device->DestroyTexture(tile);
    std::filesystem::remove_all(folder);
    const double g = velmora_test::Median(game), u = velmora_test::Median(uploaded),
                 d = velmora_test::Median(decoded);
    state.counters["game_ms"] = g;
    state.counters["ffmpeg_upload_ms"] = u;
    state.counters["ffmpeg_ms"] = d;
    // Against FFmpeg doing what the engine does: decoding into the texture.
    state.counters["ratio"] = u > 0 ? g / u : 0.0;
    // Against FFmpeg decoding into memory only, as before.
    state.counters["decode_ratio"] = d > 0 ? g / d : 0.0;
}
// An MPEG-4 pass is short: more of them.
BENCHMARK(BM_VideoAgainstFfmpeg)->Arg(0)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VideoAgainstFfmpeg)->Arg(1)->Iterations(45)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
