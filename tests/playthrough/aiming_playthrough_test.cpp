// The sample game's aiming games played through the real program: from the
// vault's "Games" button into the ring toss and the fishing pier, each aimed
// with the pointer and won with one click, then one straight shuffleboard shot
// to where it ends, and back to the games room.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/bink_object.h"
#include "engine/game_object.h"
#include "playthrough_harness.h"
#include "puzzles/wii_fishing.h"
#include "puzzles/wii_pong.h"
#include "puzzles/wii_ring_toss.h"
#include "puzzles/wii_shuffle.h"
#include "runtime/dialogue.h"
#include "runtime/loader.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "sample_steps.h"
#include "support/scoped_env.h"
#include "vault_steps.h"

using namespace playthrough;

namespace {

// The x of a clip's left edge in the current scene, or -1 when there is no scene, no object of
// that name, or the object is not a CBinkObject. The ring is waited for between 231 and 247, so -1
// keeps a wait going instead of ending it by mistake.
float ClipLeft(const char* name) {
    auto* clip = gCurrentScene ? dynamic_cast<CBinkObject*>(gCurrentScene->FindObject(name, 1, 0)) : nullptr;
    return clip ? clip->position.x : -1.0f;
}

}  // namespace

// The chain below only records steps; they run inside game.Play near the end. The lambdas write
// their findings into the locals declared here, which therefore have to outlive Play, and the
// expectations on them come after it.
TEST(AimingPlaythrough, EachGameOfTheGamesRoomIsPlayedFromTheVault) {
    Game game;
    // Every tag the games read is one of the node's.
    const ScopedEnv debugLog("VELMORA_DEBUG_LOG", "1");
    ::testing::internal::CaptureStderr();
    // Each result starts at a value its expectation rejects (false, -1 or an empty string), so a
    // step that was never reached shows up as a failure.
    bool ringActive = false, ringShown = false;
    float ringLeft = -1.0f, poleAim = -1.0f;
    int16_t tossWon = -1, fishWon = -1, shufflePlayed = -1, pongWon = -1;
    int16_t ballsUp[3] = {-1, -1, -1};
    std::string shuffleLine;
    bool mapOverShot = false, markerOverShot = false, ticks = false;

    Script script;
    ContinueIntoTheVault(game, script)
        .Click(105, 134)  // "Games"
        .Until("the games room", SettledIn("node2_games"), kSteps)
        .Click(400, 194)  // "Ring toss"
        .Until("the ring toss, started",
               [] {
                   // The puzzle is checked for null here because this condition is also asked
                   // while the scene is still changing. Once it has held, the next steps use
                   // PuzzleIn without a check. Card state 2 is awaited before the click at (600,
                   // 300), and state 0 after it, so the aiming click is not spent on the card.
                   auto* toss = PuzzleIn<CWiiRingToss>("node2_toss");
                   return Settled() && toss && toss->active && toss->cardState == 2;
               },
               kSteps)
        .Do("look at the ring", [&] {
            auto* toss = PuzzleIn<CWiiRingToss>("node2_toss");
            ringActive = toss->TestCondition("active");
            // A missing clip leaves ringShown false and fails its expectation, where calling
            // IsVisible on it would end the whole run.
            ringShown = toss->ringClip != nullptr && toss->ringClip->IsVisible();
        })
        .Click(600, 300)  // the card goes
        .Until("the card has gone", [] { return PuzzleIn<CWiiRingToss>("node2_toss")->cardState == 0; }, kSteps)
        .Move(271, 300)
        .Until("the ring over the swimmer",
               [] {
                   // The pointer is at 271 and the window is centred on 239, 8 to either side. The
                   // expectation at the end accepts 229 to 249, so the ring may still drift by 2
                   // between this wait and the step that reads it.
                   const float left = ClipLeft("lifering_anim");
                   return left >= 231.0f && left <= 247.0f;
               },
               kSteps)
        .Do("read the ring", [&] { ringLeft = ClipLeft("lifering_anim"); })
        .Click(271, 300)
        .Until("back in the games room after the toss", SettledIn("node2_games"), 2 * kSteps)
        .Do("read the toss", [&] { tossWon = GetNodeTag("toss_won"); })
        .Click(400, 274)  // "Fishing"
        .Until("the fishing pier with its card",
               [] {
                   auto* fish = PuzzleIn<CWiiFishing>("node2_fish");
                   return Settled() && fish && fish->cardState == 2;
               },
               kSteps)
        .Click(600, 300)
        .Until("the card has gone", [] { return PuzzleIn<CWiiFishing>("node2_fish")->cardState == 0; }, kSteps)
        .Move(384, 300)
        .Until("the pole under the fish",
               [] {
                   // The aim has to come within 14 of the pointer's x of 384, that is 370 to 398.
                   // The later expectation allows 25 (359 to 409), which leaves 11 for movement
                   // before the value is read.
                   const float aim = PuzzleIn<CWiiFishing>("node2_fish")->aim;
                   return aim >= 370.0f && aim <= 398.0f;
               },
               kSteps)
        .Do("read the pole", [&] { poleAim = PuzzleIn<CWiiFishing>("node2_fish")->aim; })
        .Click(384, 300)
        .Until("back in the games room after the catch", SettledIn("node2_games"), 2 * kSteps)
        .Do("read the catch", [&] { fishWon = GetNodeTag("fish_won"); })
        .Click(400, 354)  // "Shuffleboard"
        .Until("the shuffleboard with its card",
               [] {
                   auto* shuffle = PuzzleIn<CWiiShuffle>("node2_shuffle");
                   return Settled() && shuffle && shuffle->cardState == 2;
               },
               kSteps)
        .Click(600, 300)
        .Until("the card has gone", [] { return PuzzleIn<CWiiShuffle>("node2_shuffle")->cardState == 0; }, kSteps)
        .Move(400, 300)  // straight up the lane
        .Frames(2)
        .Click(400, 300)
        .Until("the line on the way out",
               [] {
                   // The next step reads currentRow without a check, so the row has to exist here.
                   // Waiting for kShown also puts the click that follows after the line is up in
                   // full.
                   return gDialogue && gDialogue->shown && gDialogue->currentRow &&
                          gDialogue->currentState == CDialogue::kShown;
               },
               2 * kSteps)
        .Do("read the line", [&] { shuffleLine = gDialogue->currentRow->conversation; })
        .Click(400, 560)
        .Until("where the shot ends", SettledIn("node6_6e"), 2 * kSteps)
        .Do("read the shot", [&] { shufflePlayed = GetNodeTag("shuffle_played"); })
        // The map opens over this scene of a group of its own and closes again.
        .RightClick(400, 300)
        .Until("node 2's map over it", SettledIn("node6_node2_map"), kSteps)
        .Do("look at the map", [&] {
            // While the map is open it is gCurrentScene, on layer 3, and the loader's active scene
            // is still the one below it. Both are compared, so a map that replaced the scene would
            // fail.
            const CScene* below = gLoader->GetActiveScene();
            mapOverShot = gCurrentScene->layer == 3 && below && below->BaseName() == "node6_6e";
            CGameObject* marker = gCurrentScene->FindObject("6e_red", 1, 0);
            markerOverShot = marker && marker->IsVisible();
        })
        .RightClick(400, 300)
        .Until("where the shot ends, again", SettledIn("node6_6e"), kSteps)
        .Click(80, 487)  // "Back"
        .Until("the games room after the shot", SettledIn("node2_games"), kSteps)
        .Click(400, 434)  // "Racquet"
        .Until("the racquet game with its card",
               [] {
                   auto* pong = PuzzleIn<CWiiPong>("node2_pong");
                   return Settled() && pong && pong->cardState == 2;
               },
               kSteps)
        .Click(600, 300)
        .Until("the card has gone", [] { return PuzzleIn<CWiiPong>("node2_pong")->cardState == 0; }, kSteps);
    // Each ball's window, from the left; the pointer stops the aim within the dead zone.
    const int pointers[] = {118, 196, 280};
    // The three shots are appended to the same script, each as a move, a wait for the aim and a
    // click.
    for (int i = 0; i < 3; ++i) {
        // The wait below captures this string by value, since the loop's own copy is gone by the
        // time the script is played.
        const std::string tag = "engine_ball" + std::to_string(i + 1);
        script.Move(pointers[i], 300)
            .Until("the racquet under ball " + std::to_string(i + 1),
                   [i, &pointers] {
                       // The aim follows the pointer only to within a dead zone, so it is not
                       // compared for equality: for the second ball, at 196, anything from 191 to
                       // 201 will do.
                       const float aim = PuzzleIn<CWiiPong>("node2_pong")->aim;
                       return std::fabs(aim - float(pointers[i])) <= 5.0f;
                   },
                   kSteps)
            .Click(pointers[i], 300);
        // Only the first two balls are followed by another shot. The third leads out of the scene,
        // so waiting for the puzzle again could miss it; the wait for the games room after the
        // loop takes its place.
        if (i < 2)
            script.Until("ball " + std::to_string(i + 1) + " up and the racquet back",
                         [tag] {
                             auto* pong = PuzzleIn<CWiiPong>("node2_pong");
                             return Settled() && pong && pong->state == 0 && GetNodeTag(tag.c_str()) == 1;
                         },
                         kSteps);
    }
    script.Until("the games room after the third ball", SettledIn("node2_games"), 2 * kSteps)
        .Do("read the racquet game", [&] {
            pongWon = GetNodeTag("pong_won");
            for (int i = 0; i < 3; ++i) ballsUp[i] = GetNodeTag(("engine_ball" + std::to_string(i + 1)).c_str());
            // The boxing bag is not played in this test, so its tick has to stay hidden. This
            // shows that the ticks belong to single games and do not all appear together.
            ticks = Shown("done_toss") && Shown("done_fish") && Shown("done_pong") && !Shown("done_boxing");
        })
        .Click(80, 487)  // "Back"
        .Until("the vault again", SettledIn("node2_vault"), kSteps);

    EXPECT_EQ(game.Play(script), 0);
    const std::string log = ::testing::internal::GetCapturedStderr();
    const size_t untagged = log.find("INVALID TAG NAME");
    // The text after << is built only when the expectation fails, so substr is not called with
    // npos. On a failure it shows the log from the bad tag's message to the end of that line.
    EXPECT_EQ(untagged, std::string::npos) << log.substr(untagged, log.find('\n', untagged) - untagged);
    EXPECT_TRUE(ticks);
    EXPECT_TRUE(ringActive);
    EXPECT_TRUE(ringShown);
    EXPECT_GE(ringLeft, 229.0f);
    EXPECT_LE(ringLeft, 249.0f);
    EXPECT_EQ(tossWon, 1);
    EXPECT_GE(poleAim, 359.0f);
    EXPECT_LE(poleAim, 409.0f);
    EXPECT_EQ(fishWon, 1);
    // Straight up the lane the puck stops on the target, unless the board pulls it away.
    EXPECT_TRUE(shuffleLine == "6e05" || shuffleLine == "6e07") << shuffleLine;
    EXPECT_EQ(shufflePlayed, 1);
    EXPECT_TRUE(mapOverShot);
    EXPECT_TRUE(markerOverShot);
    EXPECT_EQ(pongWon, 1);
    for (int16_t up : ballsUp) EXPECT_EQ(up, 1);
}
