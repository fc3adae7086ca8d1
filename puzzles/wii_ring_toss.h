// Throwing a life ring: once started, the ring follows the pointer along the
// rail, and a click throws it; it lands on the swimmer when thrown from over
// them.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class CBinkObject;

class CWiiRingToss : public CPuzzle {
public:
    CWiiRingToss();
    ~CWiiRingToss() override;

    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnAction(const char* word, const char* argument) override;
    bool TestCondition(const char* word) override;
    void Init(const char* word, CScene* scene) override;
    void OnSceneExit() override;

    uint8_t active = 0;
    CBinkObject* ringClip = nullptr;
    float aim = 0.0f;

private:
    void CarryRing();
    // Shown on its first frame, held there.
    void ReadyRing();
};
