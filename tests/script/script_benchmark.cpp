// Queueing a long script and dispatching many instant commands, with the
// allocations each makes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "runtime/conditions.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/node_data.h"
#include "support/allocation_counter.h"

namespace {

// The benchmark library may call a benchmark function several times while it settles on an
// iteration count, so the node rows are cleared first; otherwise each call would add the same tags
// and event again.
void PrepareNode() {
    ClearNode();
    for (const char* name : {"a", "b", "c", "door_open", "lamp_lit", "visited"}) {
        auto tag = std::make_unique<NodeTag>();
        CopyCut(tag->name, sizeof tag->name, name);
        tag->value = 1;
        // Read before the push, so the index equals the row's own position in the list.
        tag->index = int16_t(gNodeTags.size());
        gNodeTags.push_back(std::move(tag));
    }
    auto event = std::make_unique<NodeEvent>();
    event->name = "open_door";
    event->script = "(tag door_open <1), sounda door_creak, play door_anim, tag door_open, (1), show door_open_img";
    gNodeEvents.push_back(std::move(event));
}

// About 500 characters: conditions over one and two items, an "event"
// expansion with conditions of its own, and plain commands.
std::string LongScript() {
    std::string script =
        "(tag a), sounda click_soft, fade out null 192, (tag b, !tag c | has key), show lamp_glow 2, "
        "hide lamp_dark, event open_door, (!(tag lamp_lit|tag visited)), conv intro_talk 1, (1), "
        "tag visited +1, wait .5 click, zoom in drawer_closeup, (tag door_open >0), play cat_walk, "
        "tutorial drawer horz 3_4 5 6, (rand 1), sounda chime, (node 0), musica theme_two, "
        "(event open_door), tag lamp_lit 2, fade in, waitfor tutorial, scene hallway 2, "
        "(!tag nosuch), hint hog, update, updatemusic, clear, show knob, hide x";
    return script;
}

void BM_RunScriptLong(benchmark::State& state) {
    // Not used by name below; declared before the loop, it is destroyed after it.
    CGameState gameState;
    PrepareNode();
    CEventLoop loop;
    const std::string script = LongScript();
    long long allocations = 0;
    size_t queued = 0;
    for (auto _ : state) {
        // Empties the queue so records don't pile up from pass to pass. This falls inside the
        // timed region but before the allocation count is read.
        loop.Clear();
        const long long before = AllocationCount();
        loop.RunScript(script.c_str(), nullptr);
        allocations += AllocationCount() - before;
        // Overwritten on every pass, so the "records" counter shows the last run's queue length,
        // not a sum.
        queued = loop.QueueLength();
    }
    state.counters["script_chars"] = double(script.size());
    state.counters["records"] = double(queued);
    state.counters["allocs_per_run"] = double(allocations) / double(state.iterations());
    ClearNode();
}
BENCHMARK(BM_RunScriptLong);

void BM_DispatchInstantCommands(benchmark::State& state) {
    CGameState gameState;
    PrepareNode();
    CEventLoop loop;
    constexpr int kCommands = 100000;
    long long dispatchAllocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Four commands a script, so 25,000 calls queue the 100,000 counted below; keep kCommands
        // a multiple of four. Timing is paused and the allocation count not yet read, so queueing
        // affects neither figure.
        for (int i = 0; i < kCommands / 4; ++i) loop.RunScript("tag a, acount, tag b +1, sounda_unknown x", nullptr);
        state.ResumeTiming();
        const long long before = AllocationCount();
        // Frames run back to back with a fixed step of 0.016, without real waiting, until the
        // queue is worked off.
        while (loop.IsBusy()) {
            loop.Update(0.016f);
            ++frames;
        }
        dispatchAllocations += AllocationCount() - before;
    }
    // Total over all iterations, from which the library derives commands per second.
    state.SetItemsProcessed(state.iterations() * kCommands);
    state.counters["frames_per_run"] = double(frames) / double(state.iterations());
    state.counters["allocs_per_run"] = double(dispatchAllocations) / double(state.iterations());
    ClearNode();
}
BENCHMARK(BM_DispatchInstantCommands)->Unit(benchmark::kMillisecond);

void BM_EvalCondition(benchmark::State& state) {
    CGameState gameState;
    PrepareNode();
    // DoNotOptimize keeps the compiler from discarding the unused result.
    for (auto _ : state) benchmark::DoNotOptimize(EvalCondition("tag a, !(tag b|tag nosuch), tag c >0 | event open_door"));
    ClearNode();
}
BENCHMARK(BM_EvalCondition);

}  // namespace

BENCHMARK_MAIN();
