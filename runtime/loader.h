#pragma once
// The scene loader: scene groups, layers and the loading screen. Only the
// per-frame hooks the shell drives and the members the script and the
// conditions reach exist so far; they find and switch nothing yet.

class CLoader;
class CScene;
extern CLoader* gLoader;

class CLoader {
public:
    CLoader();
    virtual ~CLoader();
    virtual void Update(float dt);
    virtual void RenderScenes();
    virtual void RenderLoadScreen();
    virtual void OnLostDevice();
    virtual void OnResetDevice();

    // The first loaded scene whose name contains the text, or null.
    virtual CScene* FindScene(const char* text);
    // Changes scenes: `name` null puts up the empty movie scene; type 0
    // closes, 1 replaces at once, 2 replaces with fades, 3 overlays.
    virtual void SwitchScene(const char* name, int type);
    // The scene on the main layer (beneath an overlay or the map), or null.
    virtual CScene* GetActiveScene();
    // An active scene shows the interface bar.
    virtual bool IsInterfaceShown();
    // The puzzles' top pass, over the interface bar.
    virtual void RenderSceneObjects();
};
