// What a scene asks of the puzzle it owns. The puzzle classes build on this
// base; until they exist a scene never holds one, and every answer here is
// the base class's.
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

    virtual void Init(const char* word, CScene* scene) {
        (void)word;
        (void)scene;
    }
    virtual void Update(float dt) { (void)dt; }
    virtual void Render() {}
    virtual void RenderTop() {}
    virtual void OnLButtonDown(uint16_t x, uint16_t y) {
        (void)x;
        (void)y;
    }
    virtual void OnRButtonDown(uint16_t x, uint16_t y) {
        (void)x;
        (void)y;
    }
    virtual void OnLButtonUp(uint16_t x, uint16_t y) {
        (void)x;
        (void)y;
    }
    virtual void OnKeyDown(uint8_t key) { (void)key; }
    virtual void OnLostDevice() {}
    virtual void OnResetDevice() {}
    virtual void OnAction(const char* word, const char* argument) {
        (void)word;
        (void)argument;
    }
    virtual bool TestCondition(const char* name) {
        (void)name;
        return false;
    }
    virtual CGameObject* GetHintObject() { return nullptr; }
    virtual void OnSceneExit() {}
    virtual void Suspend() {}
    virtual void OnSceneReenter() {}
    // Takes the bar's buttons away while it answers true.
    virtual bool BlocksInterface() { return false; }

    // Not 0 while the instruction card is up.
    int16_t cardState = 0;
    // The instruction text of the card.
    char text[256] = {};
    // The inventory bar stays shown and usable over the puzzle.
    uint8_t showInterface = 0;
    int32_t state = 0;
    int32_t value = 0;
};
