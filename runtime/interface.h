// The interface: top bar, cursor, screen fades and input routing. Only the
// parts the shell, the game state and the script drive exist so far.
#pragma once

#include <cstdint>

class CInterface;
extern CInterface* gInterface;

class CInterface {
public:
    CInterface();
    virtual ~CInterface();

    virtual void Update(float dt);
    virtual void RenderUIBar();
    virtual void Render();
    virtual void OnLButtonDown(uint16_t x, uint16_t y);
    virtual void OnLButtonUp(uint16_t x, uint16_t y);
    virtual void OnRButtonDown(uint16_t x, uint16_t y);
    virtual void OnRButtonUp(uint16_t x, uint16_t y);
    virtual void OnKeyDown(int key);
    virtual void OnLostDevice();
    virtual void OnResetDevice();
    // The player may act on the scene: no screen fade, the main loop idle
    // and no box up.
    virtual bool CanInteract();

    // Seconds; full at 30 and 60.
    float hintCharge = 0.0f;
    float skipCharge = 0.0f;

    // Screen fade: kind 1 fades out, 2 fades in; alpha 0..255.
    int fadeKind = 0;
    float fadeAlpha = 0.0f;
    float fadeTimer = 0.0f;
};
