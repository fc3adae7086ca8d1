// Start to first frame: the time from starting the real game (build/velmora
// in a sample game's content folder) until its first frame is presented,
// against a bare SDL program that loads the same libraries, makes a window
// and a renderer and presents one frame (first_frame_bare.cpp). Both run on
// an X server of their own (Xvfb, 1280 x 1024): with no window manager,
// where SDL waits for one that is not there whenever a window is re-sized,
// moved, shown again or made fullscreen, and with one (openbox). Runs interleave, one of each at a time;
// the figures are medians. "ratio" is the game's time over the bare
// program's, "goal" the most it should be.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/sample_game.h"
#include "x_server.h"

namespace {

constexpr double kGoal = 1.5;
constexpr int kRuns = 9;
constexpr int kFrameTimeoutMs = 20000;

// Starts the program and waits for its first frame; milliseconds, or a
// negative figure when no frame came.
template <typename Exec>
double TimeToFirstFrame(const std::string& display, Exec exec) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LD_PRELOAD", VELMORA_FIRST_FRAME_PROBE, 1);
        setenv("VELMORA_FIRST_FRAME_FD", std::to_string(fds[1]).c_str(), 1);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        exec();
        _exit(127);
    }
    close(fds[1]);
    double ms = -1;
    char byte;
    pollfd p{fds[0], POLLIN, 0};
    if (pid > 0 && poll(&p, 1, kFrameTimeoutMs) > 0 && read(fds[0], &byte, 1) == 1)
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    close(fds[0]);
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The options file of a player who plays windowed or fullscreen.
void WriteOptions(const std::filesystem::path& userData, bool fullscreen) {
    const std::filesystem::path folder = userData / "Corvalde Entertainment" / "Velmora Sample";
    std::filesystem::create_directories(folder);
    char options[32] = {0, 8, 8, char(fullscreen ? 1 : 0), 5, 1};
    std::ofstream(folder / "options.vlm", std::ios::binary).write(options, sizeof options);
}

// Arguments: fullscreen (1, the game's default) or windowed (0); without (0)
// or with (1) a window manager.
void BM_StartToFirstFrame(benchmark::State& state) {
    const bool fullscreen = state.range(0) != 0;
    const bool windowManager = state.range(1) != 0;
    velmora_test::XServer x;
    if (x.Display().empty()) return state.SkipWithError("no X server (Xvfb) could be started");
    if (windowManager && !x.StartWindowManager()) return state.SkipWithError("no window manager (openbox)");
    TempDir dir;
    const std::filesystem::path game = dir.path() / "game";
    if (!MakeSampleGame(game)) return state.SkipWithError("velmora-sample failed");
    const std::string mode = fullscreen ? "fullscreen" : "windowed";
    const std::string desktop = windowManager ? ", openbox" : ", no window manager";
    std::vector<double> played, bare;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            // Each start finds the same save folder: the options, no player.
            const std::filesystem::path userData = dir.path() / ("user" + std::to_string(run));
            WriteOptions(userData, fullscreen);
            played.push_back(TimeToFirstFrame(x.Display(), [&] {
                setenv("XDG_DATA_HOME", userData.c_str(), 1);
                setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
                if (chdir(game.c_str()) != 0) return;
                execl(VELMORA_BINARY_DIR "/velmora", "velmora", static_cast<char*>(nullptr));
            }));
            bare.push_back(TimeToFirstFrame(x.Display(), [&] {
                execl(VELMORA_FIRST_FRAME_BARE, "first_frame_bare", mode.c_str(), static_cast<char*>(nullptr));
            }));
            if (played.back() < 0 || bare.back() < 0) return state.SkipWithError("no first frame was presented");
        }
    }
    const double gameMs = Median(played);
    const double bareMs = Median(bare);
    state.counters["game_ms"] = gameMs;
    state.counters["bare_ms"] = bareMs;
    state.counters["ratio"] = gameMs / bareMs;
    state.counters["goal"] = kGoal;
    state.SetLabel(mode + desktop + (gameMs / bareMs <= kGoal ? ", within the goal" : ", over the goal"));
}
BENCHMARK(BM_StartToFirstFrame)
    ->ArgNames({"fullscreen", "wm"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
