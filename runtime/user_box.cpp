#include "runtime/user_box.h"

#include "engine/names.h"
#include "engine/sprite.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/pause_menu.h"

namespace {

enum { kNew, kDelete, kDone };

const BoxRect kRows[kProfileRows] = {
    {156, 88, 365, 115}, {156, 144, 365, 171}, {156, 200, 365, 228}, {156, 255, 365, 284}, {156, 312, 365, 339},
};

// The profile of `index` becomes current, in the options file too, and is
// read from its save file.
void SelectProfile(int index) {
    if (!gGameState) return;
    gGameState->options.currentProfile = uint8_t(index);
    gGameState->SaveOptions();
    gGameState->LoadProfile();
}

}  // namespace

CUserBox::~CUserBox() { delete glow; }

void CUserBox::Open(int16_t boxType, const char*) {
    OpenOnBackground(boxType, "interface\\user_box.png");
    delete glow;
    glow = MakeBoxPicture("interface\\glow.png");

    const int32_t x = BoxX(), y = BoxY(), w = BoxWidth(), h = BoxHeight();
    const int32_t top = y + h - 85;
    buttonCount = 3;
    SetButton(kNew, "interface\\smallbutton_new.png", "interface\\smallbutton_new_highlight.png",
              "interface\\smallbutton_new_disable.png", 0, top);
    SetButton(kDelete, "interface\\smallbutton_delete.png", "interface\\smallbutton_delete_highlight.png",
              "interface\\smallbutton_delete_disable.png", 0, top);
    SetButton(kDone, "interface\\smallbutton_done.png", "interface\\smallbutton_done_highlight.png", nullptr, 0, top);
    for (int i = 0; i < buttonCount; ++i) {
        const int32_t bw = PictureWidth(buttons[i].normal);
        int32_t left = x + (w - bw) / 2;
        if (i == kNew) left -= bw;
        if (i == kDone) left += bw;
        buttonRects[i].left = left;
        buttonRects[i].right = left + bw;
    }
    for (int i = 0; i < kProfileRows; ++i)
        rowRects[i] = {x + kRows[i].left, y + kRows[i].top, x + kRows[i].right, y + kRows[i].bottom};

    count = 0;
    if (gGameState) {
        gGameState->SaveProfile();
        for (int i = 0; i < kProfileRows; ++i) {
            CopyCut(names[i], sizeof names[i], gGameState->ProfileName(i).c_str());
            if (names[i][0] != '\0') ++count;
        }
    }
    UpdateButtons();
}

void CUserBox::UpdateButtons() {
    buttonDisabled[kNew] = count >= kProfileRows ? 1 : 0;
    buttonDisabled[kDelete] = count <= 1 ? 1 : 0;
    buttonDisabled[kDone] = 0;
}

void CUserBox::Render() {
    CButtonBox::Render();
    if (!gInterface) return;
    const int current = gGameState ? gGameState->CurrentProfileIndex() : -1;
    for (int i = 0; i < count && i < kProfileRows; ++i) {
        const BoxRect& row = rowRects[i];
        int16_t colour = 3;
        if (i == current) {
            DrawBoxPicture(glow, float(row.left - 5), float(row.top), alpha);
            colour = 0;
        }
        const CInterface::TextRect rect{row.left, row.top, row.right, row.bottom};
        gInterface->DrawTextInRect(0, rect, colour, names[i], int16_t(alpha), 4);
    }
}

void CUserBox::OnLButtonDown(int16_t x, int16_t y) {
    if (!TakesInput()) return;
    const int16_t hit = HitTest(x, y);
    if (hit != -1) {
        PlayClickSound();
        if (hit == kNew && gPauseMenu)
            gPauseMenu->OpenBox(box_type::kNewName, nullptr, false, false);
        else if (hit == kDelete && gPauseMenu)
            gPauseMenu->OpenBox(box_type::kConfirmDelete, "confirmdel", false, false);
        else if (hit == kDone)
            OnCancel();
        return;
    }
    for (int i = 0; i < count && i < kProfileRows; ++i) {
        if (rowRects[i].Contains(x, y)) {
            SelectProfile(i);
            return;
        }
    }
}

void CUserBox::OnChar(uint8_t c) {
    if (TakesInput() && (c == 27 || c == 13)) OnCancel();
}

void CUserBox::AddUser(const char* newName) {
    if (newName == nullptr || newName[0] == '\0') return;
    for (int i = 0; i < count && i < kProfileRows; ++i) {
        if (NamesEqual(names[i], newName)) {
            SelectProfile(i);
            if (gPauseMenu) gPauseMenu->takenPending = 1;
            return;
        }
    }
    // Every row is in use: nothing may be overwritten.
    if (count >= kProfileRows) return;
    const int index = count;
    CopyCut(names[index], sizeof names[index], newName);
    ++count;
    if (gGameState) {
        gGameState->options.currentProfile = uint8_t(index);
        gGameState->SaveOptions();
        gGameState->ResetProfile();
        ProfileRecord& profile = gGameState->CurrentProfile();
        CopyCut(profile.name, sizeof profile.name, newName);
        gGameState->SaveProfile();
    }
    UpdateButtons();
}

void CUserBox::DeleteCurrentUser() {
    if (count <= 0 || !gGameState) return;
    const int current = gGameState->CurrentProfileIndex();
    // The current slot is not one of the rows: there is nothing to delete.
    if (current >= count) return;
    gGameState->DeleteProfile();
    for (int i = current; i <= count - 2; ++i) {
        gGameState->MoveProfile(i + 1, i);
        CopyCut(names[i], sizeof names[i], names[i + 1]);
    }
    names[count - 1][0] = '\0';
    --count;
    if (current >= count) {
        gGameState->options.currentProfile = uint8_t(count > 0 ? count - 1 : 0);
        gGameState->SaveOptions();
    }
    // The profile now current brings its own hint and skip charges; one that
    // cannot be read starts with none rather than the deleted one's.
    if (gInterface) {
        gInterface->hintCharge = 0.0f;
        gInterface->skipCharge = 0.0f;
    }
    gGameState->LoadProfile();
    UpdateButtons();
}

void CUserBox::OnLostDevice() {
    CButtonBox::OnLostDevice();
    if (glow) glow->OnLostDevice();
}

void CUserBox::OnResetDevice() {
    CButtonBox::OnResetDevice();
    if (glow) glow->OnResetDevice();
}
