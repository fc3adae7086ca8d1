// The script interpreter: a queue of commands run one per frame, each ending
// through EventDone from the component that carried it out.
#pragma once

#include <cstdint>

#include "engine/event_sink.h"

class CGameObject;
class CEventLoop;
extern CEventLoop* gEventLoop;

// One queued command. Texts longer than a field are cut to fit it.
struct EventRecord {
    char word[64];
    char first[256];
    char second[64];
    char third[64];
    // The fourth token with every later one appended directly.
    char fourth[64];

    // Queue links; the loop owns the record.
    EventRecord* previous = nullptr;
    EventRecord* next = nullptr;
};

// Limits of the script text, without the terminating zero.
constexpr int kMaxScriptLength = 511;
constexpr int kMaxScriptItemLength = 255;
constexpr int kMaxEventScriptLength = 259;
// How deep "event" may expand into events before the expansion stops, and
// how many events one outermost expansion may expand in all (events that
// name several other events would otherwise multiply without end).
constexpr int kMaxEventNesting = 16;
constexpr int kMaxEventExpansions = 1024;

// Components that carry a command out report its end to the loop through a
// SinkRef (Ref()), so a report that comes after the loop is gone is dropped.
class CEventLoop : public CEventSink {
public:
    CEventLoop();
    ~CEventLoop() override;

    void RunScript(const char* script, CGameObject* object);
    virtual void Update(float dt);
    void EventDone(const char* word, const char* firstArgument) override;
    bool IsBusy() const;
    void Clear();
    void OnClick(int16_t x, int16_t y);
    void OnKey(int key);
    bool IsEventQueued(const char* word, const char* first, const char* second, bool skipRunning) const;
    bool HasBlockingEvent() const;

    CGameObject* GetScriptObject() const { return scriptObject_; }
    // An object being deleted withdraws itself as "this".
    void ForgetScriptObject(const CGameObject* object);
    bool IsRunning() const { return running_; }
    const EventRecord* GetCurrentEvent() const { return current_; }
    float GetWaitTimer() const { return waitTimer_; }
    size_t QueueLength() const { return queueLength_; }
    const EventRecord* QueueFront() const { return head_; }
    // "wait": the running command ends when the timer runs out.
    void SetWaitTimer(float seconds) { waitTimer_ = seconds; }

protected:
    // Carries out one command through its row of the command tables; words
    // without a row complete at once. Tests override it to stand in for
    // commands.
    virtual void CarryOutCommand(const EventRecord& record);

private:
    void AddEvent(const char* item);
    void QueueEvent(const char* item);
    void ExpandNodeEvent(const char* name);
    void SpawnNextEvent();
    void StartFront();
    void PopFront();

    bool running_ = false;
    EventRecord* current_ = nullptr;
    EventRecord* head_ = nullptr;
    EventRecord* tail_ = nullptr;
    size_t queueLength_ = 0;
    float waitTimer_ = 0.0f;
    CGameObject* scriptObject_ = nullptr;

    // Re-entrancy: commands completing inside their own start, and reports
    // arriving from inside a command, are handled without recursion.
    int dispatchDepth_ = 0;
    bool spawnPending_ = false;
    bool* alive_ = nullptr;  // cleared by the destructor during a dispatch
    unsigned completed_ = 0;  // commands completed so far
    int expandDepth_ = 0;
    int expansions_ = 0;
    bool expansionGaveUp_ = false;
};

// The blocking column of the word's command row.
bool IsBlockingCommand(const char* word);
