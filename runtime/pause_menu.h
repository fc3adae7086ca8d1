#pragma once
// The pause host: modal boxes and the focus-loss pause. Only the hooks the
// shell and the window procedure drive exist so far; it opens no box yet.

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

    // Opens a box by its type number; its closing reports "buttonbox" to the
    // main loop.
    virtual void OpenBox(int16_t type, const char* key, bool replace, bool instant);
    // Closes the front box at once.
    virtual void KillBox();

    // A box is open or the game is paused.
    bool shown = false;
    // The dimming over the screen while it is shown, 0..255.
    int16_t overlayAlpha = 0;
};
