// State shared by the SDL host, its graphics object and its device. The host
// owns the window; the graphics object and the device keep the context alive
// so that either may outlive the host without touching freed SDL objects.
#pragma once

#include <SDL.h>

namespace platform::sdl {

class SdlDevice;

// The logical screen every coordinate of the game is measured in.
constexpr int kLogicalWidth = 800;
constexpr int kLogicalHeight = 600;

struct SdlContext {
    SdlContext() = default;
    SdlContext(const SdlContext&) = delete;
    SdlContext& operator=(const SdlContext&) = delete;
    ~SdlContext();

    // Starts the SDL video subsystem once; false when no video driver works.
    bool EnsureVideo();
    // The video driver runs without a display (offscreen or dummy): no
    // focus, no modal boxes.
    bool Headless() const;

    bool Fullscreen() const;
    // Desktop-sized fullscreen or the plain window; leaving fullscreen puts
    // the display's gamma back.
    void SetFullscreen(bool fullscreen);
    // Puts the identity ramp back when this program changed the gamma.
    void RestoreGamma();

    SDL_Window* window = nullptr;
    // The live device made on the window, if any; it detaches itself.
    SdlDevice* device = nullptr;
    bool videoStarted = false;
    bool videoFailed = false;
    bool gammaChanged = false;
};

}  // namespace platform::sdl
