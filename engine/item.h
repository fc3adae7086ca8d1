// A collectable picture of the search game, with its collect animation (a
// double pulse, then a shrink and fade) and a blink of its blue tint.
#pragma once

#include "engine/sprite.h"

class CItem : public CSprite {
public:
    CItem();
    ~CItem() override = default;

    void Draw() override { CSprite::Draw(); }
    void DrawOver() override { CSprite::DrawOver(); }
    void Update(float dt) override;
    bool Load(MemFile* file) override;
    void OnLostDevice() override {}
    void OnResetDevice() override {}

    void StartCollect();
    void StartBlink();

    int16_t partOfSet = 0;
    int16_t bonusOnly = 0;
    int16_t required = 0;
    int16_t collectPhase = 0;  // 0 idle, 1 to 4 the legs
    float collectValue = 0.0f;
    int16_t blinkPhase = 0;
    float blinkValue = 0.0f;
};
