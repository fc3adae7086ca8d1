// What the display server really has, asked of it rather than of SDL: SDL
// keeps its own idea of a window's size, and on X11 it takes a fullscreen
// request as granted, at the display's size, even when no window manager
// grants it.
#pragma once

#include <SDL.h>

namespace platform::sdl {

struct DrawableSize {
    int width = 0;
    int height = 0;
    bool operator==(const DrawableSize&) const = default;
};

// The window's drawable: the X server's size of it on X11, elsewhere the
// size SDL gives in pixels. Zero when neither can tell.
DrawableSize RealDrawableSize(SDL_Window* window);

// The size SDL believes the window has.
DrawableSize BelievedSize(SDL_Window* window);

// False on an X server whose window manager (if any) cannot make a window
// fullscreen: a request would only be waited on and then not take. True
// wherever it cannot be told.
bool DesktopOffersFullscreen();

}  // namespace platform::sdl
