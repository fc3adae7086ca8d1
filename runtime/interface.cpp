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

void CInterface::Update(float) {}
void CInterface::RenderUIBar() {}
void CInterface::Render() {}
void CInterface::OnRButtonDown(uint16_t, uint16_t) {}
void CInterface::OnRButtonUp(uint16_t, uint16_t) {}
void CInterface::OnLostDevice() { OnTextLostDevice(); }
void CInterface::OnResetDevice() { OnTextResetDevice(); }

void CInterface::StartFade(int16_t mode, CEventSink* loop, int16_t step, float interval) {
    fadeMode = mode;
    fadeAlpha = mode == 1 ? 0.0f : 255.0f;
    fadeStep = int16_t(mode == 1 ? step : -step);
    fadeInterval = interval;
    fadeTimer = interval;
    fadeOwner = RefOf(loop != nullptr ? loop : gEventLoop);
}

bool CInterface::CanInteract() const {
    if (fadeMode != 0) return false;
    if (gEventLoop != nullptr && gEventLoop->IsBusy()) return false;
    return gPauseMenu == nullptr || !gPauseMenu->shown;
}
