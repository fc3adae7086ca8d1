// The sample's chapters in its content: a node is left only forward, for the
// next node, and only from that node's question screen ("node<n>_leave"),
// never by a node event; and a scene that starts a node reads no tag in any
// of its conditions, as it stays current while the next node is loaded, whose
// tags the old ones are not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_cache.h"
#include "engine/game_object.h"
#include "playthrough_harness.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"

namespace fs = std::filesystem;

namespace {

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The "node" commands of a script that start a node, each as the text after
// its word ("" for "node" alone, which continues); "node set", which loads
// nothing, and parenthesised conditions are left out.
std::vector<std::string> NodeCommands(const std::string& script) {
    std::vector<std::string> found;
    size_t start = 0;
    while (start <= script.size()) {
        const size_t comma = script.find(',', start);
        const std::string item = Trim(script.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (item.find('(') == std::string::npos && item.find(')') == std::string::npos &&
            (item == "node" || item.rfind("node ", 0) == 0) && Trim(item.substr(4)).rfind("set", 0) != 0)
            found.push_back(Trim(item.substr(4)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return found;
}

// Whether a condition reads a node tag: a term whose keyword is "tag".
bool ReadsTag(const std::string& condition) {
    size_t start = 0;
    while (start <= condition.size()) {
        const size_t end = condition.find_first_of(",|", start);
        std::string term = Trim(condition.substr(start, end == std::string::npos ? std::string::npos : end - start));
        while (!term.empty() && (term[0] == '!' || term[0] == '(')) term = Trim(term.substr(1));
        if (term == "tag" || term.rfind("tag ", 0) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

struct SceneScripts {
    std::vector<std::string> scripts, conditions;
};

SceneScripts Gather(const CScene& scene) {
    SceneScripts all;
    for (const auto* list : {&scene.music, &scene.events, &scene.hints, &scene.skips})
        for (const SceneEntry& entry : *list) {
            all.conditions.push_back(entry.condition);
            if (list != &scene.music) all.scripts.push_back(entry.value);
        }
    for (CGameObject* object : scene.Objects()) {
        all.scripts.push_back(object->eventScript);
        all.conditions.push_back(object->visibilityCondition);
        for (const ObjectEntry& entry : object->events) {
            all.scripts.push_back(entry.text);
            all.conditions.push_back(entry.condition);
        }
        for (const auto* list : {&object->descriptions, &object->cursors})
            for (const ObjectEntry& entry : *list) all.conditions.push_back(entry.condition);
    }
    return all;
}

class ChapterContentTest : public ::testing::Test {
protected:
    playthrough::Game game;
    CFileCache cache;
};

TEST_F(ChapterContentTest, NodesAreLeftOnlyForwardFromTheirQuestionThatReadsNoTag) {
    std::vector<std::string> changers;
    for (const auto& file : fs::directory_iterator(VELMORA_SOURCE_DIR "/sample/scenes")) {
        const std::string name = file.path().stem().string();
        const std::string group = name.substr(0, name.find('_'));
        const std::string path = "scenes\\" + group + "\\" + name + ".vlm";
        CScene scene;
        ASSERT_TRUE(scene.LoadFile(path.c_str(), true)) << path;
        const SceneScripts all = Gather(scene);
        bool changesNode = false;
        for (const std::string& script : all.scripts)
            for (const std::string& target : NodeCommands(script)) {
                changesNode = true;
                if (group.rfind("node", 0) != 0) continue;  // the menu's "Continue" and new game
                const int node = std::stoi(group.substr(4));
                EXPECT_EQ(name, group + "_leave") << "only the node's question leaves it: " << script;
                EXPECT_EQ(target, std::to_string(node + 1)) << name << ": " << script;
            }
        if (!changesNode) continue;
        changers.push_back(name);
        for (const std::string& condition : all.conditions) EXPECT_FALSE(ReadsTag(condition)) << name << ": " << condition;
    }
    // The menu, the new game's question and the two ways on; the last
    // question ends the game without a node of its own.
    std::sort(changers.begin(), changers.end());
    EXPECT_EQ(changers, (std::vector<std::string>{"confirm_new", "menu_main", "node1_leave", "node2_leave"}));

    for (int node = 1; node <= 3; ++node) {
        LoadNode(node);
        for (const auto& event : gNodeEvents)
            EXPECT_TRUE(NodeCommands(event->script).empty()) << node << " " << event->name << ": " << event->script;
    }
    ClearNode();
}

}  // namespace
