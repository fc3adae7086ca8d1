// The sample game's puzzle room played through the real program: from a game
// saved at the start of node 3, the walking maze walked to its way out
// with the arrow keys (its light fading into the dark, its "Back" on the bar
// over the dark), the oil pressure panel solved with its levers, two
// bottles of the wine shelf swapped by clicking their places; then the key
// board, the push-pin course (after a wrong try) and the lock box solved with
// the mouse, and the bilge pump's levers pulled until its levels pass the
// check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "playthrough_harness.h"
#include "puzzles/key_board.h"
#include "puzzles/lock_box.h"
#include "puzzles/maze.h"
#include "puzzles/oil_pressure.h"
#include "puzzles/push_pin.h"
#include "puzzles/script_screens.h"
#include "puzzles/wine_bottles.h"
#include "runtime/dialogue.h"
#include "runtime/inventory.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "room_steps.h"
#include "sample_steps.h"

using namespace playthrough;

namespace {

// The room's buttons.
constexpr int kMazeX = kRoomMaze.x, kMazeY = kRoomMaze.y;
constexpr int kLockBoxX = kRoomLockBox.x, kLockBoxY = kRoomLockBox.y;
constexpr int kKeysX = kRoomKeys.x, kKeysY = kRoomKeys.y;
constexpr int kWineX = kRoomWine.x, kWineY = kRoomWine.y;
constexpr int kOilX = kRoomOil.x, kOilY = kRoomOil.y;
constexpr int kCourseX = kRoomCourse.x, kCourseY = kRoomCourse.y;

}  // namespace

TEST(PuzzleRoomPlaythrough, TheMazeIsWalkedOutTheOilPanelSolvedAndTwoBottlesSwapped) {
    Game game;
    int16_t roomSeen = -1, mazeDoneBefore = -1, mazeDone = -1, oilDoneBefore = -1, oilDone = -1;
    std::string mazeText;
    int startX = -1, startY = -1;
    bool windowCornerDark = false, windowMiddleLit = false, backOverTheDark = false;
    bool ticks = false;
    std::vector<int> sumsAfterLever;
    bool row0Dark = false, row2Lit = false, stillOnPanel = false;
    int before0 = -1, before4 = -1, after0 = -1, after4 = -1;
    float x0 = -1.0f, x4 = -1.0f;
    bool slidingMidway = false;
    int16_t wineDone = -1;
    bool markedFirst = false, markGone = false;

    Script script;
    SaveAtTheStartOf(game, 3, "node3_room");
    ContinueTo(script, "node3_room")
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
        .Frames(2)
        .Do("look at the dark", [&] {
            const CMaze* maze = PuzzleIn<CMaze>("node3_maze");
            const std::vector<uint32_t> frame = ReadFrame();
            const int gx = int(maze->glow->position.x), gy = int(maze->glow->position.y);
            // The light fades out before the edge of its square window (the
            // figure starts near the screen's left edge: the right side shows).
            windowCornerDark = PixelNear(frame, gx + 250, gy + 250, 0x000000, 6) &&
                               PixelNear(frame, gx + 254, gy + 128, 0x000000, 6);
            windowMiddleLit = !PixelNear(frame, gx + 128, gy + 128, 0x000000, 6);
            backOverTheDark = gInterface->IsButtonEnabled(kBackButton);
        })
        // Out by the bar's "Back", which shows over the dark, and in again.
        .Click(88, 566)
        .Until("back in the room by the bar's button", SettledIn("node3_room"), 2 * kSteps)
        .Click(kMazeX, kMazeY)
        .Until("the maze's card again", CardUpIn<CMaze>("node3_maze"), kSteps)
        .Click(400, 300)
        .Until("the maze's card has gone again", CardGoneIn<CMaze>("node3_maze"), kSteps);
    WalkToTheWayOut(script)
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
        .Do("after the panel", [&] {
            oilDone = GetNodeTag("oil_done");
            ticks = Shown("done_maze") && Shown("done_oil") && !Shown("done_wine");
        })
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
        .Do("the picked bottle is marked", [&] { markedFirst = Shown("wine_mark0") && !Shown("wine_mark4"); })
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
            markGone = !Shown("wine_mark0") && !Shown("wine_mark4");
            after0 = wine->slots[0].number;
            after4 = wine->slots[4].number;
            x0 = wine->slots[0].bottle->position.x;
            x4 = wine->slots[4].bottle->position.x;
        });
    EXPECT_EQ(game.Play(script), 0);

    EXPECT_EQ(roomSeen, 1);
    EXPECT_TRUE(markedFirst) << "the first bottle picked is framed";
    EXPECT_EQ(mazeDoneBefore, 0);
    EXPECT_EQ(oilDoneBefore, 0);
    EXPECT_FALSE(mazeText.empty());
    EXPECT_EQ(startX, 100);
    EXPECT_EQ(startY, 150);
    EXPECT_TRUE(windowCornerDark);
    EXPECT_TRUE(windowMiddleLit);
    EXPECT_TRUE(backOverTheDark);
    EXPECT_EQ(mazeDone, 1);
    EXPECT_EQ(sumsAfterLever, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(row0Dark);
    EXPECT_TRUE(row2Lit);
    EXPECT_TRUE(stillOnPanel);
    EXPECT_EQ(oilDone, 1);
    EXPECT_TRUE(ticks);  // the room's buttons of the two puzzles solved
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
        EXPECT_TRUE(markGone) << "the frame stays once both bottles are picked";
        EXPECT_EQ(x0, 42.0f);
        EXPECT_EQ(x4, 442.0f);
    }
}

TEST(PuzzleRoomPlaythrough, TheKeyBoardTheCourseTheLockBoxAndTheBilgePumpAreSolvedWithTheMouse) {
    Game game;
    int missedHome = -1, hungOnFirstHook = -1;
    int16_t keysDoneBeforeLast = -1, keysDone = -1, courseDone = -1, lockboxDone = -1;
    std::vector<int> picks;
    int16_t lockboxDoneBeforeRelease = -1, bilgeDoneBeforeCheck = -1;
    std::vector<int> startLevels;
    std::string commentOn;
    bool clearedOnPlot1 = false;

    Script script;
    SaveAtTheStartOf(game, 3, "node3_room");
    ContinueTo(script, "node3_room")
        // The key board: a drop beside every hook sends the key home, then
        // every key goes on the hook of its colour.
        .Click(kKeysX, kKeysY)
        .Until("the key board's card", CardUpIn<CKeyBoard>("node3_keys"), kSteps)
        .Click(400, 300)
        .Until("the key board's card has gone", CardGoneIn<CKeyBoard>("node3_keys"), kSteps)
        .Click(KeyX(0), kKeyY)
        .Until("the first key held",
               [] {
                   const CKeyBoard* keys = PuzzleIn<CKeyBoard>("node3_keys");
                   return keys && keys->heldKey == 0;
               },
               kSteps)
        .Click(kHookX[0] + 20, kHookY[0] + 5)  // too high for the hook
        .Until("the key back home",
               [] {
                   const CKeyBoard* keys = PuzzleIn<CKeyBoard>("node3_keys");
                   return keys && keys->heldKey == -1 && keys->glide == 0.0f;
               },
               kSteps)
        .Do("after the miss", [&] {
            const CKeyBoard* keys = PuzzleIn<CKeyBoard>("node3_keys");
            missedHome = keys->hookKeys[0] == -1 && !keys->keys[0].onHook ? 1 : 0;
        });
    KeysOnTheirHooks(
        script,
        [&](Script& s, int hook) {
            if (hook == 9) s.Do("before the last key", [&] { keysDoneBeforeLast = GetNodeTag("keys_done"); });
        },
        [&](Script& s, int hook) {
            if (hook == 0)
                s.Do("after hook 0", [&] { hungOnFirstHook = PuzzleIn<CKeyBoard>("node3_keys")->hookKeys[0]; });
        });
    script.Until("the board solved, back in the room", SettledIn("node3_room"), 2 * kSteps)
        .Do("after the board", [&] { keysDone = GetNodeTag("keys_done"); })
        // The push-pin course: the one right pin of each step.
        .Click(kCourseX, kCourseY)
        .Until("the course's card", CardUpIn<CPushPin>("node3_course"), kSteps)
        .Click(400, 300)
        .Until("the course's card has gone", CardGoneIn<CPushPin>("node3_course"), kSteps)
        // A wrong first pin is found out at the second: Mara comments, and
        // the course is cleared.
        .Click(531 - 16, 220 + 72)
        .Until("a wrong first pin", [] {
            const CPushPin* course = PuzzleIn<CPushPin>("node3_course");
            return course && course->pickCount == 1;
        }, kSteps)
        .Click(kPinX[1], kPinY[1])
        .Until("Mara's comment, fully shown",
               [] { return gDialogue && gDialogue->shown && gDialogue->currentState == CDialogue::kShown; }, kSteps)
        .Do("during the comment", [&] { commentOn = gDialogue->conversationName; })
        .Click(400, 560)
        .Until("the course cleared",
               [] {
                   const CPushPin* course = PuzzleIn<CPushPin>("node3_course");
                   return Settled() && gDialogue && !gDialogue->shown && course && course->pickCount == 0;
               },
               4 * kSteps)
        .Do("after the clearing", [&] { clearedOnPlot1 = Shown("plot_1"); });
    PinTheCourse(script, [&](Script& s, int step) {
        s.Do("after pin " + std::to_string(step + 1), [&, step] {
            const CPushPin* course = PuzzleIn<CPushPin>("node3_course");
            picks.push_back(course ? course->picks[step] : -1);
        });
    });
    script.Until("the course plotted, back in the room",
                 [] { return SettledIn("node3_room")() && GetNodeTag("course_done") == 1; }, 2 * kSteps)
        .Do("after the course", [&] { courseDone = GetNodeTag("course_done"); })
        // The lock box: each number's path dragged cell by cell.
        .Click(kLockBoxX, kLockBoxY)
        .Until("the lock box", [] { return SettledIn("node3_lockbox")() && PuzzleIn<CLockBox>("node3_lockbox"); },
               kSteps);
    LayTheBoxPaths(script, [&](Script& s, int number) {
        if (number == 5)
            s.Do("before letting go of 5", [&] { lockboxDoneBeforeRelease = GetNodeTag("lockbox_done"); });
    });
    script.Until("the box open, back in the room",
                 [] { return SettledIn("node3_room")() && GetNodeTag("lockbox_done") == 1; }, 2 * kSteps)
        .Do("after the box", [&] { lockboxDone = GetNodeTag("lockbox_done"); });
    // The bilge pump, its first tank filled by the room: a check before any
    // lever is refused.
    GoToTheBilgePump(script)
        .Do("look at the pump", [&] {
            const CBilgePump* pump = PuzzleIn<CBilgePump>("node3_bilge");
            startLevels = {pump->level[0], pump->level[1], pump->level[2]};
        })
        .Click(kCheckX, kCheckY)
        .Frames(5)
        .Until("the check refused", SettledIn("node3_bilge"), kSteps);
    PullTheBilgeLevers(script);
    script.Do("before the check", [&] { bilgeDoneBeforeCheck = GetNodeTag("bilge_done"); })
        .Click(kCheckX, kCheckY)
        .Until("the pump passed, back in the room",
               [] { return SettledIn("node3_room")() && GetNodeTag("bilge_done") == 1; }, 2 * kSteps);
    bool ticksAtEnd = false;
    script.Do("the room's ticks", [&] {
        ticksAtEnd = Shown("done_keys") && Shown("done_course") && Shown("done_lockbox") && Shown("done_bilge") &&
                     !Shown("done_maze");
    });
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(ticksAtEnd);

    EXPECT_EQ(missedHome, 1);
    EXPECT_EQ(hungOnFirstHook, 1);
    EXPECT_EQ(keysDoneBeforeLast, 0);
    EXPECT_EQ(keysDone, 1);
    EXPECT_EQ(picks, (std::vector<int>{0, 0, 0, 1}));
    EXPECT_TRUE(commentOn == "19e05" || commentOn == "19e06") << commentOn;
    EXPECT_TRUE(clearedOnPlot1);
    EXPECT_EQ(courseDone, 1);
    EXPECT_EQ(lockboxDoneBeforeRelease, 0);
    EXPECT_EQ(lockboxDone, 1);
    EXPECT_EQ(startLevels, (std::vector<int>{5, 0, 0}));
    EXPECT_EQ(bilgeDoneBeforeCheck, 0);
}

// A wrong drink is handed over, refused and goes back: nothing stays in the
// inventory, in the game or in its save.
TEST(PuzzleRoomPlaythrough, ARefusedDrinkGoesBackToTheCart) {
    Game game;
    bool heldOnTheWay = false, heldAfter = true;
    int drinkState = -1;
    Script script;
    SaveAtTheStartOf(game, 3, "node3_room");
    ContinueTo(script, "node3_room")
        .Until("free to go to the cart", Settled, kSteps)
        .Click(kRoomDrinks.x, kRoomDrinks.y)
        .Until("Mara's order", [] { return LineShown() != ""; }, 2 * kSteps)
        .Click(400, 460);
    ReadTheCard<CDrinkCart>(script, "node3_drinks");
    int level = 0;
    for (const Point& bottle : {kGin, kGin, kGin}) {
        ++level;
        script.Click(bottle.x, bottle.y)
            .Until("poured " + std::to_string(level), [level] { return Settled() && GetNodeTag("drink_level") == level; },
                   kSteps);
    }
    script.Click(kLime.x, kLime.y)
        .Until("the drink handed over", [] { return gInventory->HasItem("drink_lime"); }, 2 * kSteps)
        .Do("held", [&] { heldOnTheWay = true; })
        .Until("its close-up", [] { return gInventory->IsTakeOpen(); }, 2 * kSteps)
        .Frames(30)  // a click in its first third of a second is used up
        .Click(400, 300)  // the close-up waits for a click
        .Until("refused and back at the cart's way out", SettledIn("node10_10a"), 4 * kSteps)
        .Frames(120)  // the drink's way back to the cart
        .Do("nothing held", [&] {
            heldAfter = gInventory->HasItem("drink_lime");
            if (const NodeItem* drink = gInventory->FindItem("drink_lime")) drinkState = drink->state;
        });
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(heldOnTheWay);
    EXPECT_FALSE(heldAfter) << "the refused drink stays in the inventory";
    EXPECT_EQ(drinkState, 0) << "back where it was before it was poured";
}
