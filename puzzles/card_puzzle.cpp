/*
 * Plays a card game in which the three hands of a watch name the card wanted next and its row. The
 * constructor deals and sets the first clue. One click lifts a top card and the next sends it
 * flying, to a target place if it is the right one and otherwise back to its source. Update moves
 * either the hands or the flying card, and a landing on a target sets the next clue or runs the
 * win script. Piles share one array: 0 to 5 top row, 6 to 11 sources, 12 to 17 bottom row.
 */
#include "puzzles/card_puzzle.h"

#include <cstdio>
#include <string>

#include "engine/code_sounds.h"
#include "engine/names.h"
#include "engine/sprite.h"
#include "engine/window_state.h"
#include "platform/random.h"
#include "runtime/event_loop.h"
#include "runtime/node_data.h"
#include "runtime/pause_menu.h"
#include "runtime/scene.h"
#include "puzzles/puzzle_services.h"

namespace {

// A full turn takes 1.44 s.
constexpr float kHandDegreesPerSecond = 250.0f;
constexpr float kFlightPerSecond = 5.0f;  // a flight takes 0.2 s
constexpr float kRadiansPerDegree = 0.017453292f;
// Where a card in hand hangs from the pointer.
constexpr int kHoldOffsetX = 30;
// With the x offset this is half the 61 by 82 pile rectangle, so the pointer holds a card by its
// middle.
constexpr int kHoldOffsetY = 41;
constexpr int kDealt = 12;
constexpr int kPerRow = 6;

// Cards never dealt, as rank and suit (besides every rank 13).
constexpr int kExcluded[][2] = {{3, 1}, {6, 0}, {6, 2}, {9, 3}, {12, 0}, {12, 2}};

// Together with the row rules below, this keeps any two hands from pointing the same way. Rank 3
// of suit 1, for example, would put both the hour and the minute hand at 90 degrees.
bool IsExcluded(int card) {
    const int rank = CCardPuzzle::RankOf(card), suit = CCardPuzzle::SuitOf(card);
    if (rank == 13) return true;
    for (const auto& pair : kExcluded)
        if (pair[0] == rank && pair[1] == suit) return true;
    return false;
}

// Rank 6 or suit 2 puts a hand at 180 degrees, so the second hand has to stand at 0, which means
// the top row. MustGoBottom is the reverse case. The two cards that would meet both tests, rank 6
// of suit 0 and rank 12 of suit 2, are excluded.
bool MustGoTop(int card) { return CCardPuzzle::RankOf(card) == 6 || CCardPuzzle::SuitOf(card) == 2; }
bool MustGoBottom(int card) { return CCardPuzzle::RankOf(card) == 12 || CCardPuzzle::SuitOf(card) == 0; }

void CentreOnPicture(CGameObject* hand) {
    if (hand == nullptr) return;
    hand->rotationCentre = {float(hand->width / 2), float(hand->height / 2), 0.0f};
}

// Turns one hand towards its target, clockwise only; true once it is there.
bool Turn(float& angle, float target, CGameObject* hand, float dt) {
    if (target <= angle) return true;
    angle += kHandDegreesPerSecond * dt;
    if (angle > target) angle = target;
    if (hand != nullptr) hand->rotation.roll = angle * kRadiansPerDegree;
    return angle >= target;
}

// Brings an angle back below 360 after a turn past the top, so NextClue can compare it with a
// fresh target. The hand's roll needs no change, since whole turns look alike.
void Unwind(float& angle) {
    while (angle >= 360.0f) angle -= 360.0f;
}

}  // namespace

CCardPuzzle::CCardPuzzle() {
    if (gCurrentScene != nullptr) {
        minuteHand = gCurrentScene->FindObject("watch_min", 1, 0);
        hourHand = gCurrentScene->FindObject("watch_hour", 1, 0);
        secondHand = gCurrentScene->FindObject("watch_sec", 1, 0);
    }
    CentreOnPicture(minuteHand);
    CentreOnPicture(hourHand);
    CentreOnPicture(secondHand);
    // The deal must come first: NextClue picks from the filled source piles.
    Deal();
    NextClue();
    firstTick = 1;
}

CCardPuzzle::~CCardPuzzle() = default;

void CCardPuzzle::Init(const char* word, CScene* scene) {
    CPuzzle::Init(word, scene);
    puzzle::CopyRowText(word, text);
    CopyCut(name, sizeof name, word);
    ShowOverlay("scenes\\node4\\backs\\card_intro.png");
}

// Draws twelve different cards, then shares them out so that exactly six belong to each row.
// Otherwise a clue could name a row with no free place.
void CCardPuzzle::Deal() {
    int drawn[kDealt];
    bool dealt[kCards] = {};
    int topLeft = kPerRow, bottomLeft = kPerRow;
    for (int n = 0; n < kDealt; ++n) {
        int card = 0;
        for (;;) {
            card = platform::Random() % kCards;
            if (dealt[card] || IsExcluded(card)) continue;
            if (MustGoTop(card)) {
                // A seventh card bound to the same row is drawn again. The loop can still end,
                // because 18 of the cards are bound to neither row.
                if (topLeft == 0) continue;
                --topLeft;
            } else if (MustGoBottom(card)) {
                if (bottomLeft == 0) continue;
                --bottomLeft;
            }
            break;
        }
        dealt[card] = true;
        drawn[n] = card;
        char path[64];
        std::snprintf(path, sizeof path, "scenes\\node4\\cards\\%d_%d.png", SuitOf(card), RankOf(card));
        // Only dealt cards get a picture; the other slots stay null. Card 17 is suit 1, rank 6, so
        // it loads "1_6.png".
        cardPictures[size_t(card)] = std::make_unique<CSprite>();
        cardPictures[size_t(card)]->Create(path);
    }

    // The layout as the scene band's content places it: the table's art is
    // drawn for these places.
    for (int i = 0; i < kPerRow; ++i) {
        piles[i] = Pile{0, {0, 0}, {0, 0}, 0, int16_t(198 + 76 * i), 8};
        piles[12 + i] = Pile{0, {0, 0}, {0, 0}, 0, int16_t(198 + 76 * i), 370};
    }
    for (int i = 0; i < 3; ++i) {
        piles[6 + i] = Pile{0, {0, 0}, {0, 0}, 1, 198, int16_t(98 + 90 * i)};
        piles[9 + i] = Pile{0, {0, 0}, {0, 0}, 1, 578, int16_t(98 + 90 * i)};
    }
    for (int n = 0; n < kDealt; ++n) {
        // Two cards to a source: draws 0 and 1 go to pile 6, draws 10 and 11 to pile 11. The later
        // one lies on top.
        Pile& pile = piles[6 + n / 2];
        const int card = drawn[n];
        int16_t side = 0;
        if (MustGoTop(card)) {
            side = 0;
        } else if (MustGoBottom(card)) {
            side = 1;
        } else if (topLeft == 0) {
            // The unbound cards fill what the bound ones left. With 4 bound to the top and 3 to
            // the bottom, the 5 others take 2 top and 3 bottom places.
            side = 1;
            --bottomLeft;
        } else if (bottomLeft == 0) {
            side = 0;
            --topLeft;
        } else if ((platform::Random() & 1) != 0) {
            side = 1;
            --bottomLeft;
        } else {
            side = 0;
            --topLeft;
        }
        pile.card[pile.count] = int16_t(card);
        pile.side[pile.count] = side;
        ++pile.count;
    }
    for (Pile& pile : piles) {
        // Moves the layout to the coordinates used for drawing and clicks: pile 0 goes from (198,
        // 8) to (182, 80).
        pile.x = int16_t(pile.x - 16);
        pile.y = int16_t(pile.y + 72);
    }
}

void CCardPuzzle::NextClue() {
    bool anyCards = false;
    // Without this test the draw below would never end once the sources are empty.
    for (int p = 6; p < 12; ++p) anyCards = anyCards || piles[p].count > 0;
    // With every source empty there is nothing left to name.
    if (!anyCards) return;
    int source = 0;
    do {
        source = platform::Random() % 6 + 6;
    } while (piles[source].count == 0);
    const Pile& pile = piles[source];
    clueCard = pile.card[pile.count - 1];
    clueSide = pile.side[pile.count - 1];
    const int rank = RankOf(clueCard);
    hourTarget = rank == 12 ? 0.0f : float(rank * 30);
    minuteTarget = float(SuitOf(clueCard) * 90);
    secondTarget = clueSide == 1 ? 180.0f : 0.0f;
    // Hands only turn clockwise, so a target behind the hand is moved one turn ahead. From 270 to
    // rank 3 at 90 the target becomes 450, a turn of 180 degrees.
    if (hourTarget < hourAngle) hourTarget += 360.0f;
    if (minuteTarget < minuteAngle) minuteTarget += 360.0f;
    if (secondTarget < secondAngle) secondTarget += 360.0f;
    handsMoving = 1;
}

void CCardPuzzle::TurnHands(float dt) {
    if (firstTick != 0) {
        puzzle::PlayOnce(CodeSound("sounds\\watch.wav"));
        firstTick = 0;
    }
    // Each result is stored first, so that all three hands move every frame; calls joined by &&
    // would stop at the first hand still turning.
    const bool minute = Turn(minuteAngle, minuteTarget, minuteHand, dt);
    const bool hour = Turn(hourAngle, hourTarget, hourHand, dt);
    const bool second = Turn(secondAngle, secondTarget, secondHand, dt);
    if (!(minute && hour && second)) return;
    handsMoving = 0;
    Unwind(minuteAngle);
    Unwind(hourAngle);
    Unwind(secondAngle);
}

// Ends a flight. By now fromPile is the destination, either the source or the chosen target.
void CCardPuzzle::Land() {
    held = -1;
    Pile& pile = piles[fromPile];
    // For a returned card this alone restores the pile, because lifting it left its number in the
    // array.
    ++pile.count;
    if (pile.kind != 0) return;
    for (int p = 0; p < kPiles; ++p) {
        if (piles[p].kind == 0 && piles[p].count == 0) {
            puzzle::PlayOnce(CodeSound("sounds\\watch.wav"));
            NextClue();
            return;
        }
    }
    char script[kMaxScriptLength + 1];
    GetNodeEvent("cards_win", script, sizeof script);
    puzzle::RunOnMainLoop(script);
}

void CCardPuzzle::Update(float dt) {
    CPuzzle::Update(dt);
    // Hands and flight both stand still while cardState is set, so the first turn and its sound
    // wait too.
    if (cardState != 0) return;
    if (handsMoving != 0) {
        TurnHands(dt);
    } else if (flight > 0.0f) {
        flight -= kFlightPerSecond * dt;
        if (flight <= 0.0f) {
            flight = 0.0f;
            Land();
        }
    }
}

void CCardPuzzle::Render() {
    const int16_t alpha = int16_t(Owner() != nullptr ? Owner()->GetFadeAlpha() : 255);
    for (const Pile& pile : piles) {
        if (pile.count <= 0) continue;
        CSprite* picture = cardPictures[size_t(pile.card[pile.count - 1])].get();
        if (picture != nullptr) picture->DrawAt(float(pile.x), float(pile.y), 0.0f, alpha, 0.0f);
    }
    // The instruction card over the piles, which lie under its box.
    CPuzzle::Render();
    if ((gPauseMenu != nullptr && gPauseMenu->shown) || Owner() != gCurrentScene) return;
    if (held < 0) return;
    CSprite* picture = cardPictures[size_t(held)].get();
    if (picture == nullptr) return;
    float x = 0.0f, y = 0.0f;
    if (flight > 0.0f) {
        const Pile& to = piles[fromPile];
        // flight runs from 1 at the release point to 0 at the pile. At 0.25, a start of x 400 and
        // a pile at 182 give 236.5.
        x = flight * float(flightX) + (1.0f - flight) * float(to.x);
        y = flight * float(flightY) + (1.0f - flight) * float(to.y);
    } else {
        x = float(TruncToInt(gMouseX) - kHoldOffsetX);
        y = float(TruncToInt(gMouseY) - kHoldOffsetY);
    }
    picture->DrawAt(x, y, 0.0f, alpha, 0.0f);
}

int CCardPuzzle::PileAt(int x, int y) const {
    for (int p = 0; p < kPiles; ++p) {
        const Pile& pile = piles[p];
        if (x >= pile.x && x < pile.x + kPileWidth && y >= pile.y && y < pile.y + kPileHeight) return p;
    }
    return -1;
}

void CCardPuzzle::OnLButtonDown(uint16_t x, uint16_t y) {
    CPuzzle::OnLButtonDown(x, y);
    if (cardState != 0 || flight > 0.0f || handsMoving != 0) return;
    const int pile = PileAt(x, y);
    if (held < 0) {
        if (pile < 0 || piles[pile].kind != 1 || piles[pile].count == 0) return;
        Pile& source = piles[pile];
        // The lowered count is also the index of the card just taken.
        --source.count;
        held = source.card[source.count];
        fromPile = int16_t(pile);
        puzzle::PlayOnce(CodeSound("sounds\\card_click.wav"));
        return;
    }
    // A source pile has row -1 and so never matches. Putting the card back on its own source
    // therefore counts as wrong as well.
    const bool right = pile >= 0 && held == clueCard && RowOf(pile) == clueSide && piles[pile].count == 0;
    if (right) {
        piles[pile].card[0] = held;
        fromPile = int16_t(pile);
        puzzle::PlayOnce(CodeSound("sounds\\card_drop.wav"));
    } else {
        puzzle::PlayOnce(CodeSound("sounds\\card_wrong.wav"));
    }
    flight = 1.0f;
    flightX = int16_t(TruncToInt(gMouseX) - kHoldOffsetX);
    flightY = int16_t(TruncToInt(gMouseY) - kHoldOffsetY);
}

void CCardPuzzle::OnLostDevice() {
    CPuzzle::OnLostDevice();
    // Slots of cards that were not dealt are null and are skipped.
    for (auto& picture : cardPictures)
        if (picture) picture->OnLostDevice();
}

void CCardPuzzle::OnResetDevice() {
    CPuzzle::OnResetDevice();
    for (auto& picture : cardPictures)
        if (picture) picture->OnResetDevice();
}
