// The sample game's puzzle room played through the real program: from node
// 1's hall through the "Puzzles" sign, the walking maze walked to its way out
// with the arrow keys, the oil pressure panel solved with its levers, and two
// bottles of the wine shelf swapped by clicking their places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "playthrough_harness.h"
#include "puzzles/maze.h"
#include "puzzles/oil_pressure.h"
#include "puzzles/wine_bottles.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "sample_steps.h"

using namespace playthrough;

namespace {

template <typename Puzzle>
Puzzle* PuzzleIn(const char* scene) {
    if (!gCurrentScene || SceneName() != scene || !gCurrentScene->puzzle) return nullptr;
    return dynamic_cast<Puzzle*>(gCurrentScene->puzzle.get());
}

// The scene has settled with its puzzle's instruction card fully up.
template <typename Puzzle>
std::function<bool()> CardUpIn(const char* scene) {
    return [scene] {
        const Puzzle* puzzle = PuzzleIn<Puzzle>(scene);
        return Settled() && puzzle && puzzle->cardState == 2;
    };
}

template <typename Puzzle>
std::function<bool()> CardGoneIn(const char* scene) {
    return [scene] {
        const Puzzle* puzzle = PuzzleIn<Puzzle>(scene);
        return Settled() && puzzle && puzzle->cardState == 0;
    };
}

// The maze's walker stands still at a junction.
std::function<bool()> WalkerAt(int x, int y) {
    return [x, y] {
        const CMaze* maze = PuzzleIn<CMaze>("node3_maze");
        return maze && maze->atPoint && !maze->moving && !maze->turning && int(maze->x) == x && int(maze->y) == y;
    };
}

bool Shown(const char* name) {
    CGameObject* object = gCurrentScene ? gCurrentScene->FindObject(name, 1, 0) : nullptr;
    return object && object->IsVisible();
}

// The puzzle room's buttons and the hall's sign, in screen pixels.
constexpr int kSignX = 415, kSignY = 217;
constexpr int kMazeX = 245, kMazeY = 172;
constexpr int kWineX = 555, kWineY = 262;
constexpr int kOilX = 245, kOilY = 352;
constexpr int kBackX = 80, kBackY = 487;

int LeverY(int lever) { return 212 + 50 * lever; }
constexpr int kLeverX = 685;
int PlaceX(int place) { return 72 + 100 * place; }
constexpr int kPlaceY = 320;

}  // namespace

TEST(PuzzleRoomPlaythrough, TheMazeIsWalkedOutTheOilPanelSolvedAndTwoBottlesSwapped) {
    Game game;
    int16_t roomSeen = -1, mazeDoneBefore = -1, mazeDone = -1, oilDoneBefore = -1, oilDone = -1;
    std::string mazeText;
    int startX = -1, startY = -1;
    std::vector<int> sumsAfterLever;
    bool row0Dark = false, row2Lit = false, stillOnPanel = false;
    int before0 = -1, before4 = -1, after0 = -1, after4 = -1;
    float x0 = -1.0f, x4 = -1.0f;
    bool slidingMidway = false;
    int16_t wineDone = -1;

    Script script;
    ToTheHall(script, "Ada")
        .Click(kSignX, kSignY)
        .Until("the puzzle room", SettledIn("node3_room"), 2 * kSteps)
        .Do("look at the room", [&] {
            roomSeen = GetNodeTag("room_seen");
            mazeDoneBefore = GetNodeTag("maze1_done");
            oilDoneBefore = GetNodeTag("oil_done");
        })
        // The walking maze: its card first, then the walk to the way out.
        .Click(kMazeX, kMazeY)
        .Until("the maze's card", CardUpIn<CMaze>("node3_maze"), kSteps)
        .Do("look at the maze", [&] {
            const CMaze* maze = PuzzleIn<CMaze>("node3_maze");
            mazeText = maze->text;
            startX = int(maze->x);
            startY = int(maze->y);
        })
        .Click(400, 300)
        .Until("the maze's card has gone", CardGoneIn<CMaze>("node3_maze"), kSteps)
        .Key(platform::vk::Right)
        .Until("at the first corner", WalkerAt(300, 150), kSteps)
        .Key(platform::vk::Down)
        .Until("at the crossing", WalkerAt(300, 300), kSteps)
        .Key(platform::vk::Right)
        .Until("at the second corner", WalkerAt(550, 300), kSteps)
        .Key(platform::vk::Up)
        .Until("below the way out", WalkerAt(550, 180), kSteps)
        .Key(platform::vk::Right)
        .Until("out of the maze, back in the room",
               [] { return SettledIn("node3_room")() && GetNodeTag("maze1_done") == 1; }, 2 * kSteps)
        .Do("after the maze", [&] { mazeDone = GetNodeTag("maze1_done"); })
        // The oil panel: each lever flips three rows; all four darken them all.
        .Click(kOilX, kOilY)
        .Until("the oil panel's card", CardUpIn<COilPressure>("node3_oil"), kSteps)
        .Click(400, 300)
        .Until("the oil panel's card has gone", CardGoneIn<COilPressure>("node3_oil"), kSteps);
    const int sums[3] = {1, 2, 3};
    for (int lever = 0; lever < 3; ++lever) {
        script.Click(kLeverX, LeverY(lever))
            .Until("lever " + std::to_string(lever) + " pulled",
                   [lever, &sums] {
                       const COilPressure* oil = PuzzleIn<COilPressure>("node3_oil");
                       return Settled() && oil && oil->columnSums[0] == sums[lever];
                   },
                   kSteps)
            .Do("after lever " + std::to_string(lever), [&, lever] {
                sumsAfterLever.push_back(PuzzleIn<COilPressure>("node3_oil")->columnSums[0]);
                if (lever == 0) {
                    row0Dark = !Shown("oil_bulb0") && !Shown("oil_bulb3");
                    row2Lit = Shown("oil_bulb8") && Shown("oil_bulb11");
                }
                if (lever == 2) stillOnPanel = SceneName() == "node3_oil" && GetNodeTag("oil_done") == 0;
            });
    }
    script.Click(kLeverX, LeverY(3))
        .Until("the panel solved, back in the room",
               [] { return SettledIn("node3_room")() && GetNodeTag("oil_done") == 1; }, 2 * kSteps)
        .Do("after the panel", [&] { oilDone = GetNodeTag("oil_done"); })
        // The wine shelf: the first and the last place swap their bottles.
        .Click(kWineX, kWineY)
        .Until("the wine shelf's card", CardUpIn<CWineBottles>("node3_wine"), kSteps)
        .Click(400, 300)
        .Until("the wine shelf's card has gone", CardGoneIn<CWineBottles>("node3_wine"), kSteps)
        .Do("look at the shelf", [&] {
            const CWineBottles* wine = PuzzleIn<CWineBottles>("node3_wine");
            before0 = wine->slots[0].number;
            before4 = wine->slots[4].number;
        })
        .Click(PlaceX(0), kPlaceY)
        .Until("the first place picked",
               [] {
                   const CWineBottles* wine = PuzzleIn<CWineBottles>("node3_wine");
                   return Settled() && wine && wine->pickCount == 1;
               },
               kSteps)
        .Click(PlaceX(4), kPlaceY)
        .Until("the bottles slide",
               [] {
                   const CWineBottles* wine = PuzzleIn<CWineBottles>("node3_wine");
                   return wine && wine->slideDistance > 0.0f;
               },
               kSteps)
        .Do("while they slide", [&] { slidingMidway = true; })
        .Until("the bottles have swapped (or stand in order and the shelf is left)",
               [] {
                   const CWineBottles* wine = PuzzleIn<CWineBottles>("node3_wine");
                   return (Settled() && wine && wine->slideDistance == 0.0f) ||
                          (SettledIn("node3_room")() && GetNodeTag("wine_done") == 1);
               },
               kSteps)
        .Do("look at the swap", [&] {
            wineDone = GetNodeTag("wine_done");
            const CWineBottles* wine = PuzzleIn<CWineBottles>("node3_wine");
            if (!wine) return;
            after0 = wine->slots[0].number;
            after4 = wine->slots[4].number;
            x0 = wine->slots[0].bottle->position.x;
            x4 = wine->slots[4].bottle->position.x;
        });
    EXPECT_EQ(game.Play(script), 0);

    EXPECT_EQ(roomSeen, 1);
    EXPECT_EQ(mazeDoneBefore, 0);
    EXPECT_EQ(oilDoneBefore, 0);
    EXPECT_FALSE(mazeText.empty());
    EXPECT_EQ(startX, 100);
    EXPECT_EQ(startY, 150);
    EXPECT_EQ(mazeDone, 1);
    EXPECT_EQ(sumsAfterLever, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(row0Dark);
    EXPECT_TRUE(row2Lit);
    EXPECT_TRUE(stillOnPanel);
    EXPECT_EQ(oilDone, 1);
    EXPECT_TRUE(slidingMidway);
    ASSERT_NE(before0, before4);
    if (wineDone == 1) {
        // The swap happened to put the shelf in order.
        EXPECT_EQ(before0, 4);
        EXPECT_EQ(before4, 0);
    } else {
        EXPECT_EQ(wineDone, 0);
        EXPECT_EQ(after0, before4);
        EXPECT_EQ(after4, before0);
        EXPECT_EQ(x0, 42.0f);
        EXPECT_EQ(x4, 442.0f);
    }
}
