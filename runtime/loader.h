#pragma once
// The scene loader: scene groups, layers and the loading screen. Only the
// per-frame hooks the shell drives exist so far.

class CLoader;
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
};
