#include "puzzles/puzzle_words.h"

#include <iterator>

#include "engine/names.h"
#include "puzzles/ball_game.h"
#include "puzzles/book_puzzle.h"
#include "puzzles/counted_puzzles.h"
#include "puzzles/crank_puzzles.h"
#include "puzzles/credits.h"
#include "puzzles/hidden_object.h"
#include "puzzles/key_board.h"
#include "puzzles/lock_box.h"
#include "puzzles/main_menu.h"
#include "puzzles/maze.h"
#include "puzzles/oil_pressure.h"
#include "puzzles/pineapple_rope.h"
#include "puzzles/push_pin.h"
#include "puzzles/script_screens.h"
#include "puzzles/shaking_puzzles.h"
#include "puzzles/splash.h"
#include "puzzles/stroke_puzzles.h"
#include "puzzles/wine_bottles.h"

namespace {

template <typename T>
CPuzzle* Make() {
    return new T();
}

// The puzzle classes plug in here as they are built.
const PuzzleWord kPuzzleWords[] = {
    {"hog", Make<CHiddenObject>},           {"splash", Make<CSplash>},        {"mainmenu", Make<CMainMenu>},
    {"credits", Make<CCredits>},       {"cratelock", nullptr},     {"maze", Make<CMaze>},
    {"fsp_cards", nullptr},     {"fsp_shelf", Make<CBookPuzzle>},     {"fsp_dressup", Make<CDressUp>},
    {"fsp_ball", Make<CBallGame>},      {"fsp_fish", nullptr},      {"fsp_lock", nullptr},
    {"fsp_shuffle", nullptr},   {"wii_crank", Make<CWiiCrank>},     {"wii_knife", Make<CWiiKnife>},
    {"wii_shaker", Make<CWiiShaker>},    {"fsp_window1", Make<CWiiCrankWin1>},   {"fsp_window2", Make<CWiiCrankWin2>},
    {"wii_knock", Make<CWiiKnock>},     {"fsp_toss", nullptr},      {"drink_cart", Make<CDrinkCart>},
    {"bilge_pump", Make<CBilgePump>},    {"wii_pong", nullptr},      {"crane_control", Make<CCraneControl>},
    {"wii_pineapple", Make<CWiiPineapple>}, {"fsp_clock", nullptr},     {"wii_shovel", Make<CWiiShovel>},
    {"wii_rope", Make<CWiiRope>},      {"fsp_fusebox", nullptr},   {"fsp_lockbox", Make<CLockBox>},
    {"wii_fire", Make<CWiiFire>},      {"fsp_wine", Make<CWineBottles>},      {"wii_sand", Make<CWiiBoxing>},
    {"fsp_peggle", Make<CKeyBoard>},    {"fsp_oil", Make<COilPressure>},       {"wii_unravel", Make<CWiiHose>},
    {"wii_slash", Make<CWiiAxe>},     {"fsp_course", Make<CPushPin>},
};
static_assert(std::size(kPuzzleWords) == 38);

}  // namespace

std::span<const PuzzleWord> PuzzleWords() { return kPuzzleWords; }

const PuzzleWord* FindPuzzleWord(const char* word) {
    for (const PuzzleWord& row : kPuzzleWords)
        if (NamesEqual(row.word, word)) return &row;
    return nullptr;
}
