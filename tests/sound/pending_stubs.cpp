// Stand-ins until the game state and the event loop are merged.
#include "engine/sound_manager.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"

// Constructors and destructors here keep two globals current: the newest CGameState owns
// gGameState, the first live CEventLoop keeps gEventLoop, and a dying loop first has gSoundManager
// drop it as a waiter.
CGameState* gGameState = nullptr;
CEventLoop* gEventLoop = nullptr;

CGameState::CGameState() : options{}, profiles{} { gGameState = this; }
CGameState::~CGameState() {
    if (gGameState == this) gGameState = nullptr;
}

CEventLoop::CEventLoop() {
    if (gEventLoop == nullptr) gEventLoop = this;
}
CEventLoop::~CEventLoop() {
    if (gSoundManager != nullptr) gSoundManager->ForgetWaiter(this);
    if (gEventLoop == this) gEventLoop = nullptr;
}
void CEventLoop::EventDone(const char*, const char*) {}
