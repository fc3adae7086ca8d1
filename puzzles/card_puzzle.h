// The card puzzle: twelve cards dealt onto six source piles; a pocket watch
// names one top card at a time (hour hand the rank, minute hand the suit,
// second hand the row), and the player carries it to a free place of that
// row. When both rows of six are full the node event "cards_win" runs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "runtime/puzzle.h"

class CGameObject;
class CSprite;

class CCardPuzzle : public CPuzzle {
public:
    struct Pile {
        int16_t count = 0;
        int16_t card[2] = {0, 0};  // bottom first
        int16_t side[2] = {0, 0};  // source piles: 0 top row, 1 bottom row
        int16_t kind = 0;          // 1 source, 0 target place
        int16_t x = 0;
        int16_t y = 0;
    };

    static constexpr int kCards = 52;
    static constexpr int kPiles = 18;
    static constexpr int kPileWidth = 61;
    static constexpr int kPileHeight = 82;

    // Deals at once, with the current scene's watch.
    CCardPuzzle();
    ~CCardPuzzle() override;

    void Update(float dt) override;
    void Render() override;
    void OnLButtonDown(uint16_t x, uint16_t y) override;
    void OnLostDevice() override;
    void OnResetDevice() override;
    void Init(const char* word, CScene* scene) override;

    // A card's suit 0..3 and rank 1..13.
    static int SuitOf(int card) { return card / 13; }
    static int RankOf(int card) { return card % 13 == 12 ? 1 : card % 13 + 2; }
    // The first pile whose rectangle holds the point, or -1.
    int PileAt(int x, int y) const;
    // The row a target place belongs to: 0 top, 1 bottom; -1 for a source.
    static int RowOf(int pile) { return pile < 6 ? 0 : pile >= 12 ? 1 : -1; }

    std::array<std::unique_ptr<CSprite>, kCards> cardPictures;
    Pile piles[kPiles];
    int16_t held = -1;
    int16_t fromPile = -1;
    float flight = 0.0f;
    int16_t flightX = 0;
    int16_t flightY = 0;
    int16_t clueSide = 0;
    int16_t clueCard = 0;
    CGameObject* minuteHand = nullptr;
    CGameObject* hourHand = nullptr;
    CGameObject* secondHand = nullptr;
    float minuteAngle = 0.0f;
    float hourAngle = 0.0f;
    float secondAngle = 0.0f;
    float minuteTarget = 0.0f;
    float hourTarget = 0.0f;
    float secondTarget = 0.0f;
    uint8_t handsMoving = 0;
    uint8_t firstTick = 0;

private:
    void Deal();
    void NextClue();
    void TurnHands(float dt);
    void Land();
};
