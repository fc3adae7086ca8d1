// What the sample game's playthroughs wait for: the player may act, a box or
// the tutorial panel is fully up. Shared by every playthrough of the sample.
#pragma once

#include <functional>
#include <string>

#include "engine/sound_manager.h"
#include "runtime/button_box.h"
#include "runtime/event_loop.h"
#include "runtime/interface.h"
#include "runtime/loader.h"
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

}  // namespace playthrough
