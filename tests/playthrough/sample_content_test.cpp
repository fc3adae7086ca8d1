// The content velmora-sample makes: every scene file reads back whole, the
// descriptions' screen coordinates come out where the game puts them, and
// only the streams and the second logo stay beside the archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim.h"
#include "engine/bink_object.h"
#include "engine/file_cache.h"
#include "engine/names.h"
#include "engine/game_object.h"
#include "engine/hot_spot.h"
#include "engine/path.h"
#include "engine/type_tag.h"
#include "playthrough_harness.h"
#include "puzzles/combo_lock.h"
#include "puzzles/crate_lock.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own game and file
// cache. The tables that LoadNode fills are globals and do not belong to the fixture, so each test
// that loads a node calls ClearNode at its end.
class SampleContentTest : public ::testing::Test {
protected:
    // A failed load is reported with its path but does not stop the test, since EXPECT_TRUE is not
    // fatal. The caller gets a scene object either way, never null, so after a bad load the later
    // checks run against whatever was read.
    std::unique_ptr<CScene> Load(const char* path) {
        auto scene = std::make_unique<CScene>();
        EXPECT_TRUE(scene->LoadFile(path, true)) << path;
        return scene;
    }

    // Members are built in the order they are declared and destroyed in reverse, so the game is
    // set up before the cache exists and is still there when the cache goes. Keep this order when
    // adding members.
    playthrough::Game game;
    // The tests use this cache only to ask whether a file can be found; Load does not hand it to
    // the scenes it reads.
    CFileCache cache;
};

TEST_F(SampleContentTest, EveryScenesFileReadsBackWhole) {
    // One scene file, the name it must report once loaded, and the exact number of objects in it.
    // Adding an object to a listed scene, or taking one away, means changing its count here.
    struct Case {
        const char* path;
        const char* name;
        size_t objects;
    };
    const Case cases[] = {
        {"scenes\\splash\\splash_screen.vlm", "splash_screen", 1}, {"scenes\\menu\\menu_main.vlm", "menu_main", 17},
        {"scenes\\node1\\node1_hall.vlm", "node1_hall", 17},       {"scenes\\credits\\credits.vlm", "credits", 2},
        {"scenes\\node1\\node1_garden.vlm", "node1_garden", 11},    {"scenes\\node1\\node1_map.vlm", "node1_map", 6},
        {"scenes\\node2\\node2_cellar.vlm", "node2_cellar", 4},    {"scenes\\node2\\node2_vault.vlm", "node2_vault", 25},
        {"scenes\\node1\\node1_study.vlm", "node1_study", 11},   {"scenes\\node1\\node1_well.vlm", "node1_well", 5},
        {"scenes\\node3\\node3_room.vlm", "node3_room", 31},     {"scenes\\node3\\node3_maze.vlm", "node3_maze", 7},
        {"scenes\\node3\\node3_lockbox.vlm", "node3_lockbox", 6}, {"scenes\\node3\\node3_keys.vlm", "node3_keys", 12},
        {"scenes\\node3\\node3_wine.vlm", "node3_wine", 17},   {"scenes\\node3\\node3_oil.vlm", "node3_oil", 27},
        {"scenes\\node3\\node3_course.vlm", "node3_course", 7}, {"scenes\\node3\\node3_bilge.vlm", "node3_bilge", 28},
        {"scenes\\node2\\node2_games.vlm", "node2_games", 17},  {"scenes\\node2\\node2_toss.vlm", "node2_toss", 3},
        {"scenes\\node2\\node2_fish.vlm", "node2_fish", 5},    {"scenes\\node2\\node2_shuffle.vlm", "node2_shuffle", 5},
        {"scenes\\node6\\node6_6e.vlm", "node6_6e", 2},        {"scenes\\node2\\node2_pong.vlm", "node2_pong", 8},
        {"scenes\\node2\\node2_boxing.vlm", "node2_boxing", 3},
        {"scenes\\node3\\node3_dress.vlm", "node3_dress", 36}, {"scenes\\node3\\node3_drinks.vlm", "node3_drinks", 20},
        {"scenes\\node10\\node10_10a.vlm", "node10_10a", 2},
        {"scenes\\node2\\node2_workshop.vlm", "node2_workshop", 39}, {"scenes\\node2\\node2_crane.vlm", "node2_crane", 14},
        {"scenes\\node7\\node7_door.vlm", "node7_door", 2},   {"scenes\\node7\\node7_7b.vlm", "node7_7b", 5},
        {"scenes\\confirm\\confirm_new.vlm", "confirm_new", 9},
        {"scenes\\node1\\node1_leave.vlm", "node1_leave", 9},  {"scenes\\node2\\node2_leave.vlm", "node2_leave", 9},
        {"scenes\\node3\\node3_leave.vlm", "node3_leave", 9},  {"scenes\\node3\\node3_end.vlm", "node3_end", 1},
        {"scenes\\node2\\node2_map.vlm", "node2_map", 23},    {"scenes\\node3\\node3_map.vlm", "node3_map", 4},
        {"scenes\\node6\\node6_node2_map.vlm", "node6_node2_map", 11},
        {"scenes\\node10\\node10_node3_map.vlm", "node10_node3_map", 5},
        {"scenes\\node7\\node7_node2_map.vlm", "node7_node2_map", 12},
    };
    for (const Case& c : cases) {
        // The expected name is the file name without folder or extension, so
        // "scenes\\node2\\node2_map.vlm" must answer "node2_map". A count that is off by even one
        // object fails, which catches a file that loads but stops short.
        const auto scene = Load(c.path);
        EXPECT_EQ(scene->BaseName(), c.name);
        EXPECT_EQ(scene->Objects().size(), c.objects) << c.path;
    }
    // The vault is left out of its group's load and read when entered.
    CScene vault;
    // The same file loads in the table above, where Load passes true. Here false must make
    // LoadFile refuse it, so the refusal comes from the flag and not from a missing or broken
    // file.
    EXPECT_FALSE(vault.LoadFile("scenes\\node2\\node2_vault.vlm", false));
}

// Each node's rows with the shared ones have a place in a save file: every
// tag and conversation of the node file, and of the shared file beside it,
// has its byte in the profile; each node starts where its map is, and the
// generic remarks are there in every node.
TEST_F(SampleContentTest, EveryNodeKeepsWithinWhatASaveHolds) {
    // LoadNode is called for the next node without a clear in between; the one ClearNode after the
    // loop drops the last node's data.
    for (int node = 1; node <= 3; ++node) {
        LoadNode(node);
        EXPECT_FALSE(gNodeTags.empty()) << node;
        // The comparison is strict because an index counts from zero: with room for N tags, N - 1
        // is the last index that fits and N already fails.
        for (const auto& tag : gNodeTags) EXPECT_LT(tag->index, kMaxProfileTags) << node << " " << tag->name;
        for (const auto& row : gNodeDialogue) {
            // Only a row that opens a conversation has its index held to the limit; the rows that
            // follow it in the same conversation are passed over.
            if (row->startsConversation) {
                EXPECT_LT(row->index, kMaxProfileConversations) << node << " " << row->conversation;
            }
        }
        char start[260];
        GetNodeEvent("start", start, sizeof start);
        // The underscore after the number is part of the match. Without it "scene node1" would
        // also be found in "scene node10_10a", and node 1 could start in another node's scene
        // unnoticed.
        EXPECT_NE(std::string(start).find("scene node" + std::to_string(node) + "_"), std::string::npos) << start;
        const std::string map = "scenes\\node" + std::to_string(node) + "\\node" + std::to_string(node) + "_map.vlm";
        EXPECT_TRUE(cache.FileExists(map.c_str())) << map;
        // The generic remarks, with the three rows the game picks from.
        for (const char* remark : {"gen_nothing", "gen_wrong", "gen_usewrong", "gen_incomplete"}) {
            // Rows are counted by conversation name across the whole loaded table, so a remark
            // defined both in the node's own file and in the shared one would give more than three
            // and fail.
            const auto rows = std::count_if(gNodeDialogue.begin(), gNodeDialogue.end(),
                                            [remark](const auto& row) { return NamesEqual(row->conversation, remark); });
            EXPECT_EQ(rows, 3) << node << " " << remark;
        }
        // This remark only has to exist; its number of rows is not fixed, unlike the four above.
        EXPECT_TRUE(HasDialogueRows("gen_nothingcap")) << node;
    }
    ClearNode();
}

TEST_F(SampleContentTest, ScreenCoordinatesAndObjectSettingsComeOutAsDescribed) {
    const auto hall = Load("scenes\\node1\\node1_hall.vlm");
    EXPECT_EQ(hall->puzzleLine, "");
    // The size checks here and on the events are fatal, because the next line indexes the first
    // element and must not run on an empty list.
    ASSERT_EQ(hall->music.size(), 1u);
    // The scene names the music with an .mp3 ending, while the file that the last test finds on
    // disk is theme.wav. The two expectations are separate, so a renamed tune has to be changed in
    // both.
    EXPECT_EQ(hall->music[0].value, "sounds\\music\\theme.mp3");
    ASSERT_EQ(hall->events.size(), 3u);
    EXPECT_EQ(hall->events[0].condition, "!tag visited");

    CGameObject* background = hall->FindObject("hall_bg", 1, 0);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->position.x, 0.0f);  // the top left of the scene band
    // The scene band starts 72 pixels down the screen, so a background at the band's own top left
    // comes out at y 72 and not at 0.
    EXPECT_EQ(background->position.y, 72.0f);

    CGameObject* chest = hall->FindObject("chest_spot", 1, kTagHotSpot);
    ASSERT_NE(chest, nullptr);
    // The rectangle is in screen pixels as well: its top at 340 lies 268 below the band's top at
    // 72, and it is 120 wide and 72 high.
    EXPECT_EQ(chest->clickRect.left, 340);
    EXPECT_EQ(chest->clickRect.top, 340);
    EXPECT_EQ(chest->clickRect.right, 460);
    EXPECT_EQ(chest->clickRect.bottom, 412);
    EXPECT_EQ(chest->visibilityCondition, "!tag chest_opened");
    // The cast is unchecked, but the object was looked up by the hot spot tag and the fatal check
    // above has ruled out null.
    EXPECT_EQ(static_cast<CHotSpot*>(chest)->mouseOverObject, "particles");
    EXPECT_EQ(hall->FindObject("chest", 1, 0), hall->FindObject("chest00", 1, kTagAnim));  // "play chest" finds the anim

    // Casting before the null check does no harm, as a static_cast of a null pointer stays null
    // and the next line stops the test.
    auto* flame = static_cast<CAnim*>(hall->FindObject("flame00", 1, kTagAnim));
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->flags, anim::kContinuous);

    const auto garden = Load("scenes\\node1\\node1_garden.vlm");
    auto* clip = static_cast<CBinkObject*>(garden->FindObject("fountain", 1, kTagBink));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->loop, 1);

    // The search scene: its puzzle line and ten items with their labels.
    const auto study = Load("scenes\\node1\\node1_study.vlm");
    EXPECT_EQ(study->puzzleLine, "hog study");
    EXPECT_EQ(study->backScene, "node1_hall");
    int items = 0;
    // FindObjectByTag counts from 1 and gives null past the last match, so the loop asks for items
    // 1, 2, 3 and so on. A final count of 10 means that the eleventh request found nothing.
    while (CGameObject* item = study->FindObjectByTag(items + 1, kTagItem)) {
        EXPECT_FALSE(item->description.empty()) << item->name;
        ++items;
    }
    EXPECT_EQ(items, 10);
    EXPECT_TRUE(cache.FileExists("sounds\\hog_find.wav"));
    EXPECT_TRUE(cache.FileExists("sounds\\hog_miss.wav"));
    EXPECT_TRUE(cache.FileExists("sounds\\hog_win.wav"));

    const auto splash = Load("scenes\\splash\\splash_screen.vlm");
    EXPECT_EQ(splash->puzzleLine, "splash");
    EXPECT_EQ(splash->showInterface, 0);
    CGameObject* logo = splash->FindObject("logo", 1, 0);
    ASSERT_NE(logo, nullptr);
    // Unlike the hall's background at y 72, the logo starts at the very top, in a scene that has
    // showInterface at 0.
    EXPECT_EQ(logo->position.x, 0.0f);  // the whole screen
    EXPECT_EQ(logo->position.y, 0.0f);
    const auto menu = Load("scenes\\menu\\menu_main.vlm");
    EXPECT_EQ(menu->puzzleLine, "mainmenu");
    EXPECT_EQ(menu->showInterface, 0);
}

// Each puzzle scene of the puzzle room names its puzzle and finds the
// instruction card and the sounds that puzzle uses.
TEST_F(SampleContentTest, ThePuzzleRoomsScenesNameTheirPuzzlesAndFindTheirCards) {
    struct Case {
        const char* path;
        const char* puzzle;
        const char* card;  // empty: the puzzle shows none
        const char* sound;
    };
    const Case cases[] = {
        {"scenes\\node3\\node3_maze.vlm", "maze", "interface\\keyboard.png", "sounds\\metal_walk.wav"},
        {"scenes\\node3\\node3_lockbox.vlm", "fsp_lockbox", "", "sounds\\square_fill.wav"},
        {"scenes\\node3\\node3_keys.vlm", "fsp_peggle", "scenes\\node16\\items\\keys_inv.png", "sounds\\key_drop.wav"},
        {"scenes\\node3\\node3_wine.vlm", "fsp_wine", "scenes\\node15\\items\\vinegar_inv.png",
         "sounds\\bottle_slide.wav"},
        {"scenes\\node3\\node3_oil.vlm", "fsp_oil", "scenes\\node16\\backs\\oil_gauge.png", "sounds\\hog_win.wav"},
        {"scenes\\node3\\node3_course.vlm", "fsp_course", "scenes\\node19\\items\\pins_inv.png",
         "sounds\\push_pin.wav"},
        {"scenes\\node3\\node3_bilge.vlm", "bilge_pump", "", "sounds\\bilge_light.wav"},
        {"scenes\\node3\\node3_dress.vlm", "fsp_dressup", "scenes\\node4\\items\\clothing_inv.png",
         "sounds\\clothing3.wav"},
        {"scenes\\node3\\node3_drinks.vlm", "drink_cart", "", "sounds\\pour.wav"},
    };
    for (const Case& c : cases) {
        // The card and the sound are looked up in the cache rather than in the scene, so this
        // proves that the files can be found, not that the scene mentions them.
        const auto scene = Load(c.path);
        EXPECT_EQ(scene->puzzleLine, c.puzzle) << c.path;
        // The first character decides: a row without a card name has only the terminator there,
        // and the lookup is skipped.
        if (*c.card) {
            EXPECT_TRUE(cache.FileExists(c.card)) << c.card;
        }
        EXPECT_TRUE(cache.FileExists(c.sound)) << c.sound;
    }
    // The maze's corridors: four paths, the first the start and the last the way out.
    const auto maze = Load("scenes\\node3\\node3_maze.vlm");
    EXPECT_EQ(maze->backScene, "node3_room");  // the bar's button, drawn over the dark
    // dynamic_cast gives null both for a missing object and for one of another class, so the
    // single fatal check below covers both before the pointers are used.
    const auto* start = dynamic_cast<const CPath*>(maze->FindObjectByTag(1, kTagPath));
    const auto* out = dynamic_cast<const CPath*>(maze->FindObjectByTag(4, kTagPath));
    ASSERT_TRUE(start && out);
    EXPECT_EQ(start->pathType, 1);
    EXPECT_EQ(out->pathType, 2);
    EXPECT_EQ(start->polygon.size(), 3u);
    // This start point is level with the first corner that WalkToTheWayOut in room_steps.h waits
    // for, (300, 150), which the walker reaches with the right arrow alone. Moving the corridors
    // means changing the walk too.
    EXPECT_EQ(start->polygon[0].x, 100);  // screen pixels
    EXPECT_EQ(start->polygon[0].y, 150);
    // Asking for a fifth path and getting null fixes the number at exactly four, so path 4 really
    // is the last.
    EXPECT_EQ(maze->FindObjectByTag(5, kTagPath), nullptr);

    // Each of the bilge pump's levers is drawn at rest under its name, and
    // the pictures of it thrown either way stand in its place while it pours.
    const auto bilge = Load("scenes\\node3\\node3_bilge.vlm");
    // The loop variable is a std::string, not a const char*, so that the object names can be put
    // together with +: "square" gives "square_lever", "square_left" and "square_right".
    for (const std::string lever : {"square", "round", "other"}) {
        const CGameObject* rest = bilge->FindObject((lever + "_lever").c_str(), 1, kTagSprite);
        ASSERT_NE(rest, nullptr) << lever;
        EXPECT_EQ(rest->visibilityCondition, "") << lever;
        for (const char* side : {"_left", "_right"}) {
            const CGameObject* thrown = bilge->FindObject((lever + side).c_str(), 1, kTagSprite);
            ASSERT_NE(thrown, nullptr) << lever << side;
            EXPECT_EQ(thrown->position.x, rest->position.x) << lever << side;
            EXPECT_EQ(thrown->position.y, rest->position.y) << lever << side;
            // With x and y equal, the thrown picture lies exactly on the resting one and only the
            // depth tells them apart. The comparison is strict, so two pictures at the same depth
            // fail.
            EXPECT_GT(thrown->position.z, rest->position.z) << lever << side;
        }
    }
}

TEST_F(SampleContentTest, TheAimingGamesHaveTheirObjectsAndCards) {
    struct Case {
        const char* path;
        const char* puzzle;
        const char* clip;
        const char* card;
    };
    const Case cases[] = {
        {"scenes\\node2\\node2_toss.vlm", "fsp_toss", "lifering_anim", "scenes\\node8\\items\\ring_inv.png"},
        {"scenes\\node2\\node2_fish.vlm", "fsp_fish", "pole_anim", "scenes\\node5\\items\\pole_inv.png"},
        {"scenes\\node2\\node2_pong.vlm", "wii_pong", "racquet_anim", "scenes\\node9\\backs\\pc_pong.png"},
        {"scenes\\node2\\node2_boxing.vlm", "wii_sand", "wii_punching", "scenes\\node16\\backs\\wii_boxing.png"},
    };
    for (const Case& c : cases) {
        const auto scene = Load(c.path);
        EXPECT_EQ(scene->puzzleLine, c.puzzle) << c.path;
        // The object is looked up with type tag 0 and its class is then tested by the cast, so an
        // object of the right name but another kind fails the check below like a missing one.
        auto* clip = dynamic_cast<CBinkObject*>(scene->FindObject(c.clip, 1, 0));
        ASSERT_NE(clip, nullptr) << c.path;
        EXPECT_EQ(clip->loop, 0) << c.path;  // the puzzle waits for the last frame
        EXPECT_TRUE(cache.FileExists(c.card)) << c.card;
        // Each of these games needs a hot spot named "back", whatever its puzzle is.
        EXPECT_NE(scene->FindObject("back", 1, kTagHotSpot), nullptr) << c.path;
    }
    const auto fish = Load("scenes\\node2\\node2_fish.vlm");
    EXPECT_NE(fish->FindObject("fishing_pole", 1, kTagSprite), nullptr);
    EXPECT_NE(fish->FindObject("pole_finished", 1, kTagSprite), nullptr);
    // The shuffleboard's target is its first hot spot, the way back comes after it.
    const auto shuffle = Load("scenes\\node2\\node2_shuffle.vlm");
    EXPECT_EQ(shuffle->puzzleLine, "fsp_shuffle");
    // The target is fetched by position among the hot spots, not by name, so the order of objects
    // in the scene file matters: putting another hot spot ahead of it would break this.
    CGameObject* target = shuffle->FindObjectByTag(1, kTagHotSpot);
    ASSERT_NE(target, nullptr);
    // The name is compared as C text; EXPECT_EQ on a char pointer would compare addresses instead.
    EXPECT_STREQ(target->name, "shuffle_target");
    EXPECT_TRUE(target->PointInPolygon(400, 200));
    // The polygon must contain (400, 200) and leave out (400, 444), straight below it. If it
    // reached down to the second point, the puck would lie on the target before it was pushed.
    EXPECT_FALSE(target->PointInPolygon(400, 444));  // where the puck starts
    EXPECT_NE(shuffle->FindObject("shuffle_puck", 1, kTagSprite), nullptr);
    EXPECT_NE(shuffle->FindObject("shuffle_cue", 1, kTagSprite), nullptr);
    EXPECT_TRUE(cache.FileExists("scenes\\node6\\backs\\pc_shuffle.png"));
    for (const char* sound : {"life_throw", "life_win", "life_miss", "fishing_cast", "fishing_miss", "shuffle_push", "raquet_swing",
                              "ball_hit", "ball_miss", "punch"})
        EXPECT_TRUE(cache.FileExists((std::string("sounds\\") + sound + ".wav").c_str())) << sound;
}

// Each clip puzzle of the workshop finds the clip, card and sounds its
// puzzle names, and the clip stops on its last frame unless the puzzle lets
// it run on.
TEST_F(SampleContentTest, TheWorkshopsClipPuzzlesHaveTheirClipsCardsAndSounds) {
    // Two puzzles may share files: the well in node 1 and the crank in node 2 both name wii_crank
    // with the same clip, card and sound, but each scene has to hold its own clip object.
    struct Case {
        const char* path;
        const char* puzzle;
        const char* clip;  // empty: the puzzle has none
        bool loops;
        const char* card;  // empty: the puzzle shows none
        const char* sound;
    };
    const Case cases[] = {
        {"scenes\\node2\\node2_axe.vlm", "wii_slash", "axe_anim.bik", false, "scenes\\node18\\backs\\wii_axe.png",
         "sounds\\b_knob2.wav"},
        {"scenes\\node2\\node2_knife.vlm", "wii_knife", "knife.bik", false, "scenes\\node1\\backs\\wii_knife.png",
         "sounds\\cut_rope.wav"},
        {"scenes\\node2\\node2_shovel.vlm", "wii_shovel", "_dustpan.bik", false, "", "sounds\\getcoal.wav"},
        {"scenes\\node2\\node2_knock.vlm", "wii_knock", "knock_anim.bik", false, "scenes\\node7\\backs\\wii_knock.png",
         "sounds\\doorknock.wav"},
        {"scenes\\node2\\node2_crank.vlm", "wii_crank", "crank.bik", false, "scenes\\node1\\backs\\wii_crank.png",
         "sounds\\crank.wav"},
        {"scenes\\node1\\node1_well.vlm", "wii_crank", "crank.bik", false, "scenes\\node1\\backs\\wii_crank.png",
         "sounds\\crank.wav"},
        {"scenes\\node2\\node2_hose.vlm", "wii_unravel", "hallway_hose.bik", false,
         "scenes\\node18\\backs\\wii_hose.png", "sounds\\hose_crank.wav"},
        {"scenes\\node2\\node2_window1.vlm", "fsp_window1", "belv_crank.bik", false, "", "sounds\\wincrank.wav"},
        {"scenes\\node2\\node2_window2.vlm", "fsp_window2", "sarn_crank.bik", false, "", "sounds\\wincrank.wav"},
        {"scenes\\node2\\node2_shaker.vlm", "wii_shaker", "shaker.bik", true, "scenes\\node2\\backs\\wii_shaker.png",
         "sounds\\salt_shake_1.wav"},
        {"scenes\\node2\\node2_fire.vlm", "wii_fire", "", false, "scenes\\node2\\backs\\wii_shaker.png", "sounds\\hog_win.wav"},
        {"scenes\\node2\\node2_pineapple.vlm", "wii_pineapple", "pineapple_anim", true, "", "sounds\\hog_win.wav"},
        {"scenes\\node2\\node2_rope.vlm", "wii_rope", "", false, "scenes\\node1\\backs\\wii_knife.png",
         "sounds\\cut_rope.wav"},
        {"scenes\\node2\\node2_crane.vlm", "crane_control", "", false, "", "sounds\\crane_motor.wav"},
    };
    for (const Case& c : cases) {
        const auto scene = Load(c.path);
        EXPECT_EQ(scene->puzzleLine, c.puzzle) << c.path;
        // For a row without a clip the loops column is not read, so its value there has no effect.
        if (*c.clip) {
            // The name must match what the scene calls the object, ending included: most clips are
            // found as "crank.bik" or the like, but the pineapple's has no ending.
            auto* clip = dynamic_cast<CBinkObject*>(scene->FindObject(c.clip, 1, 0));
            ASSERT_NE(clip, nullptr) << c.path;
            // The loop setting is a number, so the flag is turned into 1 or 0 first. The shaker
            // and the pineapple are the two rows that expect 1.
            EXPECT_EQ(clip->loop, c.loops ? 1 : 0) << c.path;
            EXPECT_EQ(scene->FindObject(c.clip, 2, 0), nullptr) << c.path;  // the first match is the clip
        }
        if (*c.card) {
            EXPECT_TRUE(cache.FileExists(c.card)) << c.card;
        }
        EXPECT_TRUE(cache.FileExists(c.sound)) << c.sound;
        EXPECT_NE(scene->FindObject("back", 1, kTagHotSpot), nullptr) << c.path;
    }
}

// Whether a script holds the command "tag <name>" (not only a condition on it).
bool SetsTag(const std::string& script, const std::string& tag) {
    size_t start = 0;
    // The script is cut at commas and each piece is tested alone. The last piece has no comma
    // after it, so its end is the script's end; start then becomes size + 1 and the loop stops. An
    // empty script gives one empty piece and the answer false.
    while (start <= script.size()) {
        size_t end = script.find(',', start);
        if (end == std::string::npos) end = script.size();
        std::string item = script.substr(start, end - start);
        // Spaces after a comma are dropped so that the command starts at position 0. For a piece
        // of spaces only, find_first_not_of returns npos and erase empties it, which then matches
        // nothing.
        item.erase(0, item.find_first_not_of(' '));
        // The piece must begin with "tag " and the name, and the name must end there, either at
        // the end of the piece or at a space before a value. Both "tag axe_count" and "tag
        // axe_count 3" set axe_count. The 4 is the length of "tag ", and the size test comes first
        // so that the character after the name is read only if there is one.
        if (item.rfind("tag " + tag, 0) == 0 &&
            (item.size() == tag.size() + 4 || item[tag.size() + 4] == ' '))
            return true;
        start = end + 1;
    }
    return false;
}

// All of an object's scripts as one text. The comma put before each entry keeps SetsTag from
// running two scripts together; if the main script is empty, the text starts with a comma, which
// only adds an empty piece.
std::string ScriptsOf(CGameObject& object) {
    std::string scripts = object.eventScript;
    for (const ObjectEntry& entry : object.events) scripts += ", " + entry.text;
    return scripts;
}

// Every puzzle's win stays on screen: it sets a node tag, and a picture
// shown by that tag marks it, in the scene the puzzle's button is in (a
// tick on the button) or in the puzzle's own scene (what the win opened),
// so a continued game draws it the same.
TEST_F(SampleContentTest, EveryWinIsDrawnByATagItSets) {
    // A win drawn in two scenes has two rows with the same tag and setter, such as crate_open in
    // the vault and on the crate itself. Each row is checked on its own.
    struct Win {
        int node;
        const char* scene;      // where it is drawn
        const char* picture;
        const char* condition;  // the picture's, naming the tag
        const char* setBy;      // "event <name>", "row <conversation>", "<scene>:<object>", or "" (the puzzle)
    };
    // Three rows in the workshop wait for a count, such as "tag axe_count 3", and leave the setter
    // empty; for them only the picture, its condition and the tag's existence are checked.
    const Win wins[] = {
        {1, "node1_hall", "open_chest", "tag chest_opened", "node1_hall:chest_spot"},
        {1, "node1_hall", "study_searched", "tag study_searched", "event study"},
        {1, "node1_well", "crank_done", "tag well_turned", "event wii_crank"},
        {2, "node2_vault", "done_ball", "tag ball_won", "event fsp_ball"},
        {2, "node2_vault", "done_shelf", "tag shelf_done", "event books_win"},
        {2, "node2_vault", "done_safe", "tag safe_open", "event fsp_lock"},
        {2, "node2_vault", "done_crate", "tag crate_open", "event unlock_crate"},
        {2, "node2_crate", "crate_opened", "tag crate_open", "event unlock_crate"},
        {2, "node2_vault", "done_clock", "tag clock_set", "event fsp_clock"},
        {2, "node2_clock", "clock_door_open", "tag clock_set", "event fsp_clock"},
        {2, "node2_vault", "done_cards", "tag cards_done", "event cards_win"},
        {2, "node2_vault", "done_fusebox", "tag fuse_done", "event fsp_fusebox"},
        {2, "node2_games", "done_toss", "tag toss_won", "event fsp_toss"},
        {2, "node2_games", "done_fish", "tag fish_won", "event fsp_fish"},
        {2, "node2_games", "done_shuffle", "tag shuffle_won", "row 6e05"},
        {2, "node2_games", "done_pong", "tag pong_won", "event wii_pong"},
        {2, "node2_games", "done_boxing", "tag sand_done", "event wii_sand"},
        {2, "node2_workshop", "done_axe", "tag axe_count 3", ""},
        {2, "node2_workshop", "done_knife", "tag rope_cuts 3", ""},
        {2, "node2_workshop", "done_shovel", "tag shovel_count 3", ""},
        {2, "node2_workshop", "done_knock", "tag door_opened", "event end"},
        {2, "node2_workshop", "done_crank", "tag crank_turned", "event wii_crank"},
        {2, "node2_crank", "crank_done", "tag crank_turned", "event wii_crank"},
        {2, "node2_workshop", "done_hose", "tag hose_wound", "event wii_unravel"},
        {2, "node2_hose", "hose_done", "tag hose_wound", "event wii_unravel"},
        {2, "node2_workshop", "done_window1", "tag window1_done", "event window1"},
        {2, "node2_window1", "window1_open", "tag window1_done", "event window1"},
        {2, "node2_workshop", "done_window2", "tag window2_done", "event window2"},
        {2, "node2_window2", "window2_open", "tag window2_done", "event window2"},
        {2, "node2_workshop", "done_shaker", "tag salt_done", "event salt_pot"},
        {2, "node2_shaker", "salt_full", "tag salt_done", "event salt_pot"},
        {2, "node2_workshop", "done_fire", "tag fire_done", "event wii_fire"},
        {2, "node2_fire", "fire_lit", "tag fire_done", "event wii_fire"},
        {2, "node2_workshop", "done_pineapple", "tag pineapple_done", "event hospital"},
        {2, "node2_pineapple", "pineapple_cut", "tag pineapple_done", "event hospital"},
        {2, "node2_workshop", "done_rope", "tag rope_done", "event rope_win"},
        {2, "node2_rope", "rope_loose", "tag rope_done", "event rope_win"},
        {2, "node2_workshop", "done_crane", "tag crane_done", "node2_crane:crane_lift3"},
        {2, "node2_crane", "crane_hatch", "tag crane_done", "node2_crane:crane_lift3"},
        {3, "node3_room", "done_maze", "tag maze1_done", "event maze1_done"},
        {3, "node3_room", "done_lockbox", "tag lockbox_done", "event fsp_lockbox"},
        {3, "node3_room", "done_keys", "tag keys_done", "event fsp_peggle"},
        {3, "node3_room", "done_wine", "tag wine_done", "event fsp_wine"},
        {3, "node3_room", "done_oil", "tag oil_done", "event fsp_oil"},
        {3, "node3_room", "done_course", "tag course_done", "event fsp_course"},
        {3, "node3_room", "done_bilge", "tag bilge_done", "event bilge_win"},
        {3, "node3_room", "done_dress", "tag dress_done", "event dress_win"},
        {3, "node3_room", "done_drinks", "tag drinks_done", "event bermuda"},
    };
    const auto scenePath = [](const std::string& scene) {
        // The folder is the part of the name before the first underscore: "node2_crate" becomes
        // "scenes\\node2\\node2_crate.vlm".
        return "scenes\\" + scene.substr(0, scene.find('_')) + "\\" + scene + ".vlm";
    };
    for (const Win& win : wins) {
        // The node has to be loaded before its tags, events and rows are asked for below, and the
        // table mixes nodes, so it is loaded anew for every row.
        LoadNode(win.node);
        const std::string where = std::string(win.scene) + " " + win.picture;
        const auto scene = Load(scenePath(win.scene).c_str());
        CGameObject* picture = scene->FindObject(win.picture, 1, kTagSprite);
        ASSERT_NE(picture, nullptr) << where;
        EXPECT_EQ(picture->visibilityCondition, win.condition) << where;
        // Dropping the four characters of "tag " and cutting at the next space leaves the bare
        // name: "tag axe_count 3" becomes "axe_count". Without a second space the whole rest is
        // kept.
        std::string tag = std::string(win.condition).substr(4);
        tag = tag.substr(0, tag.find(' '));
        // A negative answer is taken to mean that the node has no such tag. This catches a picture
        // whose condition names a tag that can never be set, even on rows without a setter.
        EXPECT_GE(GetNodeTag(tag.c_str()), 0) << where << ": no tag " << tag;

        const std::string setBy = win.setBy;
        std::string script;
        // The prefix picks the source of the script and its length is cut off: 6 characters for
        // "event ", 4 for "row ". Anything else that is not empty is read as scene and object
        // around a colon.
        if (setBy.rfind("event ", 0) == 0) {
            char text[260];
            GetNodeEvent(setBy.substr(6).c_str(), text, sizeof text);
            script = text;
        } else if (setBy.rfind("row ", 0) == 0) {
            // A conversation can have several rows, and not each row has a script, so the scripts
            // that exist are gathered from all rows of that name.
            for (const auto& row : gNodeDialogue)
                if (NamesEqual(row->conversation, setBy.substr(4).c_str()) && row->script) script += *row->script;
        } else if (!setBy.empty()) {
            const size_t colon = setBy.find(':');
            // The setter's scene lives only until the end of this block. That is enough, because
            // ScriptsOf returns its text by value and nothing points into the scene afterwards.
            const auto setter = Load(scenePath(setBy.substr(0, colon)).c_str());
            CGameObject* object = setter->FindObject(setBy.substr(colon + 1).c_str(), 1, kTagHotSpot);
            ASSERT_NE(object, nullptr) << setBy;
            script = ScriptsOf(*object);
        }
        if (!setBy.empty()) {
            EXPECT_TRUE(SetsTag(script, tag)) << where << ": " << setBy << " does not set " << tag << ": " << script;
        }
    }
    ClearNode();
    // The reader of scripts: a condition on the tag is not setting it.
    EXPECT_TRUE(SetsTag("sounda chime, tag crate_open", "crate_open"));
    // The condition is a piece of its own, "(!tag crate_open)", and starts with a bracket instead
    // of "tag ", so it does not count as a command.
    EXPECT_FALSE(SetsTag("(!tag crate_open), sounda chime", "crate_open"));
    // The prefix matches, but the character after the 14 of "tag crate_open" is an "e", neither a
    // space nor the end, so a longer name is not taken for the shorter one.
    EXPECT_FALSE(SetsTag("tag crate_opened", "crate_open"));
}

// The safe's dial and the crate's keypad take their codes from the sample's
// node file, the numbers the dial's card gives.
TEST_F(SampleContentTest, TheLocksTakeTheirCodesFromTheNodeFile) {
    // The node must be loaded before the two locks are made: both are const and get no further
    // call, so their codes can only come from their construction.
    LoadNode(2);
    const CComboLock dial;
    // The safe playthrough depends on these numbers. It holds the dial to 62, 17 and then 46, and
    // one more tap to the right lands on 45, since a right tap lowers the number by one (0 goes to
    // 99). The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(std::vector<int16_t>(dial.combination, dial.combination + 3), (std::vector<int16_t>{62, 17, 45}));
    const CCrateLock crate;
    EXPECT_EQ(std::vector<int16_t>(crate.fiveDigitCode, crate.fiveDigitCode + 5),
              (std::vector<int16_t>{4, 7, 1, 9, 2}));
    EXPECT_EQ(std::vector<int16_t>(crate.sixDigitCode, crate.sixDigitCode + 6),
              (std::vector<int16_t>{8, 0, 5, 2, 6, 3}));
    ClearNode();
}

TEST_F(SampleContentTest, OnlyTheStreamsAndTheSecondLogoStayLoose) {
    // The current directory is taken as the game's folder, so the checks through fs see loose
    // files only, while those through the cache also see what is in the archives.
    const fs::path folder = fs::current_path();
    for (const char* archive : {"interface", "scenes", "sounds", "text"})
        EXPECT_TRUE(fs::exists(folder / "data" / (std::string(archive) + ".dat"))) << archive;
    EXPECT_TRUE(fs::exists(folder / "sounds" / "music" / "theme.wav"));
    EXPECT_TRUE(fs::exists(folder / "sounds" / "ambient_wind.wav"));
    // Read together with the cache check below: the chime is not on disk but can still be found,
    // so it must come from an archive. The same holds for chest04.png, as there is no loose scenes
    // folder.
    EXPECT_FALSE(fs::exists(folder / "sounds" / "chime.wav"));
    EXPECT_FALSE(fs::exists(folder / "scenes"));
    EXPECT_TRUE(fs::exists(folder / "logo2.jpg"));  // the splash screen's second logo
    EXPECT_TRUE(cache.FileExists("sounds\\chime.wav"));
    EXPECT_TRUE(cache.FileExists("interface\\loading.png"));
    EXPECT_TRUE(cache.FileExists("scenes\\node1\\hall\\chest04.png"));
}

}  // namespace
