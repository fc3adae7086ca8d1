// The crate's keypad: which button a press hits, the digits it keeps and
// the codes that open the crate.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "interface/interface_fixture.h"
#include "puzzles/crate_lock.h"
#include "puzzles/puzzle_words.h"
#include "support/scoped_env.h"

namespace iface_test {
namespace {

// Checks that a crate keypad turns presses into kept digits and runs the crate's unlock event when
// the latest digits match a code. The constructor sets up the node rows and ten buttons, then
// builds the lock and hands it to the scene. Tests press button centres through the lock, then
// read back the kept digits and the commands collected by the main loop. Because the lock reads
// its codes while being constructed, a test that changes the row must build a new lock.
class CrateLockTest : public InterfaceTest {
protected:
    CrateLockTest() {
        AddNodeEvent("unlock_crate", "tag crate_open 1, conv 5c20");
        AddNodePuzzleCell("cratelock_code", "47192 805263");
        // Buttons are 40 wide with gaps of 10: button 3 spans x 250 to 290, and Press aims at its
        // centre, 270.
        for (int i = 0; i < 10; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "button_%d", i);
            AddObject(name, {100 + 50 * i, 300, 140 + 50 * i, 340}, nullptr);
        }
        lock = new CCrateLock();
        // The scene's puzzle pointer owns the lock; the fixture's raw pointer dangles once that is
        // reset.
        scene->puzzle.reset(lock);
        lock->Init("cratelock", scene);
    }
    void Press(int digit) { lock->OnLButtonDown(uint16_t(120 + 50 * digit), 320); }
    void Enter(const int16_t* digits, int n) {
        for (int i = 0; i < n; ++i) Press(digits[i]);
    }
    int Openings() const {
        int count = 0;
        // The unlock event yields two commands, so counting only the tag gives one per opening.
        for (const std::string& command : loop->Commands()) count += command == "tag crate_open 1";
        return count;
    }
    std::vector<int16_t> Held() const { return std::vector<int16_t>(lock->digits, lock->digits + lock->count); }
    CCrateLock* lock = nullptr;
    // Both arrays must match the row added in the constructor.
    const int16_t five[5] = {4, 7, 1, 9, 2};
    const int16_t six[6] = {8, 0, 5, 2, 6, 3};
};

TEST_F(CrateLockTest, APressShowsItsButtonForHalfASecondAndKeepsTheDigit) {
    const PuzzleWord* word = FindPuzzleWord("cratelock");
    ASSERT_NE(word, nullptr);
    ASSERT_NE(word->make, nullptr);
    std::unique_ptr<CPuzzle> made(word->make());
    EXPECT_NE(dynamic_cast<CCrateLock*>(made.get()), nullptr);
    EXPECT_EQ(lock->cardState, 0);  // no card

    lock->OnLButtonDown(250, 300);  // the top left corner of button 3
    EXPECT_EQ(loop->Commands(),
              (std::vector<std::string>{"sounda lockclick", "show button_3", "wait .5", "hide button_3"}));
    EXPECT_EQ(Held(), std::vector<int16_t>{3});
}

TEST_F(CrateLockTest, APressOnNoButtonDoesNothing) {
    Press(4);
    const auto before = loop->Commands();
    // Right and bottom edges lie outside a button: 140 misses button 0, and 145 falls in the gap
    // before button 1.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{140, 320}, {145, 320}, {120, 340}, {120, 299}, {50, 50}}) {
        lock->OnLButtonDown(uint16_t(x), uint16_t(y));
        EXPECT_EQ(loop->Commands(), before) << x << "," << y;
    }
    EXPECT_EQ(Held(), std::vector<int16_t>{4});
}

TEST_F(CrateLockTest, OnlyTheLastSixDigitsAreKept) {
    for (int digit : {1, 2, 3, 4, 5, 6, 7, 8, 9}) Press(digit);
    EXPECT_EQ(Held(), (std::vector<int16_t>{4, 5, 6, 7, 8, 9}));
}

TEST_F(CrateLockTest, TheFiveDigitCodeOpensAfterAnyNumberOfWrongPresses) {
    for (int wrong = 0; wrong <= 8; ++wrong) {
        SCOPED_TRACE(wrong);
        lock->count = 0;
        loop->Clear();
        loop->started.clear();
        // The filler digit differs from the code's first, so it can't begin a match early.
        for (int i = 0; i < wrong; ++i) Press(five[0] == 0 ? 1 : 0);
        Enter(five, 4);
        EXPECT_EQ(Openings(), 0);
        Press(five[4]);
        EXPECT_EQ(Openings(), 1);
        EXPECT_EQ(loop->Commands().back(), "conv 5c20");
    }
}

TEST_F(CrateLockTest, TheSixDigitCodeOpensAndEveryLaterMatchOpensAgain) {
    Enter(six, 5);
    EXPECT_EQ(Openings(), 0);
    Press(six[5]);
    EXPECT_EQ(Openings(), 1);
    // The kept digits still end in the six-digit code's tail here, so the five-digit code must
    // match on the latest five alone.
    Enter(five, 5);
    EXPECT_EQ(Openings(), 2);
    Enter(five, 5);
    EXPECT_EQ(Openings(), 3);
}

// The codes are the game's: a row of the node file, the five-digit code and
// the six-digit code. Without a usable row no digits open the crate, and the
// log says why.
TEST_F(CrateLockTest, TheCodesComeFromTheNodeRow) {
    gNodePuzzles.clear();
    // The leading zero must survive as a digit of its own.
    AddNodePuzzleCell("cratelock_code", "01234 567890");
    CCrateLock other;
    EXPECT_EQ(std::vector<int16_t>(other.fiveDigitCode, other.fiveDigitCode + 5),
              (std::vector<int16_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(std::vector<int16_t>(other.sixDigitCode, other.sixDigitCode + 6),
              (std::vector<int16_t>{5, 6, 7, 8, 9, 0}));

    for (const char* cell : {"", "47192", "4719 805263", "47192 80526", "47192 805263 1", "47a92 805263"}) {
        SCOPED_TRACE(cell);
        gNodePuzzles.clear();
        // The blank case adds no row at all; the others add a malformed one.
        if (*cell != '\0') AddNodePuzzleCell("cratelock_code", cell);
        ScopedEnv logging("VELMORA_DEBUG_LOG", "1");
        ::testing::internal::CaptureStderr();
        // Built while stderr is captured, since the complaint comes from the constructor.
        auto* shut = new CCrateLock();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("cratelock_code"), std::string::npos) << log;
        scene->puzzle.reset(shut);
        // The reset destroyed the previous lock, so Press needs the new pointer.
        lock = shut;
        lock->Init("cratelock", scene);
        loop->Clear();
        loop->started.clear();
        Enter(six, 6);
        Enter(five, 5);
        // Six repeats fill the kept digits with one value, which would expose a rejected code left
        // as, say, all zeros.
        for (int digit = 0; digit < 10; ++digit)
            for (int i = 0; i < 6; ++i) Press(digit);
        EXPECT_EQ(Openings(), 0);
    }
}

// The buttons have no click script of their own, so a press on one reaches
// the keypad through the interface.
TEST_F(CrateLockTest, APressOnTheSceneReachesTheKeypad) {
    MoveTo(270, 320);
    ui->OnLButtonDown(270, 320);
    EXPECT_EQ(Held(), std::vector<int16_t>{3});
}

TEST_F(CrateLockTest, WithoutItsButtonsTheCrateIgnoresPresses) {
    scene->factory.reset();
    Press(2);
    EXPECT_TRUE(loop->Commands().empty());
    // The digit must be dropped too, not just the sound and button display.
    EXPECT_EQ(lock->count, 0);
}

}  // namespace
}  // namespace iface_test
