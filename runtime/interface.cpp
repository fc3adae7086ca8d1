#include "runtime/interface.h"

#include <cstring>

#include "engine/names.h"
#include "runtime/event_loop.h"
#include "runtime/pause_menu.h"
#include "runtime/tutorial_box.h"

CInterface* gInterface = nullptr;

CInterface::CInterface() {
    gInterface = this;
    LoadTextTable();
    LoadFonts();
}
CInterface::~CInterface() {
    delete tutorialPanel;
    tutorialPanel = nullptr;
    for (CGameFont*& font : fonts) {
        delete font;
        font = nullptr;
    }
    if (gInterface == this) gInterface = nullptr;
}

void CInterface::Update(float dt) {
    if (tutorialPanel) {
        tutorialPanel->Update(dt);
        if (tutorialClosing && tutorialPanel->alpha == 0.0f) {
            tutorialClosing = 0;
            delete tutorialPanel;
            tutorialPanel = nullptr;
            RefOf(gEventLoop).Report("waitfor", "tutorial");
        }
    }
}
void CInterface::RenderUIBar() {}
void CInterface::Render() {
    if (tutorialPanel) tutorialPanel->Render();
}
void CInterface::OnLButtonDown(uint16_t x, uint16_t y) {
    if (tutorialPanel) {
        tutorialPanel->OnLButtonDown(int16_t(x), int16_t(y));
        if (tutorialPanel->HitTestPanel(int16_t(x), int16_t(y))) return;
        CloseTutorial();
    }
}
void CInterface::OnLButtonUp(uint16_t, uint16_t) {}
void CInterface::OnRButtonDown(uint16_t, uint16_t) {}
void CInterface::OnRButtonUp(uint16_t, uint16_t) {}
void CInterface::OnKeyDown(int key) {
    if (tutorialPanel) tutorialPanel->OnChar(uint8_t(key));
}
void CInterface::OnLostDevice() {
    OnTextLostDevice();
    if (tutorialPanel) tutorialPanel->OnLostDevice();
}
void CInterface::OnResetDevice() {
    OnTextResetDevice();
    if (tutorialPanel) tutorialPanel->OnResetDevice();
}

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

void CInterface::ShowTutorial(const char* key, const char* orientation, const char* position, const char* arrow) {
    const bool horizontal = orientation != nullptr && NamesEqual(orientation, "horz");
    int x = -1, y = -1;
    // Two numbers joined by an underscore; anything else is no position.
    const char* joint = position ? std::strchr(position, '_') : nullptr;
    if (joint != nullptr) {
        x = ReadDecimalInt(position);
        y = ReadDecimalInt(joint + 1);
    }
    const int clock = (arrow == nullptr || arrow[0] == '\0') ? -1 : ReadDecimalInt(arrow);
    delete tutorialPanel;
    tutorialPanel = new CTutorialBox();
    tutorialPanel->Open(9, key, horizontal, int16_t(x), int16_t(y), int16_t(clock));
    tutorialClosing = 0;
}

void CInterface::CloseTutorial() {
    if (tutorialPanel) tutorialClosing = 1;
}
