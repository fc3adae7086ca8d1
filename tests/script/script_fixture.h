// Shared set-up of the script tests: a game state, an inventory, the main
// loop, node rows put in place directly, and a command double that records
// when each command starts and lets chosen words wait for a report.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/text_util.h"
#include "platform/random.h"
#include "platform/testing/random_source.h"
#include "runtime/conditions.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/inventory.h"
#include "runtime/loader.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "support/node_tags.h"

namespace script_test {

// A loop whose commands go to `carryOut` first; it returns true when it took
// the command, and then reports the command's end itself, at once or later.
// Commands it leaves go through the command tables as usual.
class TestLoop : public CEventLoop {
public:
    std::function<bool(CEventLoop& loop, const EventRecord& record)> carryOut;

protected:
    void CarryOutCommand(const EventRecord& record) override {
        if (carryOut && carryOut(*this, record)) return;
        CEventLoop::CarryOutCommand(record);
    }
};

// A scene with a hint that holds or not and a puzzle that accepts one
// "action" word.
class StandInScene : public CScene {
public:
    explicit StandInScene(const char* sceneName) { name = sceneName; }
    bool GetHint(std::string* script) override {
        if (script != nullptr) *script = hint ? "conv hint" : "";
        return hint;
    }
    bool TestPuzzleCondition(const char* word) override { return NamesEqual(word, solved.c_str()); }
    bool hint = false;
    std::string solved;
};

// A loader that finds its scenes by a part of their names.
class StandInLoader : public CLoader {
public:
    CScene* FindScene(const char* text) override {
        for (CScene* scene : scenes)
            if (ContainsNoCase(scene->name.c_str(), text)) return scene;
        return nullptr;
    }
    std::vector<CScene*> scenes;
};

// An inventory row as the node reader makes it.
inline std::unique_ptr<NodeItem> MakeItem(const char* name, int16_t state) {
    auto item = std::make_unique<NodeItem>();
    CopyCut(item->name, sizeof item->name, name);
    item->state = state;
    return item;
}

struct Started {
    int frame;
    std::string command;  // word and arguments joined by blanks
    bool operator==(const Started&) const = default;
};

inline std::string Describe(const EventRecord& record) {
    std::string text = record.word;
    for (const char* field : {record.first, record.second, record.third, record.fourth})
        if (field[0] != '\0') text += std::string(" ") + field;
    return text;
}

inline std::vector<std::string> QueuedCommands(const CEventLoop& loop) {
    std::vector<std::string> out;
    for (const EventRecord* r = loop.QueueFront(); r != nullptr; r = r->next) out.push_back(Describe(*r));
    return out;
}

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ClearNode();
        gameState = std::make_unique<CGameState>();
        inventory = std::make_unique<CInventory>();
        loop = std::make_unique<TestLoop>();
        ASSERT_EQ(gEventLoop, loop.get());
        loop->carryOut = [this](CEventLoop& on, const EventRecord& record) {
            started.push_back({frame, Describe(record)});
            startedOn.push_back(&on);
            for (const auto& word : waiting)
                if (NamesEqual(record.word, word.c_str())) return true;
            return false;
        };
    }

    void TearDown() override {
        platform::SetRandomSource({});
        loop.reset();
        ClearNode();
        inventory.reset();
        gameState.reset();
    }

    void AddEvent(const char* name, const char* script) {
        auto event = std::make_unique<NodeEvent>();
        event->name = name;
        event->script = script;
        gNodeEvents.push_back(std::move(event));
    }

    void AddConversation(const char* name, int16_t status) {
        auto row = std::make_unique<DialogueRow>();
        CopyCut(row->conversation, sizeof row->conversation, name);
        row->status = status;
        row->startsConversation = true;
        gNodeDialogue.push_back(std::move(row));
    }

    // One frame of the main loop; returns the frame number.
    int Frame(float dt = 0.016f) {
        ++frame;
        loop->Update(dt);
        return frame;
    }

    std::unique_ptr<CGameState> gameState;
    std::unique_ptr<CInventory> inventory;
    std::unique_ptr<TestLoop> loop;
    std::set<std::string> waiting;  // words the double leaves running
    std::vector<Started> started;
    std::vector<CEventLoop*> startedOn;
    int frame = 0;
};

}  // namespace script_test
