// Script command words are carried out through tables, one per area of the
// game; the tables are listed in command_tables.cpp.
#pragma once

#include <span>

class CEventLoop;
struct EventRecord;

// Carries out a command: true when it finished at once, false when it waits
// for a report to the loop (CEventLoop::EventDone), from whoever was given
// the loop's SinkRef. A handler may also report its end itself, or end its
// own loop; the loop then completes nothing more.
using CommandHandler = bool (*)(CEventLoop& loop, const EventRecord& record);

struct CommandRow {
    const char* word;  // compared case-insensitively
    // Null: the command completes at once and does nothing (an area not
    // built yet).
    CommandHandler handler = nullptr;
    // A line script holds its conversation while such a command is queued.
    bool blocks = false;
    // Starts inside the report that ended the command before it, instead of
    // on the next frame.
    bool chainsAtOnce = false;
    // A report word other than its own that also ends it, or null.
    const char* endedAlsoBy = nullptr;
};

struct CommandTable {
    const char* area;
    std::span<const CommandRow> rows;
};

// Every area's table, in lookup order.
std::span<const CommandTable* const> CommandTables();
// The row of a word, the first match over all tables; null for a word no
// table has (it completes at once).
const CommandRow* FindCommand(const char* word);
