#include "runtime/interface.h"

#include "runtime/event_loop.h"
#include "runtime/pause_menu.h"

CInterface* gInterface = nullptr;

CInterface::CInterface() { gInterface = this; }
CInterface::~CInterface() {
    if (gInterface == this) gInterface = nullptr;
}

void CInterface::Update(float) {}
void CInterface::RenderUIBar() {}
void CInterface::Render() {}
void CInterface::OnLButtonDown(uint16_t, uint16_t) {}
void CInterface::OnLButtonUp(uint16_t, uint16_t) {}
void CInterface::OnRButtonDown(uint16_t, uint16_t) {}
void CInterface::OnRButtonUp(uint16_t, uint16_t) {}
void CInterface::OnKeyDown(int) {}
void CInterface::OnLostDevice() {}
void CInterface::OnResetDevice() {}

bool CInterface::CanInteract() {
    return fadeKind == 0 && !(gEventLoop && gEventLoop->IsBusy()) && !(gPauseMenu && gPauseMenu->shown);
}
