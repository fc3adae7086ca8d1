/*
 * Moves a horizontal aim toward the mouse and centres an object on it; Rewind, Pause and Resume
 * pass over a null clip.
 */
#include "puzzles/pointer_aim.h"

#include <algorithm>

#include "engine/bink_object.h"
#include "engine/window_state.h"
#include "puzzles/clip_support.h"
#include "runtime/puzzle.h"
#include "runtime/scene.h"

namespace aim {

float StartAim() { return float(gScreenWidth / 2); }

// At 350 pixels a second a 0.02 second frame moves 7: from 400, a pointer at 300 brings the aim to
// 393, one at 394 stops it at 394, and one at 396 is inside the dead zone and moves nothing.
float Follow(float aim, float dt) {
    const float pointer = gMouseX;
    if (aim > kLeftBound && pointer < aim - kDeadZone) {
        aim -= std::min(kSpeed * dt, aim - pointer);
        if (aim < kLeftBound) aim = kLeftBound;
    } else if (aim < kRightBound && pointer > aim + kDeadZone) {
        aim += std::min(kSpeed * dt, pointer - aim);
        if (aim > kRightBound) aim = kRightBound;
    }
    return aim;
}

void Carry(CGameObject* object, float aim, int width) {
    if (object != nullptr) object->position.x = aim - float(width / 2);
}

bool ClipFinished(CBinkObject* clip) { return clip::IsAtEnd(clip); }

void Rewind(CBinkObject* clip) {
    if (clip != nullptr) clip->Rewind();
}

void Pause(CBinkObject* clip) {
    if (clip != nullptr) clip->Pause();
}

void Resume(CBinkObject* clip) {
    if (clip != nullptr) clip->Resume();
}

}  // namespace aim
