#include "puzzles/clip_support.h"

#include <string>

#include "engine/bink_object.h"
#include "engine/debug_log.h"
#include "engine/event_sink.h"
#include "engine/names.h"
#include "engine/sound_manager.h"
#include "puzzles/puzzle.h"
#include "runtime/event_loop.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"

namespace clip {

CBinkObject* FindClip(const char* name) {
    if (gCurrentScene == nullptr) return nullptr;
    auto* found = dynamic_cast<CBinkObject*>(gCurrentScene->FindObject(name, 1, 0));
    if (found == nullptr) DebugLog("FindClip - NO VIDEO OBJECT - %s", name);
    RewindAndPause(found);
    return found;
}

void RewindAndPause(CBinkObject* clip) {
    if (clip == nullptr) return;
    clip->Rewind();
    clip->Pause();
}

bool IsStill(CBinkObject* clip) { return clip != nullptr && (clip->paused != 0 || clip->IsAtLastFrame()); }

bool IsAtEnd(CBinkObject* clip) { return clip != nullptr && clip->IsAtLastFrame(); }

void Run(const char* script) {
    if (gEventLoop != nullptr && script != nullptr && *script != '\0') gEventLoop->RunScript(script, nullptr);
}

bool MainLoopBusy() { return gEventLoop != nullptr && gEventLoop->IsBusy(); }

void Play(const char* path, bool loop) {
    if (gSoundManager != nullptr) gSoundManager->Play(path, loop ? 1 : 0, -1, SinkRef());
}

void Stop(const char* name) {
    if (gSoundManager != nullptr) gSoundManager->Stop(name);
}

void ReadRow(CPuzzle& puzzle, const char* word) {
    std::string row;
    if (GetNodePuzzle(word, nullptr, nullptr, &row, nullptr)) CopyCut(puzzle.text, sizeof puzzle.text, row.c_str());
    StoreName(puzzle, word);
}

void StoreName(CPuzzle& puzzle, const char* word) { CopyCut(puzzle.name, sizeof puzzle.name, word ? word : ""); }

}  // namespace clip
