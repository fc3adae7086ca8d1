/*
 * Hosts the modal boxes and the pause that dims the game. OpenBox puts a new box in currentBox and
 * stacks or retires the one there; input goes to currentBox, and Update advances it, finishes a
 * requested close and brings the stacked box back. The pause runs beside this through pauseState
 * and dimAlpha, and shown stays set while either needs the host.
 */
#include "runtime/pause_menu.h"

#include <cmath>

#include "engine/text_util.h"
#include "engine/sound_manager.h"
#include "engine/sprite.h"
#include "engine/window_state.h"
#include "runtime/button_box.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/help_box.h"
#include "runtime/interface.h"
#include "runtime/menu_box.h"
#include "runtime/movie.h"
#include "runtime/name_box.h"
#include "runtime/options_box.h"
#include "runtime/scene.h"
#include "runtime/user_box.h"

CPauseMenu* gPauseMenu = nullptr;

namespace {

CButtonBox* MakeBox(int16_t type) {
    switch (type) {
        case box_type::kFirstName:
        case box_type::kNewName:
            return new CNameBox();
        case box_type::kOptions:
            return new COptionsBox();
        case box_type::kMenu:
            return new CMenuBox();
        case box_type::kHelp:
            return new CHelpBox();
        case box_type::kProfiles:
            return new CUserBox();
        default:
            // Type 9 too: the tutorial panel belongs to the interface, and a
            // panel opened here could never close; it is a message box.
            return new CButtonBox();
    }
}

bool IsMenuBox(const CButtonBox* box) { return box != nullptr && box->type == box_type::kMenu; }

}  // namespace

CPauseMenu::CPauseMenu() { gPauseMenu = this; }

CPauseMenu::~CPauseMenu() {
    delete currentBox;
    delete stackedBox;
    retired_.clear();
    if (gPauseMenu == this) gPauseMenu = nullptr;
}

void CPauseMenu::Retire(CButtonBox* box) {
    if (box) retired_.emplace_back(box);
}

void CPauseMenu::DeleteRetired() { retired_.clear(); }

void CPauseMenu::Report() { RefOf(gEventLoop).Report("buttonbox"); }

void CPauseMenu::SetMoviePaused(bool paused) {
    if (gCurrentScene && gCurrentScene->movie) gCurrentScene->movie->SetPaused(paused);
}

void CPauseMenu::OpenBox(int16_t type, const char* key, bool replace, bool instant) {
    if (gCurrentScene) gCurrentScene->ClearHotSpotHighlights();
    if (currentBox) {
        if (replace) {
            Retire(currentBox);
            currentBox = nullptr;
            // The pending close belonged to the old box; left set, it would carry over to the new
            // one.
            closeRequested = 0;
        } else if (closeRequested) {
            // The front box was already closing: it ends now instead of
            // coming back from beneath the new one.
            EndClosingBox(true);
        } else {
            // Only one box fits beneath. With A stacked and B in front, opening C retires A
            // without a report, stacks B and puts C in front.
            Retire(stackedBox);
            stackedBox = currentBox;
            stackedBox->active = 0;
            currentBox = nullptr;
        }
    }
    CButtonBox* box = MakeBox(type);
    currentBox = box;
    box->Open(type, key);
    if (instant) box->alpha = 255.0f;
    shown = 1;
}

// Leaves stackedBox where it is, so in OpenBox the new box takes the closing one's place above it.
void CPauseMenu::EndClosingBox(bool report) {
    if (!closeRequested || !currentBox) return;
    closeRequested = 0;
    Retire(currentBox);
    currentBox = nullptr;
    if (report) Report();
}

// Only marks the box: the removal, the report and the return of a stacked box are left to Update.
void CPauseMenu::KillBox() {
    if (!currentBox) return;
    currentBox->alpha = 0.0f;
    closeRequested = 1;
}

void CPauseMenu::Update(float dt) {
    DeleteRetired();
    if (pauseState == 1) {
        // At 500 a second the full dim of 192 takes about 0.38 seconds; fmin stops the last step
        // from going past it.
        if (dimAlpha < kPauseDim) dimAlpha = std::fmin(dimAlpha + kPauseDimSpeed * dt, kPauseDim);
    } else if (pauseState == 2) {
        if (dimAlpha > 0.0f) dimAlpha -= kPauseDimSpeed * dt;
        if (dimAlpha <= 0.0f) {
            dimAlpha = 0.0f;
            pauseState = 0;
            if (!currentBox) shown = 0;
        }
    }

    if (currentBox) currentBox->Update(dt);
    DeleteRetired();

    // The test is for exactly 0, so a box's fade must end on 0 and not below it.
    if (closeRequested && currentBox && currentBox->alpha == 0.0f) {
        closeRequested = 0;
        Retire(currentBox);
        currentBox = nullptr;
        Report();
        if (takenPending == 1) {
            takenPending = 0;
            // currentBox is null here, so nothing is stacked or replaced, and a box already
            // beneath stays there until the notice closes.
            OpenBox(box_type::kNotice, "taken", false, false);
        } else if (stackedBox) {
            currentBox = stackedBox;
            currentBox->active = 1;
            stackedBox = nullptr;
        } else {
            // A resume still fading out keeps the host until it ends.
            if (pauseState == 0) shown = 0;
            SetMoviePaused(false);
        }
        DeleteRetired();
    }

    // A pause sets the dimming by itself. Otherwise it follows a lone box's fade, capped at 192:
    // box alpha 100 gives 100, 255 gives 192. With a box stacked beneath it stays at 192, so the
    // screen does not brighten as the front box fades.
    if (pauseState != 0)
        overlayAlpha = int16_t(dimAlpha);
    else if (!currentBox)
        overlayAlpha = 0;
    else if (currentBox->alpha < kPauseDim && !stackedBox)
        overlayAlpha = int16_t(currentBox->alpha);
    else
        overlayAlpha = int16_t(kPauseDim);
}

void CPauseMenu::Render() {
    if (!shown || !gInterface) return;
    gInterface->BeginText();
    if (stackedBox) {
        stackedBox->Render();
        gInterface->EndText();
        gInterface->BeginText();
    }
    if (currentBox) currentBox->Render();
    if (pauseState != 0) {
        char text[32];
        gInterface->GetText("pause", text);
        const CInterface::TextRect screen{0, 0, gScreenWidth, gScreenHeight};
        gInterface->DrawTextInRect(7, screen, 0, text, int16_t(dimAlpha), 5);
    }
    gInterface->EndText();
    // The own cursor stays above the boxes.
    CSprite* arrow = gInterface->cursors[0].get();
    if (arrow && gGameState && gGameState->options.ownCursor) arrow->DrawAt(gMouseX, gMouseY, 0.0f, -1, 0.0f);
}

void CPauseMenu::Pause(bool fadeIn) {
    // Also true while resuming, so a new pause has to wait until the fade has ended.
    if (pauseState != 0) return;
    if (IsMenuBox(currentBox) || IsMenuBox(stackedBox)) return;
    if (gCurrentScene &&
        (ContainsNoCase(gCurrentScene->name.c_str(), "menu_main") || ContainsNoCase(gCurrentScene->name.c_str(), "splash")))
        return;
    SetMoviePaused(true);
    if (gSoundManager) gSoundManager->PauseAll();
    shown = 1;
    pauseState = 1;
    dimAlpha = fadeIn ? 0.0f : kPauseDim;
    overlayAlpha = int16_t(dimAlpha);
}

void CPauseMenu::Resume() {
    SetMoviePaused(false);
    if (gSoundManager) {
        gSoundManager->ResumeAll();
        if (gGameState) gSoundManager->ApplyVolumes(gGameState->options.musicVolume, gGameState->options.soundVolume);
    }
    // Sound and movie have been told to run again already; state 2 only lets Update fade the
    // dimming out and then clear pauseState.
    pauseState = 2;
}

void CPauseMenu::OnLButtonDown(uint16_t x, uint16_t y) {
    // The press that ends a pause is used up and does not reach the box.
    if (pauseState != 0) {
        Resume();
        return;
    }
    if (currentBox) currentBox->OnLButtonDown(int16_t(x), int16_t(y));
    DeleteRetired();
}

void CPauseMenu::OnLButtonUp(uint16_t x, uint16_t y) {
    // Not held back by a pause, so a slider drag in the options box can still end.
    if (currentBox) currentBox->OnLButtonUp(int16_t(x), int16_t(y));
    DeleteRetired();
}

void CPauseMenu::OnChar(uint8_t c) {
    if (pauseState != 0) {
        Resume();
        return;
    }
    if (currentBox) currentBox->OnChar(c);
    DeleteRetired();
}

void CPauseMenu::OnLostDevice() {
    if (currentBox) currentBox->OnLostDevice();
    if (stackedBox) stackedBox->OnLostDevice();
}

void CPauseMenu::OnResetDevice() {
    if (currentBox) currentBox->OnResetDevice();
    if (stackedBox) stackedBox->OnResetDevice();
}
