// The one drawing device: creation, release, the fullscreen toggle, the
// gamma ramp and the lost/reset fan-out to every owner of device resources.
#pragma once

#include <cstdint>

#include "platform/device.h"

extern platform::Graphics* gDirect3D;
extern platform::Device* gDevice;
extern platform::PresentParams gPresentParams;
extern int32_t gMaxTextureWidth;
extern int32_t gMaxTextureHeight;

bool CreateD3D();
void ReleaseD3D();
void ToggleFullscreen();
void SetGamma(int level);
void AppOnLostDevice();
void AppOnResetDevice();
void ResizeForFullscreen();
