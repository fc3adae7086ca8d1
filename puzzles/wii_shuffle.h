// Shuffleboard: the cue turns with the pointer's distance from the screen's
// middle, a click pushes the puck, and it slides, slowing near the end, up
// the board; where it stops decides the outcome.
#pragma once

#include "runtime/puzzle.h"

class CGameObject;

class CWiiShuffle : public CPuzzle {
public:
    CWiiShuffle();
    ~CWiiShuffle() override;

    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void Init(const char* word, CScene* scene) override;

    CGameObject* cue = nullptr;
    CGameObject* puck = nullptr;
    // Pixels per second.
    float speed = 100.0f;
    // Degrees, positive to the left.
    float angle = 0.0f;

private:
    void Aim();
    void Slide(float dt);
    void Finish();
};
