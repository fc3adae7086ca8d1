// The one drawing device: creation, release, the fullscreen toggle, the
// gamma ramp and the lost/reset fan-out to every owner of device resources.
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
void AppOnLostDevice();
void AppOnResetDevice();
void ResizeForFullscreen();
