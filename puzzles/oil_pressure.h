// The oil pressure panel: sixteen lamps in four columns, flipped three rows
// at a time or rotated a column at a time by the scene's click scripts; four
// gauges show how many lamps of each column are lit. Solved when the first
// column is dark.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class COilPressure : public CPuzzle {
public:
    COilPressure();

    void Init(const char* word, CScene* scene) override;
    void Render() override;
    void OnAction(const char* word, const char* argument) override;

    void ToggleRow(int row);
    void ShiftColumn(int column);
    void SumColumns();
    void ShowLamps();

    int16_t lamps[16] = {};  // row * 4 + column; 1 lit
    int16_t columnSums[4] = {};
    CGameObject* needle = nullptr;
};
