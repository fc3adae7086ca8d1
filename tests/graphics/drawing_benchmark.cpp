// Frames of 500 textured quads on the headless real renderer: submitted
// straight to SDL_RenderGeometry, against the same quads through
// Device::DrawTriangles; and picture decoding through the image decoder
// against SDL2_image alone on the same bytes.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "headless_device.h"
#include "platform/host.h"
#include "platform/image.h"
#include "platform/sdl_platform.h"
#include "support/allocation_counter.h"

namespace {

// Times 500 textured quads a frame, given either straight to SDL or to the device, then a full 800
// x 600 texture update, then the decoding of one picture by two routes. The drawing benchmarks
// each open a Screen of their own and skip with an error if that fails. The quad pair share their
// vertices and texels, and the decoding pair share their encoded bytes, so the two results of a
// pair can be set side by side. Inputs are built before the timed loop, which leaves setup out of
// the measured time.
constexpr int kQuads = 500;
constexpr int kTextureSize = 64;

// A host, its window and a device on the headless renderer.
struct Screen : velmora_test::HeadlessDevice {
    SDL_Renderer* renderer = nullptr;

    bool Open() {
        if (!HeadlessDevice::Open("Velmora benchmark")) return false;
        renderer = Renderer();
        return renderer != nullptr;
    }
};

// Texels whose x + y is a multiple of 9 are fully clear, which gives diagonal stripes of holes;
// the rest are opaque with red from x and green from y. Texel (4, 5) is 0, and texel (1, 2) is
// 0xFF040840.
std::vector<uint32_t> SpritePixels() {
    std::vector<uint32_t> px(size_t(kTextureSize) * kTextureSize);
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x)
            px[size_t(y) * kTextureSize + size_t(x)] =
                (x + y) % 9 == 0 ? 0u : 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x40u;
    return px;
}

// A third scaled, a third rotated, a third tinted and half transparent.
std::vector<platform::Vertex> SceneQuads() {
    std::vector<platform::Vertex> v;
    v.reserve(kQuads * 6);
    for (int i = 0; i < kQuads; ++i) {
        // The steps of 37 and 53 wrap within 720 and 520, so centres scatter over x 40 to 759 and
        // y 40 to 559. Quad 20 stands at (60, 60).
        const float cx = float(40 + (i * 37) % 720), cy = float(40 + (i * 53) % 520);
        float half = kTextureSize / 2.0f, angle = 0.0f;
        uint32_t colour = 0xFFFFFFFFu;
        // The scale runs from 0.5 to 1.1: quad 3 gets 0.8, so its half side is 25.6 instead of 32.
        if (i % 3 == 0) half *= 0.5f + float(i % 7) * 0.1f;
        if (i % 3 == 1) angle = float(i) * 0.1f;
        if (i % 3 == 2) colour = 0x80FF8040u;
        const float c = std::cos(angle), s = std::sin(angle);
        // Turns a corner's offset about the centre first and adds the centre after; the other
        // order would swing the quad around the screen's origin.
        auto at = [&](float dx, float dy, float u, float vv) {
            return platform::Vertex{cx + dx * c - dy * s, cy + dx * s + dy * c, u, vv, colour};
        };
        const platform::Vertex q[4] = {at(-half, -half, 0, 0), at(half, -half, 1, 0), at(half, half, 1, 1),
                                       at(-half, half, 0, 1)};
        // Two triangles share the diagonal from corner 0 to corner 2. Each quad takes exactly six
        // vertices, and the benchmarks rely on this when they find quad i at index i * 6.
        for (int k : {0, 1, 2, 0, 2, 3}) v.push_back(q[k]);
    }
    return v;
}

// The baseline: one SDL_RenderGeometry call for each quad, with the clear and the present still
// made by the device, as in the benchmark it is compared with.
void BM_QuadsStraightToSdl(benchmark::State& state) {
    Screen screen;
    if (!screen.Open()) return state.SkipWithError("no device");
    state.SetLabel(screen.RendererName());
    SDL_Texture* texture = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                             kTextureSize, kTextureSize);
    const auto px = SpritePixels();
    SDL_UpdateTexture(texture, nullptr, px.data(), kTextureSize * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    std::vector<SDL_Vertex> quads;
    // SDL takes the colour as separate red, green, blue and alpha bytes, so 0x80FF8040 becomes FF,
    // 80, 40, 80. Converting here keeps that work out of the timed frames.
    for (const platform::Vertex& v : SceneQuads())
        quads.push_back(SDL_Vertex{{v.x, v.y},
                                   {Uint8(v.argb >> 16), Uint8(v.argb >> 8), Uint8(v.argb), Uint8(v.argb >> 24)},
                                   {v.u, v.v}});
    auto frame = [&] {
        screen.device->Clear(0xFF000000u);
        for (int i = 0; i < kQuads; ++i)
            SDL_RenderGeometry(screen.renderer, texture, &quads[size_t(i) * 6], 6, nullptr, 0);
        benchmark::DoNotOptimize(screen.device->Present());
    };
    // One frame outside the timing and the count, so that work done only at first use is not
    // charged to the loop.
    frame();
    // Operator new below SDL: the system's OpenGL stack (Mesa's JIT is C++).
    const long long before = AllocationCount();
    for (auto _ : state) frame();
    state.counters["allocs/frame"] =
        benchmark::Counter(double(AllocationCount() - before) / double(state.iterations()));
    // Destroyed by hand while the renderer still exists; screen goes only when the function
    // returns.
    SDL_DestroyTexture(texture);
    // An item is a quad, so the reported rate is quads per second.
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_QuadsStraightToSdl)->Unit(benchmark::kMicrosecond);

void BM_QuadsThroughDevice(benchmark::State& state) {
    Screen screen;
    if (!screen.Open()) return state.SkipWithError("no device");
    state.SetLabel(screen.RendererName());
    platform::Device& device = *screen.device;
    const platform::TextureId texture = device.CreateTexture(kTextureSize, kTextureSize, platform::TexturePool::Managed);
    const auto px = SpritePixels();
    device.UpdateTexture(texture, 0, 0, kTextureSize, kTextureSize, px.data(), kTextureSize);
    const auto quads = SceneQuads();
    long long drawAllocs = 0;
    auto frame = [&] {
        device.Clear(0xFF000000u);
        // Bracketing just the draw loop keeps the allocations of Clear and Present out of
        // drawAllocs.
        const long long start = AllocationCount();
        for (int i = 0; i < kQuads; ++i)
            device.DrawTriangles(texture, &quads[size_t(i) * 6], 6, platform::BlendMode::Alpha);
        drawAllocs += AllocationCount() - start;
        benchmark::DoNotOptimize(device.Present());
    };
    frame();  // warm: the batch has its size
    // The warm frame has already added to this sum, so it starts again from zero before the
    // measured frames.
    drawAllocs = 0;
    const long long before = AllocationCount();
    for (auto _ : state) frame();
    const double frames = double(state.iterations());
    state.counters["allocs/frame"] = benchmark::Counter(double(AllocationCount() - before) / frames);
    // Ours alone: DrawTriangles, without what the OpenGL stack does at Present.
    state.counters["draw_allocs/frame"] = benchmark::Counter(double(drawAllocs) / frames);
    device.DestroyTexture(texture);
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_QuadsThroughDevice)->Unit(benchmark::kMicrosecond);

// A movie frame copied into a Default texture and drawn, once per frame.
void BM_VideoFrameUpdate(benchmark::State& state) {
    Screen screen;
    if (!screen.Open()) return state.SkipWithError("no device");
    state.SetLabel(screen.RendererName());
    platform::Device& device = *screen.device;
    const platform::TextureId texture = device.CreateTexture(800, 600, platform::TexturePool::Default);
    std::vector<uint32_t> frame(800 * 600);
    // Runs on from frame to frame, so successive uploads differ: the first frame starts at
    // 0xFF000000, the second at 0xFF075300, since a frame has 480000 pixels.
    uint32_t n = 0;
    for (auto _ : state) {
        // This fill is inside the timed loop, so its cost is part of the reported time along with
        // the upload. The mask keeps the counter out of the alpha byte.
        for (uint32_t& p : frame) p = 0xFF000000u | (n++ & 0xFFFFFFu);
        benchmark::DoNotOptimize(device.UpdateTexture(texture, 0, 0, 800, 600, frame.data(), 800));
    }
    device.DestroyTexture(texture);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoFrameUpdate)->Unit(benchmark::kMicrosecond);

// An 800 x 600 picture with some texture to it, as PNG (alpha) or JPEG.
std::vector<uint8_t> Picture(bool jpeg) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
    // Alpha is the low byte of x * y, so the PNG has all degrees of transparency to store. Pixel
    // (20, 10) is 0xC8140A1E. The pitch is in bytes, hence the division by 4 to step in whole
    // pixels.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            static_cast<uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)] =
                uint32_t((x * y) & 0xFF) << 24 | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 |
                uint32_t((x ^ y) & 0xFF);
    // Room for 8 MB, over four times the 1,920,000 bytes of the raw pixels; SDL_RWFromMem cannot
    // grow its buffer.
    std::vector<uint8_t> buffer(8 << 20);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    // The 0 after rw leaves the stream open, because its position is still needed below.
    if (jpeg)
        IMG_SaveJPG_RW(s, rw, 0, 90);
    else
        IMG_SavePNG_RW(s, rw, 0);
    // The write position after saving is the encoded length, so the unused tail of the buffer is
    // cut off here, before the stream is closed.
    buffer.resize(size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return buffer;
}

void BM_DecodeSdlImageAlone(benchmark::State& state) {
    const auto bytes = Picture(state.range(0) != 0);
    for (auto _ : state) {
        // A new stream for each pass: the 1 given to IMG_Load_RW makes it close the stream.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        SDL_Surface* s = IMG_Load_RW(rw, 1);
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
    // Counts encoded bytes, not pixels, so the PNG and JPEG rates rest on different sizes for the
    // same picture.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
// Argument: 0 PNG with alpha, 1 JPEG.
BENCHMARK(BM_DecodeSdlImageAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeWithImageDecoder(benchmark::State& state) {
    const auto bytes = Picture(state.range(0) != 0);
    auto decoder = platform::CreateSdlImageDecoder();
    const platform::ImageType type = state.range(0) ? platform::ImageType::Jpeg : platform::ImageType::Png;
    // Kept across iterations, so the decoder is handed the same Image each time rather than a new
    // one.
    platform::Image image;
    for (auto _ : state) {
        platform::ImageInfo info;
        // The header is read as well as the picture, so each iteration times both calls, where the
        // SDL2_image benchmark makes a single load.
        benchmark::DoNotOptimize(decoder->ReadInfo(bytes.data(), bytes.size(), type, info));
        benchmark::DoNotOptimize(decoder->Decode(bytes.data(), bytes.size(), type, image));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeWithImageDecoder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
