// Viewport access on the device. The viewport clips in absolute screen
// coordinates.
#pragma once

#include "platform/device.h"

void GetViewport(platform::Viewport* viewport);
void SetViewport(const platform::Viewport* viewport);
