#include "runtime/dialogue.h"

CDialogue* gDialogue = nullptr;

CDialogue::CDialogue() { gDialogue = this; }
CDialogue::~CDialogue() {
    if (gDialogue == this) gDialogue = nullptr;
}

void CDialogue::Update(float) {}
void CDialogue::Render() {}
void CDialogue::OnLostDevice() {}
void CDialogue::OnResetDevice() {}
void CDialogue::OnClick(int16_t, int16_t) {}
void CDialogue::Stop() { shown = false; }
int16_t CDialogue::GetTextAlpha() const { return 0; }
bool CDialogue::IsChoiceShown() const { return false; }
