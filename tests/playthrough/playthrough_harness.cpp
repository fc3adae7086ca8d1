/*
 * Builds a queue of named steps and plays it against the whole program. The Script methods only
 * append steps; no input is posted until Game::Play lends the script a ScriptedHost and calls
 * WinMain, after which the host's onFrame callback works through the queue and posts the closing
 * message. A Game has to exist around the run, because its constructor sets up the content,
 * working directory and environment. RendererName and ReadFrame look at the live window and
 * device, so they belong inside steps.
 */
#include "playthrough_harness.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/display_device.h"
#include "engine/shell.h"
#include "platform/device.h"
#include "platform/host.h"
#include "platform/movie.h"
#include "platform/sdl_platform.h"
#include "platform/testing/scoped_services.h"
#include "platform_sdl/sdl_test_support.h"
#include "scripted_host.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/sample_game.h"

namespace fs = std::filesystem;

namespace playthrough {

// Play takes a step with an empty `action` for a wait, and `done` is null here, so `action` must
// hold something callable.
Script& Script::Do(std::string what, std::function<void()> action) {
    steps_.push_back({std::move(what), std::move(action), nullptr, 0});
    return *this;
}

Script& Script::Until(std::string what, std::function<bool()> done, int maxFrames) {
    steps_.push_back({std::move(what), nullptr, std::move(done), maxFrames});
    return *this;
}

Script& Script::GameEnds(std::string what, int maxFrames) {
    // A condition that is never true leaves two ways out: WinMain returns, which the flag below
    // excuses, or the frame budget runs out and the test fails.
    Until(std::move(what), [] { return false; }, maxFrames);
    steps_.back().gameEnds = true;
    return *this;
}

Script& Script::Frames(int count) {
    // Counts down, and starts over once done, so a script can be played again.
    auto left = std::make_shared<int>(count);
    // The counter is shared because std::function may copy the lambda. Frames(2) answers false
    // twice and true on the third poll, so two frames pass and the budget of 3 is not used up.
    return Until(
        std::to_string(count) + " frames",
        [left, count] {
            if ((*left)-- > 0) return false;
            *left = count;
            return true;
        },
        count + 1);
}

Script& Script::Move(int x, int y) {
    // host_ is read when the step runs, since it is null while the script is being built. The
    // captured `this` means a script must stay at the same address from building to playing.
    return Do("move to " + std::to_string(x) + "," + std::to_string(y),
              [this, x, y] { host_->PostMouse(platform::Msg::MouseMove, x, y); });
}

Script& Script::Click(int x, int y) {
    Move(x, y);
    Frames(2);
    return Do("click at " + std::to_string(x) + "," + std::to_string(y), [this, x, y] {
        host_->PostMouse(platform::Msg::LButtonDown, x, y);
        host_->PostMouse(platform::Msg::LButtonUp, x, y);
    });
}

Script& Script::ClickAt(std::string what, std::function<std::optional<Point>()> where) {
    // Carries the point from the first action to the second. `where` is asked once, so the press
    // lands where the pointer was sent even if the target has moved in the two frames between.
    auto point = std::make_shared<std::optional<Point>>();
    Do("find where to click: " + what, [this, point, where] {
        *point = where();
        if (*point) host_->PostMouse(platform::Msg::MouseMove, (*point)->x, (*point)->y);
    });
    Frames(2);
    return Do("click: " + what, [this, point] {
        if (!*point) return;
        host_->PostMouse(platform::Msg::LButtonDown, (*point)->x, (*point)->y);
        host_->PostMouse(platform::Msg::LButtonUp, (*point)->x, (*point)->y);
    });
}

Script& Script::RightClick(int x, int y) {
    Move(x, y);
    Frames(2);
    return Do("right-click at " + std::to_string(x) + "," + std::to_string(y), [this, x, y] {
        host_->PostMouse(platform::Msg::RButtonDown, x, y);
        host_->PostMouse(platform::Msg::RButtonUp, x, y);
    });
}

Script& Script::Press(int x, int y) {
    Move(x, y);
    Frames(2);
    return Do("press at " + std::to_string(x) + "," + std::to_string(y),
              [this, x, y] { host_->PostMouse(platform::Msg::LButtonDown, x, y); });
}

Script& Script::Release(int x, int y) {
    // Posts the button-up alone, with no move or wait before it; a drag needs its own Move steps
    // first.
    return Do("release at " + std::to_string(x) + "," + std::to_string(y),
              [this, x, y] { host_->PostMouse(platform::Msg::LButtonUp, x, y); });
}

Script& Script::Key(uint32_t virtualKey) {
    return Do("key " + std::to_string(virtualKey), [this, virtualKey] { host_->PostKey(virtualKey); });
}

Script& Script::LoseFocus() {
    return Do("lose the focus", [this] {
        host_->PostMessage({platform::Msg::ActivateApp, 0, 0});
        host_->PostMessage({platform::Msg::ActivateApp, 1, 0});
    });
}

Script& Script::Type(const std::string& text) {
    return Do("type " + text, [this, text] {
        for (char c : text) host_->PostChar(c);
    });
}

// The header only declares this type, so the constructor and destructor of Game, which need it
// complete, are defined below it.
struct Game::Env {
    ScopedEnv dataHome{"XDG_DATA_HOME"};
    ScopedEnv runtimeDir{"XDG_RUNTIME_DIR"};
};

Game::Game() : folder_(MakeTempFolder()), oldWorkingDir_(fs::current_path()), env_(std::make_unique<Env>()) {
    const fs::path game = folder_ / "game";
    // ADD_FAILURE records the failure without leaving the constructor; if the folder is missing,
    // the current_path call below throws.
    if (!MakeSampleGame(game)) ADD_FAILURE() << "velmora-sample failed";
    fs::current_path(game);
    env_->dataHome.Set((folder_ / "userdata").string());
    env_->runtimeDir.Set(folder_.string());
}

Game::~Game() {
    std::error_code ec;
    // Leaves the temporary folder before deleting it. The error_code overloads keep a failed
    // clean-up from throwing out of the destructor.
    fs::current_path(oldWorkingDir_, ec);
    fs::remove_all(folder_, ec);
}

// Starts from the same "userdata" folder the constructor puts in XDG_DATA_HOME; the two have to
// change together.
fs::path Game::SaveFolder() const { return folder_ / "userdata" / "Corvalde Entertainment" / "Velmora Sample"; }

std::vector<uint8_t> Game::ReadSlot(int slot) const { return ReadFile("slot" + std::to_string(slot) + ".vlm"); }

std::vector<uint8_t> Game::ReadFile(const std::string& name) const {
    std::ifstream in(SaveFolder() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Game::WriteSlot(int slot, const std::vector<uint8_t>& bytes) const {
    fs::create_directories(SaveFolder());
    std::ofstream out(SaveFolder() / ("slot" + std::to_string(slot) + ".vlm"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write save slot " << slot;
}

int Game::Play(Script& script, uint32_t frameMilliseconds) {
    velmora_test::UseHeadlessDrivers();
    // Mesa writes its shader cache from a thread of its own, which the leak
    // checker of the sanitizer build can meet at exit.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    const std::unique_ptr<platform::SdlServices> sdl = platform::InstallSdlServices();
    if (!sdl) {
        ADD_FAILURE() << "no SDL host";
        return -1;
    }
    // The locals from here on are destroyed in reverse order, so the scoped services go before the
    // movie service and the host they point to.
    ScriptedHost host(*platform::GetHost(), frameMilliseconds);
    // Videos keep time on the scripted clock too, so a movie lasts as many
    // frames however busy the machine is.
    const std::unique_ptr<platform::MovieService> movies =
        platform::CreateSystemMovies([&host] { return host.Milliseconds(); });
    platform::Services services = platform::InstalledServicesWith(&host);
    services.movies = movies.get();
    const platform::ScopedServices scoped(services);
    script.host_ = &host;

    size_t next = 0;
    int waited = 0;
    bool closing = false;
    bool rendererChecked = false;
    host.onFrame = [&](int) {
        if (closing) return;
        // Checked on the first frame because the window and its renderer are made inside WinMain.
        if (!rendererChecked) {
            // A run that names its renderer plays on that one, not a fallback.
            rendererChecked = true;
            const char* wanted = std::getenv("SDL_RENDER_DRIVER");
            if (wanted && *wanted) {
                const std::string name = RendererName();
                if (name != wanted) ADD_FAILURE() << "playing on the " << name << " renderer, not " << wanted;
            }
        }
        // Runs on through actions and fulfilled waits until a wait is unfulfilled, so one frame
        // can take several steps. For a Click, the move and the first poll share a frame, and the
        // press follows two frames later.
        while (next < script.steps_.size()) {
            Script::Step& step = script.steps_[next];
            if (step.action) {
                // An action must not add steps to this script: growing the vector could move the
                // step being run.
                step.action();
                ++next;
                continue;
            }
            if (step.done()) {
                ++next;
                waited = 0;
                continue;
            }
            // With a budget of 3, three unfulfilled polls are allowed and the fourth fails.
            if (++waited > step.maxFrames) {
                ADD_FAILURE() << "step " << next << " (" << step.what << ") did not happen within "
                              << step.maxFrames << " frames";
                // Skipping to the end closes the window and keeps the check after WinMain from
                // reporting a second failure.
                next = script.steps_.size();
                break;
            }
            // Sounds play in real time on the dummy driver; give them some.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            return;
        }
        closing = true;
        host.PostMessage({platform::Msg::Close, 0, 0});
    };
    const int result = WinMain();
    script.host_ = nullptr;
    // Steps are left over only when the game ended without the script closing it, which is a
    // failure unless it was waiting in GameEnds.
    if (next < script.steps_.size() && !script.steps_[next].gameEnds)
        ADD_FAILURE() << "the game ended at step " << next << " of the script";
    return result;
}

std::string RendererName() {
    // Tries window ids 1 to 63 and takes the first window that has a renderer.
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
        SDL_RendererInfo info{};
        if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name) return info.name;
    }
    return {};
}

std::vector<uint32_t> ReadFrame() {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    // Another size counts as unreadable too, since PixelNear indexes rows of 800 pixels.
    if (!gDevice || !gDevice->ReadFrame(pixels, width, height) || width != 800 || height != 600) return {};
    return pixels;
}

bool PixelNear(const std::vector<uint32_t>& frame, int x, int y, uint32_t rgb, int tolerance) {
    // An empty frame or a point outside it gives false, so a negated call is true for a frame that
    // could not be read.
    if (frame.size() != 800u * 600u || x < 0 || y < 0 || x >= 800 || y >= 600) return false;
    const uint32_t p = frame[size_t(y) * 800 + size_t(x)];
    // Compares red, green and blue separately and ignores alpha. Against black with tolerance 12,
    // 0x0C0C0C passes and 0x0D0000 does not.
    for (int shift : {16, 8, 0}) {
        const int a = int((p >> shift) & 0xFF), b = int((rgb >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

}  // namespace playthrough
