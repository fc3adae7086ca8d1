/*
 * Lists the named profiles and lets the player select, add and delete them. The rows (names,
 * slots, count) are a copy of what the game state holds: once Open, AddUser or DeleteCurrentUser
 * has touched the state, ReadRows and UpdateButtons bring rows and buttons back in step. A row
 * number is not a slot number; slots translates from one to the other. Which profile is current is
 * kept in the game state's options, which are saved with each change of it.
 */
#include "runtime/user_box.h"

#include <string>

#include "engine/names.h"
#include "engine/sprite.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/pause_menu.h"

namespace {

// Button indices, in the order from left to right.
enum { kNew, kDelete, kDone };

// Measured from the top left corner of the box picture; Open adds the box position.
const BoxRect kRows[kProfileRows] = {
    {156, 88, 365, 115}, {156, 144, 365, 171}, {156, 200, 365, 228}, {156, 255, 365, 284}, {156, 312, 365, 339},
};

// The profile of `index` becomes current, in the options file too, and is
// read from its save file.
void SelectProfile(int index) {
    if (!gGameState) return;
    // LoadProfile takes no slot, so the index must be set before it.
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
        // With 90 wide buttons on a 520 wide box at x 0, delete starts at 215, new at 125 and done
        // at 305, edge to edge.
        int32_t left = x + (w - bw) / 2;
        if (i == kNew) left -= bw;
        if (i == kDone) left += bw;
        buttonRects[i].left = left;
        buttonRects[i].right = left + bw;
    }
    for (int i = 0; i < kProfileRows; ++i)
        rowRects[i] = {x + kRows[i].left, y + kRows[i].top, x + kRows[i].right, y + kRows[i].bottom};

    // SelectProfile loads without saving, so the running profile is written before a row can be
    // clicked.
    if (gGameState) gGameState->SaveProfile();
    ReadRows();
    UpdateButtons();
}

// Names in slots 0 and 2 give rows 0 and 1 with slots 0 and 2. Without a game state the list stays
// empty.
void CUserBox::ReadRows() {
    count = 0;
    for (char* name : names) name[0] = '\0';
    if (!gGameState) return;
    for (int slot = 0; slot < kProfileCount && count < kProfileRows; ++slot) {
        const std::string name = gGameState->ProfileName(slot);
        if (name.empty()) continue;
        CopyCut(names[count], sizeof names[count], name.c_str());
        slots[count] = int16_t(slot);
        ++count;
    }
}

int CUserBox::FreeSlot() const {
    // Without a game state the next row number serves as the slot.
    if (!gGameState) return count < kProfileRows ? count : -1;
    for (int slot = 0; slot < kProfileCount; ++slot)
        if (gGameState->ProfileName(slot).empty() && !gGameState->ProfileHeld(slot)) return slot;
    return -1;
}

void CUserBox::UpdateButtons() {
    buttonDisabled[kNew] = FreeSlot() < 0 ? 1 : 0;
    // The button is off for the last remaining profile; DeleteCurrentUser itself does not check
    // this.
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
        // The glow goes under the name. Without a game state current is -1 and no row matches.
        if (slots[i] == current) {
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
    // Buttons are tested before rows, and a click on one ends here.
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
            SelectProfile(slots[i]);
            return;
        }
    }
}

void CUserBox::OnChar(uint8_t c) {
    // Escape and Enter do what the done button does.
    if (TakesInput() && (c == 27 || c == 13)) OnCancel();
}

void CUserBox::AddUser(const char* newName) {
    if (newName == nullptr || newName[0] == '\0') return;
    for (int i = 0; i < count && i < kProfileRows; ++i) {
        if (NamesEqual(names[i], newName)) {
            SelectProfile(slots[i]);
            if (gPauseMenu) gPauseMenu->takenPending = 1;
            return;
        }
    }
    // Every slot is in use or held: nothing may be overwritten.
    const int slot = FreeSlot();
    if (slot < 0) return;
    if (!gGameState) {
        CopyCut(names[count], sizeof names[count], newName);
        slots[count] = int16_t(slot);
        ++count;
        UpdateButtons();
        return;
    }
    gGameState->options.currentProfile = uint8_t(slot);
    gGameState->SaveOptions();
    // The name is written after the reset and before the save, and ReadRows follows the save, so
    // the new profile turns up as a row.
    gGameState->ResetProfile();
    ProfileRecord& profile = gGameState->CurrentProfile();
    CopyCut(profile.name, sizeof profile.name, newName);
    gGameState->SaveProfile();
    ReadRows();
    UpdateButtons();
}

void CUserBox::DeleteCurrentUser() {
    if (count <= 0 || !gGameState) return;
    const int current = gGameState->CurrentProfileIndex();
    // The current slot is not one of the rows: there is nothing to delete.
    bool listed = false;
    for (int i = 0; i < count; ++i) listed = listed || slots[i] == current;
    if (!listed) return;
    gGameState->DeleteProfile();
    // The profiles after it close up, around a slot whose file is held.
    const auto freeSlot = [](int slot) {
        return gGameState->ProfileName(slot).empty() && !gGameState->ProfileHeld(slot);
    };
    // With A to D in slots 0 to 3 and B deleted, C moves to 1 and then D to 2. If slot 2 is held
    // instead, it is stepped over and D goes straight to 1.
    for (int k = current; k < kProfileCount; ++k) {
        if (!freeSlot(k)) continue;
        int l = k + 1;
        while (l < kProfileCount && gGameState->ProfileName(l).empty()) ++l;
        if (l == kProfileCount) break;
        gGameState->MoveProfile(l, k);
    }
    ReadRows();
    // If the slot has a name again, a later profile has moved into it and the index stays right.
    // Deleting the last of slots 0 to 3 leaves three rows, and slots[2], which is 2, becomes
    // current.
    if (gGameState->ProfileName(current).empty()) {
        // It was the last: the one before it.
        gGameState->options.currentProfile = uint8_t(count > 0 ? slots[count - 1] : 0);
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
