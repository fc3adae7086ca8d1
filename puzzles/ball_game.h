// The tilt maze: a metal ball on a fixed board of walls, with a gutter round
// the edge and a hole in the middle. Each tilt rolls the ball, faster and
// faster, cell after cell until a wall stops it or it drops into the gutter
// or the hole.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class CGameObject;

class CBallGame : public CPuzzle {
public:
    static constexpr int kColumns = 19;
    static constexpr int kRows = 17;
    static constexpr int kCells = kColumns * kRows;
    static constexpr int16_t kStartCell = 161;
    static constexpr int16_t kHoleCell = 181;
    static constexpr int16_t kIdle = -1;
    // Grid values.
    static constexpr int16_t kFree = 0;
    static constexpr int16_t kWall = 1;
    static constexpr int16_t kGutter = 2;

    CBallGame();
    ~CBallGame() override;

    void Update(float dt) override;
    void OnKeyDown(uint8_t key) override;
    void OnAction(const char* word, const char* argument) override;
    void Init(const char* word, CScene* scene) override;
    void Suspend() override;

    // Back on the start cell (a shrunk ball stays shrunk).
    void Reset();
    // Directions are 0 up, 90 right, 180 down, 270 left.
    bool MovePossible(int16_t towards) const;
    // The screen centre of a cell.
    static float CentreX(int16_t cell);
    static float CentreY(int16_t cell);

    CGameObject* ball = nullptr;
    float ballX = 0.0f;
    float ballY = 0.0f;
    int16_t cell = kStartCell;
    // Pixels left to the centre of the next cell.
    float remaining = 0.0f;
    int16_t direction = kIdle;
    float speed = 100.0f;
    int16_t grid[kCells] = {};

private:
    void StartMove(int16_t towards);
    void Tilt(int16_t towards);
    // The distance from the current cell to its neighbour that way.
    float DistanceOut(int16_t towards) const;
    void StopRolling();
    void PlaceBall();
};
