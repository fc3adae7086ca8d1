#include "runtime/pause_menu.h"

CPauseMenu* gPauseMenu = nullptr;

CPauseMenu::CPauseMenu() { gPauseMenu = this; }
CPauseMenu::~CPauseMenu() {
    if (gPauseMenu == this) gPauseMenu = nullptr;
}

void CPauseMenu::Update(float) {}
void CPauseMenu::Render() {}
void CPauseMenu::OnLButtonDown(uint16_t, uint16_t) {}
void CPauseMenu::OnLButtonUp(uint16_t, uint16_t) {}
void CPauseMenu::OnChar(uint8_t) {}
void CPauseMenu::Pause() {}
void CPauseMenu::OnLostDevice() {}
void CPauseMenu::OnResetDevice() {}
void CPauseMenu::OpenBox(int16_t, const char*, bool, bool) {}
void CPauseMenu::KillBox() {}
