// What the clip puzzles share: their video clip in the current scene, found
// rewound and paused, and whether it stands still or has ended.
#pragma once

class CBinkObject;

namespace clip {

// The first object of the current scene whose name holds `name`, when it is
// a video; it is rewound and paused so it shows its first frame and stands.
CBinkObject* FindClip(const char* name);
void RewindAndPause(CBinkObject* clip);
// Paused or standing on its last frame: ready for the next motion.
bool IsStill(CBinkObject* clip);
bool IsAtEnd(CBinkObject* clip);

}  // namespace clip
