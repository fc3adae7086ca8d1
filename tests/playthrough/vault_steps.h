// Where node 2's vault puzzles are played (the vault's buttons, and in each
// puzzle's screen what a player clicks, in screen pixels) and a player's way
// through each, from the settled vault back to it. What a player reads off
// the screen (the dial's numbers on the card, the card the watch names) the
// steps read off the puzzle.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "playthrough_harness.h"
#include "puzzles/ball_game.h"
#include "puzzles/book_puzzle.h"
#include "puzzles/card_puzzle.h"
#include "puzzles/combo_lock.h"
#include "puzzles/crate_lock.h"
#include "puzzles/fuse_box.h"
#include "puzzles/landing_clock.h"
#include "runtime/node_data.h"
#include "sample_steps.h"

namespace playthrough {

// The vault's buttons, its great door and its way back to the cellar; the
// cellar's door into the vault; a puzzle screen's "Back".
inline constexpr Point kVaultBall{685, 134}, kVaultShelf{685, 194}, kVaultSafe{685, 254}, kVaultCrate{685, 314};
inline constexpr Point kVaultClock{685, 374}, kVaultCards{495, 434}, kVaultFuse{685, 434};
inline constexpr Point kGreatDoor{400, 292};
inline constexpr Point kCellarVaultDoor{670, 312}, kCellarStairsUp{115, 145};
inline constexpr Point kPuzzleBack{80, 487};

// A player saved at the start of the second chapter, continued in the
// cellar and through its door into the vault.
inline Script& ContinueIntoTheVault(const Game& game, Script& script) {
    SaveAtTheStartOf(game, 2, "node2_cellar");
    return ContinueTo(script, "node2_cellar")
        .Click(kCellarVaultDoor.x, kCellarVaultDoor.y)
        .Until("the vault", SettledIn("node2_vault"), kSteps);
}

// Back in the vault with the puzzle's tag set, its fade over (its entry
// event may still have something to say).
inline std::function<bool()> VaultWith(const char* tag) {
    return [tag] { return ArrivedIn("node2_vault")() && GetNodeTag(tag) == 1; };
}

// The tilts that roll the ball from its start into the hole: the shortest
// way over the board's own walls, each tilt rolling on until a wall stops it.
inline std::vector<int16_t> BallBoardWay() {
    CBallGame board;
    const auto roll = [&board](int16_t from, int16_t towards) -> int16_t {
        board.cell = from;
        if (!board.MovePossible(towards)) return -1;
        do {
            board.cell = int16_t(towards == 0     ? board.cell - CBallGame::kColumns
                                 : towards == 90  ? board.cell + 1
                                 : towards == 180 ? board.cell + CBallGame::kColumns
                                                  : board.cell - 1);
        } while (board.MovePossible(towards));
        return board.cell;
    };
    struct Step {
        int16_t from = -1, towards = 0;
        bool seen = false;
    };
    Step steps[CBallGame::kCells];
    int16_t open[CBallGame::kCells];
    int first = 0, last = 0;
    open[last++] = CBallGame::kStartCell;
    steps[CBallGame::kStartCell].seen = true;
    while (first < last && !steps[CBallGame::kHoleCell].seen) {
        const int16_t cell = open[first++];
        for (int16_t towards : {int16_t(0), int16_t(90), int16_t(180), int16_t(270)}) {
            const int16_t to = roll(cell, towards);
            if (to < 0 || board.grid[to] == CBallGame::kGutter || steps[to].seen) continue;
            steps[to] = {cell, towards, true};
            open[last++] = to;
        }
    }
    std::vector<int16_t> way;
    for (int16_t cell = CBallGame::kHoleCell; steps[cell].seen && cell != CBallGame::kStartCell;
         cell = steps[cell].from)
        way.push_back(steps[cell].towards);
    std::reverse(way.begin(), way.end());
    return way;
}

inline Script& SolveTheBallBoard(Script& script) {
    EnterPuzzle<CBallGame>(script, kVaultBall.x, kVaultBall.y, "node2_ball");
    for (int16_t towards : BallBoardWay()) {
        const uint32_t key = towards == 0    ? platform::vk::Up
                             : towards == 90  ? platform::vk::Right
                             : towards == 180 ? platform::vk::Down
                                              : platform::vk::Left;
        script.Key(key).Frames(1).Until(
            "the ball has rolled",
            [] {
                const CBallGame* board = PuzzleIn<CBallGame>("node2_ball");
                return !board || board->direction == CBallGame::kIdle;
            },
            kSteps);
    }
    return script.Until("the ball in, back in the vault", VaultWith("ball_won"), 2 * kSteps);
}

// Books 1 to 5 stand in the top seven rows of the shelf, the other seven in
// the six below.
inline Script& FillTheShelf(Script& script) {
    struct Book {
        Point home, shelf;
    };
    const Book books[CBookPuzzle::kBooks] = {
        {{70, 150}, {267, 177}},  {{160, 150}, {327, 177}}, {{70, 270}, {387, 177}},  {{160, 270}, {447, 177}},
        {{70, 390}, {507, 177}},  {{160, 390}, {257, 307}}, {{630, 150}, {297, 307}}, {{720, 150}, {337, 307}},
        {{630, 270}, {377, 307}}, {{720, 270}, {417, 307}}, {{630, 390}, {457, 307}}, {{720, 390}, {507, 307}},
    };
    EnterPuzzle<CBookPuzzle>(script, kVaultShelf.x, kVaultShelf.y, "node2_shelf");
    for (int i = 0; i < CBookPuzzle::kBooks; ++i) {
        script.Click(books[i].home.x, books[i].home.y)
            .Until("book " + std::to_string(i + 1) + " picked up",
                   [i] {
                       const CBookPuzzle* shelf = PuzzleIn<CBookPuzzle>("node2_shelf");
                       return shelf && shelf->held == i;
                   },
                   kSteps)
            .Click(books[i].shelf.x, books[i].shelf.y)
            .Until("book " + std::to_string(i + 1) + " on the shelf",
                   [i] {
                       const CBookPuzzle* shelf = PuzzleIn<CBookPuzzle>("node2_shelf");
                       return !shelf || (Settled() && shelf->books[i].placed != 0);
                   },
                   kSteps);
    }
    return script.Until("the shelf full, back in the vault", VaultWith("shelf_done"), 2 * kSteps);
}

// Into the safe, and each number of the card's combination: the control held
// until the dial shows it, then let go.
inline Script& DialTheCombination(Script& script) {
    const Point right{610, 272}, left{190, 272};
    EnterPuzzle<CComboLock>(script, kVaultSafe.x, kVaultSafe.y, "node2_safe");
    for (int number = 0; number < 3; ++number) {
        const Point control = number == 1 ? left : right;
        script.Until("the dial is still", SettledIn("node2_safe"), kSteps)
            .Press(control.x, control.y)
            .Until("the dial at number " + std::to_string(number + 1),
                   [number] {
                       const CComboLock* lock = PuzzleIn<CComboLock>("node2_safe");
                       return lock && lock->turning != 0 && lock->position == lock->combination[number];
                   },
                   2 * kSteps)
            .Release(control.x, control.y)
            .Frames(1);
    }
    return script;
}

inline Script& OpenTheSafe(Script& script) {
    return DialTheCombination(script).Until("the safe open, back in the vault", VaultWith("safe_open"), 2 * kSteps);
}

// The five-digit code; the crate opens on its screen.
inline Script& OpenTheCrate(Script& script) {
    EnterPuzzle<CCrateLock>(script, kVaultCrate.x, kVaultCrate.y, "node2_crate");
    for (int digit : {4, 7, 1, 9, 2}) {
        const int x = 250 + 62 * (digit % 5) + 27, y = 152 + 62 * (digit / 5) + 27;
        script.Until("the keypad is free", SettledIn("node2_crate"), kSteps).Click(x, y).Frames(1);
    }
    return script.Until("the crate open", [] { return SettledIn("node2_crate")() && GetNodeTag("crate_open") == 1; }, kSteps)
        .Click(kPuzzleBack.x, kPuzzleBack.y)
        .Until("back in the vault", SettledIn("node2_vault"), 2 * kSteps);
}

// Three o'clock: the minute hand, over the hour hand at twelve, put aside
// to nine, the hour hand to three, the minute hand back to twelve.
inline Script& SetTheClock(Script& script) {
    const float cx = CLandingClock::kCentreX, cy = CLandingClock::kCentreY;
    const Point twelve{int(cx), int(cy) - 80}, three{int(cx) + 80, int(cy)}, nine{int(cx) - 80, int(cy)};
    EnterPuzzle<CLandingClock>(script, kVaultClock.x, kVaultClock.y, "node2_clock");
    for (const auto& [from, to] : {std::pair{twelve, nine}, std::pair{twelve, three}, std::pair{nine, twelve}})
        script.Until("the clock is free", SettledIn("node2_clock"), kSteps)
            .Press(from.x, from.y)
            .Move(to.x, to.y)
            .Frames(2)
            .Release(to.x, to.y)
            .Frames(1);
    return script.Until("the clock set", [] { return SettledIn("node2_clock")() && GetNodeTag("clock_set") == 1; }, kSteps)
        .Click(kPuzzleBack.x, kPuzzleBack.y)
        .Until("back in the vault", SettledIn("node2_vault"), 2 * kSteps);
}

// The middle of a pile of the card table.
inline Point PileMiddle(const CCardPuzzle& table, int pile) {
    return {table.piles[pile].x + CCardPuzzle::kPileWidth / 2, table.piles[pile].y + CCardPuzzle::kPileHeight / 2};
}

// Twelve times: the card the watch names, from its pile to a free place of
// the row the watch names.
inline Script& LayTheCards(Script& script) {
    EnterPuzzle<CCardPuzzle>(script, kVaultCards.x, kVaultCards.y, "node2_cards");
    for (int n = 0; n < 12; ++n) {
        script
            .Until("the watch names a card",
                   [] {
                       const CCardPuzzle* table = PuzzleIn<CCardPuzzle>("node2_cards");
                       return !table || (Settled() && table->handsMoving == 0 && table->flight == 0.0f &&
                                         table->held < 0);
                   },
                   kSteps)
            .ClickAt("the card named", []() -> std::optional<Point> {
                const CCardPuzzle* table = PuzzleIn<CCardPuzzle>("node2_cards");
                if (!table) return std::nullopt;
                for (int pile = 6; pile < 12; ++pile) {
                    const CCardPuzzle::Pile& source = table->piles[pile];
                    if (source.count > 0 && source.card[source.count - 1] == table->clueCard)
                        return PileMiddle(*table, pile);
                }
                return std::nullopt;
            })
            .Until("the card in hand",
                   [] {
                       const CCardPuzzle* table = PuzzleIn<CCardPuzzle>("node2_cards");
                       return table && table->held == table->clueCard;
                   },
                   kSteps)
            .ClickAt("a free place of its row", []() -> std::optional<Point> {
                const CCardPuzzle* table = PuzzleIn<CCardPuzzle>("node2_cards");
                if (!table) return std::nullopt;
                for (int pile = 0; pile < CCardPuzzle::kPiles; ++pile)
                    if (CCardPuzzle::RowOf(pile) == table->clueSide && table->piles[pile].count == 0)
                        return PileMiddle(*table, pile);
                return std::nullopt;
            });
    }
    return script.Until("both rows full, back in the vault", VaultWith("cards_done"), 2 * kSteps);
}

// The jacks of the crossing leads the labels ask for: red's from below its
// end to above cable 5, green's from above its end to below cable 3, blue's
// from below its end to below cable 4.
inline constexpr Point kFuseJacks[] = {{216, 163}, {425, 311}, {216, 227}, {425, 163}, {216, 331}, {425, 247}};

inline Script& JoinTheFuses(Script& script) {
    EnterPuzzle<CFuseBox>(script, kVaultFuse.x, kVaultFuse.y, "node2_fusebox");
    for (const Point& jack : kFuseJacks)
        script.Until("the board is free", [] { return Settled() || SettledIn("node2_vault")(); }, kSteps)
            .Click(jack.x, jack.y)
            .Frames(1);
    return script.Until("every feed at its cable, back in the vault", VaultWith("fuse_done"), 2 * kSteps);
}

}  // namespace playthrough
