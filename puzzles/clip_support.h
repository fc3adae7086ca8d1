// What the clip puzzles share: their video clip in the current scene, the
// main loop they report to, their sounds and their node puzzle row.
#pragma once

class CBinkObject;
class CPuzzle;

namespace clip {

// The first object of the current scene whose name holds `name`, when it is
// a video; it is rewound and paused so it shows its first frame and stands.
CBinkObject* FindClip(const char* name);
void RewindAndPause(CBinkObject* clip);
// Paused or standing on its last frame: ready for the next motion.
bool IsStill(CBinkObject* clip);
bool IsAtEnd(CBinkObject* clip);

void Run(const char* script);
bool MainLoopBusy();

void Play(const char* path, bool loop);
void Stop(const char* name);

// The text of the node puzzle row named like the word goes into the card's
// text; the word becomes the puzzle's name.
void ReadRow(CPuzzle& puzzle, const char* word);
void StoreName(CPuzzle& puzzle, const char* word);

}  // namespace clip
