// The commands the interpreter carries out itself, by word. Words it does not
// know complete at once and do nothing.
#pragma once

#include <functional>

class CEventLoop;
struct EventRecord;

// Lets a component (or a test) take a command before the built-in table:
// return true when it took the command; it then reports the command's end
// through CEventLoop::EventDone itself, at once or later.
struct ScriptCommandHooks {
    std::function<bool(CEventLoop& loop, const EventRecord& record)> carryOut;
};
extern ScriptCommandHooks gScriptCommandHooks;
