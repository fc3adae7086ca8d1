// The sample game's dress-up screen and drink cart played through the real
// program: from a game saved in the puzzle room, a scarf put on and taken off
// again, then the figure dressed in the third hat, coat and shoes, which wins
// it; and the drink Mara orders at the cart mixed as she asked.
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "playthrough_harness.h"
#include "puzzles/script_screens.h"
#include "runtime/dialogue.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "room_steps.h"
#include "sample_steps.h"

using namespace playthrough;

namespace {

// Gives null unless the scene is node3_dress and its puzzle really is a CDressUp. It looks the
// puzzle up afresh on each call, so no step holds a pointer across a scene change, and callers
// test the result before using it.
CDressUp* DressUp() {
    if (!gCurrentScene || SceneName() != "node3_dress" || !gCurrentScene->puzzle) return nullptr;
    return dynamic_cast<CDressUp*>(gCurrentScene->puzzle.get());
}

// The condition keeps the `tag` pointer, not a copy of the text, so the string must live until the
// script has played; the literals passed here do. Piece 0 stands for nothing worn, as when the
// scarf is back on the rack.
std::function<bool()> Wearing(const char* tag, int16_t piece) {
    return [tag, piece] { return Settled() && DressUp() && GetNodeTag(tag) == piece; };
}

constexpr int kDressX = kRoomDress.x, kDressY = kRoomDress.y;

constexpr int kBottleY = 317, kGinX = 120, kVermouthX = 340, kBrandyX = 450;
constexpr int kLimeX = 530, kLimeY = 132;

}  // namespace

TEST(ScreensPlaythrough, TheFigureIsDressedToItsWin) {
    Game game;
    // No expectation below accepts -1, so a step that never ran can't pass for a tag that was read
    // as 0.
    int16_t doneBefore = -1, scarfOn = -1, scarfOff = -1, done = -1;
    bool cardShown = false, ticked = false;

    Script script;
    SaveAtTheStartOf(game, 3, "node3_room");
    ContinueTo(script, "node3_room")
        .Click(kDressX, kDressY)
        .Until("the dress-up card", [] { return Settled() && DressUp() && DressUp()->cardState == 2; }, kSteps)
        .Do("look at the card", [&] {
            cardShown = true;
            doneBefore = GetNodeTag("dress_done");
        })
        .Click(400, 300)
        .Until("the card has gone", [] { return Settled() && DressUp() && DressUp()->cardState == 0; }, kSteps)
        .Click(kScarfX, kScarfY)
        .Until("the scarf worn", Wearing("dress_scarf", 1), kSteps)
        .Do("scarf on", [&] { scarfOn = GetNodeTag("dress_scarf"); })
        .Click(kWornScarfX, kWornScarfY)
        .Until("the scarf back on the rack", Wearing("dress_scarf", 0), kSteps)
        .Do("scarf off", [&] { scarfOff = GetNodeTag("dress_scarf"); })
        .Click(kThirdRackX, kHatY)
        .Until("the hat worn", Wearing("dress_hat", 3), kSteps)
        .Click(kThirdRackX, kCoatY)
        .Until("the coat worn", Wearing("dress_coat", 3), kSteps)
        .Click(kThirdRackX, kShoesY)
        .Until("dressed, back in the room",
               [] { return SettledIn("node3_room")() && GetNodeTag("dress_done") == 1; }, 2 * kSteps)
        .Do("after the win", [&] {
            // The shoes complete the outfit and the game leaves the dress-up scene, where
            // `Wearing` would stay false. That is why the wait before this step looks for the room
            // and dress_done instead.
            done = GetNodeTag("dress_done");
            CGameObject* tick = gCurrentScene->FindObject("done_dress", 1, 0);
            ticked = tick && tick->IsVisible();
        });
    EXPECT_EQ(game.Play(script), 0);

    EXPECT_TRUE(cardShown);
    EXPECT_EQ(doneBefore, 0);
    EXPECT_EQ(scarfOn, 1);
    EXPECT_EQ(scarfOff, 0);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(ticked);
}

TEST(ScreensPlaythrough, MaraOrdersHerDrinkAtTheCartAndGetsIt) {
    Game game;
    std::string order, orderText;
    int16_t done = -1;
    bool ticked = false;

    Script script;
    SaveAtTheStartOf(game, 3, "node3_room");
    ContinueTo(script, "node3_room")
        .Click(kRoomDrinks.x, kRoomDrinks.y)
        .Until("Mara's order", [] { return LineShown() != ""; }, 2 * kSteps)
        .Do("what she asks for", [&] {
            // Both are read while the line is still up, because the next click moves on to the
            // cart. The wait for a non-empty line comes first, as `currentRow` is used here
            // without a null check.
            order = LineShown();
            orderText = gDialogue->currentRow->text;
        })
        .Click(400, 460)
        .Until("the cart", SettledIn("node3_drinks"), kSteps);
    // The loop only adds steps; nothing is poured until Play. The cart is already settled when a
    // bottle is clicked, so without the two frames the wait could pass before the click had any
    // effect.
    for (int bottle : {kGinX, kVermouthX, kBrandyX})
        script.Click(bottle, kBottleY).Frames(2).Until("poured", SettledIn("node3_drinks"), kSteps);
    script.Click(kLimeX, kLimeY)
        .Until("her drink, back in the room",
               [] { return SettledIn("node3_room")() && GetNodeTag("drinks_done") == 1; }, 2 * kSteps)
        .Do("after the drink", [&] {
            done = GetNodeTag("drinks_done");
            CGameObject* tick = gCurrentScene->FindObject("done_drinks", 1, 0);
            ticked = tick && tick->IsVisible();
        });
    EXPECT_EQ(game.Play(script), 0);
    EXPECT_EQ(order, "10a01");
    // These are the three bottles clicked above plus the lime, so the test fails if her order
    // stops naming something the script pours.
    for (const char* part : {"gin", "vermouth", "brandy", "lime"})
        EXPECT_NE(orderText.find(part), std::string::npos) << part << " in " << orderText;
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(ticked);
}
