// Resident memory of the real game on the sample game after 10 s (headless,
// windowed, no input: the logos, then the main menu), against a bare SDL program with
// the same 800 x 600 window, renderer and sound output, playing the same
// music through SDL2_mixer and presenting frames for as long
// (memory_bare.cpp). "over_mb" is the game's resident memory beyond the bare
// program's; "over_libraries_mb" beyond the same bare program with every
// library the game links loaded too. Each runs as a program of its own.
// The "_anon_mb" counters are the anonymous part (heap, driver buffers),
// the rest being the pages of mapped libraries. BM_ResidentMemoryInAScene
// does the same 10 s after the game, played by the playthrough harness
// (memory_walk.cpp), has reached the hall or the vault.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "runtime/game_state.h"
#include "support/temp_dir.h"
#include "support/sample_game.h"

namespace {

constexpr int kSeconds = 10;

struct Resident {
    double mb = 0;      // VmRSS
    double anonMb = 0;  // RssAnon
};

double StatusMb(const std::string& line, const char* key) {
    return line.rfind(key, 0) == 0 ? std::atof(line.c_str() + std::strlen(key)) / 1024.0 : -1.0;
}

// Resident memory of the process, 0 when it is gone.
Resident ResidentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    Resident r;
    while (std::getline(in, line)) {
        if (const double mb = StatusMb(line, "VmRSS:"); mb >= 0) r.mb = mb;
        if (const double mb = StatusMb(line, "RssAnon:"); mb >= 0) r.anonMb = mb;
    }
    return r;
}

// Runs the child for kSeconds, then reads its resident memory and ends it.
template <typename Child>
Resident MeasureChild(Child child) {
    const pid_t pid = fork();
    if (pid == 0) _exit(child());
    if (pid < 0) return {};
    sleep(kSeconds);
    const Resident r = ResidentOf(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return r;
}

void Headless() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
}

// The bare program playing `music`, a file of the sample game's content.
int RunBare(const char* program, const std::string& music) {
    Headless();
    execl(program, program, music.c_str(), static_cast<char*>(nullptr));
    return 1;
}

// A music stream of the sample game, as the place that plays it names it.
std::string Music(const std::filesystem::path& game, const char* name) {
    return (game / "sounds" / "music" / name).string();
}

// The game's figures beside those of both bare programs.
void Report(benchmark::State& state, const Resident& played, const Resident& bare, const Resident& bareLibraries) {
    state.counters["game_mb"] = played.mb;
    state.counters["bare_mb"] = bare.mb;
    state.counters["over_mb"] = played.mb - bare.mb;
    state.counters["bare_libraries_mb"] = bareLibraries.mb;
    state.counters["over_libraries_mb"] = played.mb - bareLibraries.mb;
    state.counters["game_anon_mb"] = played.anonMb;
    state.counters["bare_anon_mb"] = bare.anonMb;
}

void BM_ResidentMemoryAgainstBareSdl(benchmark::State& state) {
    TempDir dir;
    const std::filesystem::path game = dir.path() / "game";
    if (!MakeSampleGame(game)) return state.SkipWithError("velmora-sample failed");
    const std::string music = Music(game, "menu.wav");
    const std::string data = (dir.path() / "userdata").string();
    // Windowed, as the bare program: the options as a first start leaves
    // them, but for the window.
    const std::filesystem::path saves = dir.path() / "userdata" / "Corvalde Entertainment" / "Velmora Sample";
    const OptionsRecord windowed = {0, 5, 7, 0, 5, 1, {}};
    std::filesystem::create_directories(saves);
    std::ofstream(saves / "options.vlm", std::ios::binary)
        .write(reinterpret_cast<const char*>(&windowed), sizeof windowed);
    Resident played, bare, bareLibraries;
    for (auto _ : state) {
        played = MeasureChild([&] {
            Headless();
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
            if (chdir(game.c_str()) != 0) return 1;
            execl(VELMORA_BINARY_DIR "/velmora", "velmora", static_cast<char*>(nullptr));
            return 1;
        });
        bare = MeasureChild([&] { return RunBare(VELMORA_MEMORY_BARE, music); });
        bareLibraries = MeasureChild([&] { return RunBare(VELMORA_MEMORY_BARE_LIBRARIES, music); });
    }
    if (bare.mb <= 0) return state.SkipWithError("the bare program did not run");
    Report(state, played, bare, bareLibraries);
}
BENCHMARK(BM_ResidentMemoryAgainstBareSdl)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Runs the walk into `scene` until it is ready there and kSeconds more, then
// reads its resident memory and asks it to end; nothing when it never gets
// there.
Resident MeasureWalk(const char* scene, const std::filesystem::path& ready) {
    std::filesystem::remove(ready);
    const pid_t pid = fork();
    if (pid == 0) {
        Headless();
        execl(VELMORA_MEMORY_WALK, "memory_walk", scene, ready.c_str(), static_cast<char*>(nullptr));
        _exit(1);
    }
    if (pid < 0) return {};
    Resident r;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < giveUp &&
           waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (std::filesystem::exists(ready)) {
        sleep(kSeconds);
        r = ResidentOf(pid);
    }
    // Ended by its script, so that it takes its content folder with it.
    kill(pid, SIGTERM);
    for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return r;
}

// Argument: 0 the hall, 1 the vault.
void BM_ResidentMemoryInAScene(benchmark::State& state) {
    TempDir dir;
    const char* scene = state.range(0) == 0 ? "hall" : "vault";
    state.SetLabel(scene);
    // The bare program plays the music of the same place.
    const std::filesystem::path game = dir.path() / "game";
    if (!MakeSampleGame(game)) return state.SkipWithError("velmora-sample failed");
    const std::string music = Music(game, state.range(0) == 0 ? "theme.wav" : "cellar.wav");
    Resident played, bare, bareLibraries;
    for (auto _ : state) {
        played = MeasureWalk(scene, dir.path() / "ready");
        bare = MeasureChild([&] { return RunBare(VELMORA_MEMORY_BARE, music); });
        bareLibraries = MeasureChild([&] { return RunBare(VELMORA_MEMORY_BARE_LIBRARIES, music); });
    }
    if (played.mb <= 0) return state.SkipWithError("the walk did not reach the scene");
    if (bare.mb <= 0) return state.SkipWithError("the bare program did not run");
    Report(state, played, bare, bareLibraries);
}
BENCHMARK(BM_ResidentMemoryInAScene)->ArgName("vault")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
