// The profile box (box type 6): the five player profiles; a click on a name
// selects it, new opens a name box over it, delete asks first.
#pragma once

#include "runtime/button_box.h"

constexpr int kProfileRows = 5;

class CUserBox : public CButtonBox {
public:
    ~CUserBox() override;
    void Open(int16_t type, const char* key) override;
    void Render() override;
    void OnLButtonDown(int16_t x, int16_t y) override;
    void OnChar(uint8_t c) override;
    void OnLostDevice() override;
    void OnResetDevice() override;

    // A name accepted in the name box above: a new profile, or the one of
    // that name (then the "taken" notice follows).
    void AddUser(const char* newName);
    void DeleteCurrentUser();

    // The rows: the named profiles in slot order, and the slot of each. A
    // slot whose file could not be read has no row and is never given to a
    // new profile, so the rows may skip a slot.
    char names[kProfileRows][32] = {};
    int16_t slots[kProfileRows] = {};
    int16_t count = 0;
    BoxRect rowRects[kProfileRows];
    CSprite* glow = nullptr;

private:
    void ReadRows();
    // The first slot a new profile may take, -1 when none is left.
    int FreeSlot() const;
    void UpdateButtons();
};
