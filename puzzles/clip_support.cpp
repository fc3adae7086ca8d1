/*
 * Looks up a video clip in the current scene and answers whether it is ready or done, with null
 * accepted throughout so that callers need no checks of their own.
 */
#include "puzzles/clip_support.h"


#include "engine/bink_object.h"
#include "engine/debug_log.h"
#include "engine/names.h"
#include "runtime/scene.h"

namespace clip {

CBinkObject* FindVideo(const char* name) {
    if (gCurrentScene == nullptr) return nullptr;
    // The cast also gives null when the first match is not a video, so that case is logged as no
    // video object.
    auto* found = dynamic_cast<CBinkObject*>(gCurrentScene->FindObject(name, 1, 0));
    if (found == nullptr)
        DebugLog("FindClip - NO VIDEO OBJECT - %s", name);
    else if (found->Video() == nullptr)
        DebugLog("FindClip - VIDEO DID NOT OPEN - %s", name);
    return found;
}

CBinkObject* FindClip(const char* name) {
    CBinkObject* found = FindVideo(name);
    RewindAndPause(found);
    return found;
}

void RewindAndPause(CBinkObject* clip) {
    if (clip == nullptr) return;
    clip->Rewind();
    clip->Pause();
}

void Resume(CBinkObject* clip) {
    if (clip != nullptr) clip->Resume();
}

// Tested first by the two functions below, which keeps them from reading through a null clip.
bool IsMissing(CBinkObject* clip) { return clip == nullptr || clip->Video() == nullptr; }

bool IsStill(CBinkObject* clip) { return IsMissing(clip) || clip->paused != 0 || clip->IsAtLastFrame(); }

bool IsAtEnd(CBinkObject* clip) { return IsMissing(clip) || clip->IsAtLastFrame(); }

}  // namespace clip
