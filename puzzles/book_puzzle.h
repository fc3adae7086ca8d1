// The book shelf: twelve books of different sizes beside an empty shelf, to
// be packed in so that no gap is left. A click picks a book up; it follows
// the mouse, snapping to the shelf where it fits, and a second click puts it
// down there or sends it gliding back to its place beside the shelf.
#pragma once

#include <cstdint>

#include "runtime/puzzle.h"

class CGameObject;

class CBookPuzzle : public CPuzzle {
public:
    static constexpr int kBooks = 12;
    static constexpr int kShelfColumns = 15;
    static constexpr int kShelfRows = 13;
    static constexpr int kShelfCells = kShelfColumns * kShelfRows;
    static constexpr int kCellSize = 20;
    static constexpr int kShelfLeft = 237;
    static constexpr int kShelfTop = 107;

    struct Book {
        CGameObject* object = nullptr;
        uint8_t placed = 0;
        // Centre of its place beside the shelf.
        int16_t homeX = 0;
        int16_t homeY = 0;
        // Corner in the shelf; also where a return glide starts.
        int16_t placedLeft = 0;
        int16_t placedTop = 0;
        int16_t widthCells = 0;
        int16_t heightCells = 0;
        int16_t cell = 0;
    };

    CBookPuzzle();

    void Update(float dt) override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void Init(const char* word, CScene* scene) override;

    // The first book whose rectangle holds the point, or -1.
    int BookAt(int x, int y) const;
    // The shelf cell a 20-pixel square at this corner overlaps most, or -1.
    static int BestCell(int left, int top);
    bool Fits(int cell, int book) const;
    bool ShelfFull() const;

    Book books[kBooks];
    int16_t shelf[kShelfCells] = {};
    int16_t held = -1;
    // 1 down to 0 while a rejected book glides home.
    float returnTime = 0.0f;

private:
    void PickUp(int book);
    void PutDown();
    // Where the held book's corner would be under the mouse.
    void CornerUnderMouse(int* left, int* top) const;
    void FillCells(const Book& book, int16_t filled);
};
