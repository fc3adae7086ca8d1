// The workshop off the vault played through the real program: every clip
// puzzle won from its scene, and the crane screen's buttons played and the
// screen left again.
#include <gtest/gtest.h>

#include <string>

#include "engine/bink_object.h"
#include "engine/game_object.h"
#include "playthrough_harness.h"
#include "puzzles/clip_support.h"
#include "puzzles/counted_puzzles.h"
#include "puzzles/crank_puzzles.h"
#include "puzzles/pineapple_rope.h"
#include "puzzles/script_screens.h"
#include "puzzles/shaking_puzzles.h"
#include "puzzles/stroke_puzzles.h"
#include "runtime/interface.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "sample_steps.h"

using namespace playthrough;

namespace {

// Screen pixels of the workshop's buttons, the scenes' "Back" and a free
// place to click.
struct Button {
    int x, y;
};
constexpr Button kWorkshop{105, 194};  // in the vault
constexpr Button kAxe{160, 157}, kKnife{400, 157}, kShovel{640, 157};
constexpr Button kKnock{160, 227}, kCrank{400, 227}, kHose{640, 227};
constexpr Button kWindow1{160, 297}, kWindow2{400, 297}, kShaker{640, 297};
constexpr Button kFire{160, 367}, kPineapple{400, 367}, kRope{640, 367};
constexpr Button kCrane{400, 437};
constexpr Button kBack{80, 487};
constexpr Button kFree{600, 300};
constexpr Button kSkip{753, 34};

template <class Puzzle>
Puzzle* PuzzleIn(const char* scene) {
    if (!gCurrentScene || SceneName() != scene || !gCurrentScene->puzzle) return nullptr;
    return dynamic_cast<Puzzle*>(gCurrentScene->puzzle.get());
}

CGameObject* Object(const char* name) { return gCurrentScene ? gCurrentScene->FindObject(name, 1, 0) : nullptr; }

// Shown and fully faded in.
bool Shown(const char* name) {
    const CGameObject* object = Object(name);
    return object && object->visible != 0 && object->fadeMode == 0 && object->alpha == 255;
}

bool Hidden(const char* name) {
    const CGameObject* object = Object(name);
    return object && object->visible == 0;
}

bool BarActive() { return gInterface && gInterface->IsInventoryBarActive(); }

Script& ToTheWorkshop(Script& script) {
    return ToTheHall(script, "Ada")
        .Do("to the vault", [] { gEventLoop->RunScript("fade out, scene node2_vault, fade in", nullptr); })
        .Until("the vault", SettledIn("node2_vault"), kSteps)
        .Click(kWorkshop.x, kWorkshop.y)
        .Until("the workshop", SettledIn("node2_workshop"), 2 * kSteps);
}

template <class Puzzle>
Script& Enter(Script& script, Button button, const char* scene) {
    return script.Click(button.x, button.y)
        .Until(std::string("the puzzle of ") + scene, [scene] { return Settled() && PuzzleIn<Puzzle>(scene); },
               2 * kSteps);
}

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
    return script.Until(std::string("the card of ") + scene, CardState<Puzzle>(scene, 2), kSteps)
        .Click(at.x, at.y)
        .Until(std::string("the card of ") + scene + " has gone", CardState<Puzzle>(scene, 0), kSteps);
}

// Three strokes, each a click once the last one's clip and script are over.
template <class Puzzle>
Script& ThreeStrokes(Script& script, const char* scene, Button at, int16_t (&states)[3]) {
    for (int i = 0; i < 3; ++i)
        script.Click(at.x, at.y)
            .Until(std::string(scene) + " stroke " + std::to_string(i + 1),
                   [scene, i] {
                       auto* puzzle = PuzzleIn<Puzzle>(scene);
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
    int16_t end = -1;
    bool shown = false;
};

// A click that plays the clip once, and the end event's picture, which then
// leads back to the workshop.
template <class Puzzle>
Script& PlayOnce(Script& script, const char* scene, Button at, const char* sound, const char* shows, OnePlay& looks) {
    return script.Click(at.x, at.y)
        .Frames(2)
        .Do(std::string(scene) + " plays", [sound, &looks] { looks.sound = Playing(sound); })
        .Until(std::string(scene) + " played",
               [scene, &looks] {
                   auto* puzzle = PuzzleIn<Puzzle>(scene);
                   if (puzzle) looks.end = puzzle->state;
                   return puzzle && puzzle->state == 99;
               },
               kSteps)
        .Until(std::string(scene) + " shows " + shows, [shows, &looks] { return looks.shown = Shown(shows); }, kSteps)
        .Until(std::string("the workshop after ") + scene, SettledIn("node2_workshop"), 2 * kSteps);
}

void ExpectPlayedOnce(const OnePlay& looks, const char* what) {
    EXPECT_TRUE(looks.sound) << what;
    EXPECT_EQ(looks.end, 99) << what;
    EXPECT_TRUE(looks.shown) << what;
}

}  // namespace

TEST(WorkshopPlaythrough, TheAxeKnifeAndShovelTakeThreeStrokesEach) {
    Game game;
    int16_t axe[3] = {}, knife[3] = {}, shovel[3] = {};
    int16_t shovelArmed = -1;
    bool dustpanShown = false, barOffWhileShovelling = false, logSplit = false, ropeParted = false, heapFull = false;
    bool axeBarOff = false;

    Script script;
    ToTheWorkshop(script);
    Enter<CWiiAxe>(script, kAxe, "node2_axe");
    DismissCard<CWiiAxe>(script, "node2_axe").Do("the axe keeps no bar", [&] { axeBarOff = !BarActive(); });
    ThreeStrokes<CWiiAxe>(script, "node2_axe", {400, 310}, axe)
        .Until("the log split", [&] { return logSplit = Shown("slash_axed3") && Hidden("slash_axed2"); }, kSteps)
        .Until("the workshop after the axe", SettledIn("node2_workshop"), 2 * kSteps);

    Enter<CWiiKnife>(script, kKnife, "node2_knife");
    DismissCard<CWiiKnife>(script, "node2_knife");
    ThreeStrokes<CWiiKnife>(script, "node2_knife", {400, 300}, knife)
        .Until("the rope parted",
               [&] { return ropeParted = Hidden("rope_cut0") && Hidden("rope_cut1") && Hidden("rope_cut2"); }, kSteps)
        .Until("the workshop after the knife", SettledIn("node2_workshop"), 2 * kSteps);

    // No card: entering arms the shovel and brings out the dustpan.
    Enter<CWiiShovel>(script, kShovel, "node2_shovel")
        .Do("the shovel armed", [&] {
            auto* puzzle = PuzzleIn<CWiiShovel>("node2_shovel");
            shovelArmed = puzzle->state;
            dustpanShown = puzzle->clip && puzzle->clip->visible != 0;
            barOffWhileShovelling = !BarActive();
        });
    ThreeStrokes<CWiiShovel>(script, "node2_shovel", {380, 340}, shovel)
        .Until("the scuttle full", [&] { return heapFull = Shown("coal_coal3") && Hidden("coal_coal2"); }, kSteps)
        .Until("the workshop after the shovel", SettledIn("node2_workshop"), 2 * kSteps);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(axeBarOff);
    for (int i = 0; i < 3; ++i) {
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
}

TEST(WorkshopPlaythrough, TheDoorOpensOnTheThirdKnockAndTheCrankAndHoseTurnOnce) {
    Game game;
    int knocks[2] = {-1, -1};
    bool doorOpen = false;
    OnePlay crank, hose;

    Script script;
    ToTheWorkshop(script);
    Enter<CWiiKnock>(script, kKnock, "node2_knock");
    DismissCard<CWiiKnock>(script, "node2_knock");
    for (int i = 0; i < 3; ++i) {
        script.Click(420, 260);
        if (i < 2)
            script
                .Until("knock " + std::to_string(i + 1),
                       [i] {
                           auto* knock = PuzzleIn<CWiiKnock>("node2_knock");
                           return Settled() && knock && knock->count == i + 1 && knock->state == 0;
                       },
                       kSteps)
                .Do("count the knock", [&knocks, i] {
                    if (auto* knock = PuzzleIn<CWiiKnock>("node2_knock")) knocks[i] = knock->count;
                });
    }
    script
        .Until("the open door",
               [] { return SceneName() == "node7_door" && gInterface->fadeMode == 0 && gLoader->loadState == 0; },
               2 * kSteps)
        .Do("look at the door", [&] { doorOpen = true; })
        .Until("the workshop after the door", SettledIn("node2_workshop"), 2 * kSteps);

    Enter<CWiiCrank>(script, kCrank, "node2_crank");
    DismissCard<CWiiCrank>(script, "node2_crank");
    PlayOnce<CWiiCrank>(script, "node2_crank", {280, 290}, "sounds\\crank.wav", "crank_done", crank);
    Enter<CWiiHose>(script, kHose, "node2_hose");
    DismissCard<CWiiHose>(script, "node2_hose");
    PlayOnce<CWiiHose>(script, "node2_hose", {250, 350}, "sounds\\hose_crank.wav", "hose_done", hose);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_EQ(knocks[0], 1);
    EXPECT_EQ(knocks[1], 2);
    EXPECT_TRUE(doorOpen);
    ExpectPlayedOnce(crank, "the crank");
    ExpectPlayedOnce(hose, "the hose");
}

TEST(WorkshopPlaythrough, EachWindowOpensOnItsOwnHandlesWord) {
    Game game;
    bool barWithWindow = false;
    int16_t secondAfterStart = -1;
    OnePlay first, second;

    Script script;
    ToTheWorkshop(script);
    Enter<CWiiCrankWin1>(script, kWindow1, "node2_window1").Do("no card, and the bar stays", [&] {
        auto* window = PuzzleIn<CWiiCrankWin1>("node2_window1");
        barWithWindow = window && window->cardState == 0 && BarActive();
    });
    // The handle's hot spot sends "start".
    PlayOnce<CWiiCrankWin1>(script, "node2_window1", {480, 424}, "sounds\\wincrank.wav", "window1_open", first);

    Enter<CWiiCrankWin2>(script, kWindow2, "node2_window2")
        .Do("\"start\" is not this crank's word", [] { gEventLoop->RunScript("action start", nullptr); })
        .Until("the start has run", Settled, kSteps)
        .Do("still waiting", [&] {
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

TEST(WorkshopPlaythrough, OnlyShakingTimeCountsForTheShakerAndTheFire) {
    Game game;
    bool shakerCardUp = false, barOffWhileShaking = false, shakeSound = false, stoppedStill = false;
    bool potFull = false, fireBar = false, fireLit = false;
    float firstShake = -1.0f, afterPause = -1.0f;

    Script script;
    ToTheWorkshop(script);
    Enter<CWiiShaker>(script, kShaker, "node2_shaker");
    DismissCard<CWiiShaker>(script, "node2_shaker")
        .Do("the card came with the start", [&] {
            shakerCardUp = true;
            barOffWhileShaking = !BarActive();
        })
        .Click(kFree.x, kFree.y)  // shake
        .Frames(60)
        .Do("shaking", [&] {
            auto* shaker = PuzzleIn<CWiiShaker>("node2_shaker");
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
            if (!shaker || !shaker->clip) return;
            afterPause = shaker->value;
            stoppedStill = shaker->clip->paused != 0 && !Playing("sounds\\salt_shake_1.wav");
        })
        .Click(kFree.x, kFree.y)  // shake again until the pot is full
        .Until("the pot full", [&] { return potFull = Shown("salt_full"); }, 2 * kSteps)
        .Until("the workshop after the shaker", SettledIn("node2_workshop"), 2 * kSteps);

    Enter<CWiiFire>(script, kFire, "node2_fire");
    DismissCard<CWiiFire>(script, "node2_fire")
        .Do("the fire keeps the bar", [&] { fireBar = BarActive(); })
        .Click(kFree.x, kFree.y)  // fan
        .Until("the fire lit", [&] { return fireLit = Shown("fire_lit"); }, kSteps)
        .Until("the workshop after the fire", SettledIn("node2_workshop"), 2 * kSteps);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(shakerCardUp);
    EXPECT_TRUE(barOffWhileShaking);
    EXPECT_TRUE(shakeSound);
    EXPECT_GT(firstShake, 0.5f);
    EXPECT_LT(firstShake, 5.0f);
    EXPECT_EQ(afterPause, firstShake);  // time not shaken does not count
    EXPECT_TRUE(stoppedStill);
    EXPECT_TRUE(potFull);
    EXPECT_TRUE(fireBar);
    EXPECT_TRUE(fireLit);
}

TEST(WorkshopPlaythrough, ThePineappleEndsOnlyBySkipAndTheRopeAfterItsCard) {
    Game game;
    bool activeAtStart = false, barOff = false, stillAfterClick = false, skipOffered = false;
    bool ropeStillTied = false, ropeLoose = false;

    Script script;
    ToTheWorkshop(script);
    Enter<CWiiPineapple>(script, kPineapple, "node2_pineapple")
        .Do("the pineapple started", [&] {
            auto* pineapple = PuzzleIn<CWiiPineapple>("node2_pineapple");
            activeAtStart = pineapple && pineapple->active != 0 && pineapple->clip && pineapple->clip->visible != 0;
            barOff = !BarActive();
        })
        .Click(400, 300)
        .Frames(30)
        .Do("a click does nothing", [&] {
            stillAfterClick = Settled() && PuzzleIn<CWiiPineapple>("node2_pineapple") != nullptr;
        })
        // The charge fills while the scene offers its skip.
        .Do("nearly charged", [] { gInterface->skipCharge = kFullSkipCharge - 0.5f; })
        .Until("the skip button ready",
               [&] { return skipOffered = gInterface->IsButtonEnabled(kSkipButton); }, kSteps)
        .Click(kSkip.x, kSkip.y)
        .Until("the workshop after the pineapple", SettledIn("node2_workshop"), 2 * kSteps);

    const Button rope{400, 342};
    Enter<CWiiRope>(script, kRope, "node2_rope");
    DismissCard<CWiiRope>(script, "node2_rope", rope)  // a click on the rope only takes the card away
        .Do("the rope still tied", [&] { ropeStillTied = Shown("rope_tied") && Hidden("rope_loose"); })
        .Click(rope.x, rope.y)
        .Until("the rope cut", [&] { return ropeLoose = Shown("rope_loose"); }, kSteps)
        .Until("the workshop after the rope", SettledIn("node2_workshop"), 2 * kSteps);

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(activeAtStart);
    EXPECT_TRUE(barOff);
    EXPECT_TRUE(stillAfterClick);
    EXPECT_TRUE(skipOffered);
    EXPECT_TRUE(ropeStillTied);
    EXPECT_TRUE(ropeLoose);
}

TEST(WorkshopPlaythrough, TheCraneMovesItsHookLiftsTheCrateAndIsLeft) {
    Game game;
    bool craneScreen = false, barOff = false, atSecond = false, atThird = false, lifted = false, lowered = false;
    bool home = false, barBack = false;

    const Button left{310, 477}, right{430, 477}, hook{580, 477};
    Script script;
    ToTheWorkshop(script);
    Enter<CCraneControl>(script, kCrane, "node2_crane")
        .Do("the crane screen", [&] {
            auto* crane = PuzzleIn<CCraneControl>("node2_crane");
            craneScreen = crane && crane->cardState == 0 && Shown("crane_hook1") && Hidden("crane_hook2") &&
                          Hidden("crane_left2");
            barOff = !BarActive();
        })
        .Click(left.x, left.y)  // nothing further left
        .Click(right.x, right.y)
        .Until("the hook in the middle",
               [&] { return atSecond = Settled() && Shown("crane_hook2") && Hidden("crane_hook1"); }, kSteps)
        .Click(hook.x, hook.y)  // nothing to lift here
        .Click(right.x, right.y)
        .Until("the hook over the crate",
               [&] {
                   return atThird = Settled() && Shown("crane_hook3") && Hidden("crane_hook2") &&
                                    Shown("crane_crate_down");
               }, kSteps)
        .Click(hook.x, hook.y)
        .Until("the crate lifted",
               [&] { return lifted = Settled() && Shown("crane_crate_up") && Hidden("crane_crate_down"); }, kSteps)
        .Click(hook.x, hook.y)
        .Until("the crate lowered",
               [&] { return lowered = Settled() && Shown("crane_crate_down") && Shown("crane_hook3"); }, kSteps)
        .Click(left.x, left.y)
        .Until("the hook in the middle again", [] { return Settled() && Shown("crane_hook2"); }, kSteps)
        .Click(left.x, left.y)
        .Until("the hook home", [&] { return home = Settled() && Shown("crane_hook1") && Hidden("crane_hook2"); },
               kSteps)
        .Click(kBack.x, kBack.y)
        .Until("the workshop after the crane", SettledIn("node2_workshop"), 2 * kSteps)
        .Do("the bar is back", [&] { barBack = BarActive(); });

    EXPECT_EQ(game.Play(script), 0);
    EXPECT_TRUE(craneScreen);
    EXPECT_TRUE(barOff);
    EXPECT_TRUE(atSecond);
    EXPECT_TRUE(atThird);
    EXPECT_TRUE(lifted);
    EXPECT_TRUE(lowered);
    EXPECT_TRUE(home);
    EXPECT_TRUE(barBack);
}
