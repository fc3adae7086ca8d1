#include "runtime/script_commands.h"

#include <cstdint>

#include "runtime/event_loop.h"
#include "runtime/node_data.h"

namespace {

// Ends when the timer runs out, or through a click for 'wait n click'.
bool Wait(CEventLoop& loop, const EventRecord& record) {
    loop.SetWaitTimer(ReadDecimalFraction(record.first));
    return false;
}

// 'tag name' sets 1, 'tag name +n' and 'tag name -n' add and subtract,
// 'tag name n' sets n; the node data keeps 16 bits of it.
bool ChangeTag(CEventLoop&, const EventRecord& record) {
    long long value = GetNodeTag(record.first);
    const char* change = record.second;
    if (change[0] == '\0')
        value = 1;
    else if (change[0] == '-')
        value -= ReadDecimalInt(change + 1);
    else if (change[0] == '+')
        value += ReadDecimalInt(change + 1);
    else
        value = ReadDecimalInt(change);
    SetNodeTag(record.first, int16_t(value));
    return true;
}

const CommandRow kRows[] = {
    {.word = "wait", .handler = Wait, .blocks = true},
    {.word = "tag", .handler = ChangeTag},
};

}  // namespace

const CommandTable kScriptCommandTable{"script", kRows};
