// Two clip puzzles without a motion of their own: the pineapple, a clip
// shown by the script's "start" and ended only by its "skip", and the rope,
// only an instruction card.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class CBinkObject;

class CWiiPineapple : public CPuzzle {
public:
    CWiiPineapple();
    ~CWiiPineapple() override;
    void Update(float dt) override { CPuzzle::Update(dt); }
    void Render() override { CPuzzle::Render(); }
    void OnLButtonDown(uint16_t x, uint16_t y) override { CPuzzle::OnLButtonDown(x, y); }
    void OnAction(const char* word, const char* argument) override;
    bool TestCondition(const char* word) override;
    void Init(const char* word, CScene* scene) override;
    void OnSceneExit() override;

    CBinkObject* clip = nullptr;  // the scene's
    uint8_t active = 0;
};

class CWiiRope : public CPuzzle {
public:
    CWiiRope();
    ~CWiiRope() override;
    void OnLButtonDown(uint16_t x, uint16_t y) override { CPuzzle::OnLButtonDown(x, y); }
    void Init(const char* word, CScene* scene) override;
};
