#include "runtime/script_commands.h"

#include "runtime/event_loop.h"
#include "runtime/node_data.h"

ScriptCommandHooks gScriptCommandHooks;

namespace {

// 'tag name' sets 1, 'tag name +n' and 'tag name -n' add and subtract,
// 'tag name n' sets n; the node data keeps 16 bits of it.
void ChangeTag(const EventRecord& record) {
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
}

}  // namespace

void CEventLoop::CarryOutCommand(const EventRecord& record) {
    if (gScriptCommandHooks.carryOut && gScriptCommandHooks.carryOut(*this, record)) return;

    if (NamesEqual(record.word, "wait")) {
        // Ends when the timer runs out, or through a click for 'wait n click'.
        waitTimer_ = ReadDecimalFraction(record.first);
        return;
    }
    if (NamesEqual(record.word, "tag")) ChangeTag(record);
    // "scene" and 'event scene' have no scene to act on yet; they, "tag" and
    // every word not listed complete at once.
    EventDone(record.word, nullptr);
}
