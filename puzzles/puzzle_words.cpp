/*
 * Turns the word of a scene's puzzle line into a new puzzle object by way of one constant table.
 * Each row pairs a word with a maker function, and MakePuzzle finds the row through FindPuzzleWord
 * and calls that function. The table holds no state and is never written, so the calls need no
 * order, and rows handed out stay valid for the whole run.
 */
#include "puzzles/puzzle_words.h"

#include <iterator>

#include "engine/names.h"
#include "puzzles/ball_game.h"
#include "puzzles/book_puzzle.h"
#include "puzzles/card_puzzle.h"
#include "puzzles/combo_lock.h"
#include "puzzles/counted_puzzles.h"
#include "puzzles/crank_puzzles.h"
#include "puzzles/crate_lock.h"
#include "puzzles/credits.h"
#include "puzzles/fuse_box.h"
#include "puzzles/hidden_object.h"
#include "puzzles/key_board.h"
#include "puzzles/landing_clock.h"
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
#include "puzzles/wii_fishing.h"
#include "puzzles/wii_pong.h"
#include "puzzles/wii_ring_toss.h"
#include "puzzles/wii_shuffle.h"
#include "puzzles/wine_bottles.h"
#include "puzzles/yes_no_screen.h"
#include "runtime/puzzle.h"

namespace {

// Each instantiation is a plain function that fits PuzzleMaker, so the table needs no objects of
// its own. T must derive from CPuzzle. Nothing here keeps the new object, so its deletion falls to
// the caller.
template <typename T>
CPuzzle* Make() {
    return new T();
}

// The words of the puzzle lines and the classes they make.
const PuzzleWord kPuzzleWords[] = {
    {"hog", Make<CHiddenObject>},
    {"splash", Make<CSplash>},
    {"mainmenu", Make<CMainMenu>},
    {"credits", Make<CCredits>},
    {"cratelock", Make<CCrateLock>},
    {"maze", Make<CMaze>},
    {"fsp_cards", Make<CCardPuzzle>},
    {"fsp_shelf", Make<CBookPuzzle>},
    {"fsp_dressup", Make<CDressUp>},
    {"fsp_ball", Make<CBallGame>},
    {"fsp_fish", Make<CWiiFishing>},
    {"fsp_lock", Make<CComboLock>},
    {"fsp_shuffle", Make<CWiiShuffle>},
    {"wii_crank", Make<CWiiCrank>},
    {"wii_knife", Make<CWiiKnife>},
    {"wii_shaker", Make<CWiiShaker>},
    {"fsp_window1", Make<CWiiCrankWin1>},
    {"fsp_window2", Make<CWiiCrankWin2>},
    {"wii_knock", Make<CWiiKnock>},
    {"fsp_toss", Make<CWiiRingToss>},
    {"drink_cart", Make<CDrinkCart>},
    {"bilge_pump", Make<CBilgePump>},
    {"wii_pong", Make<CWiiPong>},
    {"crane_control", Make<CCraneControl>},
    {"wii_pineapple", Make<CWiiPineapple>},
    {"fsp_clock", Make<CLandingClock>},
    {"wii_shovel", Make<CWiiShovel>},
    {"wii_rope", Make<CWiiRope>},
    {"fsp_fusebox", Make<CFuseBox>},
    {"fsp_lockbox", Make<CLockBox>},
    {"wii_fire", Make<CWiiFire>},
    {"fsp_wine", Make<CWineBottles>},
    {"wii_sand", Make<CWiiBoxing>},
    {"fsp_peggle", Make<CKeyBoard>},
    {"fsp_oil", Make<COilPressure>},
    {"wii_unravel", Make<CWiiHose>},
    {"wii_slash", Make<CWiiAxe>},
    {"fsp_course", Make<CPushPin>},
    // A yes/no question the content makes a screen of.
    {"yesno", Make<CYesNoScreen>},
};
// A row added or dropped by accident stops the build; change the number together with the table.
static_assert(std::size(kPuzzleWords) == 39);

}  // namespace

std::span<const PuzzleWord> PuzzleWords() { return kPuzzleWords; }

// Scans from the top and returns the first match, so a second row with the same word would never
// be reached.
const PuzzleWord* FindPuzzleWord(const char* word) {
    for (const PuzzleWord& row : kPuzzleWords)
        if (NamesEqual(row.word, word)) return &row;
    return nullptr;
}

// Gives null both for an unknown word and for a row without a maker, so callers must test the
// result. For example, "wii_sand" gives a CWiiBoxing.
CPuzzle* MakePuzzle(const char* word) {
    const PuzzleWord* row = FindPuzzleWord(word);
    return row != nullptr && row->make != nullptr ? row->make() : nullptr;
}
