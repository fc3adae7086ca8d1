// What the puzzles ask of the rest of the game, in one place: scripts run on
// the main loop, sounds, the current scene's objects by name and the text of
// a node puzzle row. Every call stands a missing component or object.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CGameObject;
class CPuzzle;

namespace puzzle {

void RunOnMainLoop(const char* script);
bool MainLoopBusy();
void Play(const char* soundPath, bool loop);
inline void PlayOnce(const char* soundPath) { Play(soundPath, false); }
// Stops the first sound whose name holds `text`.
void StopSound(const char* text);
void Show(CGameObject* object);
void Hide(CGameObject* object);
// What holds every puzzle's own update: a box up, its card up, or its scene
// not the current one.
bool Frozen(const CPuzzle& puzzle);
// The first object of the current scene whose name holds `text`, any kind.
CGameObject* FindInScene(const char* text);
// The text column of the node puzzle row `row`, cut to fit; `out` is left
// as it is when the node has no such row.
void CopyRowText(const char* row, char* out, size_t outSize);

// The second cell of the node puzzle row `row` as groups of digits parted by
// blanks ("62 17 45"); false, with `groups` empty, when the node has no such
// row or a group holds anything but digits.
bool ReadDigitGroups(const char* row, std::vector<std::string>& groups);

// The row named like the word as the card's text, and the word as the name.
void TakeNameAndRow(CPuzzle& puzzle, const char* word);

template <size_t N>
void CopyRowText(const char* row, char (&out)[N]) {
    CopyRowText(row, out, N);
}

}  // namespace puzzle
