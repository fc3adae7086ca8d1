// The list of command tables. A new area keeps its table beside its code
// (for example runtime/sound_commands.cpp with its handlers, declared in its
// header like kScriptCommandTable) and is added to kTables below; its words
// then leave kAwaitingTheirArea. Nothing registers itself: a table that is
// not listed here is not used.
#include "runtime/command_table.h"

#include "runtime/box_commands.h"
#include "runtime/dialogue_commands.h"
#include "runtime/inventory_commands.h"
#include "runtime/node_data.h"
#include "runtime/scene_commands.h"
#include "runtime/script_commands.h"

namespace {

// Words of an area not built yet would stand in a table kAwaitingTheirArea,
// last in the list: completing at once, as words without a row do, but
// already blocking, chaining and accepting their reports as the content
// expects. Every area's words have their rows now.

// Addresses, so the list is complete before any code runs.
const CommandTable* const kTables[] = {
    &kScriptCommandTable,
    &kBoxCommandTable,
    &kDialogueCommandTable,
    &kInventoryCommandTable,
    &kSceneCommandTable,
    &kGameCommandTable,
    &kSoundCommandTable,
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
