// The skip button passes a puzzle, played through the real program: the
// meter fills over a minute in a puzzle, and a full charge passes it the way
// its win does; then, chapter by chapter, a full charge passes every puzzle
// of the chapter, each one's tag set and the game where its win leads.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "playthrough_harness.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "sample_steps.h"
#include "won_steps.h"

using namespace playthrough;

namespace {

struct Skipped {
    const char* room;    // where its way in is
    const char* spot;    // the way in
    const char* scene;   // the puzzle's scene
    const char* tag;     // what its win sets
    int16_t value;       // to this value
    const char* after;   // where the win leads
    const char* back;    // from there back to the room, "" when it is the room
};

// The puzzle of the current scene, if any.
CPuzzle* ScenePuzzle() { return gCurrentScene ? gCurrentScene->puzzle.get() : nullptr; }

// Into the puzzle, its card read when it shows one (the fire's time runs only
// without it), the charge full, the skip pressed and the charge spent; the
// win's tag set and the game settled where the win leads, then back in the
// room.
Script& SkipThrough(Script& script, const Skipped& skipped, std::vector<std::string>& unspent) {
    const std::string scene = skipped.scene, tag = skipped.tag, after = skipped.after;
    const int16_t value = skipped.value;
    Through(script, skipped.spot, scene)
        .Until("the card of " + scene + " up, or none",
               [] { return Settled() && ScenePuzzle() && (ScenePuzzle()->cardState % 2) == 0; }, kSteps)
        .ClickAt("the card of " + scene,
                 []() -> std::optional<Point> {
                     const CPuzzle* puzzle = ScenePuzzle();
                     if (puzzle && puzzle->cardState == 2) return Point{400, 300};
                     return std::nullopt;
                 })
        .Until("no card over " + scene, [] { return Settled() && ScenePuzzle() && ScenePuzzle()->cardState == 0; },
               kSteps)
        .Do("a full skip charge", [] { gInterface->skipCharge = 60.0f; })
        .Until("the skip may be pressed in " + scene, SkipReady, kSteps)
        .Click(kSkipButtonPoint.x, kSkipButtonPoint.y)
        .Frames(1)
        .Do("the charge spent", [scene, &unspent] {
            if (gInterface->skipCharge > 1.0f) unspent.push_back(scene);
        })
        .Until(scene + " passed, in " + after,
               [=] { return SettledIn(after)() && GetNodeTag(tag.c_str()) == value; }, 4 * kSteps);
    if (*skipped.back != '\0') Through(script, skipped.back, skipped.room);
    return script;
}

}  // namespace

// In the study the meter fills for a minute, the button then passes the
// search: the study searched and the hall again, the charge spent.
TEST(SkipPlaythrough, TheMeterFillsInThePuzzleAndTheButtonPassesIt) {
    Game game;
    SaveWithTags(game, 1, "node1_hall", {{"visited", 1}});
    bool greyAtFirst = false, readyAfterAMinute = false;
    float chargeAfter = -1.0f;
    Script script;
    ContinueTo(script, "node1_hall");
    Through(script, "study_door", "node1_study")
        .Do("the button at first", [&] { greyAtFirst = !SkipReady(); })
        .Until("a minute in the study", SkipReady, 5 * kSteps)
        .Do("the button", [&] { readyAfterAMinute = SkipReady(); })
        .Click(kSkipButtonPoint.x, kSkipButtonPoint.y)
        .Until("the hall, the study searched",
               [] { return SettledIn("node1_hall")() && GetNodeTag("study_searched") == 1; }, 4 * kSteps)
        .Do("the charge", [&] { chargeAfter = gInterface->skipCharge; });
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(greyAtFirst);
    EXPECT_TRUE(readyAfterAMinute);
    EXPECT_LT(chargeAfter, 1.0f);
}

TEST(SkipPlaythrough, AFullChargePassesEveryPuzzleOfTheHouse) {
    Game game;
    SaveWithTags(game, 1, "node1_hall", {{"visited", 1}});
    const Skipped puzzles[] = {
        {"node1_hall", "study_door", "node1_study", "study_searched", 1, "node1_hall", ""},
        {"node1_garden", "well", "node1_well", "well_turned", 1, "node1_garden", ""},
    };
    std::vector<std::string> unspent;
    Script script;
    ContinueTo(script, "node1_hall");
    SkipThrough(script, puzzles[0], unspent);
    Through(script, "garden_door", "node1_garden");
    SkipThrough(script, puzzles[1], unspent);
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(unspent.empty()) << unspent.front();
}

TEST(SkipPlaythrough, AFullChargePassesEveryPuzzleOfTheCellar) {
    Game game;
    SaveWithTags(game, 2, "node2_vault", {{"cellar_lit", 1}});
    const Skipped vault[] = {
        {"node2_vault", "vault_ball", "node2_ball", "ball_won", 1, "node2_vault", ""},
        {"node2_vault", "vault_shelf", "node2_shelf", "shelf_done", 1, "node2_vault", ""},
        {"node2_vault", "vault_safe", "node2_safe", "safe_open", 1, "node2_vault", ""},
        {"node2_vault", "vault_crate", "node2_crate", "crate_open", 1, "node2_crate", "crate_back"},
        {"node2_vault", "vault_clock", "node2_clock", "clock_set", 1, "node2_clock", "clock_back"},
        {"node2_vault", "vault_cards", "node2_cards", "cards_done", 1, "node2_vault", ""},
        {"node2_vault", "vault_fusebox", "node2_fusebox", "fuse_done", 1, "node2_vault", ""},
    };
    const Skipped games[] = {
        {"node2_games", "games_toss", "node2_toss", "toss_won", 1, "node2_games", ""},
        {"node2_games", "games_fish", "node2_fish", "fish_won", 1, "node2_games", ""},
        {"node2_games", "games_shuffle", "node2_shuffle", "shuffle_won", 1, "node6_6e", "shuffle_done_back"},
        {"node2_games", "games_pong", "node2_pong", "pong_won", 1, "node2_games", ""},
        {"node2_games", "games_boxing", "node2_boxing", "sand_done", 1, "node2_games", ""},
    };
    const Skipped workshop[] = {
        {"node2_workshop", "workshop_axe", "node2_axe", "axe_count", 3, "node2_workshop", ""},
        {"node2_workshop", "workshop_knife", "node2_knife", "rope_cuts", 3, "node2_workshop", ""},
        {"node2_workshop", "workshop_shovel", "node2_shovel", "shovel_count", 3, "node2_workshop", ""},
        {"node2_workshop", "workshop_knock", "node2_knock", "door_opened", 1, "node2_workshop", ""},
        {"node2_workshop", "workshop_crank", "node2_crank", "crank_turned", 1, "node2_workshop", ""},
        {"node2_workshop", "workshop_hose", "node2_hose", "hose_wound", 1, "node2_workshop", ""},
        {"node2_workshop", "workshop_window1", "node2_window1", "window1_done", 1, "node2_workshop", ""},
        {"node2_workshop", "workshop_window2", "node2_window2", "window2_done", 1, "node2_workshop", ""},
        {"node2_workshop", "workshop_shaker", "node2_shaker", "salt_done", 1, "node2_workshop", ""},
        {"node2_workshop", "workshop_fire", "node2_fire", "fire_done", 1, "node2_workshop", ""},
        {"node2_workshop", "workshop_pineapple", "node2_pineapple", "pineapple_done", 1, "node2_workshop", ""},
        {"node2_workshop", "workshop_rope", "node2_rope", "rope_done", 1, "node2_workshop", ""},
        {"node2_workshop", "workshop_crane", "node2_crane", "crane_done", 1, "node2_crane", "crane_back"},
    };
    std::vector<std::string> unspent;
    Script script;
    ContinueTo(script, "node2_vault");
    for (const Skipped& puzzle : vault) SkipThrough(script, puzzle, unspent);
    Through(script, "vault_games", "node2_games");
    for (const Skipped& puzzle : games) SkipThrough(script, puzzle, unspent);
    Through(script, "games_back", "node2_vault");
    Through(script, "vault_workshop", "node2_workshop");
    for (const Skipped& puzzle : workshop) SkipThrough(script, puzzle, unspent);
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(unspent.empty()) << unspent.front();
}

TEST(SkipPlaythrough, AFullChargePassesEveryPuzzleOfThePuzzleRoom) {
    Game game;
    SaveWithTags(game, 3, "node3_room", {{"room_seen", 1}, {"bilge_filled", 1}, {"court_level", 5}});
    const Skipped room[] = {
        {"node3_room", "room_maze", "node3_maze", "maze1_done", 1, "node3_room", ""},
        {"node3_room", "room_lockbox", "node3_lockbox", "lockbox_done", 1, "node3_room", ""},
        {"node3_room", "room_keys", "node3_keys", "keys_done", 1, "node3_room", ""},
        {"node3_room", "room_wine", "node3_wine", "wine_done", 1, "node3_room", ""},
        {"node3_room", "room_oil", "node3_oil", "oil_done", 1, "node3_room", ""},
        {"node3_room", "room_course", "node3_course", "course_done", 1, "node3_room", ""},
        {"node3_room", "room_bilge", "node3_bilge", "bilge_done", 1, "node3_room", ""},
        {"node3_room", "room_dress", "node3_dress", "dress_done", 1, "node3_room", ""},
        {"node3_room", "room_drinks", "node3_drinks", "drinks_done", 1, "node3_room", ""},
    };
    std::vector<std::string> unspent;
    Script script;
    ContinueTo(script, "node3_room");
    for (const Skipped& puzzle : room) SkipThrough(script, puzzle, unspent);
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(unspent.empty()) << unspent.front();
}
