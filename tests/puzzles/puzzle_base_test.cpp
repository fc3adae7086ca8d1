// The base of the puzzles: its instruction card and how it is driven.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "interface/interface_fixture.h"
#include "runtime/puzzle.h"

namespace iface_test {
namespace {

// A puzzle that shows a card and counts the presses that reach its own
// handling, as the subclasses do.
class CardPuzzle : public CPuzzle {
public:
    void Init(const char* word, CScene* owner) override {
        CPuzzle::Init(word, owner);
        CopyCut(name, sizeof name, word);
        CopyCut(text, sizeof text, "Find the way out.");
        ShowOverlay("scenes\\node3\\card.png");
    }
    void OnLButtonDown(uint16_t x, uint16_t y) override {
        const bool card = cardState != 0;
        CPuzzle::OnLButtonDown(x, y);
        if (!card) ++ownPresses;
    }
    int ownPresses = 0;
};

class PuzzleBaseTest : public InterfaceTest {
protected:
    PuzzleBaseTest() {
        Picture("scenes\\node3\\card.png", 200, 150);
        puzzle = new CardPuzzle();
        scene->puzzle.reset(puzzle);
        puzzle->Init("pc_way_out_of_the_long_name", scene);
    }
    // The states and alphas after each update of `dt`.
    std::vector<std::pair<int, float>> Run(int frames, float dt) {
        std::vector<std::pair<int, float>> seen;
        for (int i = 0; i < frames; ++i) {
            puzzle->Update(dt);
            seen.emplace_back(puzzle->cardState, puzzle->cardAlpha);
        }
        return seen;
    }
    CardPuzzle* puzzle = nullptr;
};

TEST_F(PuzzleBaseTest, TheCardFadesInIsDismissedByOnePressAndGoes) {
    EXPECT_STREQ(puzzle->name, "pc_way_out_of_t");  // 15 characters at most
    EXPECT_EQ(puzzle->Owner(), scene);
    ASSERT_NE(puzzle->Card(), nullptr);
    EXPECT_EQ(puzzle->Card()->imageWidth, 200);
    // 500 a second, in updates of 1/4 s.
    EXPECT_EQ(Run(3, 0.25f), (std::vector<std::pair<int, float>>{{1, 125.0f}, {1, 250.0f}, {2, 255.0f}}));

    // A press while it fades in changes nothing and is the card's alone.
    puzzle->ShowOverlay("scenes\\node3\\card.png");
    puzzle->OnLButtonDown(10, 10);
    EXPECT_EQ(puzzle->cardState, 1);
    EXPECT_EQ(puzzle->ownPresses, 0);
    Run(3, 0.25f);
    puzzle->OnLButtonDown(10, 10);
    EXPECT_EQ(puzzle->cardState, 3);
    EXPECT_EQ(puzzle->cardAlpha, 255.0f);
    EXPECT_EQ(puzzle->ownPresses, 0);
    EXPECT_EQ(Run(3, 0.25f), (std::vector<std::pair<int, float>>{{3, 130.0f}, {3, 5.0f}, {0, 0.0f}}));
    EXPECT_EQ(puzzle->Card(), nullptr);
    // Only now do presses reach the puzzle's own handling.
    puzzle->OnLButtonDown(10, 10);
    EXPECT_EQ(puzzle->ownPresses, 1);
}

TEST_F(PuzzleBaseTest, TheCardStandsStillUnderABoxAndWhileItsSceneIsNotCurrent) {
    Run(1, 0.25f);
    pause->shown = 1;
    EXPECT_EQ(Run(2, 0.25f), (std::vector<std::pair<int, float>>{{1, 125.0f}, {1, 125.0f}}));
    pause->shown = 0;
    CScene* other = AddScene("node3_pier", 1);
    gCurrentScene = other;
    EXPECT_EQ(Run(1, 0.25f), (std::vector<std::pair<int, float>>{{1, 125.0f}}));
    gCurrentScene = scene;
    EXPECT_EQ(Run(2, 0.25f), (std::vector<std::pair<int, float>>{{1, 250.0f}, {2, 255.0f}}));
}

TEST_F(PuzzleBaseTest, TheCardIsDrawnInTheCloseUpBoxWhileItIsUp) {
    auto drawsOfOneFrame = [&] {
        device.draws.Clear();
        puzzle->Render();
        return device.draws.TriangleCalls().size();
    };
    Run(1, 0.25f);
    EXPECT_GE(drawsOfOneFrame(), 2u);  // the box and the card's picture
    puzzle->OnLButtonDown(0, 0);      // fading in: still up
    Run(3, 0.25f);
    puzzle->OnLButtonDown(0, 0);
    Run(3, 0.25f);
    EXPECT_EQ(puzzle->cardState, 0);
    EXPECT_EQ(drawsOfOneFrame(), 0u);
}

TEST_F(PuzzleBaseTest, ACardWithoutItsPictureStillRunsThroughItsStates) {
    puzzle->ShowOverlay("scenes\\node3\\missing.png");
    ASSERT_NE(puzzle->Card(), nullptr);
    EXPECT_EQ(puzzle->Card()->imageWidth, 0);
    Run(3, 0.25f);
    puzzle->OnLButtonDown(0, 0);
    Run(3, 0.25f);
    EXPECT_EQ(puzzle->cardState, 0);
}

// While the card is up a press runs no object's click script: it goes to the
// puzzle, which dismisses the card.
TEST_F(PuzzleBaseTest, APressOverAnObjectGoesToTheCardFirst) {
    AddObject("crate", {300, 200, 500, 400}, "tag opened_crate");
    Run(3, 0.25f);
    MoveTo(400, 300);
    ui->OnLButtonDown(400, 300);
    EXPECT_EQ(puzzle->cardState, 3);
    EXPECT_TRUE(loop->Commands().empty());
    Run(3, 0.25f);
    ui->OnLButtonDown(400, 300);
    EXPECT_EQ(loop->Commands(), std::vector<std::string>{"tag opened_crate"});
}

}  // namespace
}  // namespace iface_test
