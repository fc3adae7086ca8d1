// Shared set-up of the script tests: a game state, the main loop, node rows
// put in place directly, and a command double that records when each command
// starts and lets chosen words wait for a report.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/random.h"
#include "platform/testing/random_source.h"
#include "runtime/conditions.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/node_data.h"
#include "runtime/script_commands.h"

namespace script_test {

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
        loop = std::make_unique<CEventLoop>();
        ASSERT_EQ(gEventLoop, loop.get());
        gScriptCommandHooks.carryOut = [this](CEventLoop& on, const EventRecord& record) {
            started.push_back({frame, Describe(record)});
            startedOn.push_back(&on);
            for (const auto& word : waiting)
                if (NamesEqual(record.word, word.c_str())) return true;
            return false;
        };
    }

    void TearDown() override {
        gScriptCommandHooks = {};
        gConditionHooks = {};
        gEventLoopHooks = {};
        gNodeDataHooks = {};
        platform::SetRandomSource({});
        loop.reset();
        gameState.reset();
        ClearNode();
    }

    NodeTag* AddTag(const char* name, int16_t value) {
        auto tag = std::make_unique<NodeTag>();
        CopyCut(tag->name, sizeof tag->name, name);
        tag->value = value;
        tag->index = int16_t(gNodeTags.size());
        gNodeTags.push_back(std::move(tag));
        return gNodeTags.back().get();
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
    std::unique_ptr<CEventLoop> loop;
    std::set<std::string> waiting;  // words the double leaves running
    std::vector<Started> started;
    std::vector<CEventLoop*> startedOn;
    int frame = 0;
};

}  // namespace script_test
