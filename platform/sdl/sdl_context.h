// State shared by the SDL host, its graphics object and its device. The host
// owns the window; the graphics object and the device keep the context alive
// so that either may outlive the host without touching freed SDL objects.
#pragma once

#include <SDL.h>

#include "display_server.h"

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
    // the display's gamma back. A mode asked for once is not asked again: a
    // fullscreen request that did not take stays in the window it left.
    void SetFullscreen(bool fullscreen);
    // After a fullscreen request: when the drawable is still `before` (no
    // window manager, or one that refuses or delays it), the request did
    // not take, whatever SDL believes. The window goes back to the plain
    // window of `windowed` size, so that the scale, the letterbox and the
    // pointer mapping are those of the window the player really sees.
    void KeepFullscreenIfGranted(DrawableSize before, DrawableSize windowed);
    // The window flags the renderer will want (OpenGL for SDL's OpenGL
    // renderers): a window made without them is made again by SDL when the
    // renderer comes, re-sized, moved, shown and made fullscreen once more.
    Uint32 RendererWindowFlags() const;
    // Puts the identity ramp back when this program changed the gamma.
    void RestoreGamma();

    SDL_Window* window = nullptr;
    // The live device made on the window, if any; it detaches itself.
    SdlDevice* device = nullptr;
    bool videoStarted = false;
    bool videoFailed = false;
    bool gammaChanged = false;
    // The mode asked for last.
    bool fullscreenAsked = false;
};

}  // namespace platform::sdl
