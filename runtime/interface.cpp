#include "runtime/interface.h"

#include "engine/sprite.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/pause_menu.h"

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
    for (CGameFont*& font : fonts) {
        delete font;
        font = nullptr;
    }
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
}
void CInterface::OnResetDevice() {
    OnTextResetDevice();
    for (auto& cursor : cursors)
        if (cursor) cursor->OnResetDevice();
    for (auto& button : buttons)
        if (button.sprite) button.sprite->OnResetDevice();
    for (auto& sprite : barSprites)
        if (sprite) sprite->OnResetDevice();
}

bool CInterface::CanInteract() const {
    if (fadeMode != 0) return false;
    if (gEventLoop != nullptr && gEventLoop->IsBusy()) return false;
    return gPauseMenu == nullptr || !gPauseMenu->shown;
}
