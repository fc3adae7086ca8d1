/*
 * Runs the game from process entry to exit. WinMain checks the content, reads the title, loads
 * options and opens the window and device; then RunMessageLoop dispatches waiting messages and
 * uses idle passes for frames. A frame goes through RunFrame, which hands the elapsed seconds to
 * AppUpdate and then draws with AppRender. The runtime components are reached through global
 * pointers that are null before start-up and after shutdown, so the fan-out functions test them. A
 * lost device travels by flag: presenting raises gDeviceLost and the next update tries the reset.
 * CShell lets lower layers call back into the same functions.
 */
#include "engine/shell.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/debug_log.h"
#include "engine/display_device.h"
#include "engine/file_cache.h"
#include "engine/mem_file.h"
#include "engine/names.h"
#include "engine/player_message.h"
#include "engine/shell_services.h"
#include "engine/sound_manager.h"
#include "engine/text_util.h"
#include "engine/viewport.h"
#include "engine/window_proc.h"
#include "platform/files.h"
#include "platform/audio.h"
#include "platform/host.h"
#include "platform/movie.h"
#include "platform/random.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/interface_text.h"
#include "runtime/inventory.h"
#include "runtime/loader.h"
#include "runtime/movie.h"
#include "runtime/needed_pictures.h"
#include "runtime/object_services.h"
#include "runtime/pause_menu.h"
#include "runtime/scene.h"

bool gMainWindow = false;
char gWindowTitle[256] = {};
bool gRunning = true;
bool gActive = false;
// Raised by RunFrame when Present reports the loss, and lowered only after a successful reset;
// while it is up, AppUpdate tests the device each frame.
bool gDeviceLost = false;
uint64_t gFrameTime = 0;
uint64_t gLastFrameTime = 0;
float gTotalTime = 0.0f;
// Tells whether the guard is still ours to give back. AppShutDown and ReleaseEarlyObjects both
// test and clear it, so whichever runs second does not release it again.
bool gSingleInstanceHeld = false;
std::function<void()> gAppStartUpHook;

namespace {

constexpr const char* kWindowClass = "VelmoraClass";
constexpr int kIconResource = 117;
constexpr const char* kFirstScript = "scene splash_screen, fade in";

// Dereferences without a null check, so a host must be installed before WinMain or anything else
// here that calls it.
platform::Host& Host() { return *platform::GetHost(); }

// Time is measured from frame start to frame start: stamps of 1000 and 1016 give a dt of 0.016.
// The last stamp is copied from gFrameTime after AppUpdate, not from a saved local, so a
// ResetFrameTimer called during the update keeps its effect.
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
    // A content error has told the player the game cannot go on.
    while (gRunning && !ContentErrorShown()) {
        // While the game is inactive no frame runs, so time piles up against gLastFrameTime.
        // Unless ResetFrameTimer is called before frames resume, the first dt covers the whole
        // pause.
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
    // The content error may have been raised inside a frame, with the window still open; it is
    // closed here, before WinMain goes on to AppShutDown.
    if (ContentErrorShown()) {
        gRunning = false;
        CloseMainWindow();
    }
}

constexpr const char* kDataFolder = "data";

// Whether the content folder holds any data archive. Without one the game
// has nothing to show: it was started from the wrong folder.
bool HaveDataArchives() {
    const auto entries = platform::ListContentFolder(kDataFolder);
    // A folder that cannot be listed counts as one without archives; ReportMissingData then tells
    // the two cases apart.
    if (!entries) return false;
    for (const platform::FolderEntry& entry : *entries) {
        const std::string& name = entry.name;
        // The size test keeps the subtraction from running below zero and asks for a name before
        // the extension: "A.DAT" counts, ".dat" alone does not.
        if (!entry.isFolder && name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".dat") == 0)
            return true;
    }
    return false;
}

// There is no interface text to look the words up in, so they are our own.
void ReportMissingData() {
    std::string folder = platform::ContentFolder();
    // With no content folder the message names "data"; with "/games/x" it names "/games/x/data".
    folder = folder.empty() ? std::string(kDataFolder) : folder + "/" + kDataFolder;
    // The data may be there, in a folder the player may not read.
    if (const int error = platform::ContentFolderReadError(kDataFolder); error != 0) {
        TellPlayer("The game's data folder " + MessagePath(folder) + " cannot be read (" + std::strerror(error) +
                   ").");
        return;
    }
    TellPlayer("No game data was found in " + MessagePath(folder + ".") +
               " Start the game from the folder that holds its data folder.");
}

// Why the game has no title, as the whole message to the player.
std::string TitleProblem() {
    bool hasRow = false;
    ReadInterfaceTextFile([&](const InterfaceTextRow& row) {
        // hasRow is overwritten at every row, so the reading must stop at the match, or a later
        // row would set it back to false.
        hasRow = NamesEqual(row.key, "title");
        return !hasRow;
    });
    std::string why;
    if (hasRow) {
        // WinMain asks only when gWindowTitle is empty, so a row that was found must have had no
        // text.
        why = std::string("the \"title\" row of ") + kInterfaceTextPath + " has no text";
    } else if (MemFile* file = OpenTextFile(kInterfaceTextPath)) {
        // The table was opened only to learn whether it can be; its contents are not needed.
        MemClose(file);
        why = std::string(kInterfaceTextPath) + " has no \"title\" row";
    } else {
        why = gFileCache->MissingReason(kInterfaceTextPath);
    }
    return "The game cannot go on: it cannot read its title, which names its save folder, as " + why + ".";
}

class CShell : public CShellServices, public CDisplayOwner {
public:
    // The :: is needed: inside the class the plain name means this method, which would call itself
    // without end.
    void CloseMainWindow() override { ::CloseMainWindow(); }
    void ResetFrameTimer() override { ::ResetFrameTimer(); }

    void OnLostDevice() override { AppOnLostDevice(); }
    void OnResetDevice() override {
        AppOnResetDevice();
        // Cleared here as well as in AppUpdate, so that a reset made by the display code is not
        // followed by a second one.
        gDeviceLost = false;
    }
    void OnResetFailed() override {
        gActive = false;
        gRunning = false;
    }
    // The game state keeps the player's options; without one there are none.
    bool HaveDisplayOptions() override { return gGameState != nullptr; }
    bool FullscreenOption() override { return gGameState && gGameState->options.fullscreen; }
    void SetFullscreenOption(bool fullscreen) override {
        // Changes the option in memory only; writing it out takes a separate SaveOptions.
        if (gGameState) gGameState->options.fullscreen = fullscreen ? 1 : 0;
    }
    int GammaOption() override { return gGameState ? gGameState->options.gamma : 5; }
};

// Objects made before the loop that a failing start-up path leaves behind.
void ReleaseEarlyObjects() {
    // Also runs at the end of a normal run, after AppShutDown. By then the flag is false and the
    // pointers are null, so it does nothing.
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

void InstallShellServices() {
    // Static because both setters are given its address; it has to outlive every call made through
    // them.
    static CShell shell;
    SetShellServices(&shell);
    SetDisplayOwner(&shell);
}

// The buffer must hold 256 chars. Without a "title" row it is left untouched, so the caller has to
// empty it first, as ResetShellGlobals does; WinMain takes an empty title as a failure.
void ReadWindowTitle(char* title) {
    ReadInterfaceTextFile([&](const InterfaceTextRow& row) {
        if (!NamesEqual(row.key, "title")) return true;
        CopyCut(title, 256, row.text.c_str());
        return false;
    });
}

void ErrorBox(const char* titleKey, const char* textKey) {
    std::string text = "Invalid error message";
    std::string caption = "Error";
    ReadInterfaceTextFile([&](const InterfaceTextRow& row) {
        if (NamesEqual(row.key, textKey))
            text = row.text;
        else if (NamesEqual(row.key, titleKey))
            caption = row.text;
        // Reads on to the end, since the two keys may stand in either order. A key that is missing
        // leaves its default words, and of duplicate rows the last one wins.
        return true;
    });
    NotifyPlayer(text, caption);
}

// Needs gWindowTitle and a gGameState with its options loaded. False means the run ends before a
// window is made.
bool CheckSystem() {
    switch (Host().AcquireInstanceGuard(gWindowTitle, gGameState->SaveFolder())) {
        case platform::InstanceGuardResult::AlreadyRunning:
            ErrorBox("error1", "error2");
            Host().ReleaseInstanceGuard();
            gSingleInstanceHeld = false;
            return false;
        case platform::InstanceGuardResult::Acquired:
            gSingleInstanceHeld = true;
            break;
        // Failing to make the guard does not stop the game; gSingleInstanceHeld stays false, so
        // nothing is released later.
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

    // A desktop exactly as wide or as high as the game's screen is already too small for a window.
    // The switch to fullscreen holds for this run too, because WinMain reads the option after this
    // check.
    if (!gGameState->options.fullscreen && (gDesktopWidth <= gScreenWidth || gDesktopHeight <= gScreenHeight)) {
        ErrorBox("error1", "resolution2");
        gGameState->options.fullscreen = 1;
        gGameState->SaveOptions();
    }
    return true;
}

void CreateRuntimeComponents() {
    InstallObjectServices();
    // The results of new are dropped because each constructor registers its own global pointer;
    // AppShutDown deletes the objects through those. AppStartUp uses several of them at once
    // without a null test.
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

    // The options count in tenths: a stored 7 becomes a volume of 0.7.
    gSoundManager->SetMusicVolume(float(gGameState->options.musicVolume) / 10.0f);
    gSoundManager->SetEffectsVolume(float(gGameState->options.soundVolume) / 10.0f);
    // Videos play their sound tracks on the game's sound output.
    if (platform::MovieService* movies = platform::GetMovies()) movies->SetSoundOutput(platform::GetAudio());

    // The screen starts black; the first script fades it in.
    gInterface->fadeMode = 1;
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
    // The flag makes a second call harmless: the window is destroyed once.
    if (!gMainWindow) return;
    Host().DestroyMainWindow();
    gMainWindow = false;
}

void AppUpdate(float dt) {
    gTotalTime += dt;
    // A shown pause menu does not hold the other components back here; they still receive the same
    // dt.
    if (gPauseMenu && gPauseMenu->shown) gPauseMenu->Update(dt);
    if (gLoader) gLoader->Update(dt);
    if (gDialogue) gDialogue->Update(dt);
    if (gEventLoop) gEventLoop->Update(dt);
    if (gInterface) gInterface->Update(dt);
    if (gSoundManager) gSoundManager->Update(dt);

    if (gDeviceLost && gDevice && gDevice->TestCooperativeLevel() == platform::DeviceResult::DeviceNotReset) {
        // Direct3D refuses a reset while resources tied to the lost device are held, so the owners
        // let go first.
        AppOnLostDevice();
        // Only a fullscreen window is sized for the fullscreen style; a
        // windowed one keeps its frame.
        if (gGameState && gGameState->options.fullscreen) ResizeForFullscreen();
        if (gDevice->Reset(gPresentParams) != platform::DeviceResult::Ok) {
            // gDeviceLost stays up, so the next frame may try again. The owners can therefore get
            // OnLostDevice several times before one OnResetDevice.
            DebugLog("Device Reset Failed");
        } else {
            AppOnResetDevice();
            gDeviceLost = false;
        }
    }
}

void AppOnLostDevice() {
    if (gInventory) gInventory->OnLostDevice();
    if (gInterface) gInterface->OnLostDevice();
    if (gLoader) gLoader->OnLostDevice();
    if (gDialogue) gDialogue->OnLostDevice();
    if (gPauseMenu) gPauseMenu->OnLostDevice();
}

void AppOnResetDevice() {
    if (gInventory) gInventory->OnResetDevice();
    if (gInterface) gInterface->OnResetDevice();
    if (gLoader) gLoader->OnResetDevice();
    if (gDialogue) gDialogue->OnResetDevice();
    if (gPauseMenu) gPauseMenu->OnResetDevice();
}

void AppRender() {
    if (!gDevice) return;
    gDevice->Clear(0x01000000);
    if (!gDevice->BeginScene()) return;

    const bool splash = gCurrentScene && NamesEqual(gCurrentScene->puzzleLine, "splash");
    if (!splash) {
        // The band covers rows 72 to 527 of 600, leaving 72 rows free above and below the scene. A
        // splash scene skips it and may use the whole screen.
        const platform::Viewport band{0, 72, 800, 456, 0.0f, 1.0f};
        SetViewport(&band);
    }
    if (gLoader) gLoader->RenderScenes();
    if (!splash) {
        const platform::Viewport full{0, 0, 800, 600, 0.0f, 1.0f};
        // Put back before the bar, dialogue and menus are drawn, or they would be confined to the
        // band. From here on, later calls draw over earlier ones, with the pause menu on top.
        SetViewport(&full);
    }
    if (gInterface) gInterface->RenderUIBar();
    if (gDialogue) gDialogue->Render();
    if (gCurrentScene && gCurrentScene->movie) gCurrentScene->movie->DrawOverlay();
    if (gInterface) gInterface->Render();
    if (gLoader) gLoader->RenderLoadScreen();
    if (gPauseMenu && gPauseMenu->shown) gPauseMenu->Render();
    gDevice->EndScene();
}

void AppShutDown() {
    Host().ClipCursor(nullptr);
    // Each pointer is nulled once its object is gone, so destructors and callbacks that run later
    // can test it. The file cache goes last, and the device still exists throughout: WinMain
    // releases it afterwards.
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
    // The middle of the 800 by 600 screen.
    gMouseX = 400.0f;
    gMouseY = 300.0f;
    gCursorOutside = false;
}

}  // namespace

int WinMain() {
    InstallShellServices();
    ResetShellGlobals();
    // A flag left from an earlier run would end the message loop before its first pass and silence
    // the next content error.
    ClearContentError();
    new CFileCache();
    if (!HaveDataArchives()) {
        ReportMissingData();
        ReleaseEarlyObjects();
        return 1;
    }
    ReadWindowTitle(gWindowTitle);
    // Without its title the game would look for the player's saves in another
    // folder, and without the pictures of its boxes and bar, or the fonts and
    // colours of its texts, it cannot be played: it refuses to start before it
    // touches the save folder.
    // Asking the desktop's size first connects to the display, which takes
    // longer than the pictures' decodes: it is done while they run.
    std::string contentProblem = gWindowTitle[0] == '\0'
                                     ? TitleProblem()
                                     : NeededPicturesProblem([] { Host().GetDesktopSize(); });
    if (contentProblem.empty()) contentProblem = FontTableProblem();
    if (!contentProblem.empty()) {
        StopForContentError(contentProblem);
        ReleaseEarlyObjects();
        return 1;
    }
    new CGameState(gWindowTitle);
    gGameState->LoadOptions();

    // Refusing to start here returns 0, unlike the content failures above, which return 1.
    if (!CheckSystem()) {
        ReleaseEarlyObjects();
        return 0;
    }
    // The current player's save too, so the main menu fades in showing what
    // the player has; its profile check reads every slot again afterwards.
    // Only the one copy that runs may read (and mend) a save.
    gGameState->LoadProfile();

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
            // Centres the whole window, frame included: an outer width of 816 on a desktop of 1920
            // gives x = 552.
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
            // Stamped after AppStartUp, so the time spent loading does not land in the first
            // frame's dt.
            gLastFrameTime = Host().Milliseconds();
            RunMessageLoop();
            AppShutDown();
        }
        // Must follow AppShutDown, whose components may still hold resources of the device.
        ReleaseD3D();
    }
    ReleaseEarlyObjects();
    DebugLog("Clean Exit");
    return ContentErrorShown() ? 1 : 0;
}
