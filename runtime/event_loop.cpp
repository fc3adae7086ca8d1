#include "runtime/event_loop.h"

#include "engine/sound_manager.h"

CEventLoop* gEventLoop = nullptr;

CEventLoop::CEventLoop() {
    if (gEventLoop == nullptr) gEventLoop = this;
}

CEventLoop::~CEventLoop() {
    if (gSoundManager != nullptr) gSoundManager->ForgetWaiter(this);
    if (gEventLoop == this) gEventLoop = nullptr;
}

void CEventLoop::RunScript(const char*, CGameObject*) {}
void CEventLoop::Update(float) {}
void CEventLoop::EventDone(const char*, const char*) {}
bool CEventLoop::IsBusy() const { return false; }
void CEventLoop::Clear() {}
void CEventLoop::OnClick(int16_t, int16_t) {}
void CEventLoop::OnKey(int) {}
bool CEventLoop::IsEventQueued(const char*, const char*, const char*, bool) const { return false; }
bool CEventLoop::HasBlockingEvent() const { return false; }

bool IsBlockingCommand(const char*) { return false; }
