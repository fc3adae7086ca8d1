#pragma once
// A scene. Only what the shell, the window procedure, the conditions, the
// sound manager and the start of a node read exists so far; the scene has no
// objects, hints, music or movie yet, so those answers are all "no".

#include <cstdint>
#include <string>

#include "engine/music_claims.h"
#include "engine/type_tag.h"

class CGameObject;
class CMovie;
class CScene;
extern CScene* gCurrentScene;

class CScene : public CMusicClaims {
public:
    CScene();
    ~CScene() override;

    // The n-th object (from 1) whose name contains the text, or the hot spot
    // whose alias is the text; `tag` 0 takes any type.
    virtual CGameObject* FindObject(const char* text, int n, TypeTag tag);
    // The script of the first hint whose condition holds, into `script` when
    // given; false when none holds.
    virtual bool GetHint(std::string* script);
    // An enabled music entry names this file (extensions aside).
    bool IsSceneMusic(const char* name) const override;
    // The scene's puzzle answers an "action" condition; false without one.
    virtual bool TestPuzzleCondition(const char* word);
    // Stops the subtitles of the scene's movie, when it plays one.
    virtual void StopMovieSubtitles();
    // A box opened: no hot spot keeps its mouse-over picture.
    virtual void ClearHotSpotHighlights();

    std::string name;
    // The whole text of the scene's puzzle line ("splash" draws full screen).
    std::string puzzleLine;
    bool hasPuzzle = false;
    // Set while the scene chooses its entry event ("enter" holds then).
    bool entering = false;
    // The full-screen movie the scene plays, owned; null for none.
    CMovie* movie = nullptr;
};
