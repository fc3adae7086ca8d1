// Three strokes of one motion, each a play of the scene's clip started by a
// click and counted in a node tag, so a puzzle left half done resumes: the
// axe, the knife and the coal shovel (armed by the script's "start").
#pragma once

#include "runtime/puzzle.h"

class CBinkObject;

class CWiiAxe : public CPuzzle {
public:
    CWiiAxe();
    ~CWiiAxe() override;
    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void Init(const char* word, CScene* scene) override;
    bool BlocksInterface() override { return false; }

    CBinkObject* clip = nullptr;  // the scene's
};

class CWiiKnife : public CPuzzle {
public:
    CWiiKnife();
    ~CWiiKnife() override;
    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void Init(const char* word, CScene* scene) override;

    CBinkObject* clip = nullptr;
};

class CWiiShovel : public CPuzzle {
public:
    CWiiShovel();
    ~CWiiShovel() override;
    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnAction(const char* word, const char* argument) override;
    void Init(const char* word, CScene* scene) override;
    void OnSceneExit() override;

    CBinkObject* clip = nullptr;
};
