// What the aiming puzzles share: an aim that chases the pointer's x at a
// limited speed inside fixed bounds and carries a scene object with it, and
// waiting for a clip, which a missing one never holds up.
#pragma once

class CBinkObject;
class CGameObject;
class CPuzzle;

namespace aim {

constexpr float kSpeed = 350.0f;
constexpr float kDeadZone = 5.0f;
constexpr float kLeftBound = 112.0f;
constexpr float kRightBound = 720.0f;

// Half the screen width, in whole pixels.
float StartAim();
// The aim after `dt` seconds of chasing the pointer's x.
float Follow(float aim, float dt);
// Centres the object's x on the aim by the given width (halved in whole pixels).
void Carry(CGameObject* object, float aim, int width);
// A clip that is missing or never opened counts as finished, so that a shot
// always ends.
bool ClipFinished(CBinkObject* clip);
void Rewind(CBinkObject* clip);
void Pause(CBinkObject* clip);
void Resume(CBinkObject* clip);

}  // namespace aim
