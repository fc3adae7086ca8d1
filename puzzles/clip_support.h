// What the clip puzzles share: their video clip in the current scene, found
// rewound and paused, and whether it stands still or has ended.
//
// A clip that is missing (no such video object, or its video did not open)
// counts as a motion already played to its end, for every clip and aiming
// puzzle alike: a missing clip never leaves a scene that cannot be finished.
// Its name goes to the log when it is looked up.
#pragma once

class CBinkObject;

namespace clip {

// The first object of the current scene whose name holds `name`, when it is
// a video; it is rewound and paused so it shows its first frame and stands.
CBinkObject* FindClip(const char* name);
// The same, left as it stands.
CBinkObject* FindVideo(const char* name);
void RewindAndPause(CBinkObject* clip);
void Resume(CBinkObject* clip);
// No video object, or one whose video did not open.
bool IsMissing(CBinkObject* clip);
// Paused or standing on its last frame: ready for the next motion.
bool IsStill(CBinkObject* clip);
bool IsAtEnd(CBinkObject* clip);

}  // namespace clip
