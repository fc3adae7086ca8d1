// The sample game played through the real program: real window, renderer
// and audio, scripted clock and input. One player's way through it: the
// title screen, node 1's hall behind the loading screen (a chime the entry
// event waits for, music), the chest with its particles and animation, the
// map over the hall, the garden with its clip and ambience, back to the hall,
// and down to the cellar of node 2, whose entry event depends on the chest.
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
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/loader.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"

using playthrough::Game;
using playthrough::PixelNear;
using playthrough::Script;

namespace {

constexpr int kSteps = 900;  // frame budget of a step that waits for the game

std::string SceneName() { return gCurrentScene ? gCurrentScene->BaseName() : std::string(); }

// The player may act: the main loop is idle, no screen fade and no loading
// screen run, and no scene is still fading.
bool Settled() {
    if (!gEventLoop || gEventLoop->IsBusy() || !gInterface || gInterface->fadeMode != 0) return false;
    if (!gLoader || gLoader->loadState != 0) return false;
    for (const CScene* scene : gLoader->scenes)
        if (scene->fadingIn || scene->fadingOut) return false;
    return true;
}

std::function<bool()> SettledIn(const std::string& scene) {
    return [scene] { return Settled() && SceneName() == scene; };
}

CGameObject* Find(const char* name) { return gCurrentScene ? gCurrentScene->FindObject(name, 1, 0) : nullptr; }

// What the main menu's new-game button will do: name the first profile.
void NameFirstProfile() {
    std::snprintf(gGameState->profiles[0].name, sizeof gGameState->profiles[0].name, "Ada");
}

bool Playing(const char* sound) { return gSoundManager && gSoundManager->IsPlaying(sound); }

// Whether the fountain clip's area differs between two frames.
bool ClipAreaChanged(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != 800u * 600u || b.size() != a.size()) return false;
    for (int y = 300; y < 428; ++y)
        for (int x = 420; x < 580; ++x)
            if (a[size_t(y) * 800 + size_t(x)] != b[size_t(y) * 800 + size_t(x)]) return true;
    return false;
}

constexpr const char* kTheme = "sounds\\music\\theme.mp3";
constexpr const char* kWind = "sounds\\ambient_wind.wav";

}  // namespace

TEST(SamplePlaythrough, FromTheTitleThroughNodeOneToTheCellar) {
    Game game;
    std::vector<uint32_t> firstFrame, splash, loading, hall, map, garden, gardenLater, cellar;
    std::string title;
    int16_t visited = -1, heardChime = -1, hallVisits = -1, chestOpened = -1, gardenSeen = -1, cellarLit = -1,
            cellarDark = -1;
    bool musicInHall = false, musicUnderMap = false, windInGarden = false, musicInCellar = true;
    bool flareOverChest = false, flareAfterOpening = true, chestAtLastFrame = false;
    bool doorHighlighted = false, highlightGone = false;
    bool markerShown = false, mapOnTop = false, hallBelowMap = false, clipPlaying = false;
    std::vector<uint8_t> savedInHall;

    Script script;
    script.Frames(1)
        .Do("the first frame", [&] {
            firstFrame = playthrough::ReadFrame();
            title = gWindowTitle;
        })
        .Until("the title screen has faded in", SettledIn("splash_screen"), kSteps)
        .Frames(1)
        .Do("look at the title screen", [&] { splash = playthrough::ReadFrame(); })
        .Do("name the profile", NameFirstProfile)
        .Click(400, 470)  // "Begin": node 1
        .Until("the loading screen fades out", [] { return gLoader->loadState == 3; }, kSteps)
        .Frames(1)
        .Do("look at the loading screen", [&] { loading = playthrough::ReadFrame(); })
        // The first visit waits for the chime, which plays in real time.
        .Until("the hall, after its chime", SettledIn("node1_hall"), 20 * kSteps)
        .Frames(2)
        .Do("look at the hall", [&] {
            hall = playthrough::ReadFrame();
            visited = GetNodeTag("visited");
            heardChime = GetNodeTag("heard_chime");
            hallVisits = GetNodeTag("hall_visits");
            musicInHall = Playing(kTheme);
            flareOverChest = gCurrentScene->flare && gCurrentScene->flare->emitting;
            savedInHall = game.ReadSlot(0);
        })
        .Move(680, 300)  // over the garden door: its highlight shows
        .Frames(2)
        .Do("look at the highlight", [&] {
            CGameObject* glow = Find("door_glow");
            doorHighlighted = glow && glow->IsVisible();
        })
        .Click(400, 376)  // the chest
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
        .Do("count the visits", [&] { hallVisits = GetNodeTag("hall_visits"); })
        .Click(115, 350)  // the cellar stairs: node 2
        .Until("the cellar", SettledIn("node2_cellar"), kSteps)
        .Frames(2)
        .Do("look at the cellar", [&] {
            cellar = playthrough::ReadFrame();
            chestOpened = GetNodeTag("chest_opened");
            cellarLit = GetNodeTag("cellar_lit");
            cellarDark = GetNodeTag("cellar_dark");
            musicInCellar = Playing(kTheme);
        })
        .Key(platform::vk::Escape)
        .Frames(3);
    EXPECT_EQ(game.Play(script), 0);

    EXPECT_EQ(title, "Velmora Sample");
    // The screen starts black and the title screen fades in over all of it.
    EXPECT_TRUE(PixelNear(firstFrame, 400, 300, 0x000000, 2));
    EXPECT_TRUE(PixelNear(splash, 400, 105, 0xd9a441));  // the ring above the title
    EXPECT_TRUE(PixelNear(splash, 400, 20, 0x1c1332));   // top of the gradient, outside the scene band
    // The loading picture's gold frame, at full strength.
    EXPECT_TRUE(PixelNear(loading, 241, 300, 0xd9a441, 20));

    EXPECT_EQ(visited, 1);
    EXPECT_EQ(heardChime, 1);  // after "sound chime" had ended
    EXPECT_TRUE(musicInHall);
    EXPECT_TRUE(flareOverChest);
    EXPECT_TRUE(PixelNear(hall, 680, 300, 0x7a5230));  // the garden door
    ASSERT_EQ(savedInHall.size(), 166u);
    EXPECT_STREQ(reinterpret_cast<const char*>(savedInHall.data()), "Ada");
    EXPECT_STREQ(reinterpret_cast<const char*>(savedInHall.data() + 32), "node1_hall");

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
    EXPECT_EQ(cellarLit, 1);
    EXPECT_EQ(cellarDark, 0);
    EXPECT_FALSE(musicInCellar);  // the cellar names no music
    EXPECT_TRUE(PixelNear(cellar, 392, 310, 0xd9a441));  // the lantern, shown by the entry event

    // The save of the drained queue in the cellar.
    const std::vector<uint8_t> slot = game.ReadSlot(0);
    ASSERT_EQ(slot.size(), 166u);
    EXPECT_STREQ(reinterpret_cast<const char*>(slot.data()), "Ada");
    EXPECT_STREQ(reinterpret_cast<const char*>(slot.data() + 32), "node2_cellar");
    const uint8_t tags[] = {1, 1, 1, 1, 1, 1, 0, 0};  // visited .. vault_seen, in node-file order
    EXPECT_EQ(0, std::memcmp(slot.data() + 48, tags, sizeof tags));
    EXPECT_EQ(slot[160], 1);  // node
}

TEST(SamplePlaythrough, ContinuingReturnsToTheSavedPlaceWithItsTags) {
    Game game;
    Script first;
    first.Until("the title screen", SettledIn("splash_screen"), kSteps)
        .Do("name the profile", NameFirstProfile)
        .Click(400, 470)
        .Until("the hall, after its chime", SettledIn("node1_hall"), 20 * kSteps);
    EXPECT_EQ(game.Play(first), 0);

    int16_t loaded = -1, visited = -1, hallVisits = -1;
    Script again;
    again.Until("the title screen", SettledIn("splash_screen"), kSteps)
        .Do("continue", [&] {
            // What the main menu's continue button will do.
            loaded = gGameState->LoadProfile();
            StartNode(-1);
        })
        .Until("back in the hall", SettledIn("node1_hall"), 20 * kSteps)
        .Do("read the tags", [&] {
            visited = GetNodeTag("visited");
            hallVisits = GetNodeTag("hall_visits");
        });
    EXPECT_EQ(game.Play(again), 0);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(hallVisits, 1);  // not a first visit: no chime, the other entry event
}
