// The base of every full-screen screen and mini-game a scene can own. The
// scene, the interface and the script drive it through its virtual
// operations; the base versions do nothing or answer "no". The instruction
// card comes with the puzzle classes.
#pragma once

#include <cstdint>

class CGameObject;
class CScene;

class CPuzzle {
public:
    CPuzzle() = default;
    virtual ~CPuzzle() = default;
    CPuzzle(const CPuzzle&) = delete;
    CPuzzle& operator=(const CPuzzle&) = delete;

    virtual void Update(float) {}
    virtual void Render() {}
    virtual void RenderTop() {}
    virtual void OnLButtonDown(uint16_t, uint16_t) {}
    virtual void OnRButtonDown(uint16_t, uint16_t) {}
    virtual void OnLButtonUp(uint16_t, uint16_t) {}
    virtual void OnKeyDown(uint8_t) {}
    virtual void OnLostDevice() {}
    virtual void OnResetDevice() {}
    virtual void OnAction(const char*, const char*) {}
    virtual bool TestCondition(const char*) { return false; }
    virtual void Init(const char*, CScene* ownerScene) { owner = ownerScene; }
    virtual CGameObject* GetHintObject() { return nullptr; }
    virtual void OnSceneExit() {}
    virtual void Suspend() {}
    virtual void OnSceneReenter() {}
    virtual bool BlocksInterface() { return false; }

    // 0 no card, 1 fading in, 2 shown, 3 fading out.
    int16_t cardState = 0;
    char text[256] = {};
    // The inventory bar stays shown and usable over the puzzle.
    uint8_t showInterface = 0;
    CScene* owner = nullptr;
    int16_t state = 0;
    float value = 0.0f;
};
