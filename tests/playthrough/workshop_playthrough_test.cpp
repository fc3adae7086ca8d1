// The workshop off the vault played through the real program: every clip
// puzzle won from its scene, the strokes counted in node 2's tags across
// leaving a scene and a saved game and drawn as far as they went, the knocks
// answered once Quorvel is woken, the map over the door's group, the crane
// screen's buttons played, the hatch under its crate found and the screen
// left again; each win ticked on the workshop's buttons; and the crank of
// node 1's garden well, whose first turn brings its tutorial.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bink_object.h"
#include "engine/game_object.h"
#include "engine/names.h"
#include "playthrough_harness.h"
#include "puzzles/clip_support.h"
#include "puzzles/counted_puzzles.h"
#include "puzzles/crank_puzzles.h"
#include "puzzles/pineapple_rope.h"
#include "puzzles/script_screens.h"
#include "puzzles/shaking_puzzles.h"
#include "puzzles/stroke_puzzles.h"
#include "runtime/dialogue.h"
#include "runtime/loader.h"
#include "runtime/interface.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "save_bytes.h"
#include "sample_steps.h"
#include "vault_steps.h"

using namespace playthrough;

namespace {

// Screen pixels of the workshop's buttons, the scenes' "Back" and a free
// place to click.
struct Button {
    int x, y;
};
// These points are hard-coded, so a workshop button moved in the scene needs its constant moved
// here too. The steps in won_steps.h avoid that by asking the scene for a spot's middle.
constexpr Button kWorkshop{105, 194};  // in the vault
constexpr Button kAxe{160, 157}, kKnife{400, 157}, kShovel{640, 157};
constexpr Button kKnock{160, 227}, kCrank{400, 227}, kHose{640, 227};
constexpr Button kWindow1{160, 297}, kWindow2{400, 297}, kShaker{640, 297};
constexpr Button kFire{160, 367}, kPineapple{400, 367}, kRope{640, 367};
constexpr Button kCrane{400, 437};
constexpr Button kBack{80, 487};
// It does double duty: it takes a puzzle's card away, dismisses a spoken line, and in the shaker
// and the fire the same click shakes or fans. It has to stay off the hot spots and buttons of the
// scenes it is used in.
constexpr Button kFree{600, 300};
// The same pixel as kSkipButtonPoint in won_steps.h, which this test does not include, so the two
// have to change together.
constexpr Button kSkip{753, 34};
constexpr Button kMap{107, 35};
constexpr Button kMainMenu{kMainMenuX, kMainMenuY}, kContinue{kMenuX, kContinueY};

// The byte of a node tag in a save file, or -1 when the node has no such tag.
int SavedTag(const std::vector<uint8_t>& slot, const char* name) {
    // The row comes from the tags of the node loaded at that moment, so this has to run in a
    // script step while the right node is in memory. The strict comparison makes sure the byte
    // exists: index 5 needs a slot of at least kTagsOffset + 6 bytes. A slot that is too short,
    // such as an empty one, also ends in -1.
    for (const auto& tag : gNodeTags)
        if (NamesEqual(tag->name, name) && slot.size() > kTagsOffset + size_t(tag->index))
            return slot[kTagsOffset + tag->index];
    return -1;
}

// It is false without an interface as well as with the bar off, so the steps that expect the bar
// off run after a wait has found their puzzle.
bool BarActive() { return gInterface && gInterface->IsInventoryBarActive(); }

// From a game saved at the start of node 2, continued in the cellar.
Script& ToTheWorkshop(const Game& game, Script& script) {
    // Like the other helpers here it only appends steps to the script and hands it back; nothing
    // is clicked until Game::Play runs it. The steps that follow can count on the workshop being
    // settled.
    return ContinueIntoTheVault(game, script)
        .Click(kWorkshop.x, kWorkshop.y)
        .Until("the workshop", SettledIn("node2_workshop"), 2 * kSteps);
}

// The first click is sent without waiting, so the step before has to leave the workshop, or the
// garden for the well, settled. The type is part of the check: the wait ends only when the named
// scene holds a puzzle that PuzzleIn finds as that class.
template <class Puzzle>
Script& Enter(Script& script, Button button, const char* scene) {
    return script.Click(button.x, button.y)
        .Until(std::string("the puzzle of ") + scene, [scene] { return Settled() && PuzzleIn<Puzzle>(scene); },
               2 * kSteps);
}

// The state must match exactly: 2 is the card fully up and 0 is no card, so a card still on its
// way in or out satisfies neither wait. The returned function keeps the bare scene pointer until
// the script is played, so callers pass string literals and not the c_str() of a local.
template <class Puzzle>
std::function<bool()> CardState(const char* scene, int16_t state) {
    return [scene, state] {
        auto* puzzle = PuzzleIn<Puzzle>(scene);
        return Settled() && puzzle && puzzle->cardState == state;
    };
}

// The card fully shown, then a click takes it away.
template <class Puzzle>
Script& DismissCard(Script& script, const char* scene, Button at = kFree) {
    // The second wait matters as much as the first. The next step is often a click meant for the
    // puzzle, and one sent before the state is back at 0 could be spent on the card.
    return script.Until(std::string("the card of ") + scene, CardState<Puzzle>(scene, 2), kSteps)
        .Click(at.x, at.y)
        .Until(std::string("the card of ") + scene + " has gone", CardState<Puzzle>(scene, 0), kSteps);
}

// Three strokes, each a click once the last one's clip and script are over.
template <class Puzzle>
Script& ThreeStrokes(Script& script, const char* scene, Button at, int16_t (&states)[3]) {
    // The state runs one ahead of the strokes made: an armed puzzle is at 1, so the strokes end at
    // 2, 3 and 4. The array is captured by reference and filled while the script plays, so it has
    // to outlive Play. An entry that is still 0 afterwards marks a stroke that was not reached.
    for (int i = 0; i < 3; ++i)
        script.Click(at.x, at.y)
            .Until(std::string(scene) + " stroke " + std::to_string(i + 1),
                   [scene, i] {
                       auto* puzzle = PuzzleIn<Puzzle>(scene);
                       // After the third stroke the win moves the scene on by itself, so being
                       // settled is not asked of it. For the first two it is, because the next
                       // click would otherwise come while the stroke's script still runs. IsStill
                       // makes sure the clip has ended and the state has not merely been raised.
                       return puzzle && puzzle->state == i + 2 && clip::IsStill(puzzle->clip) &&
                              (i == 2 || Settled());
                   },
                   kSteps)
            .Do("count the stroke", [scene, &states, i] {
                if (auto* puzzle = PuzzleIn<Puzzle>(scene)) states[i] = puzzle->state;
            });
    return script;
}

// What one play of a clip showed: its sound while it played, the puzzle's
// finished state, the picture its end fades in.
struct OnePlay {
    bool sound = false;
    // The last state seen while waiting: -1 means the puzzle was not found at all, 99 that it
    // finished, and another value shows where it stopped.
    int16_t end = -1;
    bool shown = false;
    bool ticked = false;  // the workshop's tick for it, after it
};

// A click that plays the clip once, and the end event's picture, which then
// leads back to the workshop, where its button is ticked.
template <class Puzzle>
Script& PlayOnce(Script& script, const char* scene, Button at, const char* sound, const char* shows, OnePlay& looks) {
    // Adding 6 skips "node2_", so "node2_crank" gives "done_crank". This holds only for scene
    // names with a one-digit node. The string is captured by value below because this local is
    // gone before the script is played.
    const std::string tick = std::string("done_") + (scene + 6);
    // The sound is looked for two frames after the click, while the clip is still running. Checked
    // after the wait for state 99 it could already be over. The card, where the puzzle has one,
    // must be gone before this click.
    return script.Click(at.x, at.y)
        .Frames(2)
        .Do(std::string(scene) + " plays", [sound, &looks] { looks.sound = Playing(sound); })
        .Until(std::string(scene) + " played",
               [scene, &looks] {
                   auto* puzzle = PuzzleIn<Puzzle>(scene);
                   // Recorded at every poll and not once at the end, so that a wait that runs out
                   // still leaves the state the puzzle was stuck in for the failure message.
                   if (puzzle) looks.end = puzzle->state;
                   return puzzle && puzzle->state == 99;
               },
               kSteps)
        .Until(std::string(scene) + " shows " + shows, [shows, &looks] { return looks.shown = FullyShown(shows); }, kSteps)
        .Until(std::string("the workshop after ") + scene, SettledIn("node2_workshop"), 2 * kSteps)
        .Do(std::string("the tick for ") + scene, [tick, &looks] { looks.ticked = FullyShown(tick.c_str()); });
}

// Pass false for a play that does not end in the workshop, such as the well's: nothing sets its
// tick, so that field keeps its false.
void ExpectPlayedOnce(const OnePlay& looks, const char* what, bool inTheWorkshop = true) {
    EXPECT_TRUE(looks.sound) << what;
    EXPECT_EQ(looks.end, 99) << what;
    EXPECT_TRUE(looks.shown) << what;
    if (inTheWorkshop) {
        EXPECT_TRUE(looks.ticked) << what;
    }
}

// Three knocks; after the third the puzzle's follow-up leads on.
Script& ThreeKnocks(Script& script, int (&knocks)[2], std::string* cardText = nullptr) {
    // Both out parameters are written while the script plays and must live until then. There are
    // two counts for three knocks because the third leads out of the scene, to a place that
    // depends on whether Quorvel is awake, so the caller has to wait for it.
    Enter<CWiiKnock>(script, kKnock, "node2_knock");
    DismissCard<CWiiKnock>(script, "node2_knock").Do("read the card", [cardText] {
        // Read after the card has gone, since the puzzle still holds the text then. A null
        // cardText skips the copy, as in the second round of knocks.
        if (auto* knock = PuzzleIn<CWiiKnock>("node2_knock"); knock && cardText) *cardText = knock->text;
    });
    for (int i = 0; i < 3; ++i) {
        script.Click(420, 260);
        // The third click is the last step added here. Whatever the caller appends next is what
        // waits for its outcome.
        if (i < 2)
            script
                .Until("knock " + std::to_string(i + 1),
                       [i] {
                           auto* knock = PuzzleIn<CWiiKnock>("node2_knock");
                           // The count alone is not enough: the state has to be back at 0 before
                           // the next knock is sent. After the first click the count is 1, after
                           // the second 2.
                           return Settled() && knock && knock->count == i + 1 && knock->state == 0;
                       },
                       kSteps)
                .Do("count the knock", [&knocks, i] {
                    if (auto* knock = PuzzleIn<CWiiKnock>("node2_knock")) knocks[i] = knock->count;
                });
    }
    return script;
}

}  // namespace

// Covers a full run of all three counted puzzles without leaving their scenes. The axe and the
// knife start behind a card, the shovel does not, and each win must bring the player back to the
// workshop with its tick drawn.
TEST(WorkshopPlaythrough, TheAxeKnifeAndShovelTakeThreeStrokesEach) {
    Game game;
    int16_t axe[3] = {}, knife[3] = {}, shovel[3] = {};
    int16_t shovelArmed = -1;
    bool dustpanShown = false, barOffWhileShovelling = false, logSplit = false, ropeParted = false, heapFull = false;
    bool axeBarOff = false, ticked = false;

    Script script;
    ToTheWorkshop(game, script);
    Enter<CWiiAxe>(script, kAxe, "node2_axe");
    DismissCard<CWiiAxe>(script, "node2_axe").Do("the axe keeps no bar", [&] { axeBarOff = !BarActive(); });
    // The waits assign their result to a flag and return it, so the flag holds the value of the
    // last poll. It is true only if the wait was met, which lets the checks after Play tell which
    // picture was missing. The third picture has to replace the second, not lie over it.
    ThreeStrokes<CWiiAxe>(script, "node2_axe", {400, 310}, axe)
        .Until("the log split", [&] { return logSplit = FullyShown("slash_axed3") && Hidden("slash_axed2"); }, kSteps)
        .Until("the workshop after the axe", SettledIn("node2_workshop"), 2 * kSteps);

    Enter<CWiiKnife>(script, kKnife, "node2_knife");
    DismissCard<CWiiKnife>(script, "node2_knife");
    // There is no picture of a parted rope. The rope has parted when all three of its pictures are
    // hidden: the whole one, the one after the first cut and the one after the second.
    ThreeStrokes<CWiiKnife>(script, "node2_knife", {400, 300}, knife)
        .Until("the rope parted",
               [&] { return ropeParted = Hidden("rope_cut0") && Hidden("rope_cut1") && Hidden("rope_cut2"); }, kSteps)
        .Until("the workshop after the knife", SettledIn("node2_workshop"), 2 * kSteps);

    // No card: entering arms the shovel and brings out the dustpan.
    Enter<CWiiShovel>(script, kShovel, "node2_shovel")
        .Do("the shovel armed", [&] {
            // Read without a null check: the wait in Enter has found this puzzle in the step just
            // before.
            auto* puzzle = PuzzleIn<CWiiShovel>("node2_shovel");
            shovelArmed = puzzle->state;
            dustpanShown = puzzle->clip && puzzle->clip->visible != 0;
            barOffWhileShovelling = !BarActive();
        });
    // No card is dismissed first, so the first click already counts as a stroke. It takes the
    // shovel from the armed state 1 to 2.
    ThreeStrokes<CWiiShovel>(script, "node2_shovel", {380, 340}, shovel)
        .Until("the scuttle full", [&] { return heapFull = FullyShown("coal_coal3") && Hidden("coal_coal2"); }, kSteps)
        .Until("the workshop after the shovel", SettledIn("node2_workshop"), 2 * kSteps)
        .Do("the workshop's ticks", [&] { ticked = FullyShown("done_axe") && FullyShown("done_knife") && FullyShown("done_shovel"); });

    // Until here steps were only queued; they all run inside Play. The flags are checked with
    // EXPECT, so after a script that failed they still show how far it got.
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(axeBarOff);
    for (int i = 0; i < 3; ++i) {
        // The state is the strokes made plus one: 2, 3 and 4.
        EXPECT_EQ(axe[i], i + 2);
        EXPECT_EQ(knife[i], i + 2);
        EXPECT_EQ(shovel[i], i + 2);
    }
    EXPECT_TRUE(logSplit);
    EXPECT_TRUE(ropeParted);
    EXPECT_EQ(shovelArmed, 1);
    EXPECT_TRUE(dustpanShown);
    EXPECT_TRUE(barOffWhileShovelling);
    EXPECT_TRUE(heapFull);
    EXPECT_TRUE(ticked);
}


// Takes two ways out of a half-done puzzle. The axe and the shovel are left by the scene's back
// button and entered again; the knife is left for the main menu and continued from the save. In
// each case the state and the drawn picture both have to come back from the tag.
TEST(WorkshopPlaythrough, AStrokeCountOutlivesItsSceneAndASavedGame) {
    Game game;
    // All start at -1, which neither a tag nor a state is expected to have, so a step that did not
    // run cannot pass for a count of 0.
    int16_t axeTag = -1, axeResumed = -1, knifeResumed = -1, shovelTag = -1, shovelResumed = -1;
    int axeSaved = -1, knifeSaved = -1;
    std::string knifeAfterContinue;
    bool logSplit = false, axeDrawnResumed = false, shovelDrawnResumed = false, knifeDrawnResumed = false;
    bool secondCutDrawn = false, ropeParted = false;

    Script script;
    ToTheWorkshop(game, script);
    // One stroke of the axe, out to the workshop, which drops the scene, and
    // in again: the puzzle is new and resumes at the second stroke.
    Enter<CWiiAxe>(script, kAxe, "node2_axe");
    // One stroke is followed by a wait for the scene to settle, as the back button is the next
    // click. The tag is then read twice: from memory while still in the scene, and from the save
    // slot once the workshop is up.
    DismissCard<CWiiAxe>(script, "node2_axe")
        .Click(400, 310)
        .Until("the first stroke",
               [] {
                   auto* axe = PuzzleIn<CWiiAxe>("node2_axe");
                   return Settled() && axe && axe->state == 2 && clip::IsStill(axe->clip);
               },
               kSteps)
        .Do("the stroke's tag", [&] { axeTag = GetNodeTag("axe_count"); })
        .Click(kBack.x, kBack.y)
        .Until("the workshop after one stroke", SettledIn("node2_workshop"), 2 * kSteps)
        .Do("the saved stroke", [&] { axeSaved = SavedTag(game.ReadSlot(0), "axe_count"); });
    Enter<CWiiAxe>(script, kAxe, "node2_axe");
    // The card comes up again on the second visit, so the resumed state is read only after it is
    // gone.
    DismissCard<CWiiAxe>(script, "node2_axe").Do("the axe resumed", [&] {
        if (auto* axe = PuzzleIn<CWiiAxe>("node2_axe")) axeResumed = axe->state;
        // The log as one stroke left it.
        axeDrawnResumed = FullyShown("slash_axed1") && Hidden("slash_axed2") && Hidden("slash_axed3");
    });
    // ThreeStrokes cannot be used here, as it expects to start from the first stroke. Stroke 2 has
    // to reach state 3 and stroke 3 state 4. Again only the last is excused from settling.
    for (int stroke = 2; stroke <= 3; ++stroke)
        script.Click(400, 310).Until("stroke " + std::to_string(stroke), [stroke] {
            auto* axe = PuzzleIn<CWiiAxe>("node2_axe");
            return axe && axe->state == stroke + 1 && clip::IsStill(axe->clip) && (stroke == 3 || Settled());
        }, kSteps);
    script.Until("the log split", [&] { return logSplit = FullyShown("slash_axed3"); }, kSteps)
        .Until("the workshop after the axe", SettledIn("node2_workshop"), 2 * kSteps);

    // The shovel is armed again from its tag.
    Enter<CWiiShovel>(script, kShovel, "node2_shovel")
        .Click(380, 340)
        .Until("the first shovelful",
               [] {
                   auto* shovel = PuzzleIn<CWiiShovel>("node2_shovel");
                   return Settled() && shovel && shovel->state == 2 && clip::IsStill(shovel->clip);
               },
               kSteps)
        .Do("the shovel's tag", [&] { shovelTag = GetNodeTag("shovel_count"); })
        .Click(kBack.x, kBack.y)
        .Until("the workshop after one shovelful", SettledIn("node2_workshop"), 2 * kSteps);
    // The second visit makes no stroke. It reads what was restored and leaves, so the shovel stays
    // unfinished for the rest of the test.
    Enter<CWiiShovel>(script, kShovel, "node2_shovel")
        .Do("the shovel re-armed", [&] {
            if (auto* shovel = PuzzleIn<CWiiShovel>("node2_shovel")) shovelResumed = shovel->state;
            shovelDrawnResumed = FullyShown("coal_coal1") && Hidden("coal_coal2") && Hidden("coal_coal3");
        })
        .Click(kBack.x, kBack.y)
        .Until("the workshop again", SettledIn("node2_workshop"), 2 * kSteps);

    // One cut of the knife, then the game left for the main menu and
    // continued from the save: the knife goes on at its second cut.
    Enter<CWiiKnife>(script, kKnife, "node2_knife");
    // The saved cut is read in the main menu, before Continue is clicked, so it shows what the
    // slot held when the game was left. The wait for Continue is much longer than the others,
    // since it covers the load, the knife's scene and its card coming fully up.
    DismissCard<CWiiKnife>(script, "node2_knife")
        .Click(400, 300)
        .Until("the first cut",
               [] {
                   auto* knife = PuzzleIn<CWiiKnife>("node2_knife");
                   return Settled() && knife && knife->state == 2 && clip::IsStill(knife->clip);
               },
               kSteps)
        .Key(platform::vk::Escape)
        .Until("the menu box is up", BoxUp(box_type::kMenu), kSteps)
        .Click(kMainMenu.x, kMainMenu.y)
        .Until("the main menu", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps)
        .Do("the saved cut", [&] { knifeSaved = SavedTag(game.ReadSlot(0), "rope_cuts"); })
        .Click(kContinue.x, kContinue.y)
        .Until("back at the knife", CardState<CWiiKnife>("node2_knife", 2), 20 * kSteps)
        .Do("where the game went on", [&] { knifeAfterContinue = SceneName(); })
        .Click(kFree.x, kFree.y)
        .Until("the card has gone", CardState<CWiiKnife>("node2_knife", 0), kSteps)
        .Do("the knife resumed", [&] {
            if (auto* knife = PuzzleIn<CWiiKnife>("node2_knife")) knifeResumed = knife->state;
            // The rope as the saved cut left it, not whole again.
            knifeDrawnResumed = Hidden("rope_cut0") && FullyShown("rope_cut1") && Hidden("rope_cut2");
        });
    // The last two cuts, the last one parting the rope that is there.
    for (int cut = 2; cut <= 3; ++cut)
        script.Click(400, 300).Until("cut " + std::to_string(cut), [cut] {
            // Cut 2 ends in state 3 and cut 3 in state 4, the count going on from the restored one
            // and not from the start.
            auto* knife = PuzzleIn<CWiiKnife>("node2_knife");
            return knife && knife->state == cut + 1 && clip::IsStill(knife->clip) && (cut == 3 || Settled());
        }, kSteps)
        .Do("the rope after cut " + std::to_string(cut), [&, cut] {
            // Only the second cut is looked at here. The third leaves no picture of its own and is
            // checked by the wait below.
            if (cut == 2) secondCutDrawn = Hidden("rope_cut1") && FullyShown("rope_cut2");
        });
    script.Until("the rope parted",
                 [&] { return ropeParted = Hidden("rope_cut0") && Hidden("rope_cut1") && Hidden("rope_cut2"); },
                 kSteps)
        .Until("the workshop after the knife", SettledIn("node2_workshop"), 2 * kSteps);

    EXPECT_EQ(game.Play(script), 0);
    // The tag counts strokes made and the state names the stroke to come, so a tag of 1 goes with
    // a resumed state of 2. The shovel and the knife follow the same rule.
    EXPECT_EQ(axeTag, 1);
    EXPECT_EQ(axeSaved, 1);
    EXPECT_EQ(axeResumed, 2);
    EXPECT_TRUE(logSplit);
    EXPECT_EQ(shovelTag, 1);
    EXPECT_EQ(shovelResumed, 2);
    EXPECT_EQ(knifeSaved, 1);
    EXPECT_EQ(knifeAfterContinue, "node2_knife");
    EXPECT_EQ(knifeResumed, 2);
    EXPECT_TRUE(axeDrawnResumed);
    EXPECT_TRUE(shovelDrawnResumed);
    EXPECT_TRUE(knifeDrawnResumed);
    EXPECT_TRUE(secondCutDrawn);
    EXPECT_TRUE(ropeParted);
}

// The same three knocks are played twice, with one tag changed between them: while quorvel_awake
// is 0 they lead to the doorstep node7_7b, once it is 1 to the open door node7_door. The doorstep
// visit also tests the map over a scene of another node's group. The line at the open door comes
// up without a click, so the script waits for it and then dismisses it.
TEST(WorkshopPlaythrough, TheDoorOpensOnceQuorvelIsWokenAndTheCrankAndHoseTurnOnce) {
    Game game;
    int knocks[2] = {-1, -1}, knocksAgain[2] = {-1, -1};
    std::string unanswered, answered, cardText, unansweredText;
    int16_t awakeBefore = -1, awakeAfter = -1;
    bool doorOpen = false, mapOnTop = false, markerOnWorkshop = false, workshopMarked = false, mapClosed = false;
    bool windowLit = false, doorTicked = false;
    OnePlay crank, hose;

    Script script;
    ToTheWorkshop(game, script).Do("nobody awake", [&] { awakeBefore = GetNodeTag("quorvel_awake"); });
    // Nobody answers the first knocks: the doorstep under the lit window.
    ThreeKnocks(script, knocks, &cardText)
        .Until("nobody answers", [] { return LineShown() != ""; }, 2 * kSteps)
        .Do("what is said", [&] {
            // LineShown gives the row's name, which the checks compare with "7b02". The spoken
            // text has to be taken from the current row, and that is read only once a line is
            // known to be up.
            unanswered = LineShown();
            unansweredText = gDialogue->currentRow->text;
        })
        .Click(kFree.x, kFree.y)
        .Until("the doorstep", SettledIn("node7_7b"), 2 * kSteps)
        // The map of node 2 opens over the door's group and closes again, by
        // the map button and a right click, then the other way round.
        .Click(kMap.x, kMap.y)
        .Until("the map over the doorstep", SettledIn("node7_node2_map"), kSteps)
        .Do("look at the map", [&] {
            // While the map is open it is the current scene, yet the loader's active scene is
            // still the doorstep below it. Both are compared, so a map that replaced the doorstep
            // instead of lying over it would fail.
            const CScene* below = gLoader->GetActiveScene();
            CGameObject* marker = SceneObject("7b_red");
            mapOnTop = gCurrentScene->layer == 3 && below && below->BaseName() == "node7_7b" && marker &&
                       marker->IsVisible();
            // The doorstep is the workshop's: the marker stands in its room.
            const CGameObject* workshop = SceneObject("map_to_workshop");
            // The doorstep has no room of its own on the map, so its marker is tested against the
            // workshop's click area.
            if (marker && workshop) {
                // A point 16 pixels in from the marker's position is tested, not the position
                // itself. The right and bottom edges are exclusive: with a room from 100 to 200, a
                // marker at 183 gives 199 and is inside, one at 184 gives 200 and is not.
                const int x = int(marker->position.x) + 16, y = int(marker->position.y) + 16;
                const ObjectRect& room = workshop->clickRect;
                markerOnWorkshop = x >= room.left && x < room.right && y >= room.top && y < room.bottom;
            }
        })
        .RightClick(400, 300)
        .Until("the doorstep again", SettledIn("node7_7b"), kSteps)
        .RightClick(400, 300)
        .Until("the map again", SettledIn("node7_node2_map"), kSteps)
        .Click(602, 432)  // its close button
        .Until("the doorstep after the map", SettledIn("node7_7b"), kSteps)
        .Do("the map closed", [&] { mapClosed = true; })
        // A pebble at the window wakes him.
        .Click(400, 136)
        .Until("he wakes", [] { return Settled() && GetNodeTag("quorvel_awake") == 1; }, kSteps)
        .Do("awake", [&] {
            awakeAfter = GetNodeTag("quorvel_awake");
            // The spot must still exist and be hidden. A spot missing from the scene makes the
            // check fail instead of passing for a hidden one.
            CGameObject* spot = SceneObject("window_spot");
            windowLit = FullyShown("window_awake") && spot && !spot->IsVisible();
        })
        .Click(kBack.x, kBack.y)
        .Until("the workshop after the doorstep", SettledIn("node2_workshop"), 2 * kSteps)
        // The workshop has its own room on the map.
        .Click(kMap.x, kMap.y)
        .Until("the map over the workshop", SettledIn("node2_map"), kSteps)
        .Do("look at the map", [&] {
            // Both markers have to be found. If the vault's were renamed, its absence would
            // otherwise look like a marker correctly hidden.
            CGameObject* marker = SceneObject("workshop_red");
            CGameObject* vault = SceneObject("vault_red");
            workshopMarked = marker && marker->IsVisible() && vault && !vault->IsVisible();
        })
        .RightClick(400, 300)
        .Until("the workshop after the map", SettledIn("node2_workshop"), kSteps);
    // Now the knocks open the door, where he says so.
    ThreeKnocks(script, knocksAgain)
        .Until("the open door",
               [] { return SceneName() == "node7_door" && gInterface->fadeMode == 0 && gLoader->loadState == 0; },
               2 * kSteps)
        .Do("look at the door", [&] { doorOpen = true; })
        .Until("the door's line", [] { return LineShown() != ""; }, 2 * kSteps)
        .Do("what is said", [&] { answered = LineShown(); })
        .Click(kFree.x, kFree.y)
        .Until("the workshop after the door", SettledIn("node2_workshop"), 2 * kSteps)
        .Do("the door's tick", [&] { doorTicked = FullyShown("done_knock"); });

    Enter<CWiiCrank>(script, kCrank, "node2_crank");
    DismissCard<CWiiCrank>(script, "node2_crank");
    // The card has to be dismissed first, because PlayOnce sends a single click and expects that
    // click to start the clip.
    PlayOnce<CWiiCrank>(script, "node2_crank", {280, 290}, "sounds\\crank.wav", "crank_done", crank);
    Enter<CWiiHose>(script, kHose, "node2_hose");
    DismissCard<CWiiHose>(script, "node2_hose");
    PlayOnce<CWiiHose>(script, "node2_hose", {250, 350}, "sounds\\hose_crank.wav", "hose_done", hose);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_EQ(awakeBefore, 0);
    // The counts begin again at 1 in the second round, as the puzzle is entered anew; compare
    // knocksAgain below.
    EXPECT_EQ(knocks[0], 1);
    EXPECT_EQ(knocks[1], 2);
    EXPECT_EQ(unanswered, "7b02");
    // Whom the door belongs to is told before he is named as up at last.
    EXPECT_NE(cardText.find("Quorvel"), std::string::npos) << cardText;
    EXPECT_NE(unansweredText.find("Quorvel"), std::string::npos) << unansweredText;
    EXPECT_TRUE(mapOnTop);
    EXPECT_TRUE(markerOnWorkshop);
    EXPECT_TRUE(workshopMarked);
    EXPECT_TRUE(mapClosed);
    EXPECT_EQ(awakeAfter, 1);
    EXPECT_TRUE(windowLit);
    EXPECT_EQ(knocksAgain[0], 1);
    EXPECT_EQ(knocksAgain[1], 2);
    EXPECT_TRUE(doorOpen);
    EXPECT_EQ(answered, "7b03");
    EXPECT_TRUE(doorTicked);
    ExpectPlayedOnce(crank, "the crank");
    ExpectPlayedOnce(hose, "the hose");
}

// The crank's tutorial comes only in node 1: the garden's well, once.
TEST(WorkshopPlaythrough, TheWellsCrankInNode1BringsItsTutorialOnce) {
    Game game;
    std::string tutorial;
    int16_t tagWithTutorial = -1, stateWithTutorial = -1;
    bool noTutorialAgain = false;
    OnePlay first;
    // Stays at -1 unless the well's scene is seen current during the second click on the well,
    // when it is set to 0.
    int16_t secondEnd = -1;

    // The first point is the well in the garden, the second the crank inside the well's scene. The
    // crank sits where the workshop's does, at 280, 290.
    const Button well{320, 320}, crankAt{280, 290};
    Script script;
    // Escape closes only the hall's tutorial; later ones still come.
    ToTheHall(script, "Ada", nullptr, platform::vk::Escape)
        .Click(680, 300)  // the garden door
        .Until("the garden", SettledIn("node1_garden"), kSteps);
    // The card comes first and the tutorial after it, so the card has to be dismissed before the
    // tutorial can be waited for.
    Enter<CWiiCrank>(script, well, "node1_well");
    DismissCard<CWiiCrank>(script, "node1_well")
        .Until("the crank's tutorial", TutorialUp, kSteps)
        .Do("read the tutorial", [&] {
            // The message, the tag and the state are read together while the panel is up: the tag
            // must already be 1 and the crank still unturned at 0.
            tutorial = gInterface->tutorialPanel->message;
            tagWithTutorial = GetNodeTag("tut_wii");
            if (auto* crank = PuzzleIn<CWiiCrank>("node1_well")) stateWithTutorial = crank->state;
        })
        // Escape closes the panel and, with nothing running, opens the menu
        // box too; "resume" goes back to the crank.
        .Key(platform::vk::Escape)
        .Until("the menu box over the crank", BoxUp(box_type::kMenu), kSteps)
        .Click(380, 242)  // resume
        .Until("the tutorial closed",
               [] { return Settled() && NoBox() && gInterface->tutorialPanel == nullptr; }, kSteps)
        .Click(crankAt.x, crankAt.y)
        .Frames(2)
        .Do("the crank plays", [&] { first.sound = Playing("sounds\\crank.wav"); })
        .Until("the crank played",
               [&] {
                   // PlayOnce does not fit here. Mara's line comes between the raised lid and the
                   // way back, and the scene beyond is the garden, which has no workshop tick.
                   auto* crank = PuzzleIn<CWiiCrank>("node1_well");
                   if (crank) first.end = crank->state;
                   return crank && crank->state == 99;
               },
               kSteps)
        .Until("the lid raised", [&] { return first.shown = FullyShown("crank_done"); }, kSteps)
        .Until("Mara on the turned well", RowUp("well_up"), 20 * kSteps)
        .Click(400, 560)  // her voice ends it only in real time
        .Until("the garden after the well", SettledIn("node1_garden"), 2 * kSteps);
    // Turned, the well answers with its lid up and no tutorial, its crank
    // not played again.
    script.Click(well.x, well.y)
        .Until("the well shown turned",
               [&] {
                   // Checked at every poll, so that even a short visit to the well's scene on the
                   // way to the solved picture is noticed.
                   if (SceneName() == "node1_well") secondEnd = 0;
                   return FullyShown("won_well") && RowUp("gen_won")();
               },
               kSteps)
        .Do("no tutorial", [&] { noTutorialAgain = gInterface->tutorialPanel == nullptr; })
        .Until("the garden free again", [] { return SettledIn("node1_garden")() && Hidden("won_well"); }, 20 * kSteps);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_EQ(tutorial, "Some things work with one click: the crank turns once round.");
    EXPECT_EQ(tagWithTutorial, 1);
    EXPECT_EQ(stateWithTutorial, 0);
    ExpectPlayedOnce(first, "the well's crank", false);
    EXPECT_TRUE(noTutorialAgain);
    EXPECT_EQ(secondEnd, -1);  // the well's scene not entered again
}

// The two windows share a sound but not a command: one handle's script sends "start", the other's
// "crank". The test sends the second window the first one's word and expects it to be ignored.
TEST(WorkshopPlaythrough, EachWindowOpensOnItsOwnHandlesWord) {
    Game game;
    bool barWithWindow = false;
    int16_t secondAfterStart = -1;
    OnePlay first, second;

    Script script;
    ToTheWorkshop(game, script);
    Enter<CWiiCrankWin1>(script, kWindow1, "node2_window1").Do("no card, and the bar stays", [&] {
        // The card state is read straight after entering, with no dismissal before it: 0 here
        // means that no card came up. The bar stays on, unlike with the axe.
        auto* window = PuzzleIn<CWiiCrankWin1>("node2_window1");
        barWithWindow = window && window->cardState == 0 && BarActive();
    });
    // The handle's hot spot sends "start".
    PlayOnce<CWiiCrankWin1>(script, "node2_window1", {480, 424}, "sounds\\wincrank.wav", "window1_open", first);

    Enter<CWiiCrankWin2>(script, kWindow2, "node2_window2")
        .Do("\"start\" is not this crank's word", [] { gEventLoop->RunScript("action start", nullptr); })
        .Until("the start has run", Settled, kSteps)
        .Do("still waiting", [&] {
            // Read after a wait for the script to finish. A state of 0 taken earlier would only
            // show that the command had not run yet.
            if (auto* window = PuzzleIn<CWiiCrankWin2>("node2_window2")) secondAfterStart = window->state;
        });
    // This handle sends "crank".
    PlayOnce<CWiiCrankWin2>(script, "node2_window2", {320, 424}, "sounds\\wincrank.wav", "window2_open", second);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(barWithWindow);
    ExpectPlayedOnce(first, "the first window");
    EXPECT_EQ(secondAfterStart, 0);
    ExpectPlayedOnce(second, "the second window");
}

// A click switches the shaking on and the next one switches it off. The value is read just after
// the stop and again sixty frames later, then shaking goes on until the pot is full.
TEST(WorkshopPlaythrough, OnlyShakingTimeCountsForTheShakerAndTheFire) {
    Game game;
    bool shakerCardUp = false, barOffWhileShaking = false, shakeSound = false, stoppedStill = false;
    bool potFull = false, fireBar = false, fireLit = false, shakerTicked = false, fireTicked = false;
    float firstShake = -1.0f, afterPause = -1.0f;

    Script script;
    ToTheWorkshop(game, script);
    Enter<CWiiShaker>(script, kShaker, "node2_shaker");
    DismissCard<CWiiShaker>(script, "node2_shaker")
        .Do("the card came with the start", [&] {
            // Reaching this step is the proof: DismissCard has by then seen the card fully up and
            // gone again, without a click on a start button.
            shakerCardUp = true;
            barOffWhileShaking = !BarActive();
        })
        .Click(kFree.x, kFree.y)  // shake
        .Frames(60)
        .Do("shaking", [&] {
            auto* shaker = PuzzleIn<CWiiShaker>("node2_shaker");
            // A running clip is not enough, its sound has to play too. The pause is checked the
            // same way round below: clip paused and sound silent.
            shakeSound = shaker && shaker->clip && shaker->clip->paused == 0 && Playing("sounds\\salt_shake_1.wav");
        })
        .Click(kFree.x, kFree.y)  // stop
        .Frames(2)
        .Do("stopped", [&] {
            if (auto* shaker = PuzzleIn<CWiiShaker>("node2_shaker")) firstShake = shaker->value;
        })
        .Frames(60)
        .Do("still stopped", [&] {
            auto* shaker = PuzzleIn<CWiiShaker>("node2_shaker");
            // Leaving early keeps afterPause at -1, which cannot equal a first reading above 0.5,
            // so a missing puzzle fails the comparison.
            if (!shaker || !shaker->clip) return;
            afterPause = shaker->value;
            stoppedStill = shaker->clip->paused != 0 && !Playing("sounds\\salt_shake_1.wav");
        })
        .Click(kFree.x, kFree.y)  // shake again until the pot is full
        .Until("the pot full", [&] { return potFull = FullyShown("salt_full"); }, 2 * kSteps)
        .Until("the workshop after the shaker", SettledIn("node2_workshop"), 2 * kSteps)
        .Do("the shaker's tick", [&] { shakerTicked = FullyShown("done_shaker"); });

    // The fire needs one click and no second to stop it. It keeps the inventory bar, where the
    // shaker takes it away.
    Enter<CWiiFire>(script, kFire, "node2_fire");
    DismissCard<CWiiFire>(script, "node2_fire")
        .Do("the fire keeps the bar", [&] { fireBar = BarActive(); })
        .Click(kFree.x, kFree.y)  // fan
        .Until("the fire lit", [&] { return fireLit = FullyShown("fire_lit"); }, kSteps)
        .Until("the workshop after the fire", SettledIn("node2_workshop"), 2 * kSteps)
        .Do("the fire's tick", [&] { fireTicked = FullyShown("done_fire"); });

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(shakerCardUp);
    EXPECT_TRUE(barOffWhileShaking);
    EXPECT_TRUE(shakeSound);
    // Sixty frames of 16 ms make 0.96 s of shaking. The range is wide on purpose of the frames
    // around the clicks, but a value that did not count, or jumped to the end, falls outside it.
    EXPECT_GT(firstShake, 0.5f);
    EXPECT_LT(firstShake, 5.0f);
    // Exact equality of floats is meant: a paused shaker must leave the value untouched, and even
    // one frame added during the pause would show.
    EXPECT_EQ(afterPause, firstShake);  // time not shaken does not count
    EXPECT_TRUE(stoppedStill);
    EXPECT_TRUE(potFull);
    EXPECT_TRUE(fireBar);
    EXPECT_TRUE(fireLit);
    EXPECT_TRUE(shakerTicked);
    EXPECT_TRUE(fireTicked);
}

// The skip's charge is set half a unit short of full and the game fills the rest itself. That
// spares the long wait but still tests that the scene offers its skip, since the button is clicked
// only once it is enabled.
TEST(WorkshopPlaythrough, ThePineappleEndsOnlyBySkipAndTheRopeAfterItsCard) {
    Game game;
    bool activeAtStart = false, barOff = false, stillAfterClick = false, skipOffered = false;
    bool ropeStillTied = false, ropeLoose = false, pineappleTicked = false, pineappleCut = false, ropeTicked = false;

    Script script;
    ToTheWorkshop(game, script);
    Enter<CWiiPineapple>(script, kPineapple, "node2_pineapple")
        .Do("the pineapple started", [&] {
            auto* pineapple = PuzzleIn<CWiiPineapple>("node2_pineapple");
            // The pineapple has no card. It has to be active with its clip visible as soon as the
            // scene has settled.
            activeAtStart = pineapple && pineapple->active != 0 && pineapple->clip && pineapple->clip->visible != 0;
            barOff = !BarActive();
        })
        .Click(400, 300)
        .Frames(30)
        .Do("a click does nothing", [&] {
            // Thirty frames after the click the scene has to be settled with the puzzle still in
            // it; a click that ended it would have led away.
            stillAfterClick = Settled() && PuzzleIn<CWiiPineapple>("node2_pineapple") != nullptr;
        })
        // The charge fills while the scene offers its skip.
        .Do("nearly charged", [] { gInterface->skipCharge = kFullSkipCharge - 0.5f; })
        .Until("the skip button ready",
               [&] { return skipOffered = gInterface->IsButtonEnabled(kSkipButton); }, kSteps)
        .Click(kSkip.x, kSkip.y)
        .Until("the workshop after the pineapple", SettledIn("node2_workshop"), 2 * kSteps)
        .Do("the pineapple's tick", [&] { pineappleTicked = FullyShown("done_pineapple"); })
        // In again: it lies cut, and nothing starts.
        .Click(kPineapple.x, kPineapple.y)
        .Until("the cut pineapple", [] { return SettledIn("node2_pineapple")(); }, 2 * kSteps)
        .Frames(30)
        .Do("look at it", [&] {
            // The puzzle object is there on the second visit too, so its being inactive is what
            // shows that nothing started. The thirty frames before this give it time to start if
            // it were going to.
            auto* pineapple = PuzzleIn<CWiiPineapple>("node2_pineapple");
            pineappleCut = FullyShown("pineapple_cut") && pineapple && pineapple->active == 0;
        })
        .Click(kBack.x, kBack.y)
        .Until("the workshop after the cut pineapple", SettledIn("node2_workshop"), 2 * kSteps);

    // One point serves both clicks. The first, on the card, must leave rope_tied up, and the
    // second must bring rope_loose.
    const Button rope{400, 342};
    Enter<CWiiRope>(script, kRope, "node2_rope");
    DismissCard<CWiiRope>(script, "node2_rope", rope)  // a click on the rope only takes the card away
        .Do("the rope still tied", [&] { ropeStillTied = FullyShown("rope_tied") && Hidden("rope_loose"); })
        .Click(rope.x, rope.y)
        .Until("the rope cut", [&] { return ropeLoose = FullyShown("rope_loose"); }, kSteps)
        .Until("the workshop after the rope", SettledIn("node2_workshop"), 2 * kSteps)
        .Do("the rope's tick", [&] { ropeTicked = FullyShown("done_rope"); });

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(activeAtStart);
    EXPECT_TRUE(barOff);
    EXPECT_TRUE(stillAfterClick);
    EXPECT_TRUE(skipOffered);
    EXPECT_TRUE(ropeStillTied);
    EXPECT_TRUE(ropeLoose);
    EXPECT_TRUE(pineappleTicked);
    EXPECT_TRUE(pineappleCut);
    EXPECT_TRUE(ropeTicked);
}

// The digits in the crane's object names are the hook's three positions. Some clicks are meant to
// do nothing, such as left at the first position and hook at the second. The waits that follow
// them would fail if they had moved the hook or lifted the crate.
TEST(WorkshopPlaythrough, TheCraneMovesItsHookLiftsTheCrateAndIsLeft) {
    Game game;
    bool craneScreen = false, barOff = false, atSecond = false, atThird = false, lifted = false, lowered = false;
    bool home = false, barBack = false, hatchFound = false, ticked = false, liftedAgain = false;

    const Button left{310, 477}, right{430, 477}, hook{580, 477};
    Script script;
    ToTheWorkshop(game, script);
    Enter<CCraneControl>(script, kCrane, "node2_crane")
        .Do("the crane screen", [&] {
            auto* crane = PuzzleIn<CCraneControl>("node2_crane");
            // The left button of the second position has to be hidden as well, since the hook is
            // at the first.
            craneScreen = crane && crane->cardState == 0 && FullyShown("crane_hook1") && Hidden("crane_hook2") &&
                          Hidden("crane_left2");
            barOff = !BarActive();
        })
        .Click(left.x, left.y)  // nothing further left
        .Click(right.x, right.y)
        .Until("the hook in the middle",
               [&] { return atSecond = Settled() && FullyShown("crane_hook2") && Hidden("crane_hook1"); }, kSteps)
        .Click(hook.x, hook.y)  // nothing to lift here
        .Click(right.x, right.y)
        .Until("the hook over the crate",
               [&] {
                   // Arriving over the crate must not lift it: the picture of the crate on the
                   // ground still has to be up, which also rules out an effect of the hook click
                   // made in the middle.
                   return atThird = Settled() && FullyShown("crane_hook3") && Hidden("crane_hook2") &&
                                    FullyShown("crane_crate_down");
               }, kSteps)
        .Click(hook.x, hook.y)
        .Until("the crate lifted",
               [&] { return lifted = Settled() && FullyShown("crane_crate_up") && Hidden("crane_crate_down"); }, kSteps)
        .Do("under the crate", [&] { hatchFound = FullyShown("crane_hatch") && GetNodeTag("crane_done") == 1; })
        .Click(hook.x, hook.y)
        .Until("the crate lowered",
               [&] { return lowered = Settled() && FullyShown("crane_crate_down") && FullyShown("crane_hook3"); }, kSteps)
        .Click(left.x, left.y)
        .Until("the hook in the middle again", [] { return Settled() && FullyShown("crane_hook2"); }, kSteps)
        .Click(left.x, left.y)
        .Until("the hook home", [&] { return home = Settled() && FullyShown("crane_hook1") && Hidden("crane_hook2"); },
               kSteps)
        .Click(kBack.x, kBack.y)
        .Until("the workshop after the crane", SettledIn("node2_workshop"), 2 * kSteps)
        .Do("the bar is back", [&] {
            // Read only after the way back, as the crane's screen switches the bar off while it is
            // open.
            barBack = BarActive();
            ticked = FullyShown("done_crane");
        })
        // In again: the crate hangs lifted over the open hatch, ready to be lowered.
        .Click(kCrane.x, kCrane.y)
        .Until("the crane screen again", [] { return Settled() && PuzzleIn<CCraneControl>("node2_crane"); }, 2 * kSteps)
        .Do("the crane as it was left", [&] {
            // The crate was lowered and the hook brought home before leaving, yet the second visit
            // has to show the crate lifted at the third position. The button that lowers it must
            // be visible and the first position's right button hidden, so the buttons agree with
            // the picture.
            CGameObject* lower = SceneObject("crane_lower3");
            CGameObject* right1 = SceneObject("crane_right1");
            liftedAgain = FullyShown("crane_crate_up") && FullyShown("crane_hatch") && Hidden("crane_hook1") &&
                          Hidden("crane_crate_down") && lower && lower->IsVisible() && right1 && !right1->IsVisible();
        });

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(craneScreen);
    EXPECT_TRUE(barOff);
    EXPECT_TRUE(atSecond);
    EXPECT_TRUE(atThird);
    EXPECT_TRUE(lifted);
    EXPECT_TRUE(lowered);
    EXPECT_TRUE(home);
    EXPECT_TRUE(barBack);
    EXPECT_TRUE(hatchFound);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(liftedAgain);
}
