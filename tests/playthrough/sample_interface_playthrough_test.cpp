// The sample game's interface played through the real program: the top bar
// over the hall, the hint button pointing at the lamp in the garden, the
// lamp's close-up confirmed by a click, the lamp picked up from the strip and
// used on the shed, the skip button in the hall, and Escape opening the menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/sprite.h"
#include "playthrough_harness.h"
#include "sample_steps.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/loader.h"
#include "runtime/node_data.h"
#include "runtime/button_box.h"
#include "runtime/pause_menu.h"
#include "runtime/scene.h"
#include "runtime/tutorial_box.h"

using playthrough::Game;
using playthrough::PixelNear;
using playthrough::Script;
using namespace playthrough;

namespace {

int LampState() {
    const NodeItem* lamp = gInventory ? gInventory->FindItem("lamp") : nullptr;
    return lamp ? lamp->state : -1;
}

}  // namespace

TEST(SampleInterfacePlaythrough, HintTakeUseSkipAndMenu) {
    Game game;
    std::vector<uint32_t> hall, garden, hinted, closeUp, holding, lit;
    bool barShown = false, hintRing = false, hintGlow = false, hintSpent = false;
    bool takeOpenAfterEarlyClick = false, lampHeld = false, cursorEmptyAfterUse = false;
    int lampTakenTag = -1, lampInProfile = -1, lampAfterUse = -1, gardenLit = -1, chestOpened = -1;
    float skipAfter = -1.0f;
    bool menuOpened = false;
    int menuType = -1;

    Script script;
    ToTheHall(script, "Ada")  // Enter on the tutorial panel: no more tutorials
        .Move(400, 250)
        .Frames(2)
        .Do("look at the hall", [&] {
            hall = playthrough::ReadFrame();
            barShown = gInterface->IsBarShown();
        })
        .Click(680, 300)  // the garden door
        .Until("the garden", SettledIn("node1_garden"), kSteps)
        .Move(400, 250)
        .Frames(2)
        .Do("look at the garden", [&] { garden = playthrough::ReadFrame(); })
        .Do("charge the hint", [] { gInterface->hintCharge = 30.0f; })
        .Click(683, 34)  // the hint button
        .Until("the hint shows", [] { return gCurrentScene->hintGlow != nullptr; }, kSteps)
        .Move(400, 250)
        .Frames(2)
        .Do("look at the hint", [&] {
            hinted = playthrough::ReadFrame();
            hintRing = bool(gCurrentScene->hintRing);
            hintGlow = gCurrentScene->hintGlowTime > 0.0f;
            hintSpent = gInterface->hintCharge < 1.0f;
        })
        .Click(220, 354)  // the lamp on the lawn
        .Until("the close-up opens", [] { return gInventory->IsTakeOpen(); }, kSteps)
        .Click(400, 300)  // within the first third of a second: used up
        .Do("the close-up stays", [&] { takeOpenAfterEarlyClick = gInventory->takeState == 1; })
        .Frames(30)
        .Do("look at the close-up", [&] { closeUp = playthrough::ReadFrame(); })
        .Click(400, 300)
        .Until("the take is confirmed", [] { return Settled() && !gInventory->IsTakeOpen(); }, kSteps)
        .Do("the lamp is taken", [&] {
            lampTakenTag = GetNodeTag("lamp_taken");
            lampInProfile = gGameState->GetItemState(gInventory->FindItem("lamp")->index);
        })
        .Click(180, 35)  // the strip's first cell
        .Move(300, 250)
        .Frames(2)
        .Do("the lamp is on the cursor", [&] {
            lampHeld = gInventory->heldItem == gInventory->FindItem("lamp");
            holding = playthrough::ReadFrame();
        })
        .Click(kShedX, kShedY)  // the shed
        .Until("the shed is lit", [] { return Settled() && LampState() == 2; }, kSteps)
        .Move(400, 250)
        .Frames(2)
        .Do("look at the shed", [&] {
            lit = playthrough::ReadFrame();
            gardenLit = GetNodeTag("garden_lit");
            lampAfterUse = gGameState->GetItemState(gInventory->FindItem("lamp")->index);
            cursorEmptyAfterUse = gInventory->heldItem == nullptr;
        })
        .Click(90, 400)  // back to the hall
        .Until("the hall again", SettledIn("node1_hall"), kSteps)
        .Do("charge the skip", [] { gInterface->skipCharge = 60.0f; })
        .Click(753, 34)  // the skip button
        .Until("Mara on the open chest", RowUp("chest_found"), 20 * kSteps)
        .Click(400, 560)  // her voice ends it only in real time
        .Until("the chest opened by the skip", [] { return Settled() && GetNodeTag("chest_opened") == 1; }, kSteps)
        .Do("the skip is spent", [&] {
            chestOpened = GetNodeTag("chest_opened");
            skipAfter = gInterface->skipCharge;
        })
        .Key(platform::vk::Escape)
        .Frames(2)
        .Until("the menu box", BoxUp(box_type::kMenu), kSteps)
        .Do("the menu box", [&] {
            menuOpened = gPauseMenu->shown;
            menuType = gPauseMenu->currentBox->type;
        })
        .Frames(2);
    EXPECT_EQ(game.Play(script), 0);

    // The bar over the hall: the top picture and the menu button.
    EXPECT_TRUE(barShown);
    EXPECT_TRUE(PixelNear(hall, 400, 70, 0xd9a441));     // the top bar's gold edge
    EXPECT_TRUE(PixelNear(hall, 400, 529, 0xd9a441));    // the bottom bar's
    EXPECT_TRUE(PixelNear(hall, 40, 46, 0x3a2448, 20));  // inside the menu button

    // The hint: a ring, and the lamp's glow added over the lamp.
    EXPECT_TRUE(hintRing);
    EXPECT_TRUE(hintGlow);
    EXPECT_TRUE(hintSpent);
    ASSERT_EQ(hinted.size(), 800u * 600u);
    ASSERT_EQ(garden.size(), 800u * 600u);
    // The lawn beside the lamp, brighter by the added glow.
    const auto red = [](const std::vector<uint32_t>& frame, int x, int y) {
        return int((frame[size_t(y) * 800 + size_t(x)] >> 16) & 0xFF);
    };
    EXPECT_GT(red(hinted, 250, 354), red(garden, 250, 354) + 10);

    // The close-up: a click while it opened was used up; the box stood opaque.
    EXPECT_TRUE(takeOpenAfterEarlyClick);
    EXPECT_TRUE(PixelNear(closeUp, 400 - 190, 300, 0x241a3a, 16));  // the box's own dark colour
    EXPECT_EQ(lampTakenTag, 1);
    EXPECT_EQ(lampInProfile, 1);

    // Held: the item frame follows the pointer.
    EXPECT_TRUE(lampHeld);
    EXPECT_TRUE(PixelNear(holding, 325 + 1, 275 + 20, 0xd9a441, 30));

    // Used on the shed: its window lights, the lamp is used up.
    EXPECT_EQ(gardenLit, 1);
    EXPECT_EQ(lampAfterUse, 2);
    EXPECT_TRUE(cursorEmptyAfterUse);
    EXPECT_TRUE(PixelNear(lit, 640, 330, 0xffe070));

    EXPECT_EQ(chestOpened, 1);
    EXPECT_LT(skipAfter, 0.1f);  // emptied by the press
    EXPECT_TRUE(menuOpened);
    EXPECT_EQ(menuType, box_type::kMenu);
}
