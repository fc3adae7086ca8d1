// The safe dial: held turn controls step it through its hundred numbers,
// faster the longer they are held; turned to the first number, reversed to
// the second, reversed again to the third and released there, it opens.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class CGameObject;

class CComboLock : public CPuzzle {
public:
    CComboLock();
    ~CComboLock() override;

    void Update(float dt) override;
    void Render() override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnLButtonUp(uint16_t x, uint16_t y) override;
    // "right" turns right, any other word left.
    void OnAction(const char* word, const char* argument) override;
    void Init(const char* word, CScene* scene) override;
    void Suspend() override;

    // 0 not turning, 1 right, 2 left.
    int16_t turning = 0;
    float stepTimer = 0.0f;
    float stepInterval = 0.0f;
    CGameObject* dial = nullptr;  // not owned
    // The number under the mark, 0..99.
    int16_t position = 0;
    // From the node puzzle row "fsp_lock_code"; -1 (a number the dial never
    // shows) when the game gives none, so the lock cannot open.
    int16_t combination[3] = {};
    // Combination numbers passed so far.
    int16_t stage = 0;
    // The previous turning run: 0 none yet, 1 right, 2 left.
    int16_t lastDirection = 0;

private:
    void ReadCombination();
    void Step(int16_t direction);
    void ReleaseTest();
};
