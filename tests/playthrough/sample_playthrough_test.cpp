// The sample game played through the real program: real window, renderer
// and audio, scripted clock and input. One player's way through it: the two
// logos, the main menu asking for the first name and welcoming the player,
// "New game", node 1's hall behind the loading screen (a chime the entry
// event waits for, music, a tutorial panel skipped with Enter), the menu and
// its options with the music slider, the chest with its particles and
// animation, the map over the hall, the garden with its clip and ambience,
// back to the hall, the house's story (the study, the shed, Mara's tale)
// that opens the barred stairs, and down them, after their question, into
// node 2's cellar, lit because the chest was opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/anim.h"
#include "engine/emitter_kinds.h"
#include "engine/game_object.h"
#include "engine/shell.h"
#include "engine/sound_manager.h"
#include "engine/type_tag.h"
#include "playthrough_harness.h"
#include "save_bytes.h"
#include "sample_steps.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/loader.h"
#include "runtime/name_box.h"
#include "runtime/node_data.h"
#include "runtime/pause_menu.h"
#include "runtime/scene.h"
#include "runtime/tutorial_box.h"

using playthrough::Game;
using playthrough::PixelNear;
using playthrough::Script;
using namespace playthrough;

namespace {

CGameObject* Find(const char* name) { return gCurrentScene ? gCurrentScene->FindObject(name, 1, 0) : nullptr; }

// Whether the fountain clip's area differs between two frames.
bool ClipAreaChanged(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != 800u * 600u || b.size() != a.size()) return false;
    for (int y = 300; y < 428; ++y)
        for (int x = 420; x < 580; ++x)
            if (a[size_t(y) * 800 + size_t(x)] != b[size_t(y) * 800 + size_t(x)]) return true;
    return false;
}

// Pixels near white in the rows from `top` to `bottom`, across the screen:
// the welcome line's letters.
int BrightPixels(const std::vector<uint32_t>& frame, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 800; ++x)
            if (PixelNear(frame, x, y, 0xffffff, 40)) ++n;
    return n;
}

constexpr const char* kTheme = "sounds\\music\\theme.mp3";
constexpr const char* kWind = "sounds\\ambient_wind.wav";

}  // namespace

TEST(SamplePlaythrough, FromTheLogosThroughNodeOneToTheCellar) {
    Game game;
    StartLooks start;
    std::vector<uint32_t> hall, map, garden, gardenLater, cellar;
    std::string title;
    int16_t visited = -1, hallVisits = -1, chestOpened = -1, gardenSeen = -1, cellarLit = -1, cellarDark = -1;
    bool musicInHall = false, musicUnderMap = false, windInGarden = false, musicInCellar = true;
    bool flareOverChest = false, flareAfterOpening = true, chestAtLastFrame = false;
    bool doorHighlighted = false, highlightGone = false;
    bool markerShown = false, mapOnTop = false, hallBelowMap = false, clipPlaying = false;
    bool gateBeforeDone = false, gateAfterDone = true, wayShown = false;
    std::vector<uint8_t> savedInHall, options;
    std::vector<uint32_t> menu, pauseFrame, afterPause;
    bool paused = false;
    int musicBefore = -1, musicAfter = -1;
    float musicLevel = -1.0f;

    Script script;
    script.Do("the title", [&] { title = gWindowTitle; });
    // Leading blanks and other characters are dropped from the name.
    ToTheHall(script, "  A!da", &start)
        .Frames(2)
        .Do("look at the hall", [&] {
            hall = playthrough::ReadFrame();
            visited = GetNodeTag("visited");
            hallVisits = GetNodeTag("hall_visits");
            musicInHall = Playing(kTheme);
            flareOverChest = gCurrentScene->flare && gCurrentScene->flare->emitting;
            savedInHall = game.ReadSlot(0);
        })
        // The menu, its options: the music slider to 3, done; then resume.
        .Move(600, 500)  // off the menu box's buttons
        .Key(platform::vk::Escape)
        .Until("the menu box is up", BoxUp(box_type::kMenu), kSteps)
        .Frames(1)
        .Do("look at the menu", [&] { menu = playthrough::ReadFrame(); })
        .Click(380, 282)  // options
        .Until("the options box is up", BoxUp(box_type::kOptions), kSteps)
        .Do("note the music volume", [&] { musicBefore = gGameState->options.musicVolume; })
        .Click(292 + 66, 184)  // the music slider, three steps from its left end
        .Frames(1)
        .Do("read the music volume", [&] {
            musicAfter = gGameState->options.musicVolume;
            musicLevel = gSoundManager->MusicVolume();
        })
        .Click(400, 450)  // done: the options are written
        .Until("the menu again", BoxUp(box_type::kMenu), kSteps)
        .Do("read the options file", [&] { options = game.ReadFile("options.vlm"); })
        .Click(380, 242)  // resume
        .Until("no box", NoBox, kSteps)
        // Losing the focus in play pauses and dims; a click goes on.
        .LoseFocus()
        .Frames(2)
        .Do("look at the pause", [&] {
            paused = gPauseMenu->pauseState == 1 && gPauseMenu->dimAlpha == 192.0f;
            pauseFrame = playthrough::ReadFrame();
        })
        .Click(100, 100)
        .Until("the dimming is gone", NoBox, kSteps)
        .Do("after the pause", [&] { afterPause = playthrough::ReadFrame(); })
        .Move(680, 300)  // over the garden door: its highlight shows
        .Frames(2)
        .Do("look at the highlight", [&] {
            CGameObject* glow = Find("door_glow");
            doorHighlighted = glow && glow->IsVisible();
        })
        .Click(400, 376)  // the chest
        .Until("Mara on the open chest", RowUp("chest_found"), 20 * kSteps)
        .Click(400, 560)  // her voice ends it only in real time
        .Until("the chest opened", [] { return Settled() && GetNodeTag("chest_opened") == 1; }, kSteps)
        .Do("look at the chest", [&] {
            CGameObject* glow = Find("door_glow");
            highlightGone = glow && !glow->IsVisible();
            flareAfterOpening = gCurrentScene->flare && gCurrentScene->flare->emitting;
            CGameObject* chest = Find("chest00");
            chestAtLastFrame = chest && chest->typeTag == kTagAnim && static_cast<CAnim*>(chest)->currentFrame == 4;
        })
        .Click(735, 490)  // "Map"
        .Until("the map is up", SettledIn("node1_map"), kSteps)
        .Frames(1)
        .Do("look at the map", [&] {
            map = playthrough::ReadFrame();
            mapOnTop = gCurrentScene->layer == 3;
            CScene* below = gLoader->GetActiveScene();
            hallBelowMap = below && below->BaseName() == "node1_hall" && below->layer == 1;
            CGameObject* marker = Find("hall_red");
            markerShown = marker && marker->IsVisible();
            musicUnderMap = Playing(kTheme);
        })
        .Click(510, 300)  // the garden on the map
        .Until("the garden", SettledIn("node1_garden"), kSteps)
        .Frames(10)
        .Do("look at the garden", [&] {
            garden = playthrough::ReadFrame();
            gardenSeen = GetNodeTag("garden_seen");
            windInGarden = Playing(kWind) && Playing(kTheme);
            CGameObject* clip = Find("fountain");
            clipPlaying = clip && clip->typeTag == kTagBink && clip->IsVisible();
        })
        .Frames(20)
        .Do("look at the clip again", [&] { gardenLater = playthrough::ReadFrame(); })
        .Click(90, 400)  // the door back to the hall
        .Until("the hall again", SettledIn("node1_hall"), kSteps)
        .Do("count the visits", [&] {
            hallVisits = GetNodeTag("hall_visits");
            chestOpened = GetNodeTag("chest_opened");
        })
        .Do("the stairs are barred", [&] { gateBeforeDone = Shown("cellar_gate"); });
    // What the house asks before the stairs open: the study, the shed, Mara.
    FinishTheHouse(script)
        .Do("the stairs are open", [&] {
            gateAfterDone = Shown("cellar_gate");
            wayShown = Shown("cellar_open");
        });
    DownToTheCellar(script)
        .Frames(2)
        .Do("look at the cellar", [&] {
            cellar = playthrough::ReadFrame();
            cellarLit = GetNodeTag("cellar_lit");
            cellarDark = GetNodeTag("cellar_dark");
            musicInCellar = Playing(kTheme);
        })
        .Key(platform::vk::Escape)
        .Frames(3);
    EXPECT_EQ(game.Play(script), 0);

    EXPECT_EQ(title, "Velmora Sample");
    // The screen starts black; the first logo fades in over all of it.
    EXPECT_TRUE(PixelNear(start.firstFrame, 400, 300, 0x000000, 2));
    EXPECT_TRUE(PixelNear(start.logo, 400, 105, 0xd9a441));  // the ring above the title
    EXPECT_TRUE(PixelNear(start.logo, 400, 20, 0x1c1332));   // top of the gradient, outside the scene band
    // The second logo, the loose picture, over the whole screen too.
    EXPECT_TRUE(PixelNear(start.secondLogo, 325, 250, 0x7fd0b0, 24));  // its ring, mid-band on every renderer
    EXPECT_TRUE(PixelNear(start.secondLogo, 400, 20, 0x0e2a24, 16));
    // The main menu in the scene band: its "New game" button, black above
    // the band, and the welcome line with the name below the buttons.
    EXPECT_TRUE(PixelNear(start.menu, 300, 230, 0xd9a441));
    EXPECT_TRUE(PixelNear(start.menu, 400, 20, 0x000000, 2));
    EXPECT_GT(BrightPixels(start.menu, 507, 524), 40);
    EXPECT_EQ(BrightPixels(start.menu, 488, 505), 0);
    // The loading picture's gold frame, at full strength.
    EXPECT_TRUE(PixelNear(start.loading, 241, 300, 0xd9a441, 20));

    // The name box over the menu, and what the rules let through.
    EXPECT_TRUE(PixelNear(start.nameBox, 400, 195, 0x241a3a, 16));  // the box's own colour
    EXPECT_EQ(start.typed, "Ada");
    // The panel over the hall, its arrow pointing down at the chest.
    EXPECT_EQ(start.tutorialText, "Click on things to look at them.");
    EXPECT_TRUE(PixelNear(start.tutorial, 400, 200, 0x1b1230, 16));
    EXPECT_TRUE(PixelNear(start.tutorial, 400, 400, 0xd9a441, 16));
    // The menu box (360 x 250, centred) with its buttons across its middle:
    // the resume button's edges as far from the screen's centre line.
    EXPECT_TRUE(PixelNear(menu, 310, 242, 0xd9a441, 16));
    EXPECT_TRUE(PixelNear(menu, 490, 242, 0xd9a441, 16));
    EXPECT_TRUE(PixelNear(menu, 300, 242, 0x241a3a, 16));  // the box beside it
    EXPECT_TRUE(PixelNear(menu, 500, 242, 0x241a3a, 16));
    EXPECT_EQ(musicBefore, 5);
    EXPECT_EQ(musicAfter, 3);
    EXPECT_FLOAT_EQ(musicLevel, 0.3f);
    ASSERT_EQ(options.size(), 32u);
    EXPECT_EQ(options[0], 0);  // current profile
    EXPECT_EQ(options[1], 3);  // music
    EXPECT_EQ(options[2], 7);  // effects, as they were
    EXPECT_EQ(options[4], 5);  // gamma
    EXPECT_EQ(std::vector<uint8_t>(options.begin() + 6, options.end()), std::vector<uint8_t>(26, 0));

    // Dimmed to a quarter of the garden door's colour, then back.
    EXPECT_TRUE(paused);
    EXPECT_TRUE(PixelNear(pauseFrame, 680, 300, 0x1e1409, 8));
    EXPECT_TRUE(PixelNear(afterPause, 680, 300, 0x7a5230));

    EXPECT_EQ(visited, 1);
    EXPECT_EQ(start.heardChime, 1);  // after "sound chime" had ended
    EXPECT_TRUE(musicInHall);
    EXPECT_TRUE(flareOverChest);
    EXPECT_TRUE(PixelNear(hall, 680, 300, 0x7a5230));  // the garden door
    ASSERT_EQ(savedInHall.size(), kSaveSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(savedInHall.data()), "Ada");
    EXPECT_STREQ(reinterpret_cast<const char*>(savedInHall.data() + kLastLocationOffset), "node1_hall");

    EXPECT_TRUE(doorHighlighted);
    EXPECT_TRUE(highlightGone);  // the pointer moved on to the chest
    EXPECT_FALSE(flareAfterOpening);
    EXPECT_TRUE(chestAtLastFrame);

    EXPECT_TRUE(mapOnTop);
    EXPECT_TRUE(hallBelowMap);
    EXPECT_TRUE(markerShown);
    EXPECT_TRUE(musicUnderMap);
    EXPECT_TRUE(PixelNear(map, 160, 400, 0xe8d8a8));  // the map's paper
    EXPECT_TRUE(PixelNear(map, 300, 302, 0xd02020));  // the marker's red ring

    EXPECT_EQ(gardenSeen, 1);
    EXPECT_TRUE(windInGarden);
    EXPECT_TRUE(clipPlaying);
    EXPECT_TRUE(PixelNear(garden, 450, 400, 0x8a8a9a));  // the fountain's basin, from the clip
    EXPECT_TRUE(ClipAreaChanged(garden, gardenLater));  // its drops move

    EXPECT_EQ(hallVisits, 1);  // the second entry takes the other event
    EXPECT_EQ(chestOpened, 1);
    // A gate bars the stairs until the house is done, then a glow marks them.
    EXPECT_TRUE(gateBeforeDone);
    EXPECT_FALSE(gateAfterDone);
    EXPECT_TRUE(wayShown);
    EXPECT_EQ(cellarLit, 1);
    EXPECT_EQ(cellarDark, 0);
    EXPECT_FALSE(musicInCellar);  // the cellar names no music
    EXPECT_TRUE(PixelNear(cellar, 392, 310, 0xd9a441));  // the lantern, shown by the entry event

    // The save of the drained queue in the cellar.
    const std::vector<uint8_t> slot = game.ReadSlot(0);
    ASSERT_EQ(slot.size(), kSaveSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(slot.data()), "Ada");
    EXPECT_STREQ(reinterpret_cast<const char*>(slot.data() + kLastLocationOffset), "node2_cellar");
    const uint8_t tags[] = {1, 0, 0};  // node 2's cellar_lit, cellar_dark, vault_seen
    EXPECT_EQ(0, std::memcmp(slot.data() + kTagsOffset, tags, sizeof tags));
    EXPECT_EQ(slot[kNodeOffset], 2);

    // The whole record: what the play left, and nothing else. The hint
    // charge counts the seconds the bar was up; the skip charge grows only
    // where a scene offers a skip: the hall, until the chest was opened.
    ProfileRecord expected{};
    std::strcpy(expected.name, "Ada");
    std::strcpy(expected.lastLocation, "node2_cellar");
    expected.tags[0] = 1;  // node 2 starts with its own tags
    expected.node = 2;
    expected.tutorialsSkipped = 1;  // Enter on the panel
    EXPECT_GT(slot[164], 0);
    EXPECT_LE(slot[164], 30);
    expected.hintCharge = slot[164];
    EXPECT_GT(slot[165], 0);
    EXPECT_LE(slot[165], 60);
    expected.skipCharge = slot[165];
    const auto* bytes = reinterpret_cast<const uint8_t*>(&expected);
    EXPECT_EQ(slot, std::vector<uint8_t>(bytes, bytes + sizeof expected));
}

TEST(SamplePlaythrough, ContinuingReturnsToTheSavedPlaceWithItsTags) {
    Game game;
    Script first;
    ToTheHall(first, "Ada", nullptr, platform::vk::Escape);  // continue: later tutorials still show
    EXPECT_EQ(game.Play(first), 0);

    int16_t loaded = -1, visited = -1, hallVisits = -1;
    bool boxOverMenu = true;
    std::string player;
    std::vector<uint32_t> menu;
    Script again;
    ToTheMenu(again)
        .Until("the menu is free", SettledIn("menu_main"), kSteps)
        .Frames(3)
        .Do("look at the menu", [&] {
            // The profile check found the saved player: no name box.
            boxOverMenu = gPauseMenu->shown || gEventLoop->IsEventQueued("buttonbox", nullptr, nullptr, false);
            player = gGameState->ProfileName(gGameState->CurrentProfileIndex());
            menu = playthrough::ReadFrame();
        })
        .Do("the saved player loads", [&] { loaded = gGameState->LoadProfile(); })
        .Click(kMenuX, kContinueY)
        .Until("back in the hall", SettledIn("node1_hall"), 20 * kSteps)
        .Do("read the tags", [&] {
            visited = GetNodeTag("visited");
            hallVisits = GetNodeTag("hall_visits");
        });
    EXPECT_EQ(game.Play(again), 0);
    EXPECT_FALSE(boxOverMenu);
    EXPECT_EQ(player, "Ada");
    EXPECT_GT(BrightPixels(menu, 507, 524), 40);  // welcomed at once
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(hallVisits, 1);  // not a first visit: no chime, the other entry event
}
