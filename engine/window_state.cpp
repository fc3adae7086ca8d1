/*
 * Starting values: the pointer sits at the centre of an 800 x 600 screen.
 */
#include "engine/window_state.h"

float gMouseX = 400.0f;
float gMouseY = 300.0f;
bool gCursorOutside = false;
bool gLeftButtonDown = false;
int32_t gScreenWidth = 800;
int32_t gScreenHeight = 600;
int32_t gDesktopWidth = 0;
int32_t gDesktopHeight = 0;
