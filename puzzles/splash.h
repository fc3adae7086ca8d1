// The start-up screen: full-screen logo pictures, five seconds each or until
// a click or key, then the hand-over to the main menu scene, which also
// starts its profile check and warns when there is no working sound.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class CSplash : public CPuzzle {
public:
    // Puts the scene's logo object at the top left of the screen.
    CSplash();

    // The logo timer; the base update (the card) is not run.
    void Update(float dt) override;
    // Both end the current logo at the next update, unless a screen fade runs.
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnKeyDown(uint8_t key) override;
    // "splash" puts the picture of the current logo number on the logo object.
    void OnAction(const char* word, const char* argument) override;
    virtual int DefaultResult() { return -1; }

    // Seconds the current logo has been up.
    float logoTimer = 0.0f;
    // The logo on screen, from 1.
    int16_t logoNumber = 1;
};
