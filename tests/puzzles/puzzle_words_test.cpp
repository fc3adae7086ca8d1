// The puzzle words: each word of a scene's puzzle line makes its own class.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "interface/interface_fixture.h"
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
#include "puzzles/puzzle_words.h"

namespace iface_test {
namespace {

// Looks up each word in the puzzle table, calls its make function and compares the real class of
// the result with the one listed here. The puzzles are made but not initialised, so no scene
// objects or events are needed for them.
TEST_F(InterfaceTest, EachPuzzleWordMakesItsOwnClass) {
    struct Row {
        const char* word;
        // A type_info can't be copied into a table, while a type_index can be held and compared
        // like a value.
        std::type_index made;
    };
    // The pairs are spelled out because a word need not resemble its class: "wii_sand" makes
    // CWiiBoxing, "fsp_peggle" CKeyBoard and "wii_slash" CWiiAxe.
    const Row rows[] = {
        {"hog", typeid(CHiddenObject)},
        {"splash", typeid(CSplash)},
        {"mainmenu", typeid(CMainMenu)},
        {"credits", typeid(CCredits)},
        {"cratelock", typeid(CCrateLock)},
        {"maze", typeid(CMaze)},
        {"fsp_cards", typeid(CCardPuzzle)},
        {"fsp_shelf", typeid(CBookPuzzle)},
        {"fsp_dressup", typeid(CDressUp)},
        {"fsp_ball", typeid(CBallGame)},
        {"fsp_fish", typeid(CWiiFishing)},
        {"fsp_lock", typeid(CComboLock)},
        {"fsp_shuffle", typeid(CWiiShuffle)},
        {"wii_crank", typeid(CWiiCrank)},
        {"wii_knife", typeid(CWiiKnife)},
        {"wii_shaker", typeid(CWiiShaker)},
        {"fsp_window1", typeid(CWiiCrankWin1)},
        {"fsp_window2", typeid(CWiiCrankWin2)},
        {"wii_knock", typeid(CWiiKnock)},
        {"fsp_toss", typeid(CWiiRingToss)},
        {"drink_cart", typeid(CDrinkCart)},
        {"bilge_pump", typeid(CBilgePump)},
        {"wii_pong", typeid(CWiiPong)},
        {"crane_control", typeid(CCraneControl)},
        {"wii_pineapple", typeid(CWiiPineapple)},
        {"fsp_clock", typeid(CLandingClock)},
        {"wii_shovel", typeid(CWiiShovel)},
        {"wii_rope", typeid(CWiiRope)},
        {"fsp_fusebox", typeid(CFuseBox)},
        {"fsp_lockbox", typeid(CLockBox)},
        {"wii_fire", typeid(CWiiFire)},
        {"fsp_wine", typeid(CWineBottles)},
        {"wii_sand", typeid(CWiiBoxing)},
        {"fsp_peggle", typeid(CKeyBoard)},
        {"fsp_oil", typeid(COilPressure)},
        {"wii_unravel", typeid(CWiiHose)},
        {"wii_slash", typeid(CWiiAxe)},
        {"fsp_course", typeid(CPushPin)},
        {"yesno", typeid(CYesNoScreen)},
    };
    // Equal sizes, together with a successful lookup of each row and no repeated word, mean that
    // the table holds no word missing here. A word added to the table needs a row as well.
    ASSERT_EQ(std::size(rows), PuzzleWords().size());
    std::set<std::string> seen;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        const PuzzleWord* found = FindPuzzleWord(row.word);
        ASSERT_NE(found, nullptr);
        ASSERT_NE(found->make, nullptr);
        // make hands over a bare pointer, and the unique_ptr deletes the puzzle at the end of each
        // row.
        std::unique_ptr<CPuzzle> puzzle(found->make());
        ASSERT_NE(puzzle, nullptr);
        // typeid looks at the object's real class only through a reference to it; applied to the
        // smart pointer it would name the pointer's type.
        const CPuzzle& made = *puzzle;
        EXPECT_EQ(std::type_index(typeid(made)), row.made);
        seen.insert(row.word);
    }
    // A set drops repeats, so a word listed twice makes it smaller than the table. Without this
    // check a repeated row could make up the count for a missing word.
    EXPECT_EQ(seen.size(), std::size(rows));  // no word twice
}

}  // namespace
}  // namespace iface_test
