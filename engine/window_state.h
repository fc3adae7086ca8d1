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
// The left button is down, as the window's last press or release left it,
// wherever that press or release was sent.
extern bool gLeftButtonDown;
extern int32_t gScreenWidth;
extern int32_t gScreenHeight;
extern int32_t gDesktopWidth;
extern int32_t gDesktopHeight;
