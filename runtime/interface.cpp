#include "runtime/interface.h"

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
void CInterface::OnLButtonDown(uint16_t, uint16_t) {}
void CInterface::OnLButtonUp(uint16_t, uint16_t) {}
void CInterface::OnRButtonDown(uint16_t, uint16_t) {}
void CInterface::OnRButtonUp(uint16_t, uint16_t) {}
void CInterface::OnKeyDown(int) {}
void CInterface::OnLostDevice() { OnTextLostDevice(); }
void CInterface::OnResetDevice() { OnTextResetDevice(); }
