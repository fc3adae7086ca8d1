// The key board: ten keys on a table, ten hooks on a board. A key is picked
// up with a click, carried with the mouse and hung on a free hook with a
// second click, or it slides back to its place. Every hook holding its
// right key runs the scene's event.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class CKeyBoard : public CPuzzle {
public:
    struct Key {
        CGameObject* object = nullptr;
        uint8_t onHook = 0;
        int16_t homeX = 0;  // centre of its place on the table
        int16_t homeY = 0;
        int16_t x = 0;  // top-left where it hangs, or where it was dropped
        int16_t y = 0;
        int16_t width = 0;
        int16_t height = 0;
        int16_t hook = 0;
    };

    CKeyBoard();

    void Init(const char* word, CScene* scene) override;
    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;

    int KeyAt(int x, int y) const;
    void PickUpKey(int key);
    void ReturnKeyHome();
    int HookAt(int x, int y) const;
    bool IsHookFree(int hook) const { return hookKeys[hook] < 0; }
    void HangKey(int hook, int key);
    bool IsSolved() const;

    Key keys[10];
    int16_t hookKeys[10] = {};
    int16_t hookX[10] = {};
    int16_t hookY[10] = {};
    int16_t heldKey = -1;
    float glide = 0.0f;
};
