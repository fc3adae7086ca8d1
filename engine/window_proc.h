// The game window's procedure: mouse position, button and key routing, the
// key mapping, activation, the fixed window size and the system commands.
#pragma once

#include <cstdint>

#include "engine/window_state.h"
#include "platform/messages.h"

int64_t WndProc(const platform::Message& msg);
bool OnSetCursor();
void ClipCursorToWindow();

// The game key code for a virtual key, or 0 when it has none. Arrows map
// only when the current scene owns a puzzle.
int MapGameKey(uint32_t virtualKey);
