// The interface pictures the game cannot be played without: each box's
// background and the normal pictures of its buttons (a button takes its size
// from its picture, so without one it cannot be clicked), the tutorial
// panel's, the top and bottom bars with their buttons, and the arrow the game
// draws in place of the system's pointer. Highlights, disabled buttons, the
// other pointers, the charge meters, the loading screen, the help pages and
// the rest only decorate: the game goes on without them.
#pragma once

#include <functional>
#include <string>
#include <vector>

const std::vector<const char*>& NeededInterfacePictures();

// Why the boxes and the bar cannot be shown, as the whole message to the
// player; empty when every picture they need can be read. `meanwhile` runs
// on this thread while other threads decode them.
std::string NeededPicturesProblem(const std::function<void()>& meanwhile = nullptr);
