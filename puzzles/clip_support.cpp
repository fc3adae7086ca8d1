#include "puzzles/clip_support.h"


#include "engine/bink_object.h"
#include "engine/debug_log.h"
#include "engine/names.h"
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

}  // namespace clip
