// Resident memory of the real game on the sample game, windowed on an X
// server of its own, 10 s after it stands in the main menu, the hall or the
// vault (a saved player continued there by a click on "Continue"), against
// a bare SDL program on the same server with the same 800 x 600 window,
// renderer and sound output, playing the same place's music through
// SDL2_mixer and drawing a picture of a scene's size into each frame for as
// long (memory_bare.cpp): a program that clears only never makes the
// driver compile its drawing of textures, some 13 MB.
// "over_mb" is the game's resident memory beyond the bare program's;
// "over_libraries_mb" beyond the same bare program with every library the
// game links linked in too. Each runs as a program of its own. The
// "_anon_mb" counters are the anonymous part (heap, driver buffers), the
// rest being the pages of mapped files.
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
#include "x_server.h"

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

// The program's open file whose path ends with `name` (the music it
// plays), looked for in /proc.
bool HasOpen(pid_t pid, const std::string& name) {
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (!error && target.size() >= name.size() && target.compare(target.size() - name.size(), name.size(), name) == 0)
            return true;
    }
    return false;
}

// Waits at most `seconds` for the program to open `name` (its music), or
// to close it when `open` is false.
bool WaitFor(pid_t pid, const std::string& name, bool open = true, int seconds = 60) {
    for (int i = 0; i < seconds * 20 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) {
        if (HasOpen(pid, name) == open) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

struct Place {
    const char* name;
    const char* saved;  // the saved place "Continue" leads to, none for the menu
    uint8_t node;
    const char* music;  // what plays there
};
constexpr Place kPlaces[] = {
    {"menu", nullptr, 0, "menu.wav"},
    {"hall", "node1_hall", 1, "theme.wav"},
    {"vault", "node2_vault", 2, "cellar.wav"},
};

// The options of a first start but for the window, and a player saved in
// `place`, as the game left them.
void WriteSaves(const std::filesystem::path& data, const Place& place) {
    const std::filesystem::path saves = data / "Corvalde Entertainment" / "Velmora Sample";
    std::filesystem::create_directories(saves);
    const OptionsRecord windowed = {0, 5, 7, 0, 5, 1, {}};
    std::ofstream(saves / "options.vlm", std::ios::binary)
        .write(reinterpret_cast<const char*>(&windowed), sizeof windowed);
    if (!place.saved) return;
    ProfileRecord record{};
    std::strncpy(record.name, "Ada", sizeof record.name - 1);
    std::strncpy(record.lastLocation, place.saved, sizeof record.lastLocation - 1);
    record.node = place.node;
    record.tutorialsSkipped = 1;
    std::ofstream(saves / "slot0.vlm", std::ios::binary).write(reinterpret_cast<const char*>(&record), sizeof record);
}

// The real program on the X server, left at the menu or continued by a
// click on "Continue" into the saved place, standing there kSeconds.
Resident MeasureGame(velmora_test::XServer& x, const std::filesystem::path& dir, const Place& place) {
    const std::filesystem::path game = dir / "game";
    const std::string data = (dir / "userdata").string();
    const pid_t pid = fork();
    if (pid == 0) {
        x.UseForSdl();
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        if (chdir(game.c_str()) != 0) _exit(1);
        execl(VELMORA_BINARY_DIR "/velmora", "velmora", static_cast<char*>(nullptr));
        _exit(1);
    }
    if (pid < 0) return {};
    Resident r;
    bool there = WaitFor(pid, "/menu.wav");
    if (there && place.saved) {
        // Once the menu has faded in; the window takes its first click
        // for the focus, so "Continue" is clicked until the menu goes.
        sleep(3);
        there = false;
        for (int i = 0; i < 10 && !there; ++i)
            there = x.ClickShownWindow(400, 176) && WaitFor(pid, "/menu.wav", false, 2);
        there = there && WaitFor(pid, std::string("/") + place.music);
    }
    if (there) {
        sleep(kSeconds);
        r = ResidentOf(pid);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return r;
}

// The bare program on the same X server.
Resident MeasureBare(velmora_test::XServer& x, const char* program, const std::string& music) {
    return MeasureChild([&] {
        x.UseForSdl();
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        execl(program, program, music.c_str(), static_cast<char*>(nullptr));
        return 1;
    });
}

// Argument: 0 the menu, 1 the hall, 2 the vault. Windowed on an X server of
// its own (Xvfb, 1280 x 1024, no window manager).
void BM_ResidentMemoryOnX11(benchmark::State& state) {
    const Place& place = kPlaces[state.range(0)];
    state.SetLabel(place.name);
    TempDir dir;
    if (!MakeSampleGame(dir.path() / "game")) return state.SkipWithError("velmora-sample failed");
    WriteSaves(dir.path() / "userdata", place);
    velmora_test::XServer x;
    if (x.Display().empty()) return state.SkipWithError("no X server (Xvfb) could be started");
    const std::string music = Music(dir.path() / "game", place.music);
    Resident played, bare, bareLibraries;
    for (auto _ : state) {
        played = MeasureGame(x, dir.path(), place);
        bare = MeasureBare(x, VELMORA_MEMORY_BARE, music);
        bareLibraries = MeasureBare(x, VELMORA_MEMORY_BARE_LIBRARIES, music);
    }
    if (played.mb <= 0) return state.SkipWithError("the game did not get there");
    if (bare.mb <= 0) return state.SkipWithError("the bare program did not run");
    Report(state, played, bare, bareLibraries);
}
BENCHMARK(BM_ResidentMemoryOnX11)->ArgName("place")->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
