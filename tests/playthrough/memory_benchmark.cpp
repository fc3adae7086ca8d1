// Resident memory of the real game on the sample game after 10 s (headless,
// no input: the logos, then the main menu), against a bare SDL program with
// the same window, renderer and sound output presenting frames for as long.
// "over_mb" is the game's resident memory beyond the bare program's.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace {

constexpr int kSeconds = 10;

// VmRSS of the process in MB, 0 when it is gone.
double ResidentMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

// Runs the child for kSeconds, then reads its resident memory and ends it.
template <typename Child>
double MeasureChild(Child child) {
    const pid_t pid = fork();
    if (pid == 0) _exit(child());
    if (pid < 0) return 0.0;
    sleep(kSeconds);
    const double mb = ResidentMb(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return mb;
}

void Headless() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
}

// Fullscreen, OpenGL, logical 800 x 600, sound open: what the game starts on.
int BareSdl() {
    Headless();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                          SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) return 1;
    SDL_RenderSetLogicalSize(renderer, 800, 600);
    SDL_AudioSpec want{}, got{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    for (Uint8 n = 0;; ++n) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(renderer, n, 0, 0, 255);
        SDL_RenderClear(renderer);
        const SDL_Rect one{0, 0, 1, 1};
        Uint32 pixel = 0;
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        SDL_RenderPresent(renderer);
        SDL_Delay(16);
    }
}

void BM_ResidentMemoryAgainstBareSdl(benchmark::State& state) {
    TempDir dir;
    const std::filesystem::path game = dir.path() / "game";
    const std::string make = "'" VELMORA_BINARY_DIR "/velmora-sample' '" VELMORA_SOURCE_DIR "/sample' '" +
                             game.string() + "' > /dev/null";
    if (std::system(make.c_str()) != 0) return state.SkipWithError("velmora-sample failed");
    const std::string data = (dir.path() / "userdata").string();
    double gameMb = 0, bareMb = 0;
    for (auto _ : state) {
        gameMb = MeasureChild([&] {
            Headless();
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
            if (chdir(game.c_str()) != 0) return 1;
            execl(VELMORA_BINARY_DIR "/velmora", "velmora", static_cast<char*>(nullptr));
            return 1;
        });
        bareMb = MeasureChild(BareSdl);
    }
    state.counters["game_mb"] = gameMb;
    state.counters["bare_mb"] = bareMb;
    state.counters["over_mb"] = gameMb - bareMb;
}
BENCHMARK(BM_ResidentMemoryAgainstBareSdl)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
