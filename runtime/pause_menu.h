#pragma once
// The pause host: modal boxes and the focus-loss pause. Only the hooks the
// shell and the window procedure drive exist so far.

#include <cstdint>

class CPauseMenu;
extern CPauseMenu* gPauseMenu;

class CPauseMenu {
public:
    CPauseMenu();
    virtual ~CPauseMenu();
    virtual void Update(float dt);
    virtual void Render();
    virtual void OnLButtonDown(uint16_t x, uint16_t y);
    virtual void OnLButtonUp(uint16_t x, uint16_t y);
    virtual void OnChar(uint8_t c);
    virtual void Pause();
    virtual void OnLostDevice();
    virtual void OnResetDevice();

    // A box is open or the game is paused.
    bool shown = false;
};
