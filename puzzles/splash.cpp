/*
 * Steps through numbered logo pictures and then hands over to the menu scene. Update is the one
 * place that moves on: it raises logoNumber and queues a fade whose "splash" action comes back to
 * OnAction to load the file. Clicks and keys merely set the timer to its limit. The first number
 * without a file ends the sequence.
 */
#include "puzzles/splash.h"

#include <cstdio>

#include "engine/disk_file.h"
#include "engine/names.h"
#include "engine/sound_manager.h"
#include "engine/sprite.h"
#include "runtime/interface.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

constexpr float kLogoSeconds = 5.0f;

CGameObject* LogoObject() { return gCurrentScene != nullptr ? gCurrentScene->FindObject("logo", 1, 0) : nullptr; }

// The step back to 0 of a coordinate read from a scene file; none for one
// that no step could undo.
int16_t StepToZero(float at) {
    // Written as a negated range so that NaN gives 0 too. The ends are left out because 32768, the
    // opposite of -32768, does not fit in 16 bits.
    if (!(at > -32768.0f && at < 32768.0f)) return 0;
    return int16_t(-at);
}

// Its click area goes with it.
void MoveToOrigin(CGameObject& object) {
    object.MoveBy(StepToZero(object.position.x), StepToZero(object.position.y));
    // The step is a whole number, so 12.7 moves by -12; setting the position removes the fraction.
    object.position.x = 0.0f;
    object.position.y = 0.0f;
}

bool ScreenFading() { return gInterface != nullptr && gInterface->fadeMode != 0; }

}  // namespace

CSplash::CSplash() {
    if (CGameObject* logo = LogoObject()) MoveToOrigin(*logo);
}

void CSplash::Update(float dt) {
    logoTimer += dt;
    if (logoTimer < kLogoSeconds) return;
    // Restarts the count for the next logo; otherwise the following update would move on again.
    logoTimer = 0.0f;
    ++logoNumber;
    char file[32];
    std::snprintf(file, sizeof file, "logo%d.jpg", logoNumber);
    if (DiskFileExists(file)) {
        // The action swaps the picture while the screen is black.
        puzzle::RunOnMainLoop("fade out, action splash, fade in");
        return;
    }
    puzzle::RunOnMainLoop("fade out, scene menu_main, fade in, action profiles");
    if (gSoundManager == nullptr || !gSoundManager->soundOk) puzzle::RunOnMainLoop("buttonbox 4 nosound");
}

void CSplash::OnLButtonDown(uint16_t, uint16_t) {
    // Update moves on once the timer is no longer below the limit. Ignoring clicks during a fade
    // keeps a logo from being passed over before it is seen.
    if (!ScreenFading()) logoTimer = kLogoSeconds;
}

void CSplash::OnKeyDown(uint8_t) {
    if (!ScreenFading()) logoTimer = kLogoSeconds;
}

void CSplash::OnAction(const char* word, const char*) {
    if (word == nullptr || !NamesEqual(word, "splash")) return;
    // Gives null for a missing object as well as for one that is not a sprite.
    auto* logo = dynamic_cast<CSprite*>(LogoObject());
    if (logo == nullptr) return;
    char file[32];
    std::snprintf(file, sizeof file, "logo%d.jpg", logoNumber);
    logo->ReleaseImage();
    logo->Create(file);
    MoveToOrigin(*logo);
}
