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
    if (fullscreen == fullscreenAsked) {
        if (!Fullscreen()) RestoreGamma();
        return;
    }
    fullscreenAsked = fullscreen;
    if (fullscreen) {
        if (!DesktopOffersFullscreen()) return;
        const DrawableSize before = RealDrawableSize(window);
        const DrawableSize windowed = BelievedSize(window);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        KeepFullscreenIfGranted(before, windowed);
        return;
    }
    SDL_SetWindowFullscreen(window, 0);
    RestoreGamma();
    // Not every driver gives the window its size back; the client area of a
    // window is always the logical screen.
    if (BelievedSize(window) != DrawableSize{kLogicalWidth, kLogicalHeight})
        SDL_SetWindowSize(window, kLogicalWidth, kLogicalHeight);
}

void SdlContext::KeepFullscreenIfGranted(DrawableSize before, DrawableSize windowed) {
    if (!window || !Fullscreen() || RealDrawableSize(window) != before) return;
    SDL_SetWindowFullscreen(window, 0);
    // SDL keeps the display's size as the window's: it is told the real one.
    if (BelievedSize(window) != windowed) SDL_SetWindowSize(window, windowed.width, windowed.height);
}

Uint32 SdlContext::RendererWindowFlags() const {
    // Headless drivers wait on nothing, and the offscreen driver's OpenGL
    // surface keeps the size its window had when first made for OpenGL: the
    // window is left for the renderer to make again at the size it has then.
    if (Headless()) return 0;
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // Unnamed, SDL takes its OpenGL renderer first wherever there is one.
    if (!driver || *driver == '\0' || SDL_strcasecmp(driver, "opengl") == 0) return SDL_WINDOW_OPENGL;
    if (SDL_strcasecmp(driver, "opengles2") == 0) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        return SDL_WINDOW_OPENGL;
    }
    return 0;
}

void SdlContext::RestoreGamma() {
    if (!gammaChanged || !window) return;
    Uint16 ramp[256];
    SDL_CalculateGammaRamp(1.0f, ramp);
    SDL_SetWindowGammaRamp(window, ramp, ramp, ramp);
    gammaChanged = false;
}

}  // namespace platform::sdl
