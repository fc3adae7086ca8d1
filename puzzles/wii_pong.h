// The racquet: it follows the pointer under three balls, and a swing under a
// ball not yet hit knocks it away; the game ends when all three are gone.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class CBinkObject;

class CWiiPong : public CPuzzle {
public:
    CWiiPong();
    ~CWiiPong() override;

    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnAction(const char* word, const char* argument) override;
    void Init(const char* word, CScene* scene) override;

    bool AllDone() const { return done1 && done2 && done3; }

    CBinkObject* racquetClip = nullptr;
    CBinkObject* missClip = nullptr;
    CBinkObject* makeClip = nullptr;
    float aim = 0.0f;
    // 0 none, 1..3 the ball hit by the current swing.
    int16_t ball = 0;
    uint8_t done1 = 0;
    uint8_t done2 = 0;
    uint8_t done3 = 0;

private:
    void CarryRacquet();
    void FinishSwing();
};
