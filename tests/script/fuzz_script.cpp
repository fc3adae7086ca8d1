// Arbitrary text as scripts, node events and conditions. The input is split
// at line feeds: the first lines are the scripts of node events "e0".."e3",
// the last is run on a loop and evaluated as a condition.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/random.h"
#include "platform/testing/random_source.h"
#include "runtime/conditions.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/node_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CGameState* state = new CGameState;
    (void)state;
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        if (c == '\n' && lines.size() < 5)
            lines.emplace_back();
        else
            lines.back() += c == '\0' ? ' ' : c;
    }
    ClearNode();
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        auto event = std::make_unique<NodeEvent>();
        event->name = "e" + std::to_string(i);
        event->script = lines[i];
        gNodeEvents.push_back(std::move(event));
    }
    for (const char* name : {"a", "b", "door"}) {
        auto tag = std::make_unique<NodeTag>();
        CopyCut(tag->name, sizeof tag->name, name);
        tag->index = int16_t(gNodeTags.size());
        gNodeTags.push_back(std::move(tag));
    }
    platform::SetRandomSource([] { return 7; });

    const std::string& script = lines.back();
    (void)EvalCondition(script.c_str());
    for (const auto& line : lines) (void)EvalConditionTerm(line.c_str());
    CEventLoop loop;
    loop.RunScript(script.c_str(), nullptr);
    for (int frame = 0; frame < 64 && loop.IsBusy(); ++frame) {
        loop.Update(0.25f);
        loop.OnClick(1, 1);
        loop.EventDone("fade", nullptr);
        loop.OnKey(27);
    }
    (void)loop.HasBlockingEvent();
    (void)loop.IsEventQueued("sound", "a", nullptr, true);
    loop.Clear();
    ClearNode();
    return 0;
}
