// The sample's content keeps its won puzzles won and lets the skip button
// pass every puzzle: each puzzle scene offers a skip; a room's way into a
// puzzle whose win its tick shows either answers once the tick's tag is set,
// with a remark over a picture only a script shows, or leads into a scene
// that draws the puzzle solved by that tag; and a skip whose win moves the
// scene on holds the won picture first.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/file_cache.h"
#include "engine/game_object.h"
#include "engine/names.h"
#include "playthrough_harness.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"

namespace {

std::string ScenePath(const std::string& scene) {
    return "scenes\\" + scene.substr(0, scene.find('_')) + "\\" + scene + ".vlm";
}

std::vector<std::string> Items(const std::string& script) {
    std::vector<std::string> items;
    std::stringstream in(script);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t first = item.find_first_not_of(' ');
        items.push_back(first == std::string::npos ? "" : item.substr(first, item.find_last_not_of(' ') - first + 1));
    }
    return items;
}

// The script with every "event <name>" replaced by that node event's script.
std::string Expanded(const std::string& script) {
    std::string out;
    for (const std::string& item : Items(script)) {
        std::string text = item;
        if (item.rfind("event ", 0) == 0) {
            char event[260] = "";
            GetNodeEvent(item.substr(6).c_str(), event, sizeof event);
            text = event;
        }
        out += (out.empty() ? "" : ", ") + text;
    }
    return out;
}

// What a script holds on screen before it first fades the screen out: the
// seconds of its waits, a conversation counting as a hold of its own.
double HoldBeforeFadeOut(const std::string& script) {
    double seconds = 0;
    for (const std::string& item : Items(script)) {
        if (item == "fade out") break;
        if (item.rfind("wait ", 0) == 0) seconds += std::stod(item.substr(5));
        if (item.rfind("conv ", 0) == 0) seconds += 2;
    }
    return seconds;
}

class WonContentTest : public ::testing::Test {
protected:
    std::unique_ptr<CScene> Load(const std::string& scene) {
        auto loaded = std::make_unique<CScene>();
        EXPECT_TRUE(loaded->LoadFile(ScenePath(scene).c_str(), true)) << scene;
        return loaded;
    }

    playthrough::Game game;
    CFileCache cache;
};

// The puzzle words of the screens that are no puzzle.
const std::set<std::string> kScreens = {"yesno", "credits", "mainmenu", "splash"};

TEST_F(WonContentTest, EveryPuzzleSceneOffersASkipThatHoldsItsWinBeforeMovingOn) {
    int puzzles = 0;
    for (const auto& file : std::filesystem::directory_iterator(VELMORA_SOURCE_DIR "/sample/scenes")) {
        const std::string scene = file.path().stem().string();
        if (scene.rfind("node", 0) != 0) continue;
        LoadNode(scene[4] - '0');
        const auto loaded = Load(scene);
        const std::string word = loaded->puzzleLine.substr(0, loaded->puzzleLine.find(' '));
        if (word.empty() || kScreens.count(word) != 0) continue;
        ASSERT_EQ(loaded->skips.size(), 1u) << scene;
        ++puzzles;
        // The skip button copies its script into 260 bytes.
        EXPECT_LE(loaded->skips[0].value.size(), 259u) << scene;
        const std::string script = Expanded(loaded->skips[0].value);
        EXPECT_EQ(script.find("event "), std::string::npos) << scene << ": " << script;
        // The puzzle's own skip moves on as its win does; a scripted one holds.
        if (script.find("action skip") != std::string::npos) continue;
        if (script.find("fade out") == std::string::npos) continue;
        EXPECT_GE(HoldBeforeFadeOut(script), 1.5) << scene << ": " << script;
    }
    EXPECT_EQ(puzzles, 36);
    ClearNode();
}

// A room's spot "<room>_<place>" into a puzzle whose tick is "done_<place>".
TEST_F(WonContentTest, AWonPuzzlesWayInShowsItSolved) {
    struct Room {
        int node;
        const char* scene;
    };
    int ways = 0, answered = 0;
    for (const Room room : {Room{2, "node2_vault"}, Room{2, "node2_games"}, Room{2, "node2_workshop"},
                            Room{3, "node3_room"}}) {
        LoadNode(room.node);
        int remarks = 0;
        for (const auto& row : gNodeDialogue) remarks += NamesEqual(row->conversation, "gen_won");
        const auto loaded = Load(room.scene);
        const std::string prefix = std::string(room.scene).substr(6) + "_";
        for (CGameObject* spot : loaded->Objects()) {
            const std::string name = spot->name;
            const size_t to = spot->eventScript.find("scene ");
            if (name.rfind(prefix, 0) != 0 || to == std::string::npos) continue;
            const std::string place = name.substr(prefix.size());
            CGameObject* tick = loaded->FindObject(("done_" + place).c_str(), 1, 0);
            if (tick == nullptr) continue;  // the way back, the games room, the workshop
            ++ways;
            const std::string won = tick->visibilityCondition;
            const std::string target = Items(spot->eventScript.substr(to + 6))[0];
            if (!spot->events.empty() && spot->events[0].condition == won) {
                // The remark over a picture that only this script shows.
                const std::vector<std::string> items = Items(spot->events[0].text);
                ASSERT_EQ(items.size(), 3u) << name << ": " << spot->events[0].text;
                ASSERT_EQ(items[0].rfind("fade in ", 0), 0u) << name;
                EXPECT_EQ(items[2], "fade out " + items[0].substr(8)) << name;
                CGameObject* picture = loaded->FindObject(items[0].substr(8).c_str(), 1, 0);
                ASSERT_NE(picture, nullptr) << name;
                EXPECT_EQ(picture->visibilityCondition, "0") << name;
                ASSERT_EQ(items[1].rfind("conv gen_won ", 0), 0u) << name;
                const int row = std::stoi(items[1].substr(13));
                EXPECT_TRUE(row >= 1 && row <= remarks) << name << ": row " << row << " of " << remarks;
                ++answered;
                continue;
            }
            // Else the puzzle's scene draws it solved by the same tag.
            const auto inside = Load(target);
            bool drawn = false;
            for (CGameObject* object : inside->Objects()) drawn = drawn || object->visibilityCondition == won;
            EXPECT_TRUE(drawn) << name << " leads into " << target << ", which draws nothing by " << won;
        }
    }
    EXPECT_EQ(ways, 34);
    EXPECT_EQ(answered, 30);
    ClearNode();
}

}  // namespace
