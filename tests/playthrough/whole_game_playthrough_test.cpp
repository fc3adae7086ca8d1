// The whole sample game played through the real program, as one player
// plays it: "New game", the house (its barred stairs saying what is left,
// the study, Mara's tale, the game left for the main menu and continued, the
// shed lit, the chest opened, the question at the stairs answered "No" and
// then "Yes"), the cellar (whose stairs up lead nowhere now) and the vault's
// seven puzzles, the program closed and started again to continue there, the
// vault's great door into the puzzle room, its nine puzzles with the program
// closed and continued once more among them, the last door, the closing
// scene, the credits and the main menu, where the finished game leaves only a
// new game. The game's own log is kept throughout: no tag, conversation,
// event or puzzle row it asks for is missing, no scene and no sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "playthrough_harness.h"
#include "engine/shell.h"
#include "puzzles/credits.h"
#include "room_steps.h"
#include "runtime/game_state.h"
#include "runtime/node_data.h"
#include "runtime/pause_menu.h"
#include "runtime/scene.h"
#include "save_bytes.h"
#include "sample_steps.h"
#include "support/scoped_env.h"
#include "vault_steps.h"

using namespace playthrough;

namespace {

constexpr int kChestX = 400, kChestY = 376;

// A remark in answer to a click on the way on, read and clicked away; the
// player stays where they were, in the same node.
Script& AskTheWayOn(Script& script, Point way, const std::string& remark, const std::string& scene,
                    std::vector<std::string>& heard) {
    script.Until("free to ask the way on", SettledIn(scene), kSteps)
        .Click(way.x, way.y)
        .Frames(1);
    return ClickAway(script, remark)
        .Do("heard " + remark,
            [&heard, remark] {
                if (GetConvStatus(remark.c_str()) == 1) heard.push_back(remark);
            })
        .Until("still in " + scene, SettledIn(scene), kSteps);
}

// The log lines that say something the game asked for is not there.
std::vector<std::string> MissingInLog(const std::string& log) {
    std::vector<std::string> missing;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        for (const char* says : {"INVALID", "CANNOT LOAD SOUND", "CANNOT OPEN STREAM", "CANNOT SHOW SCENE",
                                 "CANNOT LOAD PICTURE"}) {
            if (line.find(says) != std::string::npos) {
                missing.push_back(line);
                break;
            }
        }
    }
    return missing;
}

}  // namespace

TEST(WholeGamePlaythrough, FromNewGameThroughTheThreeChaptersToTheCreditsAndTheMenu) {
    Game game;
    const ScopedEnv debugLog("VELMORA_DEBUG_LOG", "1");
    ::testing::internal::CaptureStderr();

    // The house.
    std::vector<std::string> heard;
    bool gateBefore = false, gateAfter = true, wayShown = false;
    int16_t nodeAfterRemarks = -1, searchedAfterContinue = -1, greetedAfterContinue = -1;
    std::string afterNo;
    int16_t nodeAfterNo = -1, cellarLit = -1, nodeInCellar = -1;
    Script house;
    ToTheHall(house, "Ada")
        .Do("the stairs are barred", [&] { gateBefore = Shown("cellar_gate"); })
        .Click(kChestX, kChestY)
        .Until("Mara on the open chest", RowUp("chest_found"), 20 * kSteps)
        .Click(400, 560)  // her voice ends it only in real time
        .Until("the chest opened", [] { return Settled() && GetNodeTag("chest_opened") == 1; }, kSteps);
    AskTheWayOn(house, {kStairsX, kStairsY}, "not_mara", "node1_hall", heard);
    HearMara(house);
    AskTheWayOn(house, {kStairsX, kStairsY}, "not_study", "node1_hall", heard);
    SearchTheStudy(house);
    AskTheWayOn(house, {kStairsX, kStairsY}, "not_garden", "node1_hall", heard)
        .Do("still in node 1", [&] { nodeAfterRemarks = int16_t(gGameState->GetNode()); })
        // Left for the main menu and continued.
        .Key(platform::vk::Escape)
        .Until("the menu box", BoxUp(box_type::kMenu), kSteps)
        .Click(kMainMenuX, kMainMenuY)
        .Until("the main menu", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps)
        .Click(kMenuX, kContinueY)
        .Until("the hall again", SettledIn("node1_hall"), 20 * kSteps)
        .Do("what was done is kept", [&] {
            searchedAfterContinue = GetNodeTag("study_searched");
            greetedAfterContinue = GetNodeTag("greeted");
        });
    // The shed: the last thing the house asks; the hall says so once.
    house.Click(kGardenDoorX, kGardenDoorY)
        .Until("the garden", SettledIn("node1_garden"), kSteps)
        .Click(kLampX, kLampY)
        .Until("the lamp's close-up", [] { return gInventory->IsTakeOpen(); }, kSteps)
        .Frames(30)
        .Click(400, 300)
        .Until("the lamp is taken", [] { return Settled() && !gInventory->IsTakeOpen(); }, kSteps)
        .Click(180, 35)
        .Click(kShedX, kShedY)
        .Until("the shed is lit", [] { return Settled() && GetNodeTag("garden_lit") == 1; }, kSteps)
        .Click(kHallDoorX, kHallDoorY)
        .Until("the hall's word", ArrivedIn("node1_hall"), kSteps);
    ClickAway(house, "way_down")
        .Do("the stairs are open", [&] {
            gateAfter = Shown("cellar_gate");
            wayShown = Shown("cellar_open");
        })
        // Asked before leaving: "No" stays in the house.
        .Click(kStairsX, kStairsY)
        .Until("the question", SettledIn("node1_leave"), kSteps)
        .Click(kLeaveNoX, kLeaveY)
        .Until("the hall after no", SettledIn("node1_hall"), kSteps)
        .Do("after no", [&] {
            afterNo = SceneName();
            nodeAfterNo = int16_t(gGameState->GetNode());
        });
    DownToTheCellar(house).Do("in the cellar", [&] {
        cellarLit = GetNodeTag("cellar_lit");
        nodeInCellar = int16_t(gGameState->GetNode());
    });
    // The cellar's stairs up only say that the house stays behind.
    AskTheWayOn(house, kCellarStairsUp, "stairs_up", "node2_cellar", heard)
        .Click(kCellarVaultDoor.x, kCellarVaultDoor.y)
        .Until("the vault", SettledIn("node2_vault"), kSteps);
    AskTheWayOn(house, kGreatDoor, "door_ball", "node2_vault", heard);
    SolveTheBallBoard(house);
    FillTheShelf(house);
    OpenTheSafe(house);
    AskTheWayOn(house, kGreatDoor, "door_crate", "node2_vault", heard);
    EXPECT_EQ(game.Play(house), 0);

    EXPECT_TRUE(gateBefore);
    EXPECT_EQ(nodeAfterRemarks, 1);
    EXPECT_EQ(searchedAfterContinue, 1);
    EXPECT_EQ(greetedAfterContinue, 1);
    EXPECT_FALSE(gateAfter);
    EXPECT_TRUE(wayShown);
    EXPECT_EQ(afterNo, "node1_hall");
    EXPECT_EQ(nodeAfterNo, 1);
    EXPECT_EQ(nodeInCellar, 2);
    EXPECT_EQ(cellarLit, 1);  // the chest was opened upstairs
    const std::vector<uint8_t> savedInVault = game.ReadSlot(0);
    ASSERT_EQ(savedInVault.size(), kSaveSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(savedInVault.data() + kLastLocationOffset), "node2_vault");
    EXPECT_EQ(savedInVault[kNodeOffset], 2);

    // The program started again: the vault, continued, with what was done.
    int16_t ballAfterContinue = -1, shelfAfterContinue = -1, safeAfterContinue = -1;
    bool archBefore = true, archAfter = false;
    std::string afterNoInVault;
    int16_t nodeInRoom = -1, roomBilgeFilled = -1;
    Script cellar;
    ContinueTo(cellar, "node2_vault").Do("what was done is kept", [&] {
        ballAfterContinue = GetNodeTag("ball_won");
        shelfAfterContinue = GetNodeTag("shelf_done");
        safeAfterContinue = GetNodeTag("safe_open");
        archBefore = Shown("open_arch");
    });
    OpenTheCrate(cellar);
    SetTheClock(cellar);
    LayTheCards(cellar);
    JoinTheFuses(cellar);
    ClickAway(cellar, "door_opens")
        .Do("the great door is open", [&] { archAfter = Shown("open_arch"); })
        .Click(kGreatDoor.x, kGreatDoor.y)
        .Until("the question", SettledIn("node2_leave"), kSteps)
        .Key(platform::vk::Escape)  // answers no
        .Until("the vault after no", SettledIn("node2_vault"), kSteps)
        .Do("after no", [&] { afterNoInVault = SceneName(); })
        .Click(kGreatDoor.x, kGreatDoor.y)
        .Until("the question again", SettledIn("node2_leave"), kSteps)
        .Click(kLeaveYesX, kLeaveY)
        .Until("the puzzle room", SettledIn("node3_room"), 2 * kSteps)
        .Do("in the room", [&] {
            nodeInRoom = int16_t(gGameState->GetNode());
            roomBilgeFilled = GetNodeTag("bilge_filled");
        });
    AskTheWayOn(cellar, kLastDoor, "exit_maze", "node3_room", heard);
    WalkTheMaze(cellar);
    OpenTheLockBox(cellar);
    HangTheKeys(cellar);
    SortTheWine(cellar);
    SolveTheOilPanel(cellar);
    AskTheWayOn(cellar, kLastDoor, "exit_course", "node3_room", heard);
    EXPECT_EQ(game.Play(cellar), 0);

    EXPECT_EQ(ballAfterContinue, 1);
    EXPECT_EQ(shelfAfterContinue, 1);
    EXPECT_EQ(safeAfterContinue, 1);
    EXPECT_FALSE(archBefore);
    EXPECT_TRUE(archAfter);
    EXPECT_EQ(afterNoInVault, "node2_vault");
    EXPECT_EQ(nodeInRoom, 3);
    EXPECT_EQ(roomBilgeFilled, 1);

    // Started again: the room, continued; its last puzzles, the last door,
    // the ending.
    int16_t mazeAfterContinue = -1, oilAfterContinue = -1;
    bool doorOpen = false, creditsShown = false, creditsWentRound = false, continueAfter = true;
    float lowestScroll = 1000.0f, fadeOutAt = -1.0f, creditsAt = -1.0f;
    bool restartSeen = false, finishedNote = false;
    std::string endRemark;
    int16_t nodeAtMenu = -1, visitedInNewGame = -1, searchedInNewGame = -1;
    std::vector<uint8_t> savedAtMenu;
    Script room;
    ContinueTo(room, "node3_room").Do("what was done is kept", [&] {
        mazeAfterContinue = GetNodeTag("maze1_done");
        oilAfterContinue = GetNodeTag("oil_done");
    });
    PlotTheCourse(room);
    PumpTheBilge(room);
    DressTheFigure(room);
    MixTheDrink(room);
    ClickAway(room, "door_out")
        .Do("the last door is open", [&] { doorOpen = Shown("exit_open"); })
        .Click(kLastDoor.x, kLastDoor.y)
        .Until("the question", SettledIn("node3_leave"), kSteps)
        .Key(platform::vk::Return)  // answers yes
        .Until("the closing scene's last words", RowUp("the_end"), 20 * kSteps)
        .Do("read them", [&] { endRemark = SceneName(); })
        .Click(400, 560)
        .Until("the credits", [] { return SceneName() == "credits" && gInterface->fadeMode == 0; }, 4 * kSteps)
        .Do("the credits roll", [&] { creditsShown = true; })
        .Until("the main menu after the credits",
               [&] {
                   if (const auto* credits = PuzzleIn<CCredits>("credits")) {
                       if (credits->scroll > lowestScroll && !creditsWentRound) {
                           creditsWentRound = true;
                           // The second round starts at the band's bottom: the
                           // screen must be black by then.
                           restartSeen = SceneName() == "credits" && gInterface->fadeAlpha < 255.0f;
                       }
                       lowestScroll = std::min(lowestScroll, credits->scroll);
                       if (creditsAt < 0.0f) creditsAt = gTotalTime;
                       if (gInterface->fadeMode == 1 && fadeOutAt < 0.0f) fadeOutAt = gTotalTime;
                   }
                   return SettledIn("menu_main")() && NoBox();
               },
               40 * kSteps)
        .Do("the finished game at the menu", [&] {
            continueAfter = ContinueShown();
            finishedNote = Shown("finished_note");
            nodeAtMenu = int16_t(gGameState->GetNode());
            savedAtMenu = game.ReadSlot(0);
        })
        // "New game" starts afresh at once: there is nothing to lose.
        .Click(kMenuX, kNewGameY)
        .Until("a new game's hall", SettledIn("node1_hall"), 20 * kSteps)
        .Do("a new game", [&] {
            visitedInNewGame = GetNodeTag("visited");
            searchedInNewGame = GetNodeTag("study_searched");
        });
    EXPECT_EQ(game.Play(room), 0);
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(mazeAfterContinue, 1);
    EXPECT_EQ(oilAfterContinue, 1);
    EXPECT_TRUE(doorOpen);
    EXPECT_EQ(endRemark, "node3_end");
    EXPECT_TRUE(creditsShown);
    // Every credit passes before the screen goes black, and the next round is
    // never seen: the fade begins at most two seconds before the restart.
    EXPECT_FALSE(restartSeen) << "the credits' second round showed as they faded";
    // They roll nearly once round (their last lines reach the top) first.
    EXPECT_GE(fadeOutAt - creditsAt, 14.0f) << "the menu came long before every credit had passed";
    EXPECT_FALSE(continueAfter);
    EXPECT_TRUE(finishedNote) << "the finished game's menu says so where Continue was";
    EXPECT_EQ(nodeAtMenu, 0);
    ASSERT_EQ(savedAtMenu.size(), kSaveSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(savedAtMenu.data()), "Ada");
    EXPECT_EQ(savedAtMenu[kNodeOffset], 0);
    EXPECT_EQ(visitedInNewGame, 1);
    EXPECT_EQ(searchedInNewGame, 0);

    // Each way on, clicked before its chapter was done, said what was left.
    EXPECT_EQ(heard, (std::vector<std::string>{"not_mara", "not_study", "not_garden", "stairs_up", "door_ball",
                                               "door_crate", "exit_maze", "exit_course"}));

    const std::vector<std::string> missing = MissingInLog(log);
    std::ostringstream listed;
    for (const std::string& line : missing) listed << line << "\n";
    EXPECT_TRUE(missing.empty()) << listed.str();
}
