#pragma once
// A scene. Only what the shell and the window procedure read exists so far:
// the puzzle line and whether the scene owns a puzzle.

#include <string>

class CScene;
extern CScene* gCurrentScene;

class CScene {
public:
    CScene();
    virtual ~CScene();

    // The whole text of the scene's puzzle line ("splash" draws full screen).
    std::string puzzleLine;
    bool hasPuzzle = false;
};
