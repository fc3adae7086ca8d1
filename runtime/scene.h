#pragma once
// A scene. Only what the shell and the window procedure read exists so far:
// the puzzle line and whether the scene owns a puzzle.

#include <string>

#include "engine/type_tag.h"

class CGameObject;

class CScene;
extern CScene* gCurrentScene;

class CScene {
public:
    CScene();
    virtual ~CScene();

    // The n-th object (from 1) whose name contains `text` (case-insensitive),
    // or the hot spot whose alias equals it, of `tag` unless 0.
    virtual CGameObject* FindObject(const char* text, int n, TypeTag tag);

    // The whole text of the scene's puzzle line ("splash" draws full screen).
    std::string puzzleLine;
    bool hasPuzzle = false;
};
