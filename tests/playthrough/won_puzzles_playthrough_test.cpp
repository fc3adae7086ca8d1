// A won puzzle stays won, played through the real program in games continued
// with every puzzle of a chapter won: its way in answers with Mara's remark
// over the solved picture and the puzzle does not start again; the puzzles
// whose own scene shows them solved (the crate, the clock, the pineapple,
// the crane) show it when entered. And a win is held on screen before the
// scene moves on: the open safe, the dark lamps of the oil panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playthrough_harness.h"
#include "puzzles/combo_lock.h"
#include "runtime/node_data.h"
#include "room_steps.h"
#include "sample_steps.h"
#include "vault_steps.h"
#include "won_steps.h"

using namespace playthrough;

namespace {

struct WayIn {
    const char* spot;     // the room's hot spot into the puzzle
    const char* picture;  // the solved picture it shows
    int row;              // its remark, the row of gen_won
    const char* puzzle;   // the puzzle's scene, never entered
};

// The way in clicked: the picture fully up with the remark under it, then
// gone again with the room free, the puzzle's scene never current.
Script& AnswersSolved(Script& script, const std::string& room, const WayIn& way, std::vector<std::string>& entered) {
    const std::string picture = way.picture, puzzle = way.puzzle, line = "A" + std::to_string(way.row);
    script.Until("free to take " + std::string(way.spot), SettledIn(room), 2 * kSteps);
    ClickSpot(script, way.spot);
    return script
        .Until("the solved " + puzzle + " with its remark",
               [=, &entered] {
                   if (SceneName() == puzzle) entered.push_back(puzzle);
                   return FullyShown(picture.c_str()) && RowUp("gen_won", line)();
               },
               kSteps)
        .Until("the remark over, the room free again",
               [=, &entered] {
                   if (SceneName() == puzzle) entered.push_back(puzzle);
                   return SettledIn(room)() && Hidden(picture.c_str());
               },
               20 * kSteps);
}

// Into a puzzle whose scene shows it solved, the pictures checked, and back.
Script& ShowsSolvedInside(Script& script, const char* spot, const char* scene, std::vector<const char*> pictures,
                          const char* back, const char* room, std::vector<std::string>& unseen) {
    Through(script, spot, scene).Do("the solved pictures of " + std::string(scene), [=, &unseen] {
        for (const char* picture : pictures)
            if (!Shown(picture)) unseen.push_back(picture);
    });
    return Through(script, back, room);
}

}  // namespace

TEST(WonPuzzlesPlaythrough, TheHousesWellAnswersWithItsLidUp) {
    Game game;
    SaveWithTags(game, 1, "node1_garden", {{"visited", 1}, {"well_turned", 1}});
    std::vector<std::string> entered;
    Script script;
    ContinueTo(script, "node1_garden");
    AnswersSolved(script, "node1_garden", {"well", "won_well", 1, "node1_well"}, entered);
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(entered.empty());
}

TEST(WonPuzzlesPlaythrough, EveryWonPuzzleOfTheCellarStaysWonAfterContinue) {
    Game game;
    SaveWithTags(game, 2, "node2_vault",
                 {{"cellar_lit", 1},     {"ball_won", 1},     {"shelf_done", 1},     {"safe_open", 1},
                  {"crate_open", 1},     {"clock_set", 1},    {"cards_done", 1},     {"fuse_done", 1},
                  {"toss_won", 1},       {"fish_won", 1},     {"shuffle_played", 1}, {"shuffle_won", 1},
                  {"pong_won", 1},       {"engine_ball1", 1}, {"engine_ball2", 1},   {"engine_ball3", 1},
                  {"sand_done", 1},      {"axe_count", 3},    {"rope_cuts", 3},      {"shovel_count", 3},
                  {"quorvel_awake", 1},  {"door_opened", 1},  {"crank_turned", 1},   {"hose_wound", 1},
                  {"window1_done", 1},   {"window2_done", 1}, {"salt_done", 1},      {"fire_done", 1},
                  {"pineapple_done", 1}, {"rope_done", 1},    {"crane_done", 1}});
    const WayIn vault[] = {
        {"vault_ball", "won_ball", 1, "node2_ball"},    {"vault_shelf", "won_shelf", 2, "node2_shelf"},
        {"vault_safe", "won_safe", 3, "node2_safe"},    {"vault_cards", "won_cards", 4, "node2_cards"},
        {"vault_fusebox", "won_fusebox", 5, "node2_fusebox"},
    };
    const WayIn games[] = {
        {"games_toss", "won_toss", 6, "node2_toss"},         {"games_fish", "won_fish", 7, "node2_fish"},
        {"games_shuffle", "won_shuffle", 8, "node2_shuffle"}, {"games_pong", "won_pong", 9, "node2_pong"},
        {"games_boxing", "won_boxing", 10, "node2_boxing"},
    };
    const WayIn workshop[] = {
        {"workshop_axe", "won_axe", 11, "node2_axe"},          {"workshop_knife", "won_knife", 12, "node2_knife"},
        {"workshop_shovel", "won_shovel", 13, "node2_shovel"}, {"workshop_knock", "won_knock", 14, "node2_knock"},
        {"workshop_crank", "won_crank", 15, "node2_crank"},    {"workshop_hose", "won_hose", 16, "node2_hose"},
        {"workshop_window1", "won_window1", 17, "node2_window1"},
        {"workshop_window2", "won_window2", 18, "node2_window2"},
        {"workshop_shaker", "won_shaker", 19, "node2_shaker"}, {"workshop_fire", "won_fire", 20, "node2_fire"},
        {"workshop_rope", "won_rope", 21, "node2_rope"},
    };
    std::vector<std::string> entered, unseen;
    Script script;
    ContinueTo(script, "node2_vault");
    for (const WayIn& way : vault) AnswersSolved(script, "node2_vault", way, entered);
    ShowsSolvedInside(script, "vault_crate", "node2_crate", {"crate_opened"}, "crate_back", "node2_vault", unseen);
    ShowsSolvedInside(script, "vault_clock", "node2_clock", {"clock_door_open"}, "clock_back", "node2_vault", unseen);
    Through(script, "vault_games", "node2_games");
    for (const WayIn& way : games) AnswersSolved(script, "node2_games", way, entered);
    Through(script, "games_back", "node2_vault");
    Through(script, "vault_workshop", "node2_workshop");
    for (const WayIn& way : workshop) AnswersSolved(script, "node2_workshop", way, entered);
    ShowsSolvedInside(script, "workshop_pineapple", "node2_pineapple", {"pineapple_cut"}, "pineapple_back",
                      "node2_workshop", unseen);
    ShowsSolvedInside(script, "workshop_crane", "node2_crane", {"crane_hatch", "crane_crate_up"}, "crane_back",
                      "node2_workshop", unseen);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(entered.empty()) << entered.front();
    EXPECT_TRUE(unseen.empty()) << unseen.front();
}

TEST(WonPuzzlesPlaythrough, EveryWonPuzzleOfThePuzzleRoomStaysWonAfterContinue) {
    Game game;
    SaveWithTags(game, 3, "node3_room",
                 {{"room_seen", 1}, {"bilge_filled", 1}, {"maze1_done", 1}, {"lockbox_done", 1}, {"keys_done", 1},
                  {"wine_done", 1}, {"oil_done", 1}, {"course_done", 1}, {"court_level", 4}, {"bath_level", 1},
                  {"bilge_done", 1}, {"dress_done", 1}, {"drinks_done", 1}});
    const WayIn room[] = {
        {"room_maze", "won_maze", 1, "node3_maze"},       {"room_lockbox", "won_lockbox", 2, "node3_lockbox"},
        {"room_keys", "won_keys", 3, "node3_keys"},       {"room_wine", "won_wine", 4, "node3_wine"},
        {"room_oil", "won_oil", 5, "node3_oil"},          {"room_course", "won_course", 6, "node3_course"},
        {"room_bilge", "won_bilge", 7, "node3_bilge"},    {"room_dress", "won_dress", 8, "node3_dress"},
        {"room_drinks", "won_drinks", 9, "node3_drinks"},
    };
    std::vector<std::string> entered;
    Script script;
    ContinueTo(script, "node3_room");
    for (const WayIn& way : room) AnswersSolved(script, "node3_room", way, entered);
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(entered.empty()) << entered.front();
}

// The safe opened by its combination shows open in its own scene for more
// than a second and a half before the vault; then its way in answers solved.
TEST(WonPuzzlesPlaythrough, TheOpenSafeIsSeenThenItsWayInShowsItOpen) {
    Game game;
    int heldFrames = 0;
    std::vector<std::string> entered;
    Script script;
    ContinueIntoTheVault(game, script);
    DialTheCombination(script);
    script.Until("the safe shown open", [] { return SceneName() == "node2_safe" && FullyShown("safe_opened"); }, kSteps)
        .Until("the vault, the safe open",
               [&] {
                   if (SceneName() == "node2_safe" && FullyShown("safe_opened") && gInterface->fadeMode == 0)
                       ++heldFrames;
                   return SettledIn("node2_vault")() && GetNodeTag("safe_open") == 1;
               },
               2 * kSteps);
    AnswersSolved(script, "node2_vault", {"vault_safe", "won_safe", 3, "node2_safe"}, entered);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_GE(heldFrames, 90);  // 16 ms frames: 1.44 s
    EXPECT_TRUE(entered.empty());
}

// The oil panel's dark column stays on screen before the room comes back.
TEST(WonPuzzlesPlaythrough, TheOilPanelsDarkLampsAreHeldBeforeTheRoom) {
    Game game;
    SaveWithTags(game, 3, "node3_room", {{"room_seen", 1}, {"bilge_filled", 1}, {"court_level", 5}});
    int heldFrames = 0;
    Script script;
    ContinueTo(script, "node3_room");
    EnterPuzzle<COilPressure>(script, kRoomOil.x, kRoomOil.y, "node3_oil");
    for (int lever = 0; lever < 4; ++lever)
        script.Until("the panel is still", [] { return Settled() || SettledIn("node3_room")(); }, kSteps)
            .Click(kLeverX, LeverY(lever))
            .Frames(1);
    script.Until("the room, the panel done",
                 [&] {
                     if (SceneName() == "node3_oil" && GetNodeTag("oil_done") == 1 && gInterface->fadeMode == 0)
                         ++heldFrames;
                     return SettledIn("node3_room")() && GetNodeTag("oil_done") == 1;
                 },
                 2 * kSteps);
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_GE(heldFrames, 90);
}
