// The words of a scene's puzzle line and the puzzle class each one makes.
#pragma once

#include <span>

class CPuzzle;

using PuzzleMaker = CPuzzle* (*)();

struct PuzzleWord {
    const char* word;
    // Null until the word's class exists: the word then makes nothing.
    PuzzleMaker make;
};

std::span<const PuzzleWord> PuzzleWords();
// The row of a word (exact, case-insensitive), or null.
const PuzzleWord* FindPuzzleWord(const char* word);
