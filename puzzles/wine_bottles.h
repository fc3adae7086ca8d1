// The wine bottles: five bottles in a shuffled row; two places picked by the
// scene's click scripts swap their bottles with a slide, and the bottles in
// order run the scene's event. The bar's buttons wait while bottles slide.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class CWineBottles : public CPuzzle {
public:
    struct WineSlot {
        CGameObject* bottle = nullptr;
        int16_t number = 0;     // 0..4: the object "_bottle<number + 1>"
        int16_t direction = 0;  // +1 sliding right, -1 left, 0 still
    };

    CWineBottles();

    void Init(const char* word, CScene* scene) override;
    void Update(float dt) override;
    void OnAction(const char* word, const char* argument) override;
    bool BlocksInterface() override;

    void Shuffle();
    void StartSwap(int a, int b);
    bool IsSolved() const;
    static float PlaceX(int place) { return float(place * 100 + 42); }

    WineSlot slots[5];
    float slideDistance = 0.0f;
    int16_t firstPick = 0;
    int16_t secondPick = 0;
    int16_t pickCount = 0;
    int16_t gap = 0;
};
