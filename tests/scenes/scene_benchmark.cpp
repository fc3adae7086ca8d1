// Switching to a scene group on the headless real renderer, from the
// "scene" switch to the first frame drawn and finished, against reading the
// same bytes and decoding the same pictures with SDL2_image alone, on as many
// threads as the engine decodes on, in the same run; and, without the
// switch's first frame, against the same decoding with each picture also
// made into a texture by SDL's renderer. Once with the whole process on one
// core, once on every core. Two groups: the sample game's
// node 1 (its own drawn pictures, as velmora-sample makes them), and five
// scenes of 40 noise pictures (20 MB of PNG that barely compresses). And one
// steady frame of a busy scene, counting its allocations through every
// allocator: all of them, and the game's own.
#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/display_device.h"
#include "engine/emitter_kinds.h"
#include "engine/file_cache.h"
#include "engine/game_object.h"
#include "engine/picture_prefetch.h"
#include "engine/sprite.h"
#include "headless_device.h"
#include "platform/cores.h"
#include "platform/host.h"
#include "platform/image.h"
#include "platform/sdl_platform.h"
#include "platform/services.h"
#include "platform/testing/scoped_services.h"
#include "runtime/loader.h"
#include "runtime/scene.h"
#include "support/allocation_counter.h"
#include "support/archive_builder.h"
#include "support/temp_dir.h"
#include "support/sample_game.h"
#include "tools/record_writer/scene_file_writer.h"

namespace {

constexpr int kScenes = 5;
constexpr int kObjectsPerScene = 40;
constexpr int kPictureSide = 160;  // noise: about 100 KB of PNG each

// What the switch decodes, recorded while asked, so that SDL2_image alone
// can decode the very same pictures; otherwise only passed on.
class RecordingDecoder final : public platform::ImageDecoder {
public:
    RecordingDecoder() : inner_(platform::CreateSdlImageDecoder()) {}
    bool ReadInfo(const uint8_t* data, size_t size, platform::ImageType type, platform::ImageInfo& info) override {
        return inner_->ReadInfo(data, size, type, info);
    }
    bool Decode(const uint8_t* data, size_t size, platform::ImageType type, platform::Image& image) override {
        Note(data, size);
        return inner_->Decode(data, size, type, image);
    }
    bool DecodeInto(const uint8_t* data, size_t size, platform::ImageType type, platform::TexelOrder order,
                    const platform::RowsFor& rowsFor, platform::ImageInfo& info) override {
        Note(data, size);
        return inner_->DecodeInto(data, size, type, order, rowsFor, info);
    }
    bool DecodesOnAnyThread() const override { return inner_->DecodesOnAnyThread(); }

    void Record(bool on) { recording_ = on; }
    std::vector<std::string> Take() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return std::move(pictures_);
    }

private:
    void Note(const uint8_t* data, size_t size) {
        if (!recording_.load()) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        pictures_.emplace_back(reinterpret_cast<const char*>(data), size);
    }

    std::unique_ptr<platform::ImageDecoder> inner_;
    std::atomic<bool> recording_{false};
    std::mutex mutex_;
    std::vector<std::string> pictures_;
};

// The headless device as the engine's device, with the SDL host and the
// SDL2_image decoder (recording) as the services.
struct Screen : velmora_test::HeadlessDevice {
    RecordingDecoder decoder;
    std::optional<platform::ScopedServices> installed;

    bool Open() {
        if (!HeadlessDevice::Open("Velmora scene benchmark")) return false;
        platform::Services services = platform::GetServices();
        services.host = host.get();
        services.images = &decoder;
        installed.emplace(services);
        gDevice = device.get();
        gMaxTextureWidth = gMaxTextureHeight = 2048;
        return true;
    }
    ~Screen() { gDevice = nullptr; }
};

std::string NoisePng(std::mt19937& random) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kPictureSide, kPictureSide, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* pixels = static_cast<uint32_t*>(s->pixels);
    for (int i = 0; i < kPictureSide * kPictureSide; ++i) pixels[i] = uint32_t(random()) | 0x80000000u;
    SDL_RWops* out = SDL_RWFromFile("noise.tmp", "wb");
    IMG_SavePNG_RW(s, out, 1);
    SDL_FreeSurface(s);
    return ReadWholeFile("noise.tmp");
}

// A content folder (the working directory while it lives) and the scene
// whose group the switch loads.
struct Content {
    TempDir dir;
    std::string scene;
    // The scene files of the group, read by both sides.
    std::vector<std::string> sceneFiles;
    std::vector<std::string> pictureNames;  // the noise group's, for PicturesIntoSprites
    bool ok = true;
};

// The group "g": five scene files of 40 sprites, each with a picture of its own.
void MakeNoise(Content& content) {
    ArchiveFiles pictures, scenes;
    std::mt19937 random(7);
    for (int s = 0; s < kScenes; ++s) {
        records::SceneFileWriter w;
        const std::string name = "g_s" + std::to_string(s);
        w.Name("scenes\\g\\" + name + ".vlm");
        for (int o = 0; o < kObjectsPerScene; ++o) {
            const std::string picture = "pics\\p" + std::to_string(s) + "_" + std::to_string(o) + ".png";
            pictures.emplace_back(picture, NoisePng(random));
            content.pictureNames.push_back(picture);
            records::BaseRecord base;
            base.name = picture;
            base.x = float(16 + (o % 8) * 90);
            base.y = float(-72 + (o / 8) * 90);
            base.z = float(o % 5);
            w.Sprite(base);
        }
        w.Done();
        scenes.emplace_back("scenes\\g\\" + name + ".vlm", w.Text());
        content.sceneFiles.push_back(w.Text());
    }
    WriteArchive("pics", pictures);
    WriteArchive("scenes", scenes);
    content.scene = "g_s0";
}

// The sample game's content, made by its own tool; the switch goes to the
// hall, which loads node 1's five scenes.
void MakeSample(Content& content) {
    if (!MakeSampleGame(content.dir.path() / "game")) {
        content.ok = false;
        return;
    }
    std::filesystem::current_path(content.dir.path() / "game");
    content.scene = "node1_hall";
    CFileCache cache;
    char folder[] = "scenes\\node1\\";
    char entry[256];
    std::vector<std::string> names;
    if (cache.FindFirst(folder))
        while (cache.FindNext(folder, entry, ".vlm")) names.emplace_back(entry);
    for (std::string& name : names) {
        int32_t size = 0;
        uint8_t* bytes = cache.LoadFile(name.data(), &size);
        if (bytes != nullptr) content.sceneFiles.emplace_back(reinterpret_cast<const char*>(bytes), size_t(size));
        CFileCache::FreeFile(bytes);
    }
}

// Every thread of the process on the first `cores` cores it may use (0:
// all of them) while it lives; threads started meanwhile inherit it.
class CoreLimit {
public:
    explicit CoreLimit(int cores) {
        CPU_ZERO(&saved_);
        sched_getaffinity(0, sizeof saved_, &saved_);
        if (cores <= 0) return;
        cpu_set_t only;
        CPU_ZERO(&only);
        for (int c = 0, n = 0; c < CPU_SETSIZE && n < cores; ++c)
            if (CPU_ISSET(c, &saved_)) CPU_SET(c, &only), ++n;
        SetAll(only);
    }
    ~CoreLimit() { SetAll(saved_); }
    CoreLimit(const CoreLimit&) = delete;
    CoreLimit& operator=(const CoreLimit&) = delete;

private:
    // The GL driver's threads too, which were started before.
    static void SetAll(const cpu_set_t& set) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
            sched_setaffinity(std::stoi(task.path().filename().string()), sizeof set, &set);
    }
    cpu_set_t saved_;
};

// The threads the engine decodes pictures on in a switch: its own and the
// prefetch's workers.
int EngineDecodingThreads() { return 1 + (CPicturePrefetch::Possible() ? CPicturePrefetch::DefaultWorkers() : 0); }

// Waits for the GL driver to finish what it was given. (Asked each time: the
// library is loaded again with each device.)
void FinishDrawing() {
    const auto finish = reinterpret_cast<void(APIENTRY*)()>(SDL_GL_GetProcAddress("glFinish"));
    if (finish != nullptr) finish();
}

// Copies of the scene files, as a read from the page cache makes them.
void CopySceneFiles(const Content& content) {
    for (const std::string& file : content.sceneFiles) {
        const std::string bytes = file;
        benchmark::DoNotOptimize(bytes.data());
    }
}

// A picture decoded by SDL2_image from a copy of its file's bytes.
SDL_Surface* DecodeCopy(const std::string& picture) {
    const std::string bytes = picture;
    return IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
}

// Reads the same bytes (copies of the scene files and of the pictures, as
// from the page cache) and decodes each picture the switch decoded, once,
// with SDL2_image on `threads` threads, returning when all are done.
[[gnu::noinline]] void ReadAndDecodeAlone(const Content& content, const std::vector<std::string>& pictures, int threads) {
    CopySceneFiles(content);
    std::atomic<size_t> next{0};
    auto decode = [&] {
        for (size_t i; (i = next.fetch_add(1)) < pictures.size();) {
            SDL_Surface* s = DecodeCopy(pictures[i]);
            benchmark::DoNotOptimize(s);
            SDL_FreeSurface(s);
        }
    };
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i) helpers.emplace_back(decode);
    decode();
    for (std::thread& helper : helpers) helper.join();
}

// The same, and what any program that shows the pictures must do besides:
// each decoded picture sent as it stands into a texture of its own format,
// on this thread as it comes (this thread decodes too while none is ready),
// until the driver has them all; then they are let go, as the engine's are
// when its loader goes. Nothing is drawn: it is set against the switch
// without its first frame.
[[gnu::noinline]] void DecodeIntoTextures(const Content& content, const std::vector<std::string>& pictures, int threads,
                                          SDL_Renderer* renderer) {
    CopySceneFiles(content);
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::vector<SDL_Surface*> decoded;
    auto decodeOne = [&]() -> bool {
        const size_t i = next.fetch_add(1);
        if (i >= pictures.size()) return false;
        SDL_Surface* s = DecodeCopy(pictures[i]);
        const std::lock_guard lock(mutex);
        decoded.push_back(s);
        return true;
    };
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back([&] {
            while (decodeOne()) {
            }
        });
    std::vector<SDL_Texture*> textures;
    for (size_t made = 0; made < pictures.size();) {
        bool got = false;
        SDL_Surface* ready = nullptr;
        {
            const std::lock_guard lock(mutex);
            if (!decoded.empty()) {
                got = true;
                ready = decoded.back();
                decoded.pop_back();
            }
        }
        if (!got) {
            if (!decodeOne()) std::this_thread::yield();
            continue;
        }
        ++made;
        if (ready == nullptr) continue;  // one that did not decode shows nothing
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, ready->format->format, SDL_TEXTUREACCESS_STATIC, ready->w, ready->h);
        if (texture != nullptr) SDL_UpdateTexture(texture, nullptr, ready->pixels, ready->pitch);
        textures.push_back(texture);
        SDL_FreeSurface(ready);
    }
    for (std::thread& helper : helpers) helper.join();
    FinishDrawing();
    for (SDL_Texture* texture : textures)
        if (texture != nullptr) SDL_DestroyTexture(texture);
}

using Clock = std::chrono::steady_clock;

// Processor time of the whole process, every thread, in milliseconds.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// From the switch to the first frame drawn and finished; returns how long
// that frame took. The loading screen runs on a fixed frame time, so its half
// seconds cost updates, not wall time.
[[gnu::noinline]] double SwitchAndDraw(platform::Device& device, const std::string& scene) {
    CFileCache cache;
    CLoader loader;
    loader.SwitchScene(scene.c_str(), 1);
    for (int i = 0; i < 200 && loader.loadState != 0; ++i) loader.Update(0.016f);
    const auto frameStart = Clock::now();
    device.Clear(0xFF000000u);
    loader.RenderScenes();
    benchmark::DoNotOptimize(device.Present());
    FinishDrawing();
    return std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
}

// The same pictures loaded straight into sprites, without scenes: what the
// switch costs beyond its pictures.
void PicturesIntoSprites(const Content& content) {
    CFileCache cache;
    std::vector<std::unique_ptr<CSprite>> sprites;
    for (const std::string& name : content.pictureNames) {
        sprites.push_back(std::make_unique<CSprite>());
        sprites.back()->Create(name.c_str());
    }
}

// Arguments: the content (1 the sample game's node 1, 0 the noise group) and
// the cores the process runs on (0: all it may use).
void BM_SceneGroupSwitchAgainstSdlImage(benchmark::State& state) {
    Screen screen;
    if (!screen.Open()) return state.SkipWithError("no device");
    Content content;
    if (state.range(0) != 0) MakeSample(content);
    else MakeNoise(content);
    if (!content.ok) return state.SkipWithError("velmora-sample failed");
    const CoreLimit limit(int(state.range(1)));
    const int threads = EngineDecodingThreads();
    // Once each untimed: the driver's first draws and the first reads are
    // paid once a run; the pictures the switch decodes are noted.
    screen.decoder.Record(true);
    SwitchAndDraw(*screen.device, content.scene);
    screen.decoder.Record(false);
    // SDL2_image decodes each picture once, however often the engine did.
    const std::vector<std::string> decodes = screen.decoder.Take();
    std::vector<std::string> pictures = decodes;
    std::sort(pictures.begin(), pictures.end());
    pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
    ReadAndDecodeAlone(content, pictures, threads);
    DecodeIntoTextures(content, pictures, threads, screen.Renderer());
    double engine = 0, alone = 0, sprites = 0, firstFrame = 0, engineCpu = 0, aloneCpu = 0, withTextures = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double startCpu = ProcessCpuMs();
        firstFrame += SwitchAndDraw(*screen.device, content.scene);
        const auto middle = Clock::now();
        const double middleCpu = ProcessCpuMs();
        ReadAndDecodeAlone(content, pictures, threads);
        const auto end = Clock::now();
        const double endCpu = ProcessCpuMs();
        PicturesIntoSprites(content);
        const auto last = Clock::now();
        DecodeIntoTextures(content, pictures, threads, screen.Renderer());
        withTextures += std::chrono::duration<double, std::milli>(Clock::now() - last).count();
        engine += std::chrono::duration<double, std::milli>(middle - start).count();
        alone += std::chrono::duration<double, std::milli>(end - middle).count();
        sprites += std::chrono::duration<double, std::milli>(last - end).count();
        engineCpu += middleCpu - startCpu;
        aloneCpu += endCpu - middleCpu;
    }
    const double n = double(state.iterations());
    size_t pictureBytes = 0;
    for (const std::string& picture : pictures) pictureBytes += picture.size();
    state.counters["cores"] = platform::UsableCores();
    state.counters["decoding_threads"] = threads;
    state.counters["switch_ms"] = engine / n;
    state.counters["first_frame_ms"] = firstFrame / n;
    if (!content.pictureNames.empty()) state.counters["sprites_alone_ms"] = sprites / n;
    state.counters["sdl_image_ms"] = alone / n;
    state.counters["ratio"] = alone > 0 ? engine / alone : 0;
    // The switch without its first frame against SDL2_image decoding on as
    // many threads and SDL's renderer making a texture of each picture.
    state.counters["textures_ms"] = withTextures / n;
    state.counters["ratio_with_textures"] = withTextures > 0 ? (engine - firstFrame) / withTextures : 0;
    // The processor time of every thread: on one core the same as the wall
    // time on a quiet machine, and not lengthened by other programs.
    state.counters["cpu_ratio"] = aloneCpu > 0 ? engineCpu / aloneCpu : 0;
    state.counters["pictures"] = double(pictures.size());
    // More than `pictures` when the engine decodes a picture twice.
    state.counters["engine_decodes"] = double(decodes.size());
    state.counters["png_MB"] = double(pictureBytes) / 1e6;
}
// The sample's group switches in milliseconds: more passes.
BENCHMARK(BM_SceneGroupSwitchAgainstSdlImage)
    ->ArgNames({"sample", "cores"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK(BM_SceneGroupSwitchAgainstSdlImage)
    ->ArgNames({"sample", "cores"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The sample game's busiest scene, the hall (a background, two anims, four
// hot spots, the chest's particles), with the content the sample tool makes,
// plus the flare running; a steady frame updates and draws it.
void BM_BusySceneFrame(benchmark::State& state) {
    Screen screen;
    if (!screen.Open()) return state.SkipWithError("no device");
    TempDir dir;
    if (!MakeSampleGame(dir.path() / "game")) return state.SkipWithError("velmora-sample failed");
    std::filesystem::current_path(dir.path() / "game");
    CFileCache cache;
    CLoader loader;
    loader.SwitchScene("node1_hall", 1);
    for (int i = 0; i < 200 && loader.loadState != 0; ++i) loader.Update(0.016f);
    if (gCurrentScene == nullptr) return state.SkipWithError("no scene");
    state.counters["objects"] = double(gCurrentScene->Objects().size());
    gCurrentScene->flare->SetEmitting(true);
    auto frame = [&] {
        loader.Update(0.016f);
        screen.device->Clear(0xFF000000u);
        loader.RenderScenes();
        benchmark::DoNotOptimize(screen.device->Present());
    };
    // Warm: the particles reach their full count, the buffers their sizes.
    for (int i = 0; i < 600; ++i) frame();
    const long long before = AllocationCount();
    for (auto _ : state) frame();
    // Every block allocated, the GL driver's and SDL's included.
    state.counters["allocs/frame"] =
        benchmark::Counter(double(AllocationCount() - before) / double(state.iterations()));
    // Those of the game's own code, untimed.
    constexpr int kCounted = 200;
    AttributeAllocations(true);
    const long long ownBefore = ProgramAllocationCount();
    for (int i = 0; i < kCounted; ++i) frame();
    AttributeAllocations(false);
    state.counters["program_allocs/frame"] = double(ProgramAllocationCount() - ownBefore) / kCounted;
}
BENCHMARK(BM_BusySceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
