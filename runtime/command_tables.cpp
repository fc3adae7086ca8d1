// The list of command tables. A new area keeps its table beside its code
// (for example runtime/sound_commands.cpp with its handlers, declared in its
// header like kScriptCommandTable) and is added to kTables below; its words
// then leave kAwaitingTheirArea. Nothing registers itself: a table that is
// not listed here is not used.
#include "runtime/command_table.h"

#include "runtime/dialogue_commands.h"
#include "runtime/node_data.h"
#include "runtime/script_commands.h"

namespace {

// Words whose areas are not built yet. They complete at once, as words
// without a row do, but already block, chain and accept their reports as
// the content expects.
const CommandRow kAwaitingTheirArea[] = {
    {.word = "buttonbox", .blocks = true},
    {.word = "cluebox", .blocks = true, .endedAlsoBy = "buttonbox"},
    // 'event scene'; every other "event" was expanded when it was queued.
    {.word = "event", .blocks = true},
    {.word = "fade", .blocks = true, .chainsAtOnce = true},
    {.word = "play", .blocks = true},
    {.word = "sound", .blocks = true},
    {.word = "waitfor", .blocks = true, .chainsAtOnce = true},
    {.word = "zoom", .blocks = true},
};

const CommandTable kAwaiting{"awaiting their area", kAwaitingTheirArea};

// Addresses, so the list is complete before any code runs.
const CommandTable* const kTables[] = {
    &kScriptCommandTable,
    &kDialogueCommandTable,
    &kAwaiting,
};

}  // namespace

std::span<const CommandTable* const> CommandTables() { return kTables; }

const CommandRow* FindCommand(const char* word) {
    if (word == nullptr) return nullptr;
    for (const CommandTable* table : kTables)
        for (const CommandRow& row : table->rows)
            if (NamesEqual(row.word, word)) return &row;
    return nullptr;
}
