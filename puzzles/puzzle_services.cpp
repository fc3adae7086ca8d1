#include "puzzles/puzzle_services.h"

#include <string>

#include "engine/names.h"
#include "engine/sound_manager.h"
#include "runtime/event_loop.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"

namespace puzzle {

void RunOnMainLoop(const char* script) {
    if (gEventLoop != nullptr) gEventLoop->RunScript(script, nullptr);
}

void PlayOnce(const char* soundPath) {
    if (gSoundManager != nullptr) gSoundManager->Play(soundPath, 0, -1, SinkRef());
}

CGameObject* FindInScene(const char* text) {
    return gCurrentScene != nullptr ? gCurrentScene->FindObject(text, 1, 0) : nullptr;
}

void CopyRowText(const char* row, char* out, size_t outSize) {
    std::string text;
    if (GetNodePuzzle(row, nullptr, nullptr, &text, nullptr)) CopyCut(out, outSize, text.c_str());
}

}  // namespace puzzle
