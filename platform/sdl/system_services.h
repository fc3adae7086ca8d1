// System figures and the message box, none of which need a window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"

namespace platform::sdl {

// RAM plus swap as the "page file" (a machine without swap still passes
// the start-up check); the process's address-space limit as "virtual".
MemoryStatus QueryMemoryStatus();

// Milliseconds since the machine booted, truncated like the desktop's tick
// count, so that seeding a generator from it differs from run to run.
uint32_t BootTickCount();

// A modal box with one OK button and no owner. Without a display it must
// not wait for anyone: it prints "caption: text" to stderr instead.
void ShowSimpleBox(const std::string& text, const std::string& caption, bool headless);

}  // namespace platform::sdl
