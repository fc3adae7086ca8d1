/*
 * Turns comma-separated script text into a queue of commands and carries them out in order.
 * RunScript evaluates bracketed conditions and passes the enabled items to AddEvent, which queues
 * them or expands a named node event by running its script in turn. Update starts the front
 * command when nothing runs and otherwise counts down the wait timer. A started command stays at
 * the front of the queue until a matching EventDone removes it. A handler may report its end,
 * queue more or delete the loop while it is still being started, so the start is guarded by a
 * depth counter and an alive flag.
 */
#include "runtime/event_loop.h"

#include <cstring>

#include "engine/debug_log.h"
#include "runtime/command_table.h"
#include "engine/names.h"
#include "engine/sound_manager.h"
#include "runtime/conditions.h"
#include "runtime/dialogue.h"
#include "runtime/game_state.h"
#include "runtime/node_data.h"
#include "runtime/pause_menu.h"

CEventLoop* gEventLoop = nullptr;

namespace {

constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;

// A blank-separated token of an item: [begin, end).
struct Token {
    const char* begin = nullptr;
    const char* end = nullptr;
    bool Empty() const { return begin == end; }
    bool Is(const char* text) const { return NamesEqual(std::string_view(begin, size_t(end - begin)), text); }
};

// Returns the position just past the token. At the end of the text the token is empty and the
// position stays on the zero.
const char* NextToken(const char* p, Token* token) {
    while (*p == ' ') ++p;
    token->begin = p;
    while (*p != '\0' && *p != ' ') ++p;
    token->end = p;
    return p;
}

// Appends the token to a field of `size` bytes holding `length` characters;
// what does not fit is cut.
void AppendCut(char* field, size_t size, size_t* length, const Token& token) {
    for (const char* c = token.begin; c < token.end && *length + 1 < size; ++c) field[(*length)++] = *c;
    field[*length] = '\0';
}

void CopyToken(char* field, size_t size, const Token& token) {
    size_t length = 0;
    AppendCut(field, size, &length, token);
}

// Appends text to a condition buffer, cut at its width.
void AppendText(char* buffer, size_t size, const char* text) {
    size_t n = std::strlen(buffer);
    while (*text != '\0' && n + 1 < size) buffer[n++] = *text++;
    buffer[n] = '\0';
}

}  // namespace

CEventLoop::CEventLoop() {
    if (gEventLoop == nullptr) gEventLoop = this;
}

CEventLoop::~CEventLoop() {
    // Tells a SpawnNextEvent still on the call stack that its object is gone, so that it returns
    // without reading members.
    if (alive_ != nullptr) *alive_ = false;
    Clear();
    if (gEventLoop == this) gEventLoop = nullptr;
}

void CEventLoop::RunScript(const char* script, CGameObject* object) {
    scriptObject_ = object;
    if (script == nullptr) return;

    // The walk keeps its own copy and position: conditions and "event"
    // expansion may run further scripts on this loop before it goes on.
    char text[kMaxScriptLength + 1];
    CopyCut(text, sizeof text, script);
    char item[kMaxScriptItemLength + 1];
    char condition[kMaxConditionLength + 1];
    bool enabled = true;
    // A bracketed item switches the items after it on or off until the next one. Commas split
    // conditions too, so an open bracket gathers items until one closes it. In "(a,b),x,(c),y" the
    // item "(a" opens the condition, "b)" completes it to "a,b", x is added if that holds, and y
    // depends on c alone.
    bool conditionOpen = false;

    const char* p = text;
    while (true) {
        while (*p == ',') ++p;
        if (*p == '\0') break;
        size_t n = 0;
        while (*p != '\0' && *p != ',') {
            // An overlong item is cut, but the scan still runs to the comma, so its tail does not
            // become another item.
            if (n < kMaxScriptItemLength) item[n++] = *p;
            ++p;
        }
        item[n] = '\0';

        if (conditionOpen) {
            AppendText(condition, sizeof condition, ",");
            AppendText(condition, sizeof condition, item);
            if (char* close = std::strchr(condition, ')')) {
                *close = '\0';
                conditionOpen = false;
                enabled = EvalCondition(condition);
            }
            continue;
        }
        if (const char* open = std::strchr(item, '(')) {
            CopyCut(condition, sizeof condition, open + 1);
            if (char* close = std::strchr(condition, ')')) {
                *close = '\0';
                enabled = EvalCondition(condition);
            } else {
                conditionOpen = true;
            }
            continue;
        }
        if (enabled) AddEvent(item);
    }
}

// Expanding "event" at once puts the named event's commands where the item stood, because later
// items of the script are appended after them. "event scene" is queued like other commands.
void CEventLoop::AddEvent(const char* item) {
    Token word, first;
    const char* p = NextToken(item, &word);
    if (word.Empty()) return;
    NextToken(p, &first);
    if (word.Is("event") && !first.Is("scene")) {
        char name[256];
        CopyToken(name, sizeof name, first);
        ExpandNodeEvent(name);
        DebugLog("add event: %s %s", "event", name);
        return;
    }
    QueueEvent(item);
}

void CEventLoop::QueueEvent(const char* item) {
    auto* record = new EventRecord;
    // The arrays have no initial values, so each field is ended here; a token the item lacks then
    // reads as an empty string.
    record->word[0] = record->first[0] = record->second[0] = record->third[0] = record->fourth[0] = '\0';
    size_t fourthLength = 0;
    Token token;
    const char* p = item;
    // From "w a b c d e" the first four fields become w, a, b and c, and fourth becomes "de",
    // joined without the blank.
    for (int i = 0;; ++i) {
        p = NextToken(p, &token);
        if (token.Empty()) break;
        switch (i) {
        case 0: CopyToken(record->word, sizeof record->word, token); break;
        case 1: CopyToken(record->first, sizeof record->first, token); break;
        case 2: CopyToken(record->second, sizeof record->second, token); break;
        case 3: CopyToken(record->third, sizeof record->third, token); break;
        default: AppendCut(record->fourth, sizeof record->fourth, &fourthLength, token); break;
        }
    }
    DebugLog("add event: %s %s", record->word, record->first);

    record->previous = tail_;
    record->next = nullptr;
    if (tail_ != nullptr)
        tail_->next = record;
    else
        head_ = record;
    tail_ = record;
    ++queueLength_;
}

void CEventLoop::ExpandNodeEvent(const char* name) {
    // Only the outermost expansion resets the limits. Nested ones share them, so the total is
    // bounded for the whole tree of events and not for each branch.
    if (expandDepth_ == 0) {
        expansionGaveUp_ = false;
        expansions_ = 0;
    }
    if (expansionGaveUp_ || expandDepth_ >= kMaxEventNesting || expansions_ >= kMaxEventExpansions) {
        // An event that reaches itself again would never end; once a limit
        // is hit, the rest of the outermost expansion adds no more events.
        if (!expansionGaveUp_) DebugLog("ExpandNodeEvent - NESTED TOO DEEP - %s", name);
        expansionGaveUp_ = true;
        scriptObject_ = nullptr;
        return;
    }
    char script[kMaxEventScriptLength + 1];
    GetNodeEvent(name, script, sizeof script);
    ++expansions_;
    ++expandDepth_;
    RunScript(script, nullptr);
    --expandDepth_;
}

void CEventLoop::Update(float dt) {
    if (!running_) {
        if (head_ != nullptr) SpawnNextEvent();
        return;
    }
    if (waitTimer_ > 0.0f) {
        waitTimer_ -= dt;
        if (waitTimer_ <= 0.0f) {
            waitTimer_ = 0.0f;
            char word[sizeof current_->word];
            CopyCut(word, sizeof word, current_ != nullptr ? current_->word : "");
            EventDone(word, nullptr);
        }
    }
}

namespace {
// A front command of this kind starts in the same call that ended its predecessor; others wait for
// the next Update.
bool ChainsAtOnce(const EventRecord* front) {
    if (front == nullptr) return false;
    const CommandRow* row = FindCommand(front->word);
    return row != nullptr && row->chainsAtOnce;
}
}  // namespace

void CEventLoop::SpawnNextEvent() {
    if (dispatchDepth_ > 0) {
        // A command is being started further up this call; it starts the
        // next one when it returns.
        spawnPending_ = true;
        return;
    }
    // A command may delete this loop (a conversation ending its line
    // script); then nothing here may touch it again.
    bool alive = true;
    // The flag lives in this stack frame and the destructor clears it through alive_. It is
    // checked after each start, and alive_ is reset at the end so that a later destructor call
    // does not write to a dead frame.
    alive_ = &alive;
    StartFront();
    if (!alive) return;
    while (spawnPending_) {
        spawnPending_ = false;
        if (!running_ && ChainsAtOnce(head_)) StartFront();
        if (!alive) return;
    }
    alive_ = nullptr;
}

void CEventLoop::StartFront() {
    if (running_ || head_ == nullptr) return;
    running_ = true;
    current_ = head_;
    DebugLog("SpawnNextEvent: %s %s %s %s %s", current_->word, current_->first, current_->second,
             current_->third, current_->fourth);
    // The command works on a copy: its report may free the queued record
    // before the command's own code has returned.
    EventRecord record = *current_;
    record.previous = record.next = nullptr;
    // Kept in a local because alive_ is itself a member and cannot be read once the command has
    // deleted the loop.
    bool* alive = alive_;
    ++dispatchDepth_;
    CarryOutCommand(record);
    if (alive != nullptr && !*alive) return;
    --dispatchDepth_;
}

// Ends the running command only if the report fits it: the word must equal its own or its row's
// endedAlsoBy, and a non-null first argument must equal its first token. Other reports are
// dropped, such as a late one for a different word.
void CEventLoop::EventDone(const char* word, const char* firstArgument) {
    if (!running_ || current_ == nullptr || word == nullptr) return;
    DebugLog("event done: %s current event: %s", word, current_->word);
    bool sameWord = NamesEqual(word, current_->word);
    if (!sameWord) {
        const CommandRow* row = FindCommand(current_->word);
        sameWord = row != nullptr && row->endedAlsoBy != nullptr && NamesEqual(word, row->endedAlsoBy);
    }
    if (!sameWord) return;
    if (firstArgument != nullptr && !NamesEqual(firstArgument, current_->first)) return;

    // Has to come before PopFront, which frees the record current_ points to.
    if (NamesEqual(current_->word, "scene")) scriptObject_ = nullptr;
    ++completed_;
    PopFront();
    running_ = false;
    current_ = nullptr;
    // A timer left by a command that ended otherwise must not end the next.
    waitTimer_ = 0.0f;

    // The global loop saves the profile when its last command ends. Clear empties the queue
    // without saving, and other loops do not save here.
    if (head_ != nullptr) {
        if (ChainsAtOnce(head_)) SpawnNextEvent();
    } else if (this == gEventLoop && gGameState != nullptr) {
        gGameState->SaveProfile();
    }
}

// Leaves running_ and current_ alone; a caller that removes the running record must reset them, as
// EventDone and Clear do.
void CEventLoop::PopFront() {
    EventRecord* front = head_;
    if (front == nullptr) return;
    head_ = front->next;
    if (head_ != nullptr)
        head_->previous = nullptr;
    else
        tail_ = nullptr;
    --queueLength_;
    delete front;
}

bool CEventLoop::IsBusy() const { return running_ || head_ != nullptr; }

void CEventLoop::Clear() {
    while (head_ != nullptr) PopFront();
    running_ = false;
    current_ = nullptr;
    waitTimer_ = 0.0f;
    spawnPending_ = false;
}

void CEventLoop::ForgetScriptObject(const CGameObject* object) {
    if (scriptObject_ == object) scriptObject_ = nullptr;
}

void CEventLoop::OnClick(int16_t x, int16_t y) {
    if (!running_) return;
    if (gDialogue != nullptr && gDialogue->shown) gDialogue->OnClick(x, y);
    // Checked afresh, since the dialogue's click handling may have ended the command. The tiny
    // timer leaves the ending to the next Update: a step of 0.016 takes 0.001 below zero.
    if (running_ && current_ != nullptr && NamesEqual(current_->word, "wait") &&
        NamesEqual(current_->second, "click"))
        waitTimer_ = 0.001f;
}

void CEventLoop::OnKey(int key) {
    if (gPauseMenu != nullptr && gPauseMenu->shown) return;
    if (key != kKeyEscape && key != kKeySpace) return;
    if (!IsBusy() || current_ == nullptr) return;
    if (NamesEqual(current_->word, "waitfor") && NamesEqual(current_->first, "movie") && gEventLoop != nullptr)
        gEventLoop->EventDone("waitfor", "movie");
}

// A null first or second matches any value. The running command is still in the queue and counts
// too, unless skipRunning is set.
bool CEventLoop::IsEventQueued(const char* word, const char* first, const char* second, bool skipRunning) const {
    for (const EventRecord* record = head_; record != nullptr; record = record->next) {
        if (skipRunning && running_ && record == current_) continue;
        if (!NamesEqual(record->word, word)) continue;
        if (first != nullptr && !NamesEqual(record->first, first)) continue;
        if (second != nullptr && !NamesEqual(record->second, second)) continue;
        return true;
    }
    return false;
}

bool CEventLoop::HasBlockingEvent() const {
    for (const EventRecord* record = head_; record != nullptr; record = record->next)
        if (IsBlockingCommand(record->word)) return true;
    return false;
}

bool IsBlockingCommand(const char* word) {
    const CommandRow* row = FindCommand(word);
    return row != nullptr && row->blocks;
}

void CEventLoop::CarryOutCommand(const EventRecord& record) {
    const CommandRow* row = FindCommand(record.word);
    if (row != nullptr && row->handler != nullptr) {
        bool* alive = alive_;
        const unsigned completedBefore = completed_;
        // False means the command is still being worked on and its end is reported later: "sound"
        // returns false once its sample plays, while "sounda" returns true and ends below.
        const bool finished = row->handler(*this, record);
        // A handler that ended its own loop, or reported its end itself
        // (perhaps starting a chained command), leaves nothing to complete.
        if (!finished || (alive != nullptr && !*alive) || completed_ != completedBefore) return;
    }
    EventDone(record.word, nullptr);
}
