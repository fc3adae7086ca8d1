// The safe dial: its steps, the three numbers of its combination reached by
// reversals and a release, the remark on a wrong reversal and the speed-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake/fake_host.h"
#include "interface/interface_fixture.h"
#include "puzzles/combo_lock.h"
#include "puzzles/puzzle_words.h"
#include "support/scoped_env.h"

namespace iface_test {
namespace {

class ComboLockTest : public ::testing::Test, public InterfaceWorld {
protected:
    ComboLockTest() : InterfaceWorld({"sounds\\1safeclick.wav"}) {
        Picture("scenes\\node5\\backs\\combolock_dial.png", 300, 200);
        AddNodePuzzle("pc_lock", "Turn the dial to open the safe.");
        AddNodePuzzleCell("fsp_lock_code", "62 17 45");
        AddNodeEvent("fsp_lock", "tag safe_open 1, scene node5_safe");
        dial = AddObject("combolock_dial", {300, 200, 500, 400}, nullptr);
        dial->width = 240;
        dial->height = 180;
        dial->rotation.roll = 1.0f;
        lock = new CComboLock();
        scene->puzzle.reset(lock);
        lock->Init("fsp_lock", scene);
    }
    void DismissCard() {
        for (int i = 0; i < 4; ++i) lock->Update(0.25f);
        lock->OnLButtonDown(10, 10);
        for (int i = 0; i < 4; ++i) lock->Update(0.25f);
        ASSERT_EQ(lock->cardState, 0);
    }
    // A turn control's action with the button still down, and its release.
    void Hold(const char* word, CComboLock* which = nullptr) {
        gLeftButtonDown = true;
        (which != nullptr ? which : lock)->OnAction(word, "");
    }
    void LetGo(CComboLock* which = nullptr) {
        gLeftButtonDown = false;
        (which != nullptr ? which : lock)->OnLButtonUp(0, 0);
    }
    // Holds a turn control until the dial shows `target` (at most 300 steps).
    void TurnTo(const char* word, int target) {
        Hold(word);
        for (int i = 0; i < 30000 && lock->turning != 0 && lock->position != target; ++i) lock->Update(0.01f);
    }
    CGameObject* dial = nullptr;
    CComboLock* lock = nullptr;
    const int16_t code[3] = {62, 17, 45};
    fake::FakeHost host;
    platform::ScopedServices withHost{platform::InstalledServicesWith(&host)};
};

TEST_F(ComboLockTest, TheWordMakesTheLockWithItsCardTextAndDialAtZero) {
    const PuzzleWord* word = FindPuzzleWord("FSP_LOCK");
    ASSERT_NE(word, nullptr);
    ASSERT_NE(word->make, nullptr);
    std::unique_ptr<CPuzzle> made(word->make());
    EXPECT_NE(dynamic_cast<CComboLock*>(made.get()), nullptr);

    EXPECT_STREQ(lock->name, "fsp_lock");
    EXPECT_STREQ(lock->text, "Turn the dial to open the safe.");
    EXPECT_EQ(lock->cardState, 1);
    ASSERT_NE(lock->Card(), nullptr);
    EXPECT_EQ(lock->Card()->imageWidth, 300);
    EXPECT_EQ(lock->dial, dial);
    EXPECT_EQ(dial->rotationCentre.x, 120.0f);
    EXPECT_EQ(dial->rotationCentre.y, 90.0f);
    EXPECT_EQ(dial->rotation.roll, 0.0f);
    EXPECT_EQ(lock->position, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lock->combination[i], code[i]);
        EXPECT_GE(code[i], 0);
        EXPECT_LE(code[i], 99);
    }
}

// The combination is the game's: a row of the node file. Without a usable
// row the lock takes every turn and never opens, and the log says why.
TEST_F(ComboLockTest, TheCombinationComesFromTheNodeRow) {
    gNodePuzzles.clear();
    AddNodePuzzleCell("fsp_lock_code", "7 0 99");
    CComboLock other;
    EXPECT_EQ(std::vector<int16_t>(other.combination, other.combination + 3), (std::vector<int16_t>{7, 0, 99}));

    for (const char* cell : {"", "62 17", "62 17 45 3", "62 x 45", "62 170 45", "62-17-45"}) {
        SCOPED_TRACE(cell);
        gNodePuzzles.clear();
        if (*cell != '\0') AddNodePuzzleCell("fsp_lock_code", cell);
        ScopedEnv logging("VELMORA_DEBUG_LOG", "1");
        ::testing::internal::CaptureStderr();
        CComboLock shut;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("fsp_lock_code"), std::string::npos) << log;
        for (int16_t number : shut.combination) EXPECT_EQ(number, -1);
    }
}

TEST_F(ComboLockTest, WithoutItsCombinationTheLockNeverOpens) {
    gNodePuzzles.clear();
    auto* shut = new CComboLock();
    scene->puzzle.reset(shut);
    lock = shut;
    shut->Init("fsp_lock", scene);
    DismissCard();
    // Every way a reversal can come is wrong: the dial stops with the remark.
    for (int16_t number : {0, 62, 17, 99}) {
        SCOPED_TRACE(number);
        TurnTo("right", number);
        LetGo(shut);
        loop->Clear();
        loop->started.clear();
        Hold("left", shut);
        EXPECT_EQ(shut->stage, 0);
        EXPECT_EQ(loop->Commands(), (std::vector<std::string>{"conv 5c08", "wait .5"}));
        LetGo(shut);
    }
    EXPECT_EQ(shut->state, 0);
}

TEST_F(ComboLockTest, StepsWrapRoundTheHundredNumbersAndClick) {
    DismissCard();
    Hold("right");
    EXPECT_EQ(lock->position, 99);
    EXPECT_NEAR(dial->rotation.roll, 0.06283185f, 1e-6);
    EXPECT_EQ(Plays("sounds\\1safeclick.wav"), 1);
    EXPECT_TRUE(host.captured);
    LetGo();
    EXPECT_FALSE(host.captured);
    EXPECT_EQ(lock->turning, 0);
    Hold("right");  // same direction: no reversal
    EXPECT_EQ(lock->position, 98);
    LetGo();
    // A reversal at a wrong number: the step is made, then the remark.
    Hold("left");
    EXPECT_EQ(lock->position, 99);
    EXPECT_NEAR(dial->rotation.roll, 0.06283185f, 1e-6);
    TurnTo("left", 1);  // a fresh run after the reset
    EXPECT_EQ(lock->position, 1);
}

TEST_F(ComboLockTest, TurnedToEachNumberReversedAndReleasedOnTheThirdItOpens) {
    DismissCard();
    TurnTo("right", code[0]);
    LetGo();
    EXPECT_EQ(lock->stage, 0);
    EXPECT_EQ(lock->lastDirection, 1);
    TurnTo("left", code[1]);
    EXPECT_EQ(lock->stage, 1);
    EXPECT_EQ(lock->lastDirection, 2);
    LetGo();
    TurnTo("right", code[2]);
    EXPECT_EQ(lock->stage, 2);
    EXPECT_TRUE(loop->Commands().empty());
    LetGo();
    EXPECT_EQ(lock->state, 1);
    EXPECT_EQ(loop->Commands(), (std::vector<std::string>{"tag safe_open 1", "scene node5_safe"}));
    // Open, it no longer turns.
    Hold("left");
    lock->Update(1.0f);
    EXPECT_EQ(lock->position, code[2]);
    EXPECT_FALSE(host.captured);
}

TEST_F(ComboLockTest, AWrongReversalStopsTheDialRemarksAndStartsAgain) {
    DismissCard();
    TurnTo("right", code[0]);
    TurnTo("left", (code[1] + 1) % 100);
    EXPECT_EQ(lock->stage, 1);
    LetGo();
    Hold("right");
    EXPECT_EQ(loop->Commands(), (std::vector<std::string>{"conv 5c08", "wait .5"}));
    EXPECT_EQ(lock->turning, 0);
    EXPECT_EQ(lock->stage, 0);
    EXPECT_EQ(lock->lastDirection, 0);
    const int16_t stopped = lock->position;
    lock->Update(1.0f);
    EXPECT_EQ(lock->position, stopped);
}

TEST_F(ComboLockTest, OneNumberOffTheThirdStaysShutTurningOnOntoItOpens) {
    DismissCard();
    TurnTo("right", code[0]);
    TurnTo("left", code[1]);
    TurnTo("right", (code[2] + 1) % 100);
    LetGo();
    EXPECT_EQ(lock->state, 0);
    EXPECT_EQ(lock->stage, 2);
    Hold("right");
    EXPECT_EQ(lock->position, code[2]);
    LetGo();
    EXPECT_EQ(lock->state, 1);
}

// The third number opens only after both reversals: released there with no
// reversal, or after only one, the lock stays shut.
TEST_F(ComboLockTest, TheThirdNumberWithoutBothReversalsStaysShut) {
    DismissCard();
    TurnTo("right", code[2]);
    EXPECT_EQ(lock->position, code[2]);
    LetGo();
    EXPECT_EQ(lock->state, 0);
    TurnTo("right", code[0]);
    LetGo();
    TurnTo("left", code[2]);  // one reversal, at the first number
    ASSERT_EQ(lock->stage, 1);
    EXPECT_EQ(lock->position, code[2]);
    LetGo();
    EXPECT_EQ(lock->state, 0);
    EXPECT_TRUE(loop->Commands().empty());
}

// After the second reversal the third number is only tested on release; a
// further reversal is wrong, even on the third number.
TEST_F(ComboLockTest, AThirdReversalIsWrong) {
    DismissCard();
    TurnTo("right", code[0]);
    TurnTo("left", code[1]);
    TurnTo("right", code[2]);
    Hold("left");
    EXPECT_EQ(lock->stage, 0);
    EXPECT_EQ(loop->Commands(), (std::vector<std::string>{"conv 5c08", "wait .5"}));
}

TEST_F(ComboLockTest, HeldLongTheDialStepsAboutTenAndAHalfNumbersASecond) {
    DismissCard();
    Hold("left");
    std::vector<float> intervals{lock->stepInterval};
    int steps = 0;
    int16_t last = lock->position;
    for (int i = 0; i < 1200; ++i) {
        lock->Update(0.01f);
        if (lock->position != last) {
            ++steps;
            last = lock->position;
            if (intervals.size() < 8) intervals.push_back(lock->stepInterval);
        }
        if (i == 199) steps = 0;  // the first two seconds speed up
    }
    const std::vector<float> want{0.25f, 0.2125f, 0.1806f, 0.1535f, 0.1305f, 0.1109f, 0.0943f, 0.0943f};
    ASSERT_EQ(intervals.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(intervals[i], want[i], 0.0002f) << i;
    EXPECT_GE(steps, 104);  // ten seconds
    EXPECT_LE(steps, 108);
}

TEST_F(ComboLockTest, TheDialStandsStillUnderTheCardABoxOrAnotherScene) {
    Hold("left");  // the card is still up
    lock->Update(1.0f);
    EXPECT_EQ(lock->position, 1);
    LetGo();
    DismissCard();
    Hold("left");
    pause->shown = 1;
    lock->Update(1.0f);
    EXPECT_EQ(lock->position, 2);
    pause->shown = 0;
    gCurrentScene = AddScene("node5_hall", 1);
    lock->Update(1.0f);
    EXPECT_EQ(lock->position, 2);
    gCurrentScene = scene;
    lock->Update(0.26f);
    EXPECT_EQ(lock->position, 3);
}

TEST_F(ComboLockTest, SuspendingWhileTurningIsARelease) {
    DismissCard();
    TurnTo("right", code[0]);
    TurnTo("left", code[1]);
    TurnTo("right", code[2]);
    lock->Suspend();
    EXPECT_EQ(lock->state, 1);
    EXPECT_EQ(lock->turning, 0);
    EXPECT_TRUE(host.captured);  // the capture is left alone
}

// The turn controls are scene objects whose click script sends the action;
// the release reaches the lock through the interface wherever it happens.
TEST_F(ComboLockTest, ATurnControlTurnsTheDialUntilTheButtonIsLetGo) {
    DismissCard();
    loop->realWords = {"action"};
    AddObject("turn_right", {600, 250, 680, 330}, "action right");
    MoveTo(640, 290);
    SendLeft(true);
    loop->Update(0.01f);
    EXPECT_EQ(lock->turning, 1);
    EXPECT_EQ(lock->position, 99);
    EXPECT_TRUE(host.captured);
    for (int i = 0; i < 30; ++i) lock->Update(0.01f);
    EXPECT_EQ(lock->position, 98);
    MoveTo(10, 590);
    SendLeft(false);
    EXPECT_EQ(lock->turning, 0);
    EXPECT_FALSE(host.captured);
}

// A click shorter than a frame (a touchpad tap) is let go before its action
// comes through the script queue: the dial makes its one step, the release
// test runs at once, and nothing turns on.
TEST_F(ComboLockTest, AClickLetGoBeforeItsActionTurnsOneNumberAndIsTheRelease) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, int>> heldRuns;  // turned and let go first
        const char* control;
        int16_t position, stage, state;
        std::vector<std::string> commands;
    } cases[] = {
        {"right from the start", {}, "turn_right", 99, 0, 0, {}},
        {"left from the start", {}, "turn_left", 1, 0, 0, {}},
        {"a reversal at the first number", {{"right", 62}}, "turn_left", 63, 1, 0, {}},
        {"a reversal at a wrong number", {{"right", 61}}, "turn_left", 62, 0, 0, {"conv 5c08", "wait .5"}},
        {"onto the third number", {{"right", 62}, {"left", 17}, {"right", 46}}, "turn_right", 45, 2, 1,
         {"tag safe_open 1", "scene node5_safe"}},
        {"one short of the third number", {{"right", 62}, {"left", 17}, {"right", 47}}, "turn_right", 46, 2, 0, {}},
    };
    AddObject("turn_right", {600, 250, 680, 330}, "action right");
    AddObject("turn_left", {100, 250, 180, 330}, "action left");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lock = Give(new CComboLock(), "fsp_lock");
        DismissCard();
        for (auto [word, target] : c.heldRuns) {
            TurnTo(word, target);
            LetGo();
        }
        loop->Clear();
        loop->started.clear();
        loop->realWords = {"action"};
        MoveTo(NamesEqual(c.control, "turn_right") ? 640.0f : 140.0f, 290.0f);
        SendLeft(true);
        SendLeft(false);
        loop->Update(0.01f);
        EXPECT_EQ(lock->position, c.position);
        EXPECT_EQ(lock->turning, 0);
        EXPECT_EQ(lock->stage, c.stage);
        EXPECT_EQ(lock->state, c.state);
        EXPECT_EQ(loop->Commands(), c.commands);
        EXPECT_FALSE(host.captured);
        for (int i = 0; i < 100; ++i) lock->Update(0.05f);
        EXPECT_EQ(lock->position, c.position);
        loop->realWords.clear();
    }
}

TEST_F(ComboLockTest, WithoutItsDialTheLockStillCounts) {
    scene->factory->objects.clear();
    delete dial;
    dial = nullptr;
    auto bare = std::make_unique<CComboLock>();
    EXPECT_EQ(bare->dial, nullptr);
    bare->Init("fsp_lock", scene);
    bare->cardState = 0;
    bare->OnAction("left", "");
    EXPECT_EQ(bare->position, 1);
}

}  // namespace
}  // namespace iface_test
