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
