// What the puzzles ask of the rest of the game, in one place: scripts run on
// the main loop, sounds played once, the current scene's objects by name and
// the text of a node puzzle row.
#pragma once

#include <cstddef>

class CGameObject;

namespace puzzle {

void RunOnMainLoop(const char* script);
void PlayOnce(const char* soundPath);
// The first object of the current scene whose name holds `text`, any kind.
CGameObject* FindInScene(const char* text);
// The text column of the node puzzle row `row`, cut to fit; `out` is left
// as it is when the node has no such row.
void CopyRowText(const char* row, char* out, size_t outSize);

template <size_t N>
void CopyRowText(const char* row, char (&out)[N]) {
    CopyRowText(row, out, N);
}

}  // namespace puzzle
