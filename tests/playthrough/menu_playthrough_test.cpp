// The sample game's main menu and its players, played through the real
// program: a game played into node 2 (with a generic remark where nothing is
// left to hint at) and quit from the menu, then continued
// at the saved place with its tags; a second player made in the profile box,
// each player keeping their own progress in their own save file, a player
// deleted after the yes/no question, a new game asked about before it clears
// a player's progress; and the map opened and closed in each
// of the three nodes, the later two reached by games saved there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/shell.h"
#include "puzzles/credits.h"
#include "playthrough_harness.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/loader.h"
#include "runtime/name_box.h"
#include "runtime/node_data.h"
#include "runtime/pause_menu.h"
#include "runtime/scene.h"
#include "runtime/user_box.h"
#include "save_bytes.h"
#include "sample_steps.h"

using namespace playthrough;

namespace {

// The profile box (520 x 440, centred) and its rows and buttons; the yes/no
// box's buttons (the box 360 x 250, centred), where the new game's question
// has them too; the in-game menu box's "main menu" button.
constexpr int kFirstRowY = 181;
constexpr int kSecondRowY = 237;
constexpr int kNewPlayerX = 300, kDeletePlayerX = 400, kDonePlayerX = 500, kPlayerButtonY = 453;
constexpr int kPlayerButtonTop = 435;
constexpr int kYesX = 350, kNoX = 450, kYesY = 375;
// In the scenes: the hall's chest, the cellar's vault door, the bar's map
// and hint buttons, the maps' close button.
constexpr int kChestX = 400, kChestY = 376;
constexpr int kVaultDoorX = 670, kVaultDoorY = 312;
constexpr int kMapX = 107, kMapY = 35;
constexpr int kHintX = 683, kHintY = 34;
constexpr int kMapCloseX = 602, kMapCloseY = 432;

std::string LastLocation(const std::vector<uint8_t>& slot) {
    if (slot.size() != kSaveSize) return {};
    return reinterpret_cast<const char*>(slot.data() + kLastLocationOffset);
}

std::string Name(const std::vector<uint8_t>& slot) {
    return slot.size() == kSaveSize ? std::string(reinterpret_cast<const char*>(slot.data())) : std::string();
}

std::vector<uint8_t> Tags(const std::vector<uint8_t>& slot) {
    if (slot.size() != kSaveSize) return {};
    return {slot.begin() + kTagsOffset, slot.begin() + kTagsOffset + kTagCount};
}

// The current player's tag bytes as the game holds them.
std::vector<uint8_t> ProfileTags() {
    const ProfileRecord& profile = gGameState->CurrentProfile();
    return {profile.tags, profile.tags + kTagCount};
}

// The number of players the profile box lists, -1 without one.
int ProfilesListed() {
    const auto* box = gPauseMenu ? dynamic_cast<const CUserBox*>(gPauseMenu->currentBox) : nullptr;
    return box ? box->count : -1;
}

// From the menu's "New game" on a player without progress to the settled hall.
Script& NewGameToTheHall(Script& script) {
    return script.Click(kMenuX, kNewGameY)
        .Until("the tutorial panel", TutorialUp, 20 * kSteps)
        .Key(platform::vk::Escape)
        .Until("the hall", SettledIn("node1_hall"), kSteps);
}

// From play through the in-game menu's "main menu" to the settled main menu.
Script& BackToTheMenu(Script& script) {
    return script.Key(platform::vk::Escape)
        .Until("the menu box is up", BoxUp(box_type::kMenu), kSteps)
        .Click(kMainMenuX, kMainMenuY)
        .Until("the main menu", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps);
}

// From play to the main menu's profile box.
Script& ToTheProfileBox(Script& script) {
    return BackToTheMenu(script)
        .Click(kMenuX, kPlayersY)
        .Until("the profile box", BoxUp(box_type::kProfiles), kSteps);
}

// The profile box's "Done", back to the settled menu.
Script& PlayersDone(Script& script) {
    return script.Click(kDonePlayerX, kPlayerButtonY)
        .Until("the menu", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps);
}

}  // namespace

TEST(MenuPlaythrough, AGameQuitInNode2ContinuesAtItsPlaceWithItsTags) {
    Game game;
    bool continueBeforePlay = true, continueAfterPlay = false, quitAsked = false;
    int16_t cellarLit = -1;
    std::string remark;
    std::vector<uint8_t> savedAtQuit;
    Script first;
    ToTheMenu(first)
        .Until("the name box over the menu", BoxUp(box_type::kFirstName), kSteps)
        .Type("Ada\r")
        .Until("the menu, welcoming the player", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps)
        .Do("a new player has nothing to continue", [&] { continueBeforePlay = ContinueShown(); });
    NewGameToTheHall(first)
        .Click(kChestX, kChestY)
        .Until("Mara on the open chest", RowUp("chest_found"), 20 * kSteps)
        .Click(400, 560)  // her voice ends it only in real time
        .Until("the chest opened", [] { return Settled() && GetNodeTag("chest_opened") == 1; }, kSteps)
        // Nothing is left to hint at in the hall: a generic remark.
        .Do("charge the hint", [] { gInterface->hintCharge = 30.0f; })
        .Click(kHintX, kHintY)
        .Until("the remark", [] { return gDialogue->currentRow != nullptr && gDialogue->GetTextAlpha() == 255; },
               kSteps)
        .Do("read the remark", [&] { remark = gDialogue->currentRow->conversation; })
        .Click(400, 300)
        .Until("the remark has gone", [] { return Settled() && !gDialogue->shown; }, kSteps);
    FinishTheHouse(first);
    DownToTheCellar(first)
        .Do("the cellar is lit", [&] { cellarLit = GetNodeTag("cellar_lit"); })
        .Click(kVaultDoorX, kVaultDoorY)
        .Until("the vault", [] { return SettledIn("node2_vault")() && GetNodeTag("vault_seen") == 1; }, kSteps);
    BackToTheMenu(first)
        .Do("the player can continue", [&] { continueAfterPlay = ContinueShown(); })
        .Click(kMenuX, kQuitY)
        .Until("the yes/no box", BoxUp(box_type::kQuit), kSteps)
        .Do("read the save", [&] { savedAtQuit = game.ReadSlot(0); })
        .Click(kYesX, kYesY)
        .Until("the game quits", [&] {
            quitAsked = gEventLoop->IsEventQueued("quit", nullptr, nullptr, false) ||
                        gEventLoop->IsEventQueued("fade", "out", nullptr, false);
            return quitAsked;
        }, kSteps);
    EXPECT_EQ(game.Play(first), 0);
    EXPECT_FALSE(continueBeforePlay);
    EXPECT_TRUE(continueAfterPlay);
    EXPECT_TRUE(quitAsked);
    EXPECT_EQ(remark, "gen_nothing");
    EXPECT_EQ(cellarLit, 1);  // the stairs carried the open chest into node 2
    ASSERT_EQ(savedAtQuit.size(), kSaveSize);
    EXPECT_EQ(Name(savedAtQuit), "Ada");
    EXPECT_EQ(LastLocation(savedAtQuit), "node2_vault");
    EXPECT_EQ(savedAtQuit[kNodeOffset], 2);

    std::vector<uint8_t> tagsAfterContinue, savedAfterContinue;
    int16_t vaultSeen = -1, cellarLitAgain = -1, node = -1;
    bool continueShown = false, continueWhileFadingIn = false;
    Script again;
    // The start again: after the splash screen the menu fades in with what
    // the saved player has, "Continue" among it.
    again.Until("the first logo has faded in", [] { return SettledIn("splash_screen")() && LogoNumber() == 1; }, kSteps)
        .Click(400, 300)
        .Until("the second logo has faded in", [] { return SettledIn("splash_screen")() && LogoNumber() == 2; }, kSteps)
        .Click(400, 300)
        .Until("the menu half faded in",
               [&] {
                   if (SceneName() != "menu_main" || gInterface->fadeMode != 2 || gInterface->fadeAlpha > 128)
                       return false;
                   continueWhileFadingIn = ContinueShown();
                   return true;
               },
               kSteps)
        .Until("the menu is free", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps)
        .Do("the saved player can continue", [&] { continueShown = ContinueShown(); })
        .Click(kMenuX, kContinueY)
        .Until("back in the vault", SettledIn("node2_vault"), 20 * kSteps)
        .Do("read the tags", [&] {
            vaultSeen = GetNodeTag("vault_seen");
            cellarLitAgain = GetNodeTag("cellar_lit");
            node = int16_t(gGameState->GetNode());
            tagsAfterContinue = ProfileTags();
            savedAfterContinue = game.ReadSlot(0);
        });
    EXPECT_EQ(game.Play(again), 0);
    EXPECT_TRUE(continueWhileFadingIn) << "Continue comes only after the menu has faded in";
    EXPECT_TRUE(continueShown);
    EXPECT_EQ(node, 2);
    EXPECT_EQ(vaultSeen, 1);
    EXPECT_EQ(cellarLitAgain, 1);
    EXPECT_EQ(tagsAfterContinue, Tags(savedAtQuit));
    EXPECT_EQ(Tags(savedAfterContinue), Tags(savedAtQuit));
    EXPECT_EQ(LastLocation(savedAfterContinue), "node2_vault");
}

TEST(MenuPlaythrough, TwoPlayersEachKeepTheirOwnProgress) {
    Game game;
    int profilesAfterNew = -1, currentAfterNew = -1, profilesAfterDelete = -1;
    bool continueForBo = true, continueForAda = false;
    int16_t chestForAda = -1, chestForBo = -1;
    std::vector<uint8_t> ada, bo, adaAfterSwitch, boAfterSwitch;
    bool boFileAfterDelete = true;
    std::string currentAfterDelete;
    bool continueAfterNo = false, continueAfterEscape = false;
    int16_t chestAfterNewGame = -1;
    std::vector<uint32_t> question;

    Script script;
    ToTheHall(script, "Ada", nullptr, platform::vk::Escape)
        .Click(kChestX, kChestY)  // Ada opens the chest
        .Until("Mara on the open chest", RowUp("chest_found"), 20 * kSteps)
        .Click(400, 560)  // her voice ends it only in real time
        .Until("the chest opened", [] { return Settled() && GetNodeTag("chest_opened") == 1; }, kSteps);
    // A second player through the profile box and its name box.
    ToTheProfileBox(script)
        .Click(kNewPlayerX, kPlayerButtonY)
        .Until("the name box over it", BoxUp(box_type::kNewName), kSteps)
        .Type("Bo\r")
        .Until("the profile box again", BoxUp(box_type::kProfiles), kSteps)
        .Do("two players, Bo current", [&] {
            profilesAfterNew = ProfilesListed();
            currentAfterNew = gGameState->CurrentProfileIndex();
        });
    PlayersDone(script)
        .Do("Bo has nothing to continue", [&] { continueForBo = ContinueShown(); });
    NewGameToTheHall(script).Do("Bo's chest is closed", [&] { chestForBo = GetNodeTag("chest_opened"); });
    // Bo does what the house asks and goes down into node 2, leaving the
    // chest shut.
    FinishTheHouse(script);
    DownToTheCellar(script)
        .Do("read both saves", [&] {
            ada = game.ReadSlot(0);
            bo = game.ReadSlot(1);
        });
    // Back to Ada: her row in the profile box.
    ToTheProfileBox(script).Click(kMenuX, kFirstRowY);
    PlayersDone(script)
        .Do("Ada can continue", [&] { continueForAda = ContinueShown(); })
        .Click(kMenuX, kContinueY)
        .Until("Ada's hall", SettledIn("node1_hall"), 20 * kSteps)
        .Do("Ada's chest is open", [&] {
            chestForAda = GetNodeTag("chest_opened");
            adaAfterSwitch = game.ReadSlot(0);
            boAfterSwitch = game.ReadSlot(1);
        });
    // Bo is deleted after the yes/no question.
    ToTheProfileBox(script)
        .Click(kMenuX, kSecondRowY)
        .Click(kDeletePlayerX, kPlayerButtonY)
        .Until("the question", BoxUp(box_type::kConfirmDelete), kSteps)
        .Move(600, 120)  // off every button
        .Frames(2)
        .Do("look at the question", [&] { question = playthrough::ReadFrame(); })
        .Click(kYesX, kYesY)
        .Until("the profile box again", BoxUp(box_type::kProfiles), kSteps)
        .Do("one player left", [&] {
            profilesAfterDelete = ProfilesListed();
            boFileAfterDelete = !game.ReadSlot(1).empty();
            currentAfterDelete = gGameState->ProfileName(gGameState->CurrentProfileIndex());
        });
    PlayersDone(script)
        // A new game for Ada, who has progress: asked first; "No" (its
        // button, then Escape) keeps it, "Yes" (Enter) starts node 1 afresh.
        .Click(kMenuX, kNewGameY)
        .Until("the question", SettledIn("confirm_new"), kSteps)
        .Click(kNoX, kYesY)
        .Until("the menu", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps)
        .Do("Ada can still continue", [&] { continueAfterNo = ContinueShown(); })
        .Click(kMenuX, kNewGameY)
        .Until("the question", SettledIn("confirm_new"), kSteps)
        .Key(platform::vk::Escape)
        .Until("the menu again", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps)
        .Do("Ada can continue after Escape", [&] { continueAfterEscape = ContinueShown(); })
        .Click(kMenuX, kNewGameY)
        .Until("the question", SettledIn("confirm_new"), kSteps)
        .Key(platform::vk::Return)
        .Until("the tutorial panel", TutorialUp, 20 * kSteps)
        .Key(platform::vk::Escape)
        .Until("the hall", SettledIn("node1_hall"), kSteps)
        .Do("a new game", [&] { chestAfterNewGame = GetNodeTag("chest_opened"); });
    EXPECT_EQ(game.Play(script), 0);

    EXPECT_EQ(profilesAfterNew, 2);
    EXPECT_EQ(currentAfterNew, 1);
    EXPECT_FALSE(continueForBo);
    EXPECT_EQ(chestForBo, 0);
    EXPECT_TRUE(continueForAda);
    EXPECT_EQ(chestForAda, 1);

    // Each player's save: Ada in the hall of node 1 with the chest open, Bo
    // in the cellar of node 2.
    ASSERT_EQ(ada.size(), kSaveSize);
    ASSERT_EQ(bo.size(), kSaveSize);
    EXPECT_EQ(Name(ada), "Ada");
    EXPECT_EQ(LastLocation(ada), "node1_hall");
    EXPECT_EQ(ada[kNodeOffset], 1);
    EXPECT_EQ(ada[kTagsOffset + 3], 1);  // chest_opened, the fourth tag of node 1
    EXPECT_EQ(Name(bo), "Bo");
    EXPECT_EQ(LastLocation(bo), "node2_cellar");
    EXPECT_EQ(bo[kNodeOffset], 2);
    EXPECT_EQ(bo[kTagsOffset + 0], 0);  // cellar_lit: Bo left the chest shut
    // Switching back to Ada and on changed nothing of Bo's but the charges
    // of the bar's buttons (the profile box saves the player it opens on);
    // Ada's hall counted one more visit.
    constexpr size_t kChargesOffset = 164;
    ASSERT_EQ(boAfterSwitch.size(), kSaveSize);
    EXPECT_EQ(std::vector<uint8_t>(boAfterSwitch.begin(), boAfterSwitch.begin() + kChargesOffset),
              std::vector<uint8_t>(bo.begin(), bo.begin() + kChargesOffset));
    std::vector<uint8_t> adaTags = Tags(ada);
    ASSERT_EQ(adaTags.size(), kTagCount);
    ++adaTags[2];  // hall_visits
    EXPECT_EQ(Tags(adaAfterSwitch), adaTags);
    EXPECT_EQ(LastLocation(adaAfterSwitch), "node1_hall");

    EXPECT_EQ(profilesAfterDelete, 1);
    EXPECT_FALSE(boFileAfterDelete);
    // The question leaves the profile box's New, Delete and Done whole in
    // sight, and its own Yes and No stand apart.
    for (const int x : {kNewPlayerX, kDeletePlayerX, kDonePlayerX})
        EXPECT_TRUE(PixelNear(question, x - 30, kPlayerButtonTop + 2, 0xd9a441, 16)) << x;
    EXPECT_TRUE(PixelNear(question, kYesX - 35, kYesY - 10, 0xd9a441, 16));  // beside the word
    EXPECT_TRUE(PixelNear(question, kNoX + 35, kYesY - 10, 0xd9a441, 16));
    EXPECT_TRUE(PixelNear(question, 400, kYesY - 10, 0x241a3a, 16)) << "the box between Yes and No";
    EXPECT_EQ(currentAfterDelete, "Ada");
    EXPECT_EQ(game.ReadFile("options.vlm")[0], 0);  // Ada is current again
    EXPECT_TRUE(continueAfterNo);
    EXPECT_TRUE(continueAfterEscape);
    EXPECT_EQ(chestAfterNewGame, 0);
}

TEST(MenuPlaythrough, TheMapOpensAndClosesInEveryNode) {
    Game game;
    struct Look {
        std::string map, below, marker;
        bool markerShown = false, onTop = false;
    };
    std::vector<Look> looks;
    std::vector<std::string> afterClose;
    const auto look = [&looks](const char* marker) {
        return [&looks, marker] {
            Look l;
            l.map = SceneName();
            l.onTop = gCurrentScene->layer == 3;
            const CScene* below = gLoader->GetActiveScene();
            l.below = below ? below->BaseName() : "";
            CGameObject* shown = gCurrentScene->FindObject(marker, 1, 0);
            l.marker = marker;
            l.markerShown = shown && shown->IsVisible();
            looks.push_back(l);
        };
    };
    const auto closed = [&afterClose] { afterClose.push_back(SceneName()); };

    Script script;
    ToTheHall(script, "Ada")
        // Node 1: the map button, closed again with a right click.
        .Click(kMapX, kMapY)
        .Until("node 1's map", SettledIn("node1_map"), kSteps)
        .Do("look at node 1's map", look("hall_red"))
        .RightClick(400, 300)
        .Until("the hall again", SettledIn("node1_hall"), kSteps)
        .Do("closed", closed);
    EXPECT_EQ(game.Play(script), 0);

    // Node 2, continued from a game saved in its cellar: a right click opens
    // the map, its close button closes it.
    SaveAtTheStartOf(game, 2, "node2_cellar");
    Script inNode2;
    ContinueTo(inNode2, "node2_cellar")
        .RightClick(400, 300)
        .Until("node 2's map", SettledIn("node2_map"), kSteps)
        .Do("look at node 2's map", look("cellar_red"))
        .Click(kMapCloseX, kMapCloseY)
        .Until("the cellar again", SettledIn("node2_cellar"), kSteps)
        .Do("closed", closed)
        // Its vault through the map, where the map marks the vault.
        .Click(kMapX, kMapY)
        .Until("node 2's map", SettledIn("node2_map"), kSteps)
        .Click(400, 300)  // the vault on the map
        .Until("the vault", SettledIn("node2_vault"), kSteps)
        .Click(kMapX, kMapY)
        .Until("node 2's map over the vault", SettledIn("node2_map"), kSteps)
        .Do("look at the map over the vault", look("vault_red"))
        .Click(kMapX, kMapY)
        .Until("the vault again", SettledIn("node2_vault"), kSteps)
        .Do("closed", closed);
    EXPECT_EQ(game.Play(inNode2), 0);

    // Node 3, continued from a game saved in its puzzle room.
    SaveAtTheStartOf(game, 3, "node3_room");
    Script inNode3;
    ContinueTo(inNode3, "node3_room")
        .Click(kMapX, kMapY)
        .Until("node 3's map", SettledIn("node3_map"), kSteps)
        .Do("look at node 3's map", look("room_red"))
        .RightClick(400, 300)
        .Until("the room again", SettledIn("node3_room"), kSteps)
        .Do("closed", closed);
    EXPECT_EQ(game.Play(inNode3), 0);

    const struct {
        const char* map;
        const char* below;
    } want[] = {{"node1_map", "node1_hall"}, {"node2_map", "node2_cellar"}, {"node2_map", "node2_vault"},
                {"node3_map", "node3_room"}};
    ASSERT_EQ(looks.size(), std::size(want));
    for (size_t i = 0; i < looks.size(); ++i) {
        EXPECT_EQ(looks[i].map, want[i].map);
        EXPECT_EQ(looks[i].below, want[i].below) << want[i].map;
        EXPECT_TRUE(looks[i].onTop) << want[i].map;
        EXPECT_TRUE(looks[i].markerShown) << looks[i].marker;
    }
    EXPECT_EQ(afterClose, (std::vector<std::string>{"node1_hall", "node2_cellar", "node2_vault", "node3_room"}));
}

// The credits go once round in longer than the ending holds them (its wait
// and the fade to black after it), so the second round is never seen, and
// in not much longer, so every credit has passed by then.
TEST(MenuPlaythrough, TheCreditsGoOnceRoundJustAfterTheEndingLeavesThem) {
    Game game;
    float startedAt = -1.0f, restartedAt = -1.0f, lowest = 1000.0f;
    Script script;
    ToTheMenu(script)
        .Until("the name box over the menu", BoxUp(box_type::kFirstName), kSteps)
        .Type("Ada")
        .Type("\r")
        .Until("the menu", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps)
        .Click(kMenuX, kCreditsY)
        .Until("the credits have faded in", SettledIn("credits"), kSteps)
        .Do("the round starts", [&] { startedAt = gTotalTime; })
        .Until("the credits start again",
               [&] {
                   const auto* credits = dynamic_cast<const CCredits*>(gCurrentScene ? gCurrentScene->puzzle.get() : nullptr);
                   if (credits == nullptr) return false;
                   if (credits->scroll > lowest) {
                       restartedAt = gTotalTime;
                       return true;
                   }
                   lowest = credits->scroll;
                   return false;
               },
               40 * kSteps);
    EXPECT_EQ(game.Play(script), 0);
    const float round = restartedAt - startedAt;
    // What node3_end holds the credits for ("wait 14 click"), then its fade
    // of about a second.
    constexpr float kHeld = 14.0f, kFade = 1.2f;
    std::fprintf(stderr, "credits: once round in %.2f s\n", double(round));
    EXPECT_GT(round, kHeld + kFade) << "the ending's fade shows the second round";
    EXPECT_LT(round, kHeld + kFade + 3.0f) << "the ending leaves the credits long before they have passed";
}
