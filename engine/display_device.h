// The one drawing device: creation, release, the fullscreen toggle and the
// gamma ramp. The lost/reset fan-out to the owners of device resources and
// the display options it reads are the shell's (engine/shell.h).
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

// On failure nothing it made is left behind.
bool CreateD3D();
void ReleaseD3D();
void ToggleFullscreen();
void SetGamma(int level);
void ResizeForFullscreen();
