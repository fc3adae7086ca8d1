// The vault's puzzles played through the real program: the card table's
// instruction card over its piles; the landing clock, which says what time
// it wants and, set to it, opens the little door beside it, still open in a
// continued game; the crate's keypad, whose code opens the crate; and the
// ticks the vault's buttons show for the puzzles won.
#include <gtest/gtest.h>

#include <string>

#include "playthrough_harness.h"
#include "puzzles/card_puzzle.h"
#include "puzzles/crate_lock.h"
#include "puzzles/landing_clock.h"
#include "runtime/node_data.h"
#include "engine/game_object.h"
#include "runtime/scene.h"
#include "sample_steps.h"

using namespace playthrough;

namespace {

// Screen pixels of the vault's buttons.
struct Button {
    int x, y;
};
constexpr Button kCards{495, 434}, kCrate{685, 314}, kClock{685, 374}, kBack{80, 487};
constexpr Button kMainMenu{kMainMenuX, kMainMenuY}, kContinue{kMenuX, kContinueY};

// The clock's face: its centre and the hours, 100 pixels out.
constexpr Button kTwelve{396, 199}, kThree{496, 299}, kSix{396, 399};

// Pixels of a text's colour in a strip of the frame.
int TextPixels(const std::vector<uint32_t>& frame, int top, int bottom, uint32_t rgb) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 800; ++x) n += PixelNear(frame, x, y, rgb, 24);
    return n;
}

// A hand dragged from one point of the face to another.
Script& Drag(Script& script, Button from, Button to) {
    return script.Press(from.x, from.y)
        .Frames(2)
        .Move((from.x + to.x) / 2 + 20, (from.y + to.y) / 2)
        .Frames(2)
        .Move(to.x, to.y)
        .Frames(2)
        .Release(to.x, to.y)
        .Frames(2);
}

// Node 2 as the hall's stairs start it, then through the cellar's door.
Script& ToTheVault(Script& script) {
    return ToTheHall(script, "Ada")
        .Do("node 2", [] { gEventLoop->RunScript("node 2", nullptr); })
        .Until("the cellar", SettledIn("node2_cellar"), 2 * kSteps)
        .Click(670, 312)
        .Until("the vault", SettledIn("node2_vault"), kSteps);
}

}  // namespace

TEST(VaultPlaythrough, TheCardTablesInstructionCardIsDrawnOverThePilesItsBoxCovers) {
    Game game;
    // A point of the table that the first source pile and the close-up box
    // (200, 160 to 600, 440) both cover, on the blank lower part of a card.
    constexpr int kX = 182 + 50, kY = 170 + 75;
    int firstSourceX = -1, firstSourceY = -1;
    bool boxOverThePile = false, cardWithoutTheBox = false;
    Script script;
    ToTheVault(script)
        .Click(kCards.x, kCards.y)
        .Until("the card table's instruction card", CardUpIn<CCardPuzzle>("node2_cards"), 2 * kSteps)
        .Frames(2)
        .Do("the box over the pile", [&] {
            const CCardPuzzle* cards = PuzzleIn<CCardPuzzle>("node2_cards");
            firstSourceX = cards->piles[6].x;
            firstSourceY = cards->piles[6].y;
            boxOverThePile = PixelNear(ReadFrame(), kX, kY, 0x241a3a);
        })
        .Click(400, 300)
        .Until("the card gone", CardGoneIn<CCardPuzzle>("node2_cards"), kSteps)
        .Frames(2)
        .Do("the pile alone", [&] { cardWithoutTheBox = PixelNear(ReadFrame(), kX, kY, 0xf8f4ec); });
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_EQ(firstSourceX, 182);
    EXPECT_EQ(firstSourceY, 170);
    EXPECT_TRUE(boxOverThePile);
    EXPECT_TRUE(cardWithoutTheBox);
}

TEST(VaultPlaythrough, TheClockSetToThreeOpensItsDoorAndTheCrateItsLidForGood) {
    Game game;
    int goalPixels = -1;
    bool doorShutBefore = false, doorOpen = false, doorOpenAfterContinue = false, ticked = false;
    bool crateShutBefore = false, crateOpen = false, crateTicked = false;
    int16_t clockSet = -1, crateOpenTag = -1;
    std::string afterContinue;

    Script script;
    ToTheVault(script)
        .Click(kClock.x, kClock.y)
        .Until("the clock", [] { return Settled() && PuzzleIn<CLandingClock>("node2_clock"); }, 2 * kSteps)
        .Frames(2)
        .Do("look at the clock", [&] {
            // What it wants is written above its face.
            goalPixels = TextPixels(ReadFrame(), 84, 112, 0xf4e6c0);
            CGameObject* door = gCurrentScene->FindObject("clock_door_open", 1, 0);
            doorShutBefore = door && !door->IsVisible();
        });
    // The minute hand out of the way, the hour hand to three, the minute
    // hand back to twelve.
    Drag(script, kTwelve, kSix);
    Drag(script, kTwelve, kThree);
    Drag(script, kSix, kTwelve)
        .Until("the door beside the clock opens", [&] { return Settled() && (doorOpen = FullyShown("clock_door_open")); },
               kSteps)
        .Do("the clock's tag", [&] { clockSet = GetNodeTag("clock_set"); })
        // Left for the main menu and continued: the clock, its door open.
        .Key(platform::vk::Escape)
        .Until("the menu box is up", BoxUp(box_type::kMenu), kSteps)
        .Click(kMainMenu.x, kMainMenu.y)
        .Until("the main menu", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps)
        .Click(kContinue.x, kContinue.y)
        .Until("back in the game", [] { return Settled() && SceneName() != "menu_main"; }, 20 * kSteps)
        .Do("where the game went on", [&] {
            afterContinue = SceneName();
            doorOpenAfterContinue = FullyShown("clock_door_open");
        })
        .Click(kBack.x, kBack.y)
        .Until("the vault", SettledIn("node2_vault"), kSteps)
        .Do("the clock's tick", [&] { ticked = FullyShown("done_clock") && !FullyShown("done_crate"); })
        // The crate: the note's code on its keypad.
        .Click(kCrate.x, kCrate.y)
        .Until("the crate", [] { return Settled() && PuzzleIn<CCrateLock>("node2_crate"); }, 2 * kSteps)
        .Do("the crate shut", [&] {
            CGameObject* lid = gCurrentScene->FindObject("crate_opened", 1, 0);
            crateShutBefore = lid && !lid->IsVisible();
        });
    for (int digit : {4, 7, 1, 9, 2})
        script.Click(277 + 62 * (digit % 5), 179 + 62 * (digit / 5))
            .Frames(2)
            .Until("key " + std::to_string(digit), Settled, kSteps);
    script.Until("the crate open", [&] { return Settled() && (crateOpen = FullyShown("crate_opened")); }, kSteps)
        .Do("the crate's tag", [&] { crateOpenTag = GetNodeTag("crate_open"); })
        .Click(kBack.x, kBack.y)
        .Until("the vault again", SettledIn("node2_vault"), kSteps)
        .Do("the crate's tick", [&] { crateTicked = FullyShown("done_crate") && FullyShown("done_clock"); });
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_GT(goalPixels, 100);
    EXPECT_TRUE(doorShutBefore);
    EXPECT_TRUE(doorOpen);
    EXPECT_EQ(clockSet, 1);
    EXPECT_EQ(afterContinue, "node2_clock");
    EXPECT_TRUE(doorOpenAfterContinue);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(crateShutBefore);
    EXPECT_TRUE(crateOpen);
    EXPECT_EQ(crateOpenTag, 1);
    EXPECT_TRUE(crateTicked);
}
