#pragma once
// A scene. Only what the shell, the window procedure, the conditions, the
// sound manager and the start of a node read exists so far; the scene has no
// objects, hints, music or movie yet, so those answers are all "no".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/emitter.h"
#include "engine/emitter_list.h"
#include "engine/music_claims.h"
#include "engine/type_tag.h"

class CGameObject;
class CPuzzle;
class CSprite;
class CScene;

// One conditional entry of a scene list: the first whose condition holds wins.
struct SceneEntry {
    std::string condition;
    std::string value;
};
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
    // The script of the first skip whose condition holds, into `script`
    // when given; false when none holds.
    virtual bool GetSkip(std::string* script);
    // The front-most object under the point that takes clicks, or null.
    virtual CGameObject* PickObject(int16_t x, int16_t y);

    // Hints and skips (hints.cpp). The hint button and the skip button.
    void UseHint();
    void UseSkip();
    // The "hint" command: a ring of particles around the target and, for an
    // item, its glow that shrinks away.
    void ShowHint(CGameObject* target, const char* itemName);
    void ClearHint();
    // The glow's timer, and its drawing after the objects and the puzzle.
    void UpdateHint(float dt);
    void RenderHint();

    // An enabled music entry names this file (extensions aside).
    bool IsSceneMusic(const char* name) const override;
    // The scene's puzzle answers an "action" condition; false without one.
    virtual bool TestPuzzleCondition(const char* word);
    // Stops the subtitles of the scene's movie, when it plays one.
    virtual void StopMovieSubtitles();

    std::string name;
    // The whole text of the scene's puzzle line ("splash" draws full screen).
    std::string puzzleLine;
    bool hasPuzzle = false;
    // Not owned here: the puzzle the scene's puzzle line made, or null.
    CPuzzle* puzzle = nullptr;
    // 0 loaded but idle, 1 main, 2 overlay, 3 the top overlay (the map).
    int16_t layer = 1;
    std::string backScene;
    // The empty scene a full-screen movie plays in.
    bool movieOnly = false;
    bool showInterface = true;
    std::vector<SceneEntry> hints;
    std::vector<SceneEntry> skips;
    CEmitterList emitters;
    // The last hint's ring (owned by the emitter list; null once removed)
    // and its item glow.
    EmitterRef hintRing;
    std::unique_ptr<CSprite> hintGlow;
    float hintGlowTime = 0.0f;
    // Set while the scene chooses its entry event ("enter" holds then).
    bool entering = false;
};
