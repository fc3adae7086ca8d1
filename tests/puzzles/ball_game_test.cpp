// The tilt maze: its board, the rolls the tilts start, where the ball comes
// to rest and what each ending reports to the script.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interface/interface_fixture.h"
#include "puzzles/ball_game.h"
#include "puzzles/puzzle_words.h"

namespace iface_test {
namespace {

constexpr int kBallSide = 17;  // odd: the halves are whole numbers

class BallGameTest : public ::testing::Test, public InterfaceWorld {
protected:
    BallGameTest()
        : InterfaceWorld({"sounds\\ball_roll.wav", "sounds\\ball_stop.wav", "sounds\\ball_gutter.wav",
                          "sounds\\ball_win.wav"}) {
        Picture("interface\\keyboard.png", 300, 200);
        Picture("scenes\\node3\\metal_ball.png", kBallSide, kBallSide);
        auto sprite = std::make_unique<CSprite>();
        CopyCut(sprite->name, sizeof sprite->name, "metal_ball");
        sprite->Create("scenes\\node3\\metal_ball.png");
        sprite->visible = 1;
        ball = sprite.get();
        if (!scene->factory) scene->factory = std::make_unique<CObjectFactory>();
        scene->factory->objects.push_back(sprite.release());
        AddNodeEvent("fsp_ball", "tag ball_won 1");
        AddNodeEvent("ball_gutter", "tag ball_lost 1");
        AddNodePuzzle("pc_ball", "Tilt the board with the arrow keys.");

        game = new CBallGame();
        scene->puzzle.reset(game);
        game->Init("fsp_ball", scene);
    }
    void DismissCard() {
        game->Update(1.0f);
        game->OnLButtonDown(0, 0);
        game->Update(1.0f);
        ASSERT_EQ(game->cardState, 0);
    }
    // Frames of `dt` until the ball rests; false when it never does.
    bool RollOut(float dt = 1.0f / 60.0f) {
        for (int frame = 0; frame < 10000; ++frame) {
            if (game->direction == CBallGame::kIdle) return true;
            game->Update(dt);
        }
        return false;
    }
    // One tilt by action, rolled out.
    void Tilt(const char* way) {
        game->OnAction(way, "");
        ASSERT_TRUE(RollOut());
    }
    static int16_t Cell(int row, int column) { return int16_t(row * CBallGame::kColumns + column); }
    // Where the ball's picture stands for a centre.
    void ExpectBallAt(float x, float y) {
        EXPECT_EQ(game->ballX, x);
        EXPECT_EQ(game->ballY, y);
        EXPECT_EQ(ball->position.x, x - kBallSide / 2);
        EXPECT_EQ(ball->position.y, y - kBallSide / 2);
    }
    CSprite* ball = nullptr;
    CBallGame* game = nullptr;
};

TEST_F(BallGameTest, TheBoardHasItsGutterWallsStartAndHole) {
    int walls = 0, gutters = 0;
    for (int16_t value : game->grid) {
        walls += value == CBallGame::kWall;
        gutters += value == CBallGame::kGutter;
    }
    EXPECT_EQ(walls, 22);
    EXPECT_EQ(gutters, 2 * 19 + 2 * 15);
    for (auto [row, column] : std::vector<std::pair<int, int>>{{1, 6}, {7, 9}, {9, 11}, {15, 11}})
        EXPECT_EQ(game->grid[Cell(row, column)], CBallGame::kWall) << row << "," << column;
    EXPECT_EQ(game->grid[Cell(8, 9)], CBallGame::kFree);
    EXPECT_EQ(game->grid[Cell(9, 10)], CBallGame::kFree);
    EXPECT_EQ(game->grid[Cell(0, 5)], CBallGame::kGutter);
    EXPECT_EQ(game->grid[Cell(9, 18)], CBallGame::kGutter);

    EXPECT_EQ(game->ball, ball);
    EXPECT_EQ(game->cell, 161);
    EXPECT_EQ(game->direction, CBallGame::kIdle);
    ExpectBallAt(395.0f, 294.0f);
    EXPECT_STREQ(game->name, "fsp_ball");
    EXPECT_STREQ(game->text, "Tilt the board with the arrow keys.");
    ASSERT_NE(game->Card(), nullptr);
    EXPECT_EQ(game->Card()->imageWidth, 300);
    EXPECT_EQ(game->cardState, 1);

    const PuzzleWord* word = FindPuzzleWord("FSP_Ball");
    ASSERT_NE(word, nullptr);
    ASSERT_NE(word->make, nullptr);
    std::unique_ptr<CPuzzle> made(word->make());
    auto* other = dynamic_cast<CBallGame*>(made.get());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->ball, ball);
}

TEST_F(BallGameTest, KeysTiltOnlyOnceTheCardIsGoneAndOnlyTheArrows) {
    game->OnKeyDown('d');
    EXPECT_EQ(game->direction, CBallGame::kIdle);
    DismissCard();
    for (uint8_t key : {uint8_t('D'), uint8_t('x'), uint8_t(13), uint8_t(' ')}) {
        game->OnKeyDown(key);
        EXPECT_EQ(game->direction, CBallGame::kIdle) << int(key);
    }
    // Up from the start meets a wall at once: nothing happens, not a sound.
    game->OnKeyDown('w');
    EXPECT_EQ(game->direction, CBallGame::kIdle);
    EXPECT_EQ(Plays("sounds\\ball_roll.wav"), 0);
    EXPECT_TRUE(loop->Commands().empty());
    game->OnKeyDown('d');
    EXPECT_EQ(game->direction, 90);
    EXPECT_EQ(Plays("sounds\\ball_roll.wav"), 1);
}

TEST_F(BallGameTest, TheBallSpeedsUpAndStopsOnTheCentreBeforeAWall) {
    DismissCard();
    game->OnKeyDown('d');
    EXPECT_EQ(game->remaining, 22.0f);
    // 100 px/s growing by 250 a second: 125 px/s over the first tenth.
    game->Update(0.1f);
    EXPECT_FLOAT_EQ(game->speed, 125.0f);
    EXPECT_FLOAT_EQ(game->ballX, 395.0f + 12.5f);
    EXPECT_FLOAT_EQ(game->remaining, 9.5f);
    EXPECT_EQ(game->cell, 161);
    // The next tenth (15 px) crosses into column 10 and goes on.
    game->Update(0.1f);
    EXPECT_EQ(game->cell, 162);
    EXPECT_FLOAT_EQ(game->ballX, 395.0f + 27.5f);
    EXPECT_FLOAT_EQ(game->remaining, 22.0f - 5.5f);
    game->OnKeyDown('a');  // ignored while rolling
    game->OnAction("reset", "");
    EXPECT_EQ(game->direction, 90);
    EXPECT_EQ(game->cell, 162);

    ASSERT_TRUE(RollOut(0.013f));
    // Row 8 has its wall in column 15.
    EXPECT_EQ(game->cell, Cell(8, 14));
    ExpectBallAt(395.0f + 5 * 22.0f, 294.0f);
    EXPECT_EQ(Plays("sounds\\ball_roll.wav"), 0);
    EXPECT_EQ(Plays("sounds\\ball_stop.wav"), 1);
    EXPECT_TRUE(loop->Commands().empty());
    // A new move starts slow again.
    game->OnKeyDown('a');
    EXPECT_EQ(game->speed, 100.0f);
}

TEST_F(BallGameTest, OneLongFrameCoversSeveralCellsAndStillStopsOnTheCentre) {
    DismissCard();
    game->OnAction("right", "");
    game->Update(1.0f);  // 250 px in one frame, 110 of them to the wall
    EXPECT_EQ(game->speed, 250.0f);
    EXPECT_EQ(game->direction, CBallGame::kIdle);
    EXPECT_EQ(game->cell, Cell(8, 14));
    ExpectBallAt(505.0f, 294.0f);
}

// Each edge of the board ends in the gutter, the rows beyond the first and
// last row further away than a row.
TEST_F(BallGameTest, TheGutterTakesTheBallBeyondTheLastCellAndOnlyResetBringsItBack) {
    struct Case {
        std::string tilts;
        int16_t cell;
        float x, y;
    };
    const std::vector<Case> cases = {
        {"a", Cell(8, 0), 395.0f - 9 * 22.0f, 294.0f},
        {"s", Cell(16, 9), 395.0f, 294.0f + 7 * 24.0f + 42.0f},
        {"dwasawdsdw", Cell(0, 12), 395.0f + 3 * 22.0f, 294.0f - 7 * 24.0f - 36.0f},
    };
    DismissCard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tilts);
        loop->Clear();
        loop->started.clear();
        for (char way : c.tilts) {
            game->OnKeyDown(uint8_t(way));
            ASSERT_TRUE(RollOut());
        }
        EXPECT_EQ(game->cell, c.cell);
        EXPECT_EQ(game->grid[game->cell], CBallGame::kGutter);
        ExpectBallAt(c.x, c.y);
        EXPECT_EQ(Plays("sounds\\ball_gutter.wav"), 1);
        EXPECT_EQ(loop->Commands(), std::vector<std::string>{"tag ball_lost 1"});
        // Stuck: no tilt moves it any more.
        for (const char* way : {"up", "down", "left", "right"}) {
            game->OnAction(way, "");
            EXPECT_EQ(game->direction, CBallGame::kIdle);
        }
        game->OnAction("Reset", "");
        EXPECT_EQ(game->cell, 161);
        ExpectBallAt(395.0f, 294.0f);
        sound->Stop("ball_gutter");
    }
}

TEST_F(BallGameTest, TheHoleEndsTheGameWithTheWinSoundTheShrinkAndTheEvent) {
    DismissCard();
    for (char way : std::string("dwasawdwawds")) {
        game->OnKeyDown(uint8_t(way));
        ASSERT_TRUE(RollOut());
        ASSERT_NE(game->cell, CBallGame::kHoleCell);
    }
    loop->Clear();
    loop->started.clear();
    game->OnKeyDown('d');
    ASSERT_TRUE(RollOut());
    // Row 9 has a wall right behind the hole, but the ball drops in first.
    EXPECT_EQ(game->cell, CBallGame::kHoleCell);
    ExpectBallAt(395.0f + 22.0f, 294.0f + 24.0f);
    EXPECT_EQ(Plays("sounds\\ball_win.wav"), 1);
    EXPECT_EQ(Plays("sounds\\ball_roll.wav"), 0);
    EXPECT_EQ(loop->Commands(), (std::vector<std::string>{"wait .5", "tag ball_won 1"}));
    EXPECT_EQ(ball->zoomMode, 1);
    EXPECT_EQ(ball->zoomValue, 1.0f);
    EXPECT_EQ(ball->zoomSpeed, 2.5f);
    EXPECT_FALSE(ball->owner);
    for (int i = 0; i < 5; ++i) ball->Update(0.1f);
    EXPECT_FALSE(ball->IsVisible());

    for (const char* way : {"up", "down", "left", "right"}) {
        game->OnAction(way, "");
        EXPECT_EQ(game->direction, CBallGame::kIdle);
    }
    // Back on the start, but the shrink is not undone.
    game->OnAction("reset", "");
    EXPECT_EQ(game->cell, 161);
    ExpectBallAt(395.0f, 294.0f);
    EXPECT_FALSE(ball->IsVisible());
}

TEST_F(BallGameTest, SuspendSilencesTheRollWhichGoesOnAndTheEndSilencesItForGood) {
    DismissCard();
    game->Suspend();  // nothing playing: nothing to stop
    game->OnKeyDown('d');
    ASSERT_EQ(Plays("sounds\\ball_roll.wav"), 1);
    game->Suspend();
    EXPECT_EQ(Plays("sounds\\ball_roll.wav"), 0);
    ASSERT_TRUE(RollOut());
    EXPECT_EQ(game->cell, Cell(8, 14));

    game->OnKeyDown('s');
    ASSERT_EQ(Plays("sounds\\ball_roll.wav"), 1);
    scene->puzzle.reset();
    EXPECT_EQ(Plays("sounds\\ball_roll.wav"), 0);
}

// A scene without the ball still runs the board.
TEST_F(BallGameTest, WithoutTheBallObjectTheBoardStillPlays) {
    scene->factory->objects.clear();
    delete ball;
    ball = nullptr;
    auto* bare = new CBallGame();
    scene->puzzle.reset(bare);
    game = bare;
    EXPECT_EQ(game->ball, nullptr);
    game->OnAction("right", "");
    ASSERT_TRUE(RollOut());
    EXPECT_EQ(game->cell, Cell(8, 14));
}

}  // namespace
}  // namespace iface_test
