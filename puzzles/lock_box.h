// The lock box: three faces of a box in perspective, 5 x 5 cells each, with
// five numbers as pairs of endpoints. Dragging from an endpoint lays a path
// of its number cell by cell, across the faces' seams; every number's
// endpoints touching its path opens the box.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class CLockBox : public CPuzzle {
public:
    struct LockBoxCell {
        int16_t x = 0;
        int16_t y = 0;
        int16_t value = 0;  // an endpoint's number, or the path on an empty cell
        int16_t kind = 0;   // 0 empty, 1 endpoint, 2 blocked
    };

    CLockBox();

    void Init(const char* word, CScene* scene) override;
    void Update(float dt) override;
    void Render() override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnLButtonUp(uint16_t x, uint16_t y) override;
    void Suspend() override;

    bool CellAt(int x, int y, int& face, int& cell);
    void ClearPath(int number);
    void SetCellValue(int face, int cell, int number) { cells[face][cell].value = int16_t(number); }
    static bool AreAdjacent(int faceA, int cellA, int faceB, int cellB);
    bool IsSolved() const;
    bool EndpointConnected(int face, int cell, int number) const;

    LockBoxCell cells[3][25];
    int16_t drawingNumber = 0;
    int16_t lastCell = 0;
    int16_t lastFace = 0;
    CGameObject* facePictures[3] = {};
    CGameObject* overlay = nullptr;
};
