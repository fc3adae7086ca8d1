/*
 * Runs, draws and deletes a set of owned emitters, keeping them in the order they were added.
 */
#include "engine/emitter_list.h"

#include "engine/display_device.h"
#include "engine/viewport.h"
#include "engine/window_state.h"

void CEmitterList::Update(float dt) {
    for (auto& emitter : emitters_) emitter->Update(dt);
    // Erased only after the loop, since removing inside it would invalidate the iteration.
    std::erase_if(emitters_, [](const std::unique_ptr<CBaseEmitter>& e) { return e->IsFinished() && !e->keep; });
}

void CEmitterList::Render() {
    if (!gDevice) return;
    platform::Viewport saved;
    GetViewport(&saved);
    // Emitters draw under a full-screen viewport, and the caller's is put back afterwards so later
    // drawing is not affected.
    const platform::Viewport full{0, 0, gScreenWidth, gScreenHeight, 0.0f, 1.0f};
    SetViewport(&full);
    for (auto& emitter : emitters_) emitter->Render();
    SetViewport(&saved);
}

void CEmitterList::Add(CBaseEmitter* emitter) {
    if (emitter) emitters_.emplace_back(emitter);
}

// Removing also deletes the emitter, so the caller's pointer dangles afterwards; one that is not
// in the list changes nothing.
void CEmitterList::Remove(CBaseEmitter* emitter) {
    std::erase_if(emitters_, [emitter](const std::unique_ptr<CBaseEmitter>& e) { return e.get() == emitter; });
}

void CEmitterList::Clear() {
    while (!emitters_.empty()) emitters_.pop_back();
}

void CEmitterList::OnLostDevice() {
    for (auto& emitter : emitters_) emitter->OnLostDevice();
}

void CEmitterList::OnResetDevice() {
    for (auto& emitter : emitters_) emitter->OnResetDevice();
}
