// The push-pin course: four pins pushed, one per step, each at one of three
// spots of its step, with a line from pin to pin across the chart. One
// sequence is right; a wrong one is remarked on and the course cleared.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class CPushPin : public CPuzzle {
public:
    struct Point {
        int32_t x = 0;
        int32_t y = 0;
    };

    CPushPin();

    void Init(const char* word, CScene* scene) override;
    void Render() override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnAction(const char* word, const char* argument) override;

    int SpotAt(int x, int y) const;
    bool IsWrongSequence() const;

    CGameObject* pin = nullptr;
    CGameObject* markers[4] = {};
    Point start;
    Point end;
    Point candidates[4][3];
    int16_t pickCount = 0;  // 5 once the course is complete
    int16_t picks[4] = {};
};
