// The script interpreter: a queue of commands run one per frame, each ending
// through EventDone from the component that carried it out.
#pragma once

#include <cstdint>

class CGameObject;
class CEventLoop;
extern CEventLoop* gEventLoop;

class CEventLoop {
public:
    CEventLoop();
    virtual ~CEventLoop();

    void RunScript(const char* script, CGameObject* object);
    void Update(float dt);
    void EventDone(const char* word, const char* firstArgument);
    bool IsBusy() const;
    void Clear();
    void OnClick(int16_t x, int16_t y);
    void OnKey(int key);
    bool IsEventQueued(const char* word, const char* first, const char* second, bool skipRunning) const;
    bool HasBlockingEvent() const;

    // Filled in by the script work.
};

bool IsBlockingCommand(const char* word);
