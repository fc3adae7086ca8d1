// The one drawing device: creation, release, the fullscreen toggle and the
// gamma ramp. The lost/reset fan-out to the owners of device resources and
// the display options it reads belong to its owner, the shell.
#pragma once

#include <cstdint>

#include "platform/device.h"

// The graphics system and its device; they observe what CreateD3D made and
// ReleaseD3D deletes (a test may point them at doubles of its own).
extern platform::Graphics* gDirect3D;
extern platform::Device* gDevice;
extern platform::PresentParams gPresentParams;
extern int32_t gMaxTextureWidth;
extern int32_t gMaxTextureHeight;

// What the device asks of its owner: to tell every holder of device
// resources that the device is about to reset and that it was reset, to end
// the game when a reset fails, and the display's share of the player's
// options. The shell installs itself (InstallShellServices). Without an
// owner no one is told and there are no options: windowed, gamma 5.
class CDisplayOwner {
public:
    virtual ~CDisplayOwner() = default;

    virtual void OnLostDevice() = 0;
    virtual void OnResetDevice() = 0;
    // The reset after a fullscreen toggle failed; the game cannot go on.
    virtual void OnResetFailed() = 0;
    virtual bool HaveDisplayOptions() = 0;
    virtual bool FullscreenOption() = 0;
    virtual void SetFullscreenOption(bool fullscreen) = 0;
    virtual int GammaOption() = 0;
};

CDisplayOwner* GetDisplayOwner();
// Returns the owner installed before.
CDisplayOwner* SetDisplayOwner(CDisplayOwner* owner);

// On failure nothing it made is left behind.
bool CreateD3D();
void ReleaseD3D();
void ToggleFullscreen();
void SetGamma(int level);
void ResizeForFullscreen();
