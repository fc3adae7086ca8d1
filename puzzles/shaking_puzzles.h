// Clicks start and stop a continuous shaking; only the time spent shaking
// counts toward the win: the salt shaker (with its clip and looping sound)
// and the fire, which has neither and only counts.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class CBinkObject;

class CWiiShaker : public CPuzzle {
public:
    CWiiShaker();
    ~CWiiShaker() override;
    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnAction(const char* word, const char* argument) override;
    bool TestCondition(const char* word) override;
    void Init(const char* word, CScene* scene) override;
    void Suspend() override;
    void Win();

    CBinkObject* clip = nullptr;  // the scene's; may be missing
    uint8_t shaking = 0;
};

class CWiiFire : public CPuzzle {
public:
    CWiiFire();
    ~CWiiFire() override;
    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnAction(const char* word, const char* argument) override;
    bool TestCondition(const char* word) override;
    void Init(const char* word, CScene* scene) override;
    void Suspend() override {}
    void Win();

    CBinkObject* clip = nullptr;  // always null: the fire has no clip
    uint8_t shaking = 0;
};
