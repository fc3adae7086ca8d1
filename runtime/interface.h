// The interface: top bar, cursor, screen fades and input routing. Only the
// parts the shell, the game state and the script drive exist so far.
#pragma once

#include <cstdint>

#include "engine/event_sink.h"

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

    // Starts the screen fade: mode 1 from clear to black, 2 from black to
    // clear, `step` alpha units every `interval` seconds; `loop` (the main
    // loop when null) is told "fade" at its end.
    virtual void StartFade(int16_t mode, CEventSink* loop, int16_t step, float interval);
    // The player may act on the scene: no screen fade, the main loop idle,
    // no box shown.
    virtual bool CanInteract() const;

    // Seconds; full at 30 and 60.
    float hintCharge = 0.0f;
    float skipCharge = 0.0f;

    // Screen fade: mode 0 none, 1 to black (or held black), 2 from black;
    // alpha 0..255.
    int16_t fadeMode = 0;
    float fadeAlpha = 0.0f;
    int16_t fadeStep = 0;
    float fadeInterval = 0.0f;
    float fadeTimer = 0.0f;
    SinkRef fadeOwner;
};
