// The SDL implementation of the platform layer, for the executable and for
// tests of the real layer; nothing here exposes SDL types.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/fonts.h"
#include "platform/host.h"
#include "platform/image.h"
#include "platform/movie.h"
#include "platform/services.h"

namespace platform {

// A host on SDL2. SDL itself is started lazily (video on first need), so the
// clock, memory status, instance guard and message box work before any window.
std::unique_ptr<Host> CreateSdlHost();

// PNG, JPEG and TGA on SDL2_image, for the `images` slot of the services.
// Needs no window and no started SDL.
std::unique_ptr<ImageDecoder> CreateSdlImageDecoder();

// Fonts on SDL2_ttf, for the `fonts` slot of the services. Needs no window;
// strings are drawn through the device passed to each draw.
std::unique_ptr<FontService> CreateSdlFontService();

// The SDL_mixer output.
std::unique_ptr<Audio> CreateSystemAudio();

// The real services, owned and installed for as long as this object lives;
// what was installed before comes back when it goes.
class SdlServices {
public:
    SdlServices(std::unique_ptr<Host> host, std::unique_ptr<Audio> audio, std::unique_ptr<ImageDecoder> images,
                std::unique_ptr<FontService> fonts, std::unique_ptr<MovieService> movies);
    ~SdlServices();
    SdlServices(const SdlServices&) = delete;
    SdlServices& operator=(const SdlServices&) = delete;

private:
    std::unique_ptr<Host> host_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<ImageDecoder> images_;
    std::unique_ptr<FontService> fonts_;
    std::unique_ptr<MovieService> movies_;
    Services previous_;
};

// Makes and installs the SDL host and sound output; null when there is no
// host. A missing sound output leaves the audio slot empty (the game runs
// silent).
std::unique_ptr<SdlServices> InstallSdlServices();

}  // namespace platform
