// Casting a fishing line: the pole follows the pointer along the bank, a
// click casts, and the cast lands on the fish when the pole stood over it.
#pragma once

#include "runtime/puzzle.h"

class CBinkObject;
class CGameObject;

class CWiiFishing : public CPuzzle {
public:
    CWiiFishing();
    ~CWiiFishing() override;

    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnAction(const char* word, const char* argument) override;
    void Init(const char* word, CScene* scene) override;

    CGameObject* pole = nullptr;
    CGameObject* finishedPole = nullptr;
    CBinkObject* castClip = nullptr;
    // Screen x of the pole's centre.
    float aim = 0.0f;

private:
    void CarryPole();
};
