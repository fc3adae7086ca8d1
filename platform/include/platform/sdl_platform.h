// The SDL implementation of the platform layer. The game's shell creates the
// host through this factory; nothing here exposes SDL types.
#pragma once

#include <memory>

#include "platform/host.h"
#include "platform/image.h"

namespace platform {

// A host on SDL2. SDL itself is started lazily (video on first need), so the
// clock, memory status, instance guard and message box work before any window.
std::unique_ptr<Host> CreateSdlHost();

// PNG, JPEG and TGA on SDL2_image, for the `images` slot of the services.
// Needs no window and no started SDL.
std::unique_ptr<ImageDecoder> CreateSdlImageDecoder();

}  // namespace platform
