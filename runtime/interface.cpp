#include "runtime/interface.h"

#include "runtime/event_loop.h"
#include "runtime/pause_menu.h"

CInterface* gInterface = nullptr;

CInterface::CInterface() {
    gInterface = this;
    LoadTextTable();
    LoadFonts();
}
CInterface::~CInterface() {
    for (CGameFont*& font : fonts) {
        delete font;
        font = nullptr;
    }
    if (gInterface == this) gInterface = nullptr;
}

void CInterface::Update(float dt) { StepFade(dt); }
void CInterface::RenderUIBar() {}
void CInterface::Render() { RenderFadeQuad(); }
void CInterface::OnRButtonDown(uint16_t, uint16_t) {}
void CInterface::OnRButtonUp(uint16_t, uint16_t) {}
void CInterface::OnLostDevice() { OnTextLostDevice(); }
void CInterface::OnResetDevice() { OnTextResetDevice(); }

bool CInterface::CanInteract() const {
    if (fadeMode != 0) return false;
    if (gEventLoop != nullptr && gEventLoop->IsBusy()) return false;
    return gPauseMenu == nullptr || !gPauseMenu->shown;
}
