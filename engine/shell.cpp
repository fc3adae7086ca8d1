#include "engine/shell.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/debug_log.h"
#include "engine/display_device.h"
#include "engine/file_cache.h"
#include "engine/sound_manager.h"
#include "engine/text_util.h"
#include "engine/viewport.h"
#include "engine/window_proc.h"
#include "platform/audio.h"
#include "platform/host.h"
#include "platform/movie.h"
#include "platform/random.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/loader.h"
#include "runtime/object_services.h"
#include "runtime/pause_menu.h"
#include "runtime/scene.h"

bool gMainWindow = false;
char gWindowTitle[256] = {};
bool gRunning = true;
bool gActive = false;
bool gDeviceLost = false;
uint64_t gFrameTime = 0;
uint64_t gLastFrameTime = 0;
float gTotalTime = 0.0f;
int32_t gScreenWidth = 800;
int32_t gScreenHeight = 600;
int32_t gDesktopWidth = 0;
int32_t gDesktopHeight = 0;
bool gSingleInstanceHeld = false;
std::function<void()> gAppStartUpHook;

namespace {

constexpr const char* kWindowClass = "VelmoraClass";
constexpr int kIconResource = 117;
constexpr const char* kInterfaceText = "text\\interface.txt";
constexpr const char* kFirstScript = "scene splash_screen, fade in";

platform::Host& Host() { return *platform::GetHost(); }

// Walks the rows of the interface text table the way the shell's own short
// reader does: the first line is a header, a line of four characters or
// fewer ends the table, the second cell is the text and a third cell longer
// than one character that is not "0" replaces it.
template <typename RowFn>
void ReadInterfaceRows(RowFn&& onRow) {
    MemFile* file = OpenTextFile(kInterfaceText);
    if (!file) return;
    char line[512];
    bool first = true;
    while (ReadLine(line, sizeof line, file)) {
        if (first) {
            first = false;
            continue;
        }
        if (std::strlen(line) <= 4) break;
        // Cells run between tabs and line feeds; runs of them count as one.
        std::string cells[3];
        int count = 0;
        for (const char* p = line; *p && count < 3;) {
            while (*p == '\t' || *p == '\n') ++p;
            const char* start = p;
            while (*p && *p != '\t' && *p != '\n') ++p;
            if (p > start) cells[count++].assign(start, p);
        }
        std::string& key = cells[0];
        std::string& text = cells[1];
        std::string& third = cells[2];
        auto unquote = [](const std::string& cell) {
            std::vector<char> out(cell.size() + 1);
            Unquote(out.data(), cell.c_str());
            return std::string(out.data());
        };
        key = unquote(key);
        text = unquote(text);
        third = unquote(third);
        if (third.size() > 1 && third != "0") text = third;
        if (!onRow(key, text)) break;
    }
    MemClose(file);
}

void CopyBounded(char* dest, size_t destSize, const std::string& text) {
    std::snprintf(dest, destSize, "%s", text.c_str());
}

void RunFrame() {
    gFrameTime = Host().Milliseconds();
    const float dt = float(gFrameTime - gLastFrameTime) / 1000.0f;
    AppUpdate(dt);
    gLastFrameTime = gFrameTime;
    AppRender();
    if (gDevice && gDevice->Present() == platform::DeviceResult::DeviceLost) gDeviceLost = true;
}

void RunMessageLoop() {
    platform::Message msg;
    while (gRunning) {
        const bool got = gActive ? Host().PeekMessage(msg) : Host().GetMessage(msg);
        if (!got && msg.type == platform::Msg::Quit) {
            DebugLog("Got WM_QUIT message");
            gRunning = false;
            break;
        }
        if (got) {
            Host().DispatchMessage(msg);
        } else if (gActive && gRunning) {
            RunFrame();
        }
    }
}

// Objects made before the loop that a failing start-up path leaves behind.
void ReleaseEarlyObjects() {
    if (gSingleInstanceHeld) {
        Host().ReleaseInstanceGuard();
        gSingleInstanceHeld = false;
    }
    delete gGameState;
    gGameState = nullptr;
    delete gFileCache;
    gFileCache = nullptr;
}

}  // namespace

void ReadWindowTitle(char* title) {
    ReadInterfaceRows([&](const std::string& key, const std::string& text) {
        if (strcasecmp(key.c_str(), "title") != 0) return true;
        CopyBounded(title, 256, text);
        return false;
    });
}

void ErrorBox(const char* titleKey, const char* textKey) {
    std::string text = "Invalid error message";
    std::string caption = "Error";
    ReadInterfaceRows([&](const std::string& key, const std::string& value) {
        if (strcasecmp(key.c_str(), textKey) == 0)
            text = value;
        else if (strcasecmp(key.c_str(), titleKey) == 0)
            caption = value;
        return true;
    });
    Host().ShowMessageBox(text, caption);
}

bool CheckSystem() {
    switch (Host().AcquireInstanceGuard(gWindowTitle)) {
        case platform::InstanceGuardResult::AlreadyRunning:
            ErrorBox("error1", "error2");
            Host().ReleaseInstanceGuard();
            gSingleInstanceHeld = false;
            return false;
        case platform::InstanceGuardResult::Acquired:
            gSingleInstanceHeld = true;
            break;
        case platform::InstanceGuardResult::Failed:
            break;
    }

    const platform::MemoryStatus mem = Host().GetMemoryStatus();
    if (mem.totalPageFile == 0 || mem.availPageFile == 0 || mem.totalVirtual == 0 || mem.availVirtual == 0) {
        ErrorBox("error1", "error5");
        return false;
    }

    const platform::Point desktop = Host().GetDesktopSize();
    gDesktopWidth = desktop.x;
    gDesktopHeight = desktop.y;

    if (!gGameState->options.fullscreen && (gDesktopWidth <= gScreenWidth || gDesktopHeight <= gScreenHeight)) {
        ErrorBox("error1", "resolution2");
        gGameState->options.fullscreen = 1;
        gGameState->SaveOptions();
    }
    return true;
}

void CreateRuntimeComponents() {
    InstallObjectServices();
    new CInventory();
    new CInterface();
    new CLoader();
    new CDialogue();
    new CPauseMenu();
    new CEventLoop();
    new CSoundManager();
}

bool AppStartUp() {
    DebugLog("AppStartUp ()");
    CreateRuntimeComponents();

    gSoundManager->SetMusicVolume(float(gGameState->options.musicVolume) / 10.0f);
    gSoundManager->SetEffectsVolume(float(gGameState->options.soundVolume) / 10.0f);
    // Videos play their sound tracks on the game's sound output.
    if (platform::MovieService* movies = platform::GetMovies()) movies->SetSoundOutput(platform::GetAudio());

    // The screen starts black; the first script fades it in.
    gInterface->fadeKind = 1;
    gInterface->fadeAlpha = 255.0f;
    gInterface->fadeTimer = 0.0f;

    gEventLoop->RunScript(kFirstScript, nullptr);
    Host().PostMessage({platform::Msg::SetCursor, 0, 0});
    platform::SeedRandom(Host().TickCount());
    ClipCursorToWindow();
    if (gAppStartUpHook) gAppStartUpHook();
    return true;
}

void ResetFrameTimer() {
    gFrameTime = Host().Milliseconds();
    gLastFrameTime = gFrameTime;
}

void CloseMainWindow() {
    if (!gMainWindow) return;
    Host().DestroyMainWindow();
    gMainWindow = false;
}

void AppUpdate(float dt) {
    gTotalTime += dt;
    if (gPauseMenu && gPauseMenu->shown) gPauseMenu->Update(dt);
    if (gLoader) gLoader->Update(dt);
    if (gDialogue) gDialogue->Update(dt);
    if (gEventLoop) gEventLoop->Update(dt);
    if (gInterface) gInterface->Update(dt);
    if (gSoundManager) gSoundManager->Update(dt);

    if (gDeviceLost && gDevice && gDevice->TestCooperativeLevel() == platform::DeviceResult::DeviceNotReset) {
        AppOnLostDevice();
        // Only a fullscreen window is sized for the fullscreen style; a
        // windowed one keeps its frame.
        if (gGameState && gGameState->options.fullscreen) ResizeForFullscreen();
        if (gDevice->Reset(gPresentParams) != platform::DeviceResult::Ok) {
            DebugLog("Device Reset Failed");
        } else {
            AppOnResetDevice();
            gDeviceLost = false;
        }
    }
}

void AppRender() {
    if (!gDevice) return;
    gDevice->Clear(0x01000000);
    if (!gDevice->BeginScene()) return;

    const bool splash = gCurrentScene && strcasecmp(gCurrentScene->puzzleLine.c_str(), "splash") == 0;
    if (!splash) {
        const platform::Viewport band{0, 72, 800, 456, 0.0f, 1.0f};
        SetViewport(&band);
    }
    if (gLoader) gLoader->RenderScenes();
    if (!splash) {
        const platform::Viewport full{0, 0, 800, 600, 0.0f, 1.0f};
        SetViewport(&full);
    }
    if (gInterface) gInterface->RenderUIBar();
    if (gDialogue) gDialogue->Render();
    if (gInterface) gInterface->Render();
    if (gLoader) gLoader->RenderLoadScreen();
    if (gPauseMenu && gPauseMenu->shown) gPauseMenu->Render();
    gDevice->EndScene();
}

void AppShutDown() {
    Host().ClipCursor(nullptr);
    delete gEventLoop;
    gEventLoop = nullptr;
    delete gPauseMenu;
    gPauseMenu = nullptr;
    delete gGameState;
    gGameState = nullptr;
    delete gInterface;
    gInterface = nullptr;
    delete gInventory;
    gInventory = nullptr;
    delete gDialogue;
    gDialogue = nullptr;
    delete gLoader;
    gLoader = nullptr;
    delete gSoundManager;
    gSoundManager = nullptr;
    if (gSingleInstanceHeld) {
        Host().ReleaseInstanceGuard();
        gSingleInstanceHeld = false;
    }
    delete gFileCache;
    gFileCache = nullptr;
}

namespace {

// The process runs WinMain once; tests run it many times in one process, so
// the shell's globals start from their initial values each time.
void ResetShellGlobals() {
    gMainWindow = false;
    gWindowTitle[0] = '\0';
    gRunning = true;
    gActive = false;
    gDeviceLost = false;
    gFrameTime = gLastFrameTime = 0;
    gTotalTime = 0.0f;
    gDesktopWidth = gDesktopHeight = 0;
    gMouseX = 400.0f;
    gMouseY = 300.0f;
    gCursorOutside = false;
}

}  // namespace

int WinMain() {
    ResetShellGlobals();
    new CFileCache();
    ReadWindowTitle(gWindowTitle);
    new CGameState();
    gGameState->LoadOptions();

    if (!CheckSystem()) {
        ReleaseEarlyObjects();
        return 0;
    }

    std::remove(kDebugLogName);
    DebugLog("Startup - Enter WinMain");

    const bool fullscreen = gGameState->options.fullscreen != 0;
    bool started = false;
    if (!Host().RegisterWindowClass(kWindowClass, WndProc, kIconResource)) {
        DebugLog("Unable to register window class.");
    } else {
        DebugLog("Startup - Class Registered");
        platform::WindowDesc desc;
        desc.title = gWindowTitle;
        desc.fullscreen = fullscreen;
        desc.iconResource = kIconResource;
        const platform::Rect outer = Host().AdjustWindowRect({0, 0, gScreenWidth, gScreenHeight}, fullscreen);
        if (!fullscreen) {
            const platform::Point screen = Host().GetDesktopSize();
            desc.x = (screen.x - outer.Width()) / 2;
            desc.y = (screen.y - outer.Height()) / 2;
        }
        if (!Host().CreateMainWindow(desc)) {
            DebugLog("Unable to open window.");
        } else {
            DebugLog("Startup - Window Created");
            gMainWindow = true;
            if (!CreateD3D()) {
                Host().DestroyMainWindow();
                gMainWindow = false;
                DebugLog("DirectX failed to initialize.");
                ErrorBox("error1", "error6");
            } else {
                DebugLog("Startup - Direct3D Initialized");
                started = true;
            }
        }
    }

    if (started) {
        if (!AppStartUp()) {
            DebugLog("Application failed to initialize.");
        } else {
            gLastFrameTime = Host().Milliseconds();
            RunMessageLoop();
            AppShutDown();
        }
        ReleaseD3D();
    }
    ReleaseEarlyObjects();
    DebugLog("Clean Exit");
    return 0;
}
