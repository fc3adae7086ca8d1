// What the shell and the window procedure keep and the rest of the game
// reads: the pointer's position and the screen and desktop sizes. Only the
// shell and the window procedure write them.
#pragma once

#include <cstdint>

// The pointer in screen pixels, as the last mouse move left it.
extern float gMouseX;
extern float gMouseY;
// The pointer is outside the window's client area.
extern bool gCursorOutside;
extern int32_t gScreenWidth;
extern int32_t gScreenHeight;
extern int32_t gDesktopWidth;
extern int32_t gDesktopHeight;
