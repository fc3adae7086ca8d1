// The boxing bag played through the real program: from the vault's "Games"
// button into the bag, three punches, and back to the games room.
#include <gtest/gtest.h>

#include <string>

#include "engine/bink_object.h"
#include "playthrough_harness.h"
#include "puzzles/counted_puzzles.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "sample_steps.h"
#include "vault_steps.h"

using namespace playthrough;

namespace {

// The bag's puzzle, looked up anew on every call so that no pointer is kept across a change of
// scene. It is null in any other scene, before the puzzle exists, or when the puzzle is of another
// type.
CWiiBoxing* Bag() {
    if (!gCurrentScene || SceneName() != "node2_boxing" || !gCurrentScene->puzzle) return nullptr;
    return dynamic_cast<CWiiBoxing*>(gCurrentScene->puzzle.get());
}

}  // namespace

TEST(ClipPlaythrough, TheBoxingBagTakesThreePunchesAndLeadsBack) {
    Game game;
    bool clipFound = false;
    int16_t sandBefore = -1, sandDone = -1;
    int punches[2] = {-1, -1};

    bool ticked = false;
    Script script;
    ContinueIntoTheVault(game, script)
        .Click(105, 134)  // "Games"
        .Until("the games room", SettledIn("node2_games"), kSteps)
        .Click(625, 194)  // "Boxing bag"
        .Until("the bag with its card",
               [] {
                   auto* bag = Bag();
                   return Settled() && bag && bag->cardState == 2;
               },
               kSteps)
        .Do("look at the bag", [&] {
            clipFound = Bag()->clip != nullptr;
            // Read before the first punch: the 0 expected here and the 1 expected at the end show
            // together that this play set the tag.
            sandBefore = GetNodeTag("sand_done");
        })
        .Click(600, 300)  // the card goes
        .Until("the card has gone", [] { return Bag()->cardState == 0; }, kSteps);
    for (int i = 0; i < 3; ++i) {
        script.Click(400, 300);
        // The first two punches leave the bag on screen, so their counts can be read. The third
        // leads back to the games room, where Bag() is null, and is proved by the tag and the tick
        // instead.
        if (i < 2)
            script
                .Until("punch " + std::to_string(i + 1) + " over",
                       [i] {
                           // For i = 0 the count has to be 1, for i = 1 it has to be 2. State 0
                           // and a settled scene are needed as well, so the next click comes only
                           // once the punch before it is over.
                           auto* bag = Bag();
                           return bag && bag->count == i + 1 && bag->state == 0 && Settled();
                       },
                       kSteps)
                .Do("count the punch", [&punches, i] { punches[i] = Bag()->count; });
    }
    script.Until("the games room after the third punch", SettledIn("node2_games"), 2 * kSteps)
        .Do("read the bag", [&] {
            sandDone = GetNodeTag("sand_done");
            // FindObject may give null, in which case ticked stays false and the expectation fails
            // without a crash.
            CGameObject* tick = gCurrentScene->FindObject("done_boxing", 1, 0);
            ticked = tick && tick->IsVisible();
        })
        .Click(80, 487)  // "Back"
        .Until("the vault again", SettledIn("node2_vault"), kSteps);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(clipFound);
    EXPECT_EQ(sandBefore, 0);
    EXPECT_EQ(punches[0], 1);
    EXPECT_EQ(punches[1], 2);
    EXPECT_EQ(sandDone, 1);
}
