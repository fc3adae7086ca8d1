#pragma once
// A scene: one screen of the game, read from its scene file. It owns its
// objects (through its object factory), its puzzle, its movie and its
// particle effects; the loader puts it on a layer, updates and draws it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/emitter.h"
#include "engine/emitter_list.h"
#include "engine/music_claims.h"
#include "engine/type_tag.h"

class CGameObject;
struct MemFile;
class CHotSpot;
class CMovie;
class CObjectFactory;
class CPuzzle;
class CBoxEmitter;
class CCircleEmitter;
class CSprite;
class CScene;
extern CScene* gCurrentScene;

// One conditional entry of a scene list; the first enabled entry wins.
struct SceneEntry {
    std::string condition;
    std::string value;
};

class CScene : public CMusicClaims {
public:
    CScene();
    ~CScene() override;
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // Reads a scene file (null: no objects, true). `force` loads a scene
    // whose LOAD flag is 0. False when the file is missing, damaged or ends
    // before DONE; what was read stays.
    bool LoadFile(const char* path, bool force);
    // The chunks of an open scene file, into this scene's factory.
    bool ReadChunks(MemFile* file, bool force);

    void Activate(int16_t toLayer);
    void Deactivate(bool fade);
    void Update(float dt);
    void Render();
    void RenderPuzzleOverlay();
    void OnLostDevice();
    void OnResetDevice();

    // The n-th object (from 1) whose name contains the text, or the hot spot
    // whose alias is the text; `tag` 0 takes any type.
    virtual CGameObject* FindObject(const char* text, int n, TypeTag tag);
    CGameObject* FindObjectByTag(int n, TypeTag tag);
    // The n-th visible object (0 the front-most) under the point.
    CGameObject* PickObject(int16_t x, int16_t y, int n);
    CGameObject* PickItem(int16_t x, int16_t y);
    int GetFadeAlpha() const;
    bool CanInteract() const;
    void RefreshObjects();
    void UpdateMusic();
    // An enabled music entry names this file (extensions aside).
    bool IsSceneMusic(const char* name) const override;
    void RunSceneEvent(bool entry);
    void ClearHotSpotHighlights();
    bool PlayMovie(const char* movieName);
    void OffsetObjects(int16_t dx, int16_t dy);
    void CreatePuzzle();
    void ShowMapMarker();
    void SaveLastLocation();
    void StartHotSpotFlare(CHotSpot* spot);
    void StopHotSpotFlare();

    // The script of the first hint whose condition holds, into `script` when
    // given; false when none holds.
    virtual bool GetHint(std::string* script);
    // The same over the skips.
    bool GetSkip(std::string* script);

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
    // The scene's puzzle answers an "action" condition; false without one.
    virtual bool TestPuzzleCondition(const char* word);
    // Stops the subtitles of the scene's movie, when it plays one.
    virtual void StopMovieSubtitles();

    void AddMusic(const char* condition, const char* value);
    void AddEvent(const char* condition, const char* value);
    void AddHint(const char* condition, const char* value);
    void AddSkip(const char* condition, const char* value);
    void ClearMusic() { music.clear(); }
    void ClearEvents() { events.clear(); }
    void ClearHints() { hints.clear(); }
    void ClearSkips() { skips.clear(); }

    // The objects in list order; empty before LoadFile.
    const std::vector<CGameObject*>& Objects() const;
    // The name as scripts write it: after the last backslash, less ".vlm".
    std::string BaseName() const;

    std::string name;
    std::string puzzleLine;
    std::string backScene;
    std::unique_ptr<CObjectFactory> factory;
    std::unique_ptr<CPuzzle> puzzle;
    std::vector<SceneEntry> music, events, hints, skips;
    int16_t showInterface = 1;
    int16_t preload = 1;
    int16_t scrollFlag = 1;
    int16_t layer = 0;
    float fadeAlpha = 0.0f;
    bool fadingIn = false;
    bool fadingOut = false;
    float fadeSpeed = 500.0f;
    bool discard = false;
    // Set while the scene chooses its entry event ("enter" holds then).
    bool entering = false;
    std::unique_ptr<CMovie> movie;
    bool movieOnly = false;
    CEmitterList emitters;
    CCircleEmitter* sparkle = nullptr;
    CBoxEmitter* flare = nullptr;
    // The last hint's ring (owned by the emitter list; null once removed)
    // and its item glow.
    EmitterRef hintRing;
    std::unique_ptr<CSprite> hintGlow;
    float hintGlowTime = 0.0f;

private:
    // The visible objects sorted by depth, stable; reuses its buffer.
    const std::vector<CGameObject*>& SortedVisible();
    static bool Enabled(const SceneEntry& entry);

    std::vector<CGameObject*> sorted_;
};

// The stable depth order the scene draws in: ascending z, list order kept
// among equal depths.
void SortByDepth(std::vector<CGameObject*>& objects);
