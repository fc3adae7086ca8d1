// What the sample game's playthroughs wait for (the player may act, a box or
// the tutorial panel is fully up) and the way every one of them starts: the
// logos, the main menu, the first name, "New game", node 1's hall.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/sound_manager.h"
#include "platform/messages.h"
#include "playthrough_harness.h"
#include "puzzles/splash.h"
#include "runtime/button_box.h"
#include "runtime/event_loop.h"
#include "runtime/interface.h"
#include "runtime/loader.h"
#include "runtime/name_box.h"
#include "runtime/node_data.h"
#include "runtime/pause_menu.h"
#include "runtime/scene.h"
#include "runtime/tutorial_box.h"

namespace playthrough {

inline constexpr int kSteps = 900;  // frame budget of a step that waits for the game

inline std::string SceneName() { return gCurrentScene ? gCurrentScene->BaseName() : std::string(); }

// The player may act: the main loop is idle, no screen fade and no loading
// screen run, and no scene is still fading.
inline bool Settled() {
    if (!gEventLoop || gEventLoop->IsBusy() || !gInterface || gInterface->fadeMode != 0) return false;
    if (!gLoader || gLoader->loadState != 0) return false;
    for (const CScene* scene : gLoader->scenes)
        if (scene->fadingIn || scene->fadingOut) return false;
    return true;
}

inline std::function<bool()> SettledIn(const std::string& scene) {
    return [scene] { return Settled() && SceneName() == scene; };
}

// The front box is of this type, fully shown and not closing.
inline std::function<bool()> BoxUp(int16_t type) {
    return [type] {
        const CButtonBox* box = gPauseMenu ? gPauseMenu->currentBox : nullptr;
        return box && box->type == type && box->alpha == 255.0f && !gPauseMenu->closeRequested;
    };
}

inline bool NoBox() { return gPauseMenu && !gPauseMenu->shown; }

inline bool TutorialUp() {
    return gInterface && gInterface->tutorialPanel && gInterface->tutorialPanel->alpha == 255.0f;
}

inline bool Playing(const char* sound) { return gSoundManager && gSoundManager->IsPlaying(sound); }

// The logo the splash screen shows, 0 off the splash screen.
inline int LogoNumber() {
    const auto* splash = gCurrentScene ? dynamic_cast<const CSplash*>(gCurrentScene->puzzle.get()) : nullptr;
    return splash ? splash->logoNumber : 0;
}

// The main menu's buttons, in a column at x 400; "Continue" shows only while
// the current player has progress.
inline constexpr int kMenuX = 400;
inline constexpr int kContinueY = 176;
inline constexpr int kNewGameY = 224;
inline constexpr int kPlayersY = 272;
inline constexpr int kOptionsY = 320;
inline constexpr int kHelpY = 368;
inline constexpr int kCreditsY = 416;
inline constexpr int kQuitY = 464;

// What the start showed on its way, for the playthroughs that look at it.
struct StartLooks {
    std::vector<uint32_t> firstFrame, logo, secondLogo, nameBox, menu, loading, tutorial;
    std::string typed;  // what the name box kept of the name
    std::string tutorialText;
    int16_t heardChime = -1;  // when the tutorial panel was up
};

// From the first frame through both logos, each skipped by a click once it
// has faded in, to the main menu scene, faded in and its profile check run.
inline Script& ToTheMenu(Script& script, StartLooks* looks = nullptr) {
    return script.Frames(1)
        .Do("the first frame", [looks] {
            if (looks) looks->firstFrame = ReadFrame();
        })
        .Until("the first logo has faded in", [] { return SettledIn("splash_screen")() && LogoNumber() == 1; }, kSteps)
        .Frames(1)
        .Do("look at the first logo", [looks] {
            if (looks) looks->logo = ReadFrame();
        })
        .Click(400, 300)
        .Until("the second logo has faded in", [] { return SettledIn("splash_screen")() && LogoNumber() == 2; }, kSteps)
        .Frames(1)
        .Do("look at the second logo", [looks] {
            if (looks) looks->secondLogo = ReadFrame();
        })
        .Click(400, 300)
        .Until("the main menu has faded in",
               [] {
                   return SceneName() == "menu_main" && gInterface->fadeMode == 0 && gLoader->loadState == 0 &&
                          !gEventLoop->IsEventQueued("action", "profiles", nullptr, false);
               },
               kSteps);
}

// A first start, to the settled hall: the menu, the first-name box (the
// name typed as it stands, then Enter), "New game", the loading screen, the
// first visit's tutorial panel closed with `tutorialKey` (Enter skips every
// later one, Escape only this one).
inline Script& ToTheHall(Script& script, const std::string& name, StartLooks* looks = nullptr,
                         uint32_t tutorialKey = platform::vk::Return) {
    return ToTheMenu(script, looks)
        .Until("the name box over the menu", BoxUp(box_type::kFirstName), kSteps)
        .Frames(1)
        .Do("look at the name box", [looks] {
            if (looks) looks->nameBox = ReadFrame();
        })
        .Type(name)
        .Frames(1)
        .Do("read the name typed", [looks] {
            if (looks) looks->typed = static_cast<const CNameBox*>(gPauseMenu->currentBox)->name;
        })
        .Type("\r")
        .Until("the menu, welcoming the player", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps)
        .Frames(1)
        .Do("look at the menu", [looks] {
            if (looks) looks->menu = ReadFrame();
        })
        .Click(kMenuX, kNewGameY)
        .Until("the loading screen fades out", [] { return gLoader->loadState == 3; }, kSteps)
        .Frames(1)
        .Do("look at the loading screen", [looks] {
            if (looks) looks->loading = ReadFrame();
        })
        // The first visit waits for the chime, which plays in real time, and
        // then for the tutorial panel.
        .Until("the tutorial panel, after the chime", TutorialUp, 20 * kSteps)
        .Frames(1)
        .Do("look at the tutorial panel", [looks] {
            if (!looks) return;
            looks->tutorial = ReadFrame();
            looks->heardChime = GetNodeTag("heard_chime");
            looks->tutorialText = gInterface->tutorialPanel->message;
        })
        .Key(tutorialKey)
        .Until("the hall", SettledIn("node1_hall"), kSteps);
}

}  // namespace playthrough
