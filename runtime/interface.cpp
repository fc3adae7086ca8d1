/*
 * Builds and frees the interface, passes device loss and reset on to the pictures and text it
 * holds, and decides whether the player may act. The constructor sets gInterface before loading
 * anything, and takes the charges from the current profile only if the game state already exists.
 * The bar pictures are not loaded here, so the device handlers must expect empty pointers.
 */
#include "runtime/interface.h"

#include "engine/sprite.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/pause_menu.h"
#include "runtime/tutorial_box.h"

CInterface* gInterface = nullptr;

CInterface::CInterface() {
    gInterface = this;
    LoadTextTable();
    LoadFonts();
    if (gGameState != nullptr) {
        const ProfileRecord& profile = gGameState->CurrentProfile();
        hintCharge = float(profile.hintCharge);
        skipCharge = float(profile.skipCharge);
    }
    LoadCursors();
}
CInterface::~CInterface() {
    delete tutorialPanel;
    tutorialPanel = nullptr;
    for (CGameFont*& font : fonts) {
        delete font;
        font = nullptr;
    }
    // The global is cleared only if it still names this object, so destroying an older interface
    // does not unhook a newer one.
    if (gInterface == this) gInterface = nullptr;
}

void CInterface::OnLostDevice() {
    OnTextLostDevice();
    for (auto& cursor : cursors)
        if (cursor) cursor->OnLostDevice();
    for (auto& button : buttons)
        if (button.sprite) button.sprite->OnLostDevice();
    for (auto& sprite : barSprites)
        if (sprite) sprite->OnLostDevice();
    if (tutorialPanel) tutorialPanel->OnLostDevice();
}
void CInterface::OnResetDevice() {
    OnTextResetDevice();
    for (auto& cursor : cursors)
        if (cursor) cursor->OnResetDevice();
    for (auto& button : buttons)
        if (button.sprite) button.sprite->OnResetDevice();
    for (auto& sprite : barSprites)
        if (sprite) sprite->OnResetDevice();
    if (tutorialPanel) tutorialPanel->OnResetDevice();
}

bool CInterface::CanInteract() const {
    if (fadeMode != 0) return false;
    if (gEventLoop != nullptr && gEventLoop->IsBusy()) return false;
    return gPauseMenu == nullptr || !gPauseMenu->shown;
}
