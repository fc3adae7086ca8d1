// One play of the scene's clip with its sound: the crank and the hose reel
// start on a click, the two window cranks on the script's "start" and
// "crank". The clip's last frame finishes the puzzle.
#pragma once

#include "runtime/puzzle.h"

class CBinkObject;

class CWiiCrank : public CPuzzle {
public:
    CWiiCrank();
    ~CWiiCrank() override;
    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void Init(const char* word, CScene* scene) override;
    void Suspend() override;

    CBinkObject* clip = nullptr;  // the scene's
};

class CWiiHose : public CPuzzle {
public:
    CWiiHose();
    ~CWiiHose() override;
    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void Init(const char* word, CScene* scene) override;
    void Suspend() override;

    CBinkObject* clip = nullptr;
};

class CWiiCrankWin1 : public CPuzzle {
public:
    CWiiCrankWin1();
    ~CWiiCrankWin1() override;
    void Update(float dt) override;
    void OnAction(const char* word, const char* argument) override;
    void Init(const char* word, CScene* scene) override;
    void Suspend() override;

    CBinkObject* clip = nullptr;
};

class CWiiCrankWin2 : public CPuzzle {
public:
    CWiiCrankWin2();
    ~CWiiCrankWin2() override;
    void Update(float dt) override;
    void OnAction(const char* word, const char* argument) override;
    void Init(const char* word, CScene* scene) override;
    void Suspend() override;

    CBinkObject* clip = nullptr;
};
