#include "sdl_context.h"

namespace platform::sdl {
namespace {

bool IsHeadlessDriver(const char* name) {
    return name && (SDL_strcasecmp(name, "offscreen") == 0 || SDL_strcasecmp(name, "dummy") == 0);
}

// Without a display the OpenGL renderer still runs through EGL (Mesa's
// rasteriser) and keeps what a player's desktop has: custom blending and
// fast rotated quads. SDL falls back to its software renderer by itself when
// no OpenGL renderer can be made.
void PreferOpenGlWhenHeadless(bool headless) {
    if (!headless) return;
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER)) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    if (!SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION)) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

}  // namespace

SdlContext::~SdlContext() {
    if (window) {
        RestoreGamma();
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlContext::EnsureVideo() {
    if (videoStarted) return true;
    if (videoFailed) return false;
    // A close request of the window arrives as its own window event; without
    // this SDL would add a second, application-wide quit event for it.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    PreferOpenGlWhenHeadless(Headless());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        videoStarted = true;
        return true;
    }
    // A headless run asked for the offscreen driver; builds without it still
    // have the dummy driver, which renders in software.
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (wanted && SDL_strcasecmp(wanted, "offscreen") == 0) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            videoStarted = true;
            return true;
        }
    }
    videoFailed = true;
    return false;
}

bool SdlContext::Headless() const {
    if (videoStarted) return IsHeadlessDriver(SDL_GetCurrentVideoDriver());
    return IsHeadlessDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER));
}

bool SdlContext::Fullscreen() const {
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlContext::SetFullscreen(bool fullscreen) {
    if (!window) return;
    if (fullscreen == Fullscreen()) {
        if (!fullscreen) RestoreGamma();
        return;
    }
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (fullscreen) return;
    RestoreGamma();
    // Not every driver gives the window its size back; the client area of a
    // window is always the logical screen.
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != kLogicalWidth || h != kLogicalHeight) SDL_SetWindowSize(window, kLogicalWidth, kLogicalHeight);
}

void SdlContext::RestoreGamma() {
    if (!gammaChanged || !window) return;
    Uint16 ramp[256];
    SDL_CalculateGammaRamp(1.0f, ramp);
    SDL_SetWindowGammaRamp(window, ramp, ramp, ramp);
    gammaChanged = false;
}

}  // namespace platform::sdl
