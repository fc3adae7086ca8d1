// Three plays of the scene's clip, each started by a click and counted in
// memory: the punching bag, and the door knock, whose end (or the script's
// "skip") picks what follows from the game's state.
#pragma once

#include "runtime/puzzle.h"

class CBinkObject;

class CWiiBoxing : public CPuzzle {
public:
    CWiiBoxing();
    ~CWiiBoxing() override;
    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void Init(const char* word, CScene* scene) override;

    CBinkObject* clip = nullptr;  // the scene's
    int16_t count = 0;            // finished plays
};

class CWiiKnock : public CPuzzle {
public:
    CWiiKnock();
    ~CWiiKnock() override;
    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnAction(const char* word, const char* argument) override;
    void Init(const char* word, CScene* scene) override;

    CBinkObject* clip = nullptr;
    int16_t count = 0;
};
