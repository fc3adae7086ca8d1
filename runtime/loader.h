#pragma once
// The scene loader: owns every loaded scene, loads a scene group at a time
// (behind a loading screen when the group has several scene files), puts
// scenes on layers, sets the current scene and deletes discarded scenes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLoader;
class CPicturePrefetch;
class CScene;
class CSprite;
extern CLoader* gLoader;

class CLoader {
public:
    CLoader();
    virtual ~CLoader();
    CLoader(const CLoader&) = delete;
    CLoader& operator=(const CLoader&) = delete;

    virtual void Update(float dt);
    // Layers 1, 2 then 3, each in load order.
    virtual void RenderScenes();
    // The puzzles' top pass, after the interface bar.
    virtual void RenderSceneObjects();
    virtual void RenderLoadScreen();
    virtual void OnLostDevice();
    virtual void OnResetDevice();

    // The first loaded scene whose name contains the text, or null.
    virtual CScene* FindScene(const char* text);
    // Changes scenes: `name` null puts up the empty movie scene; type 0
    // closes, 1 replaces at once, 2 replaces with fades, 3 overlays.
    virtual void SwitchScene(const char* name, int type);
    // The first scene on layer 1 or 2.
    CScene* GetActiveScene() const;
    bool IsInterfaceShown() const;

    void BeginLoad(const char* name, int type);
    int CountSceneFiles(const char* groupName);
    void LoadSceneGroup(const char* name);
    // False when the scene is neither loaded nor in the archive.
    bool ActivateScene(const char* name, int type);
    // Makes a scene already loaded current and activates it; false when none
    // matches the name.
    bool ActivateLoaded(const char* name, int type);

    // Owned, in load order.
    std::vector<CScene*> scenes;
    char group[32] = {};
    // 0 idle, 1 the loading screen fades in, 2 loading, 3 fading out.
    int16_t loadState = 0;
    float loadFade = 0.0f;
    std::unique_ptr<CSprite> loadingSprite;
    char pendingScene[256] = {};
    int16_t pendingLayer = 0;

private:
    void DeleteAllScenes();
    // The scene files of the group of `name`.
    std::vector<std::string> GroupFiles(const char* name);
    // The scene a switch asked for cannot be shown: logged, and when nothing
    // is left on screen the game cannot go on. `why` names the file.
    void SceneUnavailable(const char* name, const std::string& why);

    // The pictures of the group a loading screen loads, decoding while it
    // fades in; and that group.
    std::unique_ptr<CPicturePrefetch> groupPictures_;
    std::string groupPicturesOf_;
};

// The group of a scene name: the text before its first '_', or the whole
// name when it has none.
void SceneGroupOf(const char* name, char* out, size_t outSize);
