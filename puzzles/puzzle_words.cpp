#include "puzzles/puzzle_words.h"

#include <iterator>

#include "engine/names.h"
#include "puzzles/card_puzzle.h"
#include "puzzles/credits.h"
#include "puzzles/fuse_box.h"
#include "puzzles/key_board.h"
#include "puzzles/oil_pressure.h"
#include "puzzles/script_screens.h"
#include "puzzles/wine_bottles.h"

namespace {

template <typename T>
CPuzzle* Make() {
    return new T();
}

// The puzzle classes plug in here as they are built.
const PuzzleWord kPuzzleWords[] = {
    {"hog", nullptr},           {"splash", nullptr},        {"mainmenu", nullptr},
    {"credits", Make<CCredits>},       {"cratelock", nullptr},     {"maze", nullptr},
    {"fsp_cards", Make<CCardPuzzle>}, {"fsp_shelf", nullptr},     {"fsp_dressup", Make<CDressUp>},
    {"fsp_ball", nullptr},      {"fsp_fish", nullptr},      {"fsp_lock", nullptr},
    {"fsp_shuffle", nullptr},   {"wii_crank", nullptr},     {"wii_knife", nullptr},
    {"wii_shaker", nullptr},    {"fsp_window1", nullptr},   {"fsp_window2", nullptr},
    {"wii_knock", nullptr},     {"fsp_toss", nullptr},      {"drink_cart", Make<CDrinkCart>},
    {"bilge_pump", Make<CBilgePump>},    {"wii_pong", nullptr},      {"crane_control", Make<CCraneControl>},
    {"wii_pineapple", nullptr}, {"fsp_clock", nullptr},     {"wii_shovel", nullptr},
    {"wii_rope", nullptr},      {"fsp_fusebox", Make<CFuseBox>}, {"fsp_lockbox", nullptr},
    {"wii_fire", nullptr},      {"fsp_wine", Make<CWineBottles>},      {"wii_sand", nullptr},
    {"fsp_peggle", Make<CKeyBoard>},    {"fsp_oil", Make<COilPressure>},       {"wii_unravel", nullptr},
    {"wii_slash", nullptr},     {"fsp_course", nullptr},
};
static_assert(std::size(kPuzzleWords) == 38);

}  // namespace

std::span<const PuzzleWord> PuzzleWords() { return kPuzzleWords; }

const PuzzleWord* FindPuzzleWord(const char* word) {
    for (const PuzzleWord& row : kPuzzleWords)
        if (NamesEqual(row.word, word)) return &row;
    return nullptr;
}
